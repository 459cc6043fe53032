/*
 * The custom text window shows TTranslationModel as a table of number, default text and custom
 * text, and custom texts are edited in place. Enter in an editor commits the text and moves down
 * the custom column. A double click or Ctrl+D asks the model to put a row's default text back. The
 * model loads at construction and on Refresh, after which any LanguageFileProblem() is shown.
 * Failed writes come back through writeFailed.
 */
#include "maintenance/ufrmTranslate.h"

#include "config/LanguageHelper.h"
#include "maintenance/TranslationModel.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

namespace {

// Enter in a custom text keeps it and goes on to the custom text of the next row.
class TNextRowDelegate : public QStyledItemDelegate
{
public:
    // next is stored and called only after the editor has been committed and closed.
    TNextRowDelegate(QObject *parent, std::function<void()> next) : QStyledItemDelegate(parent), m_next(next)
    {
    }

protected:
    // The view installs this filter on every editor it opens. Return and keypad Enter commit the
    // text first and then close with NoHint, so the view does not move on its own; m_next() does
    // the moving. Returning true keeps the key from the editor. Every other key, Escape and Tab
    // among them, goes to the base handling.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_next();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_next;
};

} // namespace

TfrmTranslate::TfrmTranslate(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("自定义文字"));

    lbl1 = new QLabel(QStringLiteral("1、双击【默认文字】列的文本时，可恢复默认文字\n"
                                     "2、当【默认文字】和【自定义文字】不相同时显示红色字体"),
                      this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setMinimumHeight(48);
    btnRefresh = new QPushButton(QStringLiteral("刷新数据"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    sg = new QTableView(this);
    sg->setObjectName(QStringLiteral("sg"));
    lbl1->setBuddy(sg);

    auto *top = new QHBoxLayout;
    top->addWidget(lbl1, 1);
    top->addWidget(btnRefresh, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(top);
    layout->addWidget(sg, 1);

    m_model = new TTranslationModel(this);
    sg->setModel(m_model);
    // AllEditTriggers includes CurrentChanged, so making the next row's custom cell current opens
    // its editor at once. On the last row nothing moves, and editing ends there.
    sg->setItemDelegate(new TNextRowDelegate(sg, [this] {
        const QModelIndex current = sg->currentIndex();
        if (current.row() + 1 < m_model->rowCount())
            sg->setCurrentIndex(m_model->index(current.row() + 1, TTranslationModel::ColCustom));
    }));
    sg->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sg->setSelectionMode(QAbstractItemView::SingleSelection);
    sg->verticalHeader()->setVisible(false);
    sg->verticalHeader()->setDefaultSectionSize(25);
    QFont bold = sg->horizontalHeader()->font();
    bold.setBold(true);
    sg->horizontalHeader()->setFont(bold);
    sg->horizontalHeader()->setHighlightSections(false);
    sg->setColumnWidth(TTranslationModel::ColNo, 60);
    sg->setColumnWidth(TTranslationModel::ColDefault, 300);
    sg->setColumnWidth(TTranslationModel::ColCustom, 300);
    sg->horizontalHeader()->setStretchLastSection(true);
    sg->setWordWrap(false);

    actRestore = new QAction(QStringLiteral("恢复默认文字"), sg);
    actRestore->setObjectName(QStringLiteral("actRestore"));
    actRestore->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // With this context, Ctrl+D works while focus is in the table or in one of its cell editors.
    actRestore->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    sg->addAction(actRestore);
    // A right click shows the table's actions, so the restore action is also on the context menu.
    sg->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTranslate::btnRefreshClick);
    connect(sg, &QTableView::doubleClicked, this, &TfrmTranslate::sgDblClickCell);
    // The current cell is mapped to the default column of its row. The action thus works from the
    // custom column too, where a double click does nothing.
    connect(actRestore, &QAction::triggered, this, [this] {
        const QModelIndex current = sg->currentIndex();
        if (current.isValid())
            sgDblClickCell(m_model->index(current.row(), TTranslationModel::ColDefault));
    });
    connect(m_model, &TTranslationModel::writeFailed, this, &TfrmTranslate::showWriteFailure);

    resize(744, 571);
    ApplyLanguage(this);
    // The first load runs in the constructor, so a language file problem can be reported before
    // the window is shown.
    btnRefreshClick();
}

void TfrmTranslate::btnRefreshClick()
{
    m_model->LoadTranslations();
    // The problem is asked only after loading, so it reports on the load just done.
    const QString problem = LanguageFileProblem();
    if (!problem.isEmpty())
        MsgError(problem);
}

void TfrmTranslate::sgDblClickCell(const QModelIndex &index)
{
    // A double click on the custom column is left to the editor, which AllEditTriggers opens
    // there.
    if (!index.isValid() || index.column() == TTranslationModel::ColCustom)
        return;
    // An open edit of the row is kept first, so that it cannot overwrite the
    // default text when it closes.
    if (sg->currentIndex() != index)
        sg->setCurrentIndex(index);
    // The model restores by row, so the number and default columns act alike.
    m_model->RestoreDefault(index.row());
}

void TfrmTranslate::showWriteFailure(const QString &reason)
{
    // The prefix goes through CustomText, so it can be customized too. The reason follows after a
    // "\r".
    MsgError(CustomText(QStringLiteral("自定义文字没有保存：")) + QStringLiteral("\r") + reason);
}

void TfrmTranslate::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget window does not close on Escape by itself. An Escape taken by an open cell
    // editor does not reach this handler.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
