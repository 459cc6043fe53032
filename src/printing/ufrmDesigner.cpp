/*
 * A dialog that edits a report template. TReportDesign holds the report, its path and the undo
 * stack; TDesignerCanvas shows one page and keeps the selection; TDesignerProperties edits what is
 * selected. The constructor opens the file, falling back to a new report with saving disabled when
 * reading fails, then builds the actions, menus and tool bars and wires them up. The undo stack
 * drives the undo and redo actions and the title, the canvas selection drives the property panel
 * and status line, and design changes refresh the status. The form's own methods only choose the
 * target band, position or text and leave the change itself to m_design.
 */
#include "printing/ufrmDesigner.h"

#include "config/AppPaths.h"
#include "config/LanguageHelper.h"
#include "printing/DesignerCanvas.h"
#include "printing/DesignerData.h"
#include "printing/DesignerProperties.h"
#include "printing/ufrmMemoEditor.h"
#include "printing/ufrmPreview.h"
#include "report/ReportValues.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

// Holds the sample data and field list for checking memo text, built on the first memo edit and
// kept for the dialog's life; the shared_ptr lets the editor's check callback hold it.
struct TfrmDesigner::TCheckData
{
    TReportData data;
    QList<TDesignFieldGroup> fields;
};

namespace {

QAction *action(QObject *parent, const QString &text, const QString &name, const QKeySequence &key = {})
{
    auto *a = new QAction(text, parent);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

QString mm(double pixels)
{
    // Converts through kMmPerPixel and shows two decimals.
    return QString::number(pixels * kMmPerPixel, 'f', 2);
}

} // namespace

TfrmDesigner::TfrmDesigner(const QString &path, QWidget *parent)
    : QDialog(parent), m_design(new TReportDesign(this))
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Without any screen, the size is worked out for 1280 by 900, which gives 1264 by 820.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    resize(screen ? DesignerInitialSize(screen->availableGeometry())
                  : DesignerInitialSize({0, 0, 1280, 900}));
    // m_loadError keeps the reason for exec to show; the window then holds a fresh report instead.
    if (!m_design->open(path, &m_loadError))
        m_design->reset(NewDesignReport()); // no path: nothing can be written over the file

    m_canvas = new TDesignerCanvas(m_design, this);
    m_properties = new TDesignerProperties(m_design, this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("propertyScroll"));
    scroll->setWidget(m_properties);
    // Resizable, so the panel takes the scroll area's width and scrolls only when taller than the
    // area.
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(300);

    // Actions: menus, tool bar and keys.
    actSave = action(this, QStringLiteral("保存"), QStringLiteral("actSave"), QKeySequence::Save);
    actSaveAs = action(this, QStringLiteral("另存为"), QStringLiteral("actSaveAs"));
    actUndo = action(this, QStringLiteral("撤销"), QStringLiteral("actUndo"), QKeySequence::Undo);
    actRedo = action(this, QStringLiteral("重做"), QStringLiteral("actRedo"), QKeySequence::Redo);
    // Both usual redo keys, whatever the platform's own is.
    actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    actCopy = action(this, QStringLiteral("复制"), QStringLiteral("actCopy"), QKeySequence::Copy);
    actPaste = action(this, QStringLiteral("粘贴"), QStringLiteral("actPaste"), QKeySequence::Paste);
    actDelete = action(this, QStringLiteral("删除"), QStringLiteral("actDelete"));
    actPreview = action(this, QStringLiteral("预览"), QStringLiteral("actPreview"), QKeySequence(Qt::Key_F5));
    actAlignmentTest = action(this, QStringLiteral("打印对齐测试"), QStringLiteral("actAlignmentTest"));
    actGrid = action(this, QStringLiteral("网格（1毫米）"), QStringLiteral("actGrid"),
                     QKeySequence(Qt::CTRL | Qt::Key_G));
    // Its checked state turns snapping on the canvas on and off through the connection below.
    actGrid->setCheckable(true);
    auto *actClose = action(this, QStringLiteral("关闭"), QStringLiteral("actClose"));
    auto *actAlignLeft = action(this, QStringLiteral("左对齐"), QStringLiteral("actAlignLeft"));
    auto *actAlignTop = action(this, QStringLiteral("顶端对齐"), QStringLiteral("actAlignTop"));
    auto *actSameWidth = action(this, QStringLiteral("同宽"), QStringLiteral("actSameWidth"));
    auto *actSameHeight = action(this, QStringLiteral("同高"), QStringLiteral("actSameHeight"));
    auto *actFitWidth = action(this, QStringLiteral("适合宽度"), QStringLiteral("actFitWidth"));
    auto *actFitPage = action(this, QStringLiteral("整页"), QStringLiteral("actFitPage"));
    auto *actZoomIn = action(this, QStringLiteral("放大"), QStringLiteral("actZoomIn"), QKeySequence::ZoomIn);
    auto *actZoomOut =
        action(this, QStringLiteral("缩小"), QStringLiteral("actZoomOut"), QKeySequence::ZoomOut);
    auto *actMemo = action(this, QStringLiteral("文本"), QStringLiteral("actMemo"));
    auto *actPicture = action(this, QStringLiteral("图片"), QStringLiteral("actPicture"));
    auto *actLine = action(this, QStringLiteral("线条"), QStringLiteral("actLine"));
    auto *actShape = action(this, QStringLiteral("矩形"), QStringLiteral("actShape"));
    // A shortcut fires only while its action sits on a visible widget, so keys of actions found
    // only in menus, such as zoom in and out, would not fire. These actions are therefore added to
    // the dialog itself.
    for (QAction *a : {actSave, actSaveAs, actUndo, actRedo, actCopy, actPaste, actPreview, actGrid,
                       actZoomIn, actZoomOut})
        addAction(a);

    auto *bandMenu = new QMenu(QStringLiteral("添加数据带"), this);
    bandMenu->setObjectName(QStringLiteral("mnuAddBand"));
    // One entry per kind from DesignBandKinds; the same menu serves both the Insert menu and the
    // toolbox button.
    for (TBandKind kind : DesignBandKinds())
        bandMenu->addAction(BandKindTitle(kind), this, [this, kind] { addBand(kind); });

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({actSave, actSaveAs});
    file->addSeparator();
    file->addActions({actPreview, actAlignmentTest});
    file->addSeparator();
    file->addAction(actClose);
    QMenu *edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCopy, actPaste, actDelete});
    edit->addSeparator();
    edit->addActions({actAlignLeft, actAlignTop, actSameWidth, actSameHeight});
    QMenu *insert = menuBar->addMenu(QStringLiteral("插入(&I)"));
    insert->addActions({actMemo, actPicture, actLine, actShape});
    insert->addMenu(bandMenu);
    QMenu *view = menuBar->addMenu(QStringLiteral("视图(&V)"));
    view->addActions({actZoomIn, actZoomOut, actFitWidth, actFitPage});
    view->addSeparator();
    view->addAction(actGrid);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDesigner"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({actSave, actSaveAs});
    bar->addSeparator();
    bar->addActions({actUndo, actRedo});
    bar->addSeparator();
    bar->addActions({actCopy, actPaste, actDelete});
    bar->addSeparator();
    bar->addActions({actAlignLeft, actAlignTop, actSameWidth, actSameHeight});
    bar->addSeparator();
    bar->addActions({actPreview, actAlignmentTest});
    bar->addSeparator();
    cbbZoom = new QComboBox(bar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    cbbZoom->setEditable(true);
    cbbZoom->setProperty("noTranslate", true);
    // Item data holds the factor, from 0.25 to 4, which is read back on activation.
    for (int percent : {25, 50, 75, 100, 150, 200, 300, 400})
        cbbZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    cbbZoom->setToolTip(QStringLiteral("缩放"));
    bar->addWidget(cbbZoom);
    bar->addActions({actFitWidth, actFitPage, actGrid});

    auto *toolbox = new QToolBar(this);
    toolbox->setObjectName(QStringLiteral("tbToolbox"));
    toolbox->setOrientation(Qt::Vertical);
    toolbox->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbox->addActions({actMemo, actPicture, actLine, actShape});
    toolbox->addSeparator();
    auto *bandButton = new QToolButton(toolbox);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("数据带"));
    bandButton->setToolTip(QStringLiteral("添加数据带"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolbox->addWidget(bandButton);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setProperty("noTranslate", true);
    lblStatus->setContentsMargins(6, 2, 6, 2);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_canvas);
    splitter->addWidget(scroll);
    // The canvas takes any extra width, while the panel keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(toolbox);
    middle->addWidget(splitter, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(bar);
    layout->addLayout(middle, 1);
    layout->addWidget(lblStatus);

    QUndoStack *undo = m_design->undoStack();
    // Both start off because the stack's signals report only changes, not the starting state.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    connect(undo, &QUndoStack::canUndoChanged, actUndo, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, actRedo, &QAction::setEnabled);
    connect(actUndo, &QAction::triggered, undo, &QUndoStack::undo);
    connect(actRedo, &QAction::triggered, undo, &QUndoStack::redo);
    // A change of clean state updates the title's modified mark.
    connect(undo, &QUndoStack::cleanChanged, this, &TfrmDesigner::updateTitle);
    connect(actSave, &QAction::triggered, this, &TfrmDesigner::save);
    connect(actSaveAs, &QAction::triggered, this, &TfrmDesigner::saveAs);
    connect(actCopy, &QAction::triggered, this, &TfrmDesigner::copySelection);
    connect(actPaste, &QAction::triggered, this, &TfrmDesigner::pasteClipboard);
    connect(actDelete, &QAction::triggered, this, &TfrmDesigner::deleteSelection);
    connect(actPreview, &QAction::triggered, this, &TfrmDesigner::preview);
    connect(actAlignmentTest, &QAction::triggered, this, &TfrmDesigner::alignmentTest);
    connect(actClose, &QAction::triggered, this, &TfrmDesigner::reject);
    connect(actGrid, &QAction::toggled, m_canvas, &TDesignerCanvas::setSnapToGrid);
    connect(actAlignLeft, &QAction::triggered, this, [this] { align(TDesignAlign::Left); });
    connect(actAlignTop, &QAction::triggered, this, [this] { align(TDesignAlign::Top); });
    connect(actSameWidth, &QAction::triggered, this, [this] { align(TDesignAlign::SameWidth); });
    connect(actSameHeight, &QAction::triggered, this, [this] { align(TDesignAlign::SameHeight); });
    connect(actFitWidth, &QAction::triggered, m_canvas, &TDesignerCanvas::fitWidth);
    connect(actFitPage, &QAction::triggered, m_canvas, &TDesignerCanvas::fitPage);
    // Each step multiplies or divides by 1.25: 100% becomes 125%, then 156.25%.
    connect(actZoomIn, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    connect(actZoomOut, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    connect(actMemo, &QAction::triggered, this, [this] { addObject(TObjectKind::Memo); });
    connect(actPicture, &QAction::triggered, this, [this] { addObject(TObjectKind::Picture); });
    connect(actLine, &QAction::triggered, this, [this] { addObject(TObjectKind::Line); });
    connect(actShape, &QAction::triggered, this, [this] { addObject(TObjectKind::Shape); });
    // activated fires only on the user's choice, so the text set on zoomChanged does not feed back
    // here.
    connect(cbbZoom, &QComboBox::activated, this,
            [this](int i) { m_canvas->setZoom(cbbZoom->itemData(i).toDouble()); });
    // Typed text such as "150%" or "150" gives 1.5; text that is not a number changes nothing.
    connect(cbbZoom->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString text = cbbZoom->currentText();
        text.remove('%');
        bool ok = false;
        const double percent = text.trimmed().toDouble(&ok);
        if (ok)
            m_canvas->setZoom(percent / 100);
    });
    connect(m_canvas, &TDesignerCanvas::zoomChanged, this, [this](double factor) {
        // Rounded to a whole percent, so 1.5625 shows as 156%.
        cbbZoom->setEditText(QStringLiteral("%1%").arg(std::lround(factor * 100)));
    });
    connect(m_canvas, &TDesignerCanvas::selectionChanged, this, [this] {
        // The panel and the status line follow every selection change.
        m_properties->showFor(m_canvas->page(), m_canvas->selectedObjects(), m_canvas->selectedBand());
        updateStatus();
    });
    connect(m_design, &TReportDesign::changed, this, &TfrmDesigner::updateStatus);
    connect(m_canvas, &TDesignerCanvas::editObjectRequested, this, &TfrmDesigner::editObject);
    connect(m_properties, &TDesignerProperties::editTextRequested, this, [this] {
        const TDesignRefs refs = m_canvas->selectedObjects();
        // With several objects selected, the first is edited.
        if (!refs.isEmpty())
            editObject(refs.first());
    });
    // After a band is removed, selecting band -1 clears the band selection so no old index stays
    // chosen.
    connect(m_properties, &TDesignerProperties::bandDeleted, this, [this] { m_canvas->selectBand(-1); });

    // Enter in a box of the panel takes its value; it presses no button.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // The panel starts with the page and nothing selected.
    m_properties->showFor(m_canvas->page(), {}, -1);
    // Runs after every widget exists, since it scans the children only once; fields created later
    // are not watched.
    watchTextFields();
    // A template that was not read whole cannot be written over.
    if (!m_loadError.isEmpty()) {
        actSave->setEnabled(false);
        actSaveAs->setEnabled(false);
    }
    ApplyLanguage(this);
    updateTitle();
    updateStatus();
}

QSize DesignerInitialSize(const QRect &available)
{
    constexpr int kFrameWidth = 16, kFrameHeight = 48; // borders and title bar around the window
    // For example, 1920 by 1040 available gives 1280 by 820, and 1366 by 728 gives 1280 by 680,
    // the frame taking the rest of the height.
    return {qMin(1280, available.width() - kFrameWidth), qMin(820, available.height() - kFrameHeight)};
}

int TfrmDesigner::exec()
{
    // A failed load shows its reason and returns Rejected without ever showing the window.
    if (!m_loadError.isEmpty()) {
        MsgError(QStringLiteral("无法读取模板：") + m_loadError);
        return QDialog::Rejected;
    }
    PlaceWindow(this, parentWidget()); // over the template window and inside the screen
    return QDialog::exec();
}

// Undo and redo are the window's keys wherever the focus is. A text field keeps
// them only while it holds typing not yet taken as the property's value: then
// they undo and redo that typing. Once the value is taken (Enter, or leaving the
// field), the field's own history no longer counts.
void TfrmDesigner::watchTextFields()
{
    // A line edit is watched directly, a spin box through its inner line edit, and a combo box
    // through its line edit, which is null unless the box is editable.
    for (QWidget *field : findChildren<QWidget *>()) {
        QLineEdit *edit = qobject_cast<QLineEdit *>(field);
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
            edit = spin->findChild<QLineEdit *>();
            // Both this and the edit's own editingFinished clear the modified flag, so once the
            // value is taken the keys return to the window.
            connect(spin, &QAbstractSpinBox::editingFinished, this, [edit] {
                if (edit)
                    edit->setModified(false);
            });
        } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
            edit = combo->lineEdit();
        } else if (!edit || qobject_cast<QAbstractSpinBox *>(field->parentWidget()) ||
                   qobject_cast<QComboBox *>(field->parentWidget())) {
            continue; // the line edit inside a spin or combo box: its box is watched
        }
        // A combo box without a line edit is skipped.
        if (!edit)
            continue;
        // The watched box keeps a pointer to its line edit so that eventFilter can find it.
        field->setProperty("designerTextField", QVariant::fromValue<QObject *>(edit));
        field->installEventFilter(this);
        connect(edit, &QLineEdit::editingFinished, this, [edit] { edit->setModified(false); });
    }
}

bool TfrmDesigner::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride arrives before shortcuts are matched, and a widget that accepts it takes
    // the key for itself.
    if (event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Compared against every shortcut of both actions, so Ctrl+Y and Ctrl+Shift+Z both count as
    // redo.
    const QKeySequence pressed(key->keyCombination());
    const bool undo = actUndo->shortcuts().contains(pressed);
    const bool redo = actRedo->shortcuts().contains(pressed);
    auto *edit = qobject_cast<QLineEdit *>(watched->property("designerTextField").value<QObject *>());
    if (!edit || (!undo && !redo))
        return QDialog::eventFilter(watched, event);
    // Undo stays with the field only while it holds untaken typing it can undo; redo stays while
    // the field can redo. For example, typing abc and pressing Ctrl+Z undoes in the field, but
    // after Enter the same key undoes the last design change.
    const bool fieldKeeps = undo ? edit->isModified() && edit->isUndoAvailable() : edit->isRedoAvailable();
    if (fieldKeeps)
        return QDialog::eventFilter(watched, event);
    // Not the field's: left unaccepted, the key reaches the window's action.
    event->ignore();
    // Returning true ends filtering here, so the line edit never sees the override.
    return true;
}

void TfrmDesigner::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fits the page and gives the canvas the focus.
    if (!m_shown) {
        m_shown = true;
        m_canvas->fitWidth();
        m_canvas->view()->setFocus();
        // Once the window has its final size (a window manager may still change it).
        QTimer::singleShot(0, m_canvas, &TDesignerCanvas::fitWidth);
    }
}

void TfrmDesigner::updateTitle()
{
    // Shows only the file name, with an asterisk while the design is modified.
    const QString name = QFileInfo(m_design->path()).fileName();
    setWindowTitle(CustomText(QStringLiteral("模板设计器 - ")) + name +
                   (m_design->isModified() ? QStringLiteral(" *") : QString()));
}

void TfrmDesigner::updateStatus()
{
    const TReport &report = m_design->report();
    const TDesignRefs refs = m_canvas->selectedObjects();
    const QString unit = ' ' + CustomText(QStringLiteral("毫米"));
    // Each entry is two spaces, the label, a space and the length in millimetres with two
    // decimals.
    const auto length = [](const char *name, double pixels) {
        return QStringLiteral("  ") + CustomText(QString::fromUtf8(name)) + ' ' + mm(pixels);
    };
    // Only the first matching case applies: one object, several objects, a selected band, then the
    // page. With no page the line is empty.
    QString text;
    if (refs.size() == 1) {
        // A reference that no longer finds an object leaves the line empty.
        if (const TReportObject *o = DesignObject(report, refs.first()))
            text = o->name + length("左", o->left) + length("上", o->top) + length("宽", o->width) +
                   length("高", o->height) + unit;
    } else if (refs.size() > 1) {
        text = CustomText(QStringLiteral("选中 %1 个对象")).arg(refs.size());
    } else if (m_canvas->selectedBand() >= 0 && m_canvas->page() >= 0) {
        const TReportBand &band = report.pages[m_canvas->page()].bands[m_canvas->selectedBand()];
        text = CustomText(BandKindTitle(band.kind)) + QStringLiteral("  ") + band.name +
               length("高", band.height) + unit;
    } else if (m_canvas->page() >= 0) {
        const TReportPage &page = report.pages[m_canvas->page()];
        // Paper sizes go through ReportNumberText as stored, not converted from pixels as object
        // sizes are.
        text = CustomText(QStringLiteral("纸张")) + ' ' + ReportNumberText(page.paperWidth) +
               QStringLiteral(" × ") + ReportNumberText(page.paperHeight) + unit;
    }
    lblStatus->setText(text);
}

bool TfrmDesigner::save()
{
    if (!m_loadError.isEmpty())
        return false; // the file was not read whole: it stays as it is
    QString error;
    if (!m_design->save(&error)) {
        // A failed save leaves the title's mark as it was.
        MsgError(CustomText(QStringLiteral("模板没有保存：")) + error);
        return false;
    }
    updateTitle();
    return true;
}

bool TfrmDesigner::saveAs()
{
    if (!m_loadError.isEmpty())
        return false;
    const QString folder = AppPaths::templateDir();
    const QString answer =
        Prompts().saveFileName(QStringLiteral("另存为"), folder, QStringLiteral("模板 (*.fr3)"));
    // A cancelled or blank answer saves nothing.
    if (answer.trimmed().isEmpty())
        return false;
    // Templates are the .fr3 files of the template folder: the name goes there.
    QString name = QFileInfo(answer.trimmed()).fileName();
    // For example, an answer of other/Note is saved in the template folder as Note.fr3; the
    // extension check is case-sensitive.
    if (!name.endsWith(QLatin1String(".fr3")))
        name += QStringLiteral(".fr3");
    const QString path = QDir(folder).filePath(name);
    // Replacing is asked about only when the file exists and is not the one being edited, so
    // saving under the same name asks nothing.
    if (QFileInfo::exists(path) && QFileInfo(path) != QFileInfo(m_design->path()) &&
        !MsgConfirm(QStringLiteral("模板 %1 已经存在，要替换它吗？").arg(name)))
        return false;
    // The template folder may not exist yet.
    QDir().mkpath(folder);
    QString error;
    if (!m_design->saveAs(path, &error)) {
        MsgError(CustomText(QStringLiteral("模板没有保存：")) + error);
        return false;
    }
    updateTitle();
    return true;
}

void TfrmDesigner::preview()
{
    TDeliveryPrint print;
    QString message;
    // Works on the report in memory, so unsaved edits show in the preview.
    if (!PrepareDesignPrint(m_design->report(), print, &message)) {
        MsgError(message);
        return;
    }
    // Each preview opens its own window as a child of this dialog; show returns at once, and the
    // window blocks only this dialog's window.
    auto *window = new TfrmPreview(print, this);
    window->setWindowModality(Qt::WindowModal);
    PlaceWindow(window, this);
    window->show();
    // lastPreview points only at the newest preview.
    lastPreview = window;
}

void TfrmDesigner::alignmentTest()
{
    TDeliveryPrint print;
    QString message;
    // Works like preview but with PrepareAlignmentTestPrint's data and its own title.
    if (!PrepareAlignmentTestPrint(m_design->report(), print, &message)) {
        MsgError(message);
        return;
    }
    auto *window = new TfrmPreview(print, this);
    window->setWindowTitle(QStringLiteral("打印对齐测试"));
    window->setWindowModality(Qt::WindowModal);
    PlaceWindow(window, this);
    window->show();
    lastPreview = window;
}

// Order of choice: the selected band, then the band of the first selected object, then the first
// band in BandsInOrder, or -1 when there is no page or no band.
int TfrmDesigner::targetBand() const
{
    if (m_canvas->selectedBand() >= 0)
        return m_canvas->selectedBand();
    const TDesignRefs refs = m_canvas->selectedObjects();
    if (!refs.isEmpty())
        return refs.first().band;
    const int page = m_canvas->page();
    if (page < 0)
        return -1;
    const QList<int> order = BandsInOrder(m_design->report().pages[page]);
    return order.isEmpty() ? -1 : order.first();
}

void TfrmDesigner::addObject(TObjectKind kind)
{
    const int page = m_canvas->page();
    if (page < 0)
        return;
    // A new object lands where it covers nothing, so that it is seen at once: in
    // the chosen band, or with none chosen in the first band with room; the
    // band's top-left corner when it is full.
    const TReportPage &p = m_design->report().pages[page];
    const QSizeF size = NewObjectSize(kind);
    int band = targetBand();
    std::optional<QPointF> at = FreeSpotFor(p, band, size, m_canvas->gridStep());
    // Other bands are tried only when nothing is selected, so an explicit choice is never moved
    // elsewhere.
    if (!at && m_canvas->selectedBand() < 0 && m_canvas->selectedObjects().isEmpty()) {
        for (int other : BandsInOrder(p)) {
            if (const auto spot = FreeSpotFor(p, other, size, m_canvas->gridStep())) {
                band = other;
                at = spot;
                break;
            }
        }
    }
    // With no free spot anywhere, the object goes to (0, 0) in the target band.
    const TDesignRef ref = m_design->addObject(page, band, kind, at.value_or(QPointF(0, 0)));
    // A negative object index means nothing was added, so the selection stays as it was.
    if (ref.object >= 0) {
        m_canvas->selectObjects({ref});
        m_canvas->view()->setFocus();
    }
}

void TfrmDesigner::addBand(TBandKind kind)
{
    const int band = m_design->addBand(m_canvas->page(), kind);
    // A negative index means no band was added.
    if (band >= 0)
        m_canvas->selectBand(band);
}

void TfrmDesigner::copySelection()
{
    const TDesignRefs refs = m_canvas->selectedObjects();
    if (refs.isEmpty())
        return;
    // The form's own copy, not the system clipboard; the band of the first object is remembered
    // for the paste offset.
    m_clipboard = m_design->copyObjects(refs);
    m_clipboardBand = refs.first().band;
}

void TfrmDesigner::pasteClipboard()
{
    // With nothing copied or no page shown, pasting does nothing.
    if (m_clipboard.isEmpty() || m_canvas->page() < 0)
        return;
    const int band = targetBand();
    // Pasting into the band copied from shifts by 8 by 8 so the copies do not cover the originals;
    // another band keeps the copied positions.
    const QPointF offset = band == m_clipboardBand ? QPointF(8, 8) : QPointF(0, 0);
    const TDesignRefs pasted = m_design->pasteObjects(m_canvas->page(), band, m_clipboard, offset);
    if (!pasted.isEmpty())
        m_canvas->selectObjects(pasted);
}

void TfrmDesigner::deleteSelection()
{
    const TDesignRefs refs = m_canvas->selectedObjects();
    if (refs.isEmpty())
        return;
    // The selection is cleared first, so the canvas keeps no reference to objects about to be
    // removed.
    m_canvas->selectObjects({});
    m_design->deleteObjects(refs);
}

void TfrmDesigner::align(TDesignAlign how)
{
    m_design->alignObjects(m_canvas->selectedObjects(), how);
}

void TfrmDesigner::editObject(const TDesignRef &ref)
{
    const TReportObject *object = DesignObject(m_design->report(), ref);
    if (!object)
        return;
    // A picture is edited by selecting it and pressing the panel's picture-file button.
    if (object->kind == TObjectKind::Picture) {
        m_canvas->selectObjects({ref});
        m_properties->btnPictureFile->click();
        return;
    }
    // Kinds other than picture and memo have no editor.
    if (object->kind != TObjectKind::Memo)
        return;
    // Built once per dialog, on the first memo edit.
    if (!m_checkData) {
        m_checkData = std::make_shared<TCheckData>();
        m_checkData->data = DesignCheckData();
        m_checkData->fields = DesignFieldList();
    }
    const std::shared_ptr<TCheckData> check = m_checkData;
    // The checker works on this copy of the report, taken when the editor opens.
    const TReport report = m_design->report();
    TfrmMemoEditor editor(
        object->text, check->fields,
        [check, report](const QString &text) { return CheckMemoText(report, text, check->data); }, this);
    editor.setWindowTitle(QStringLiteral("编辑文字 - ") + object->name);
    // Cancelling leaves the object unchanged.
    if (editor.exec() != QDialog::Accepted)
        return;
    const QString text = editor.text();
    // The new text goes through a single m_design call, named for the change.
    m_design->editObject(ref, QStringLiteral("编辑文字"), [&](TReportObject &o) { o.text = text; });
}

bool TfrmDesigner::mayClose()
{
    // An unmodified design closes without asking.
    if (!m_design->isModified())
        return true;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    // askSave, when set, answers in place of the message box.
    if (askSave) {
        answer = askSave();
    } else {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        CustomText(QStringLiteral("模板已经修改，要保存吗？")), QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("msgSaveChanges"));
        QPushButton *saveButton = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton *discardButton = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
        QPushButton *cancelButton = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(saveButton);
        box.setEscapeButton(cancelButton);
        ApplyLanguage(&box);
        box.exec();
        // Esc presses the cancel button, and any way of closing the box other than save or discard
        // counts as Cancel.
        answer = box.clickedButton() == saveButton      ? QMessageBox::Save
                 : box.clickedButton() == discardButton ? QMessageBox::Discard
                                                        : QMessageBox::Cancel;
    }
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

// Closes only when mayClose allows, so cancelling keeps the dialog open with its edits.
void TfrmDesigner::reject()
{
    // Closing the window, Esc and "关闭" all come here.
    if (mayClose())
        QDialog::reject();
}
