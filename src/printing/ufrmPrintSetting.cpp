/*
 * Builds and runs the print settings window, which has two tabs. The first tab edits the logo and
 * QR code image paths, shown in previews that can be clicked, plus the receipt title and the
 * bottom remark, and saves all four in one SavePrintSettingRow call. The second tab edits
 * orientation, default copies, the three part labels and the printer offsets in millimetres,
 * written key by key under the Main section through the Ini helpers. The constructor builds both
 * tabs before LoadPrintSetting fills them, because loading writes into widgets the builders
 * create. A one-second timer restores the caption after save messages, and an event filter makes
 * the previews clickable and keeps the copies box to digits.
 */
#include "printing/ufrmPrintSetting.h"

#include "config/Clock.h"
#include "config/IniHelper.h"
#include "printing/CalibrationPage.h"
#include "printing/PrintData.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section name used by every IniRead and IniWrite call in this window.
const QString kMain = QStringLiteral("Main");
// The plain caption: showCaptionMessage appends to it and the timer puts it back.
const QString kCaption = QStringLiteral("打印设置");

// Creates a T under parent and gives it an object name. Text is set only for line edits, labels
// and buttons, which have a setText taking a QString; the if constexpr keeps other types such as
// QPlainTextEdit and QDoubleSpinBox compiling. A null text skips setText, while an empty but
// non-null text clears the widget.
template <typename T> T *named(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *w = new T(parent);
    w->setObjectName(name);
    if constexpr (std::is_base_of_v<QLineEdit, T> || std::is_base_of_v<QLabel, T> ||
                  std::is_base_of_v<QAbstractButton, T>)
        if (!text.isNull())
            w->setText(text);
    return w;
}

// A folder-icon tool button with matching tooltip and accessible name; the caller connects its
// click.
QToolButton *selectButton(QWidget *parent, const QString &name)
{
    auto *button = named<QToolButton>(parent, name);
    button->setIcon(QIcon(QStringLiteral(":/icons/folder.svg")));
    button->setToolTip(QStringLiteral("选择图片"));
    button->setAccessibleName(QStringLiteral("选择图片"));
    return button;
}

// A missing file, or one QPixmap cannot load, leaves the label's current picture in place, so a
// bad path never blanks the preview.
void showPicture(QLabel *preview, const QString &path)
{
    if (!QFileInfo::exists(path))
        return; // the preview keeps what it showed
    QPixmap pixmap(path);
    if (!pixmap.isNull())
        preview->setPixmap(pixmap);
}

} // namespace

// The Qt::Window flag makes this a top-level window even when it has a parent; the setWindowFlags
// call below replaces the flags with the window type plus the minimize and close hints.
TfrmPrintSetting::TfrmPrintSetting(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(514, 442);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgcPrintSetting"));
    tabs->addTab(buildBaseTab(), QStringLiteral("基本信息"));
    tabs->addTab(buildLianTab(), QStringLiteral("多联打印"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(tabs);

    // The timer starts at construction and ticks every second for the window's whole life;
    // tmrAutoHideMsgTimer counts those ticks down.
    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    tmrAutoHideMsg->setInterval(1000);
    connect(tmrAutoHideMsg, &QTimer::timeout, this, &TfrmPrintSetting::tmrAutoHideMsgTimer);
    tmrAutoHideMsg->start();

    // Loading must come after both builders, because it writes into the widgets they create and
    // then syncs the part-label boxes.
    LoadPrintSetting();
    ApplyLanguage(this);
}

QWidget *TfrmPrintSetting::buildBaseTab()
{
    // The page has no parent yet; addTab in the constructor reparents it to the tab widget.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsBase"));
    // Both preview labels use this window as their event filter, which turns a mouse release on
    // them into the same chooser as the folder buttons.
    imgLogo = named<QLabel>(page, QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(190, 70);
    imgLogo->setScaledContents(true);
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->installEventFilter(this);
    imgQRCode = named<QLabel>(page, QStringLiteral("imgQRCode"));
    imgQRCode->setFixedSize(80, 80);
    imgQRCode->setScaledContents(true);
    imgQRCode->setFrameShape(QFrame::Box);
    imgQRCode->installEventFilter(this);
    edtLogo = named<QLineEdit>(page, QStringLiteral("edtLogo"));
    edtQRCode = named<QLineEdit>(page, QStringLiteral("edtQRCode"));
    auto *imgSelectLogo = selectButton(page, QStringLiteral("imgSelectLogo"));
    auto *imgSelectQRCode = selectButton(page, QStringLiteral("imgSelectQRCode"));
    edtDeliveryTitle =
        named<QLineEdit>(page, QStringLiteral("edtDeliveryTitle"), QStringLiteral("收 款 收 据"));
    mmBottomRemark = named<QPlainTextEdit>(page, QStringLiteral("mmBottomRemark"));
    mmBottomRemark->setPlainText(QStringLiteral(" "));
    mmBottomRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnSaveBase = named<QPushButton>(page, QStringLiteral("btnSaveBase"), QStringLiteral("保存"));
    SetEnterButton(page, btnSaveBase);

    // Each caption label is tied to its field with setBuddy.
    auto label = [page](const QString &name, const QString &text, QWidget *buddy) {
        auto *l = named<QLabel>(page, name, text);
        l->setBuddy(buddy);
        return l;
    };
    // The four columns are caption, logo preview, QR caption and QR preview. The path and title
    // rows span columns 1 to 3, and the remark caption and box span all four.
    auto *grid = new QGridLayout(page);
    grid->addWidget(label(QStringLiteral("lbl6"), QStringLiteral("LOGO\r\n预览图"), imgLogo), 0, 0);
    grid->addWidget(imgLogo, 0, 1);
    grid->addWidget(label(QStringLiteral("lbl8"), QStringLiteral("二维码\r\n预览图"), imgQRCode), 0, 2);
    grid->addWidget(imgQRCode, 0, 3);
    grid->addWidget(label(QStringLiteral("lbl5"), QStringLiteral("LOGO"), edtLogo), 1, 0);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(edtLogo, 1);
    logoRow->addWidget(imgSelectLogo);
    grid->addLayout(logoRow, 1, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("lbl7"), QStringLiteral("二维码"), edtQRCode), 2, 0);
    auto *qrRow = new QHBoxLayout;
    qrRow->addWidget(edtQRCode, 1);
    qrRow->addWidget(imgSelectQRCode);
    grid->addLayout(qrRow, 2, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("lbl1"), QStringLiteral("收据标题"), edtDeliveryTitle), 3, 0);
    grid->addWidget(edtDeliveryTitle, 3, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("lbl3"),
                          QStringLiteral("下方备注： 如地址、电话等显示于收据最下方 "), mmBottomRemark),
                    4, 0, 1, 4);
    grid->addWidget(mmBottomRemark, 5, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSaveBase);
    grid->addLayout(buttons, 6, 0, 1, 4);
    // Only column 1 stretches, so widening the window widens the preview column and the fields
    // that span it.
    grid->setColumnStretch(1, 1);

    connect(imgSelectLogo, &QToolButton::clicked, this, &TfrmPrintSetting::imgSelectLogoClick);
    connect(imgSelectQRCode, &QToolButton::clicked, this, &TfrmPrintSetting::imgSelectQRCodeClick);
    connect(btnSaveBase, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveBaseClick);
    return page;
}

QWidget *TfrmPrintSetting::buildLianTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsLian"));
    // Portrait is the default only until LoadPrintSetting reads isPortrait.
    rbtnPortrait = named<QRadioButton>(page, QStringLiteral("rbtnPortrait"), QStringLiteral("纵向"));
    rbtnPortrait->setChecked(true);
    rbtnLandscape = named<QRadioButton>(page, QStringLiteral("rbtnLandscape"), QStringLiteral("横向"));
    edtPrintCopies = named<QLineEdit>(page, QStringLiteral("edtPrintCopies"), QStringLiteral("1"));
    edtPrintCopies->installEventFilter(this);
    // Digits only, however the text comes in: pasted, dropped or typed through an
    // input method (which is switched off here).
    edtPrintCopies->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPrintCopies));
    // With input methods off, composed text cannot reach the box; the validator and the event
    // filter cover the other ways text gets in.
    edtPrintCopies->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtPrintCopies->setInputMethodHints(Qt::ImhDigitsOnly);
    chkLian1 = named<QCheckBox>(page, QStringLiteral("chkLian1"), QStringLiteral("第一联标签"));
    chkLian1->setChecked(true);
    // The first-part box cannot be clicked or focused, so it stays checked. It is not connected to
    // updateLianBoxes, and edtLian1 is never disabled.
    chkLian1->setAttribute(Qt::WA_TransparentForMouseEvents); // the first part is always printed
    chkLian1->setFocusPolicy(Qt::NoFocus);
    chkLian1->setToolTip(QStringLiteral("第一联是必须的"));
    edtLian1 = named<QLineEdit>(page, QStringLiteral("edtLian1"), QStringLiteral("①存根联"));
    edtLian1->setToolTip(QStringLiteral("第一联是必须的"));
    chkLian2 = named<QCheckBox>(page, QStringLiteral("chkLian2"), QStringLiteral("第二联标签"));
    edtLian2 = named<QLineEdit>(page, QStringLiteral("edtLian2"), QStringLiteral("②客户联"));
    chkLian3 = named<QCheckBox>(page, QStringLiteral("chkLian3"), QStringLiteral("第三联标签"));
    edtLian3 = named<QLineEdit>(page, QStringLiteral("edtLian3"), QStringLiteral("③财务联"));
    edtOffsetX = named<QDoubleSpinBox>(page, QStringLiteral("edtOffsetX"));
    edtOffsetY = named<QDoubleSpinBox>(page, QStringLiteral("edtOffsetY"));
    // Both offsets are millimetres from −50 to 50, with one decimal and half-millimetre steps.
    // setValue clamps a loaded value outside that range, so a stored 80 shows as 50.
    for (QDoubleSpinBox *box : {edtOffsetX, edtOffsetY}) {
        box->setRange(-50, 50);
        box->setDecimals(1);
        box->setSingleStep(0.5);
    }
    btnSaveLian = named<QPushButton>(page, QStringLiteral("btnSaveLian"), QStringLiteral("保存"));
    SetEnterButton(page, btnSaveLian);
    btnCalibrate = named<QPushButton>(page, QStringLiteral("btnCalibrate"), QStringLiteral("打印校准页"));

    auto *orientation = new QHBoxLayout;
    orientation->addWidget(rbtnPortrait);
    orientation->addWidget(rbtnLandscape);
    orientation->addStretch(1);
    auto *form = new QFormLayout(page);
    auto *sLabel2 = named<QLabel>(page, QStringLiteral("sLabel2"), QStringLiteral("默认纸张方向"));
    sLabel2->setBuddy(rbtnPortrait);
    form->addRow(sLabel2, orientation);
    auto *sLabel1 = named<QLabel>(page, QStringLiteral("sLabel1"), QStringLiteral("默认打印份数"));
    sLabel1->setBuddy(edtPrintCopies);
    form->addRow(sLabel1, edtPrintCopies);
    form->addRow(chkLian1, edtLian1);
    form->addRow(chkLian2, edtLian2);
    form->addRow(chkLian3, edtLian3);
    auto *offsetX = named<QLabel>(page, QStringLiteral("lblOffsetX"), QStringLiteral("横向偏移(毫米)"));
    offsetX->setBuddy(edtOffsetX);
    form->addRow(offsetX, edtOffsetX);
    auto *offsetY = named<QLabel>(page, QStringLiteral("lblOffsetY"), QStringLiteral("纵向偏移(毫米)"));
    offsetY->setBuddy(edtOffsetY);
    form->addRow(offsetY, edtOffsetY);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCalibrate);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveLian);
    form->addRow(buttons);

    // clicked is emitted only on user action, not on setChecked, so LoadPrintSetting calls
    // updateLianBoxes itself after setting the boxes.
    connect(chkLian2, &QCheckBox::clicked, this, &TfrmPrintSetting::updateLianBoxes);
    connect(chkLian3, &QCheckBox::clicked, this, &TfrmPrintSetting::updateLianBoxes);
    connect(btnSaveLian, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveLianClick);
    connect(btnCalibrate, &QPushButton::clicked, this, &TfrmPrintSetting::btnCalibrateClick);
    return page;
}

void TfrmPrintSetting::LoadPrintSetting()
{
    // Each key falls back to the default given in its call when absent. The copies text is shown
    // as stored, because setText does not run the validator.
    edtPrintCopies->setText(IniReadString(kMain, QStringLiteral("PrintCopies"), QStringLiteral("1")));
    const bool portrait = IniReadBool(kMain, QStringLiteral("isPortrait"), true);
    rbtnPortrait->setChecked(portrait);
    rbtnLandscape->setChecked(!portrait);
    chkLian2->setChecked(IniReadBool(kMain, QStringLiteral("isLian2"), false));
    chkLian3->setChecked(IniReadBool(kMain, QStringLiteral("isLian3"), false));
    edtLian1->setText(IniReadString(kMain, QStringLiteral("Lian1"), QStringLiteral("①存根联")));
    edtLian2->setText(IniReadString(kMain, QStringLiteral("Lian2"), QStringLiteral("②客户联")));
    edtLian3->setText(IniReadString(kMain, QStringLiteral("Lian3"), QStringLiteral("③财务联")));
    edtOffsetX->setValue(
        IniReadString(kMain, QStringLiteral("PrintOffsetX"), QStringLiteral("0")).toDouble());
    edtOffsetY->setValue(
        IniReadString(kMain, QStringLiteral("PrintOffsetY"), QStringLiteral("0")).toDouble());
    updateLianBoxes();

    // The image paths, title and remark come from a database row instead of the settings file. On
    // an empty row FLogo and FQRCode stay empty and no preview is loaded.
    const QVariantMap row = PrintSettingRow();
    if (row.isEmpty())
        return; // the boxes keep their first texts
    FLogo = row.value(QStringLiteral("Logo")).toString();
    edtLogo->setText(FLogo);
    // A preview loads only if the stored path is an existing image file; the path text is shown
    // either way.
    showPicture(imgLogo, FLogo);
    FQRCode = row.value(QStringLiteral("QRCode")).toString();
    edtQRCode->setText(FQRCode);
    showPicture(imgQRCode, FQRCode);
    edtDeliveryTitle->setText(row.value(QStringLiteral("DeliveryTitle")).toString());
    mmBottomRemark->clear();
    mmBottomRemark->setPlainText(row.value(QStringLiteral("BottomRemark")).toString());
}

void TfrmPrintSetting::updateLianBoxes()
{
    // The part-two and part-three label edits are enabled only while their boxes are checked.
    edtLian2->setEnabled(chkLian2->isChecked());
    edtLian3->setEnabled(chkLian3->isChecked());
}

// Opens the image file dialog in the folder of the current path. A non-empty result replaces path,
// with single quotes removed; an empty result leaves path as it was. The edit and preview are then
// refreshed from path unless it is blank, so cancelling with a path already set shows that path's
// picture again.
void TfrmPrintSetting::choosePicture(QString &path, QLineEdit *edit, QLabel *preview)
{
    const QString chosen =
        Prompts().openFileName(QStringLiteral("选择 Logo 图片"), QFileInfo(path).absolutePath(),
                               QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp);;jpg (*.jpg);;"
                                              "png (*.png);;bmp (*.bmp)"));
    if (!chosen.isEmpty())
        path = QString(chosen).remove('\'');
    if (path.trimmed().isEmpty())
        return;
    edit->setText(path);
    showPicture(preview, path);
}

void TfrmPrintSetting::imgSelectLogoClick()
{
    choosePicture(FLogo, edtLogo, imgLogo);
}
void TfrmPrintSetting::imgSelectQRCodeClick()
{
    choosePicture(FQRCode, edtQRCode, imgQRCode);
}

// Appends the prompt, the message and the time of day as HH:mm:ss to the plain caption; the timer
// later puts the plain caption back.
void TfrmPrintSetting::showCaptionMessage(const QString &text)
{
    setWindowTitle(kCaption + QStringLiteral(" 提示: ") + text + ' ' +
                   Clock::now().toString(QStringLiteral("HH:mm:ss")));
}

// The four database fields are trimmed and saved together, and the caption reports whether
// SavePrintSettingRow succeeded. The edit texts are what gets saved, not FLogo and FQRCode, so a
// path typed by hand counts.
void TfrmPrintSetting::btnSaveBaseClick()
{
    const bool saved =
        SavePrintSettingRow(edtLogo->text().trimmed(), edtQRCode->text().trimmed(),
                            edtDeliveryTitle->text().trimmed(), mmBottomRemark->toPlainText().trimmed());
    showCaptionMessage(saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
}

void TfrmPrintSetting::btnSaveLianClick()
{
    IniWriteBool(kMain, QStringLiteral("isPortrait"), rbtnPortrait->isChecked());
    IniWriteString(kMain, QStringLiteral("PrintCopies"), edtPrintCopies->text());
    IniWriteBool(kMain, QStringLiteral("isLian2"), chkLian2->isChecked());
    IniWriteBool(kMain, QStringLiteral("isLian3"), chkLian3->isChecked());
    IniWriteString(kMain, QStringLiteral("Lian1"), edtLian1->text());
    IniWriteString(kMain, QStringLiteral("Lian2"), edtLian2->text());
    IniWriteString(kMain, QStringLiteral("Lian3"), edtLian3->text());
    IniWriteString(kMain, QStringLiteral("PrintOffsetX"), QString::number(edtOffsetX->value()));
    IniWriteString(kMain, QStringLiteral("PrintOffsetY"), QString::number(edtOffsetY->value()));
    showCaptionMessage(QStringLiteral("保存成功"));
}

void TfrmPrintSetting::btnCalibrateClick()
{
    // High resolution and full-page mode, so the printer's coordinates start at the paper's corner
    // instead of the printable area.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The spin boxes' current values are used even if they are unsaved, so an offset can be tried
    // on paper before saving. A false result is reported as an unavailable printer.
    if (!PrintCalibrationPage(&printer, edtOffsetX->value(), edtOffsetY->value()))
        MsgError(QStringLiteral("无法打印校准页：打印机不可用。"));
}

// Runs once a second; every fifth tick resets the caption and restarts the count. Showing a
// message does not restart the count, so a message stays up for anywhere from under one second to
// five seconds.
void TfrmPrintSetting::tmrAutoHideMsgTimer()
{
    if (--m_countdown > 0)
        return;
    setWindowTitle(kCaption);
    m_countdown = 5;
}

// Escape closes the window; every other key goes to the base class.
void TfrmPrintSetting::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool TfrmPrintSetting::eventFilter(QObject *watched, QEvent *event)
{
    // The chooser opens on release, not press, and the event still goes on to the base class
    // below.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgLogo)
            imgSelectLogoClick();
        else if (watched == imgQRCode)
            imgSelectQRCodeClick();
    }
    // Keys are judged by the first character of their text. For example, "a" is printable and not
    // a digit, so it is swallowed; "7" passes; Tab, the arrows and Delete carry no printable text,
    // so they pass too.
    if (watched == edtPrintCopies && event->type() == QEvent::KeyPress) {
        // Only the digits are taken when typed; backspace too is dropped, Delete still
        // edits, and the Ctrl keys (paste, select all …) work as anywhere.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace)
            return true;
        // Ctrl and Meta chords pass before the character check, and pasted text is still held to
        // digits by the validator.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return QWidget::eventFilter(watched, event);
        if (!text.isEmpty() && text[0].isPrint() && !(text[0] >= '0' && text[0] <= '9'))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
