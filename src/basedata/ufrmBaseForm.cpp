/*
 * Builds the shared base-data window and the helpers it and other base-data windows use: grid
 * setup, handling of row clicks, closing on Esc, and button and label factories. TListDelete
 * remembers the last clicked row. On delete it takes either the selected rows or that remembered
 * row, asks for confirmation, and deletes all of them in one transaction. TfrmBaseForm lays out an
 * edit group above the list. setList() must give it a model before the list is read, clicked or
 * deleted from. Each non-spontaneous show reads the list again. A click fills the name box, and
 * add, change and delete call the name-list store, then read the list again and clear the input.
 */
#include "basedata/ufrmBaseForm.h"
#include "config/LanguageHelper.h"

#include "basedata/NameListStore.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/StatusLabel.h"
#include "widgets/WindowRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace BaseDataWindow {

// widths follow column indexes, and a negative width hides the column. For example, {50, -1, 850}
// hides the ID column 1 but leaves it readable through the model.
void InitListGrid(QTableView *grid, TBaseDataModel *model, const QList<int> &widths)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < widths.size(); ++i) {
        if (widths[i] < 0)
            grid->setColumnHidden(i, true);
        else
            grid->setColumnWidth(i, widths[i]);
    }
}

void OnListRowClicked(QTableView *grid, QObject *context, const std::function<void(int)> &handler)
{
    QObject::connect(grid, &QTableView::clicked, context, [handler](const QModelIndex &index) {
        if (index.isValid())
            handler(index.row());
    });
    // Moving through the list with the keys acts like a click. A row that only
    // becomes current because the list was read again or took the focus does not.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, context,
                     [grid, handler](const QModelIndex &current, const QModelIndex &previous) {
                         if (current.isValid() && previous.isValid() && grid->hasFocus())
                             handler(current.row());
                     });
}

// Only Esc is used: it closes the window and returns true so the caller does not pass the key on.
// Every other key returns false.
bool HandleWindowKey(QWidget *window, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    window->close();
    return true;
}

QPushButton *NamedButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(90);
    return button;
}

// The buddy lets the label's shortcut move the focus to the field.
QLabel *FieldLabel(QWidget *parent, const QString &name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace BaseDataWindow

using namespace BaseDataWindow;

TListDelete::TListDelete(QTableView *grid, TBaseDataModel *model, int nameColumn, const QString &question,
                         QObject *parent)
    : QObject(parent), m_grid(grid), m_model(model), m_nameColumn(nameColumn), m_question(question)
{
    // The key (column 1) and the name are copied as text, so they still name the row after the
    // list is read again.
    OnListRowClicked(grid, this, [this](int row) {
        m_id = m_model->textAt(row, 1);
        m_name = m_model->textAt(row, m_nameColumn);
    });
}

TListDelete::TOutcome TListDelete::run(const std::function<bool(qint64 id)> &deleteRow) const
{
    // selectedIndexes() returns one index per selected cell, so a row appears once for each of its
    // cells. contains() keeps each row only once.
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    QList<qint64> ids;
    QString question;
    // With several rows selected, their keys are deleted in row order. Otherwise the last clicked
    // row is used, whatever the selection is.
    if (rows.size() > 1) {
        std::sort(rows.begin(), rows.end());
        for (const int row : rows)
            ids.append(m_model->textAt(row, 1).toLongLong());
        question = CustomText(QStringLiteral("确定删除选中的 %1 条记录吗？")).arg(rows.size());
    } else {
        // When no row has been clicked, nothing is asked and nothing is deleted.
        if (m_id.isEmpty())
            return TOutcome::Declined;
        ids.append(m_id.toLongLong());
        // The row may have been renamed since it was clicked.
        QString name = m_name;
        // This searches only the rows the model has fetched. If the key is not among them, the
        // name remembered at the click is used.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->textAt(row, 1) == m_id) {
                name = m_model->textAt(row, m_nameColumn);
                break;
            }
        }
        question = CustomText(m_question).arg(name);
    }
    if (!MsgConfirm(question))
        return TOutcome::Declined;
    // All rows are deleted in one transaction. The first failure returns without a commit.
    TTransaction transaction;
    if (!transaction.isOpen())
        return TOutcome::Failed;
    for (const qint64 id : ids)
        if (!deleteRow(id))
            return TOutcome::Failed; // the rows deleted before it come back
    return transaction.commit() ? TOutcome::Deleted : TOutcome::Failed;
}

// Builds the widgets without a model. Change and Delete stay disabled until a row is clicked.
TfrmBaseForm::TfrmBaseForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmBaseForm"));
    setWindowTitle(QStringLiteral("I'm Base Form"));

    grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    edtName = new QLineEdit(grpCtrl);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblName = FieldLabel(grpCtrl, QStringLiteral("lblName"), QStringLiteral("名称"), edtName);
    lblMsg = new TStatusLabel(QStringLiteral("提示"), true, grpCtrl);
    btnClean = NamedButton(grpCtrl, QStringLiteral("btnClean"), QStringLiteral("清空"));
    btnDelete = NamedButton(grpCtrl, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnUpdate = NamedButton(grpCtrl, QStringLiteral("btnUpdate"), QStringLiteral("修改"));
    btnAdd = NamedButton(grpCtrl, QStringLiteral("btnAdd"), QStringLiteral("增加"));
    SetEnterButton(this, btnAdd);
    setChangeButtonsEnabled(false);

    gbList = new QGroupBox(QStringLiteral("记录总数: 0"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new QTableView(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));

    editGrid = new QGridLayout;
    editGrid->addWidget(lblName, 0, 0);
    editGrid->addWidget(edtName, 0, 1, 1, 3);
    editGrid->setColumnStretch(1, 1);
    editGrid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnClean, btnDelete, btnUpdate, btnAdd})
        buttons->addWidget(button);
    auto *ctrlLayout = new QVBoxLayout(grpCtrl);
    ctrlLayout->addLayout(editGrid);
    ctrlLayout->addWidget(lblMsg);
    ctrlLayout->addLayout(buttons);
    auto *listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(sgList);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpCtrl);
    layout->addWidget(gbList, 1);

    connect(btnClean, &QPushButton::clicked, this, &TfrmBaseForm::btnCleanClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmBaseForm::btnDeleteClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmBaseForm::btnUpdateClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseForm::btnAddClick);
}

// The ID column is hidden and the name is model column 2. For the accounting window the size works
// out as 50 + 850 + 60 = 960 wide by 600 high.
TfrmBaseForm::TfrmBaseForm(const TNameListSettings &settings, QWidget *parent) : TfrmBaseForm(parent)
{
    m_settings = settings;
    setWindowTitle(settings.caption);
    // InitGrid: the three headers and the column widths.
    auto *model = new TNameListModel(settings.list, settings.nameHeader, this);
    if (settings.centreNumber)
        model->setColumnAlignment(0, Qt::AlignCenter);
    setList(model, QStringLiteral("记录总数: "), {settings.numberWidth, -1, settings.nameWidth}, 2,
            QStringLiteral("确定删除“%1”吗？"));
    resize(settings.numberWidth + settings.nameWidth + 60, 600);
    FormCreate();
}

// This runs at the end of the settings constructor, once every widget and header exists.
void TfrmBaseForm::FormCreate()
{
    ApplyLanguage(this);
}

// The form's click handler is connected before TListDelete connects its own, and both handlers
// receive the row.
void TfrmBaseForm::setList(TBaseDataModel *model, const QString &countText, const QList<int> &widths,
                           int nameColumn, const QString &deleteQuestion)
{
    listModel = model;
    m_countText = countText;
    InitListGrid(sgList, model, widths);
    OnListRowClicked(sgList, this, [this](int row) { sgListClick(row); });
    m_delete = new TListDelete(sgList, model, nameColumn, deleteQuestion, this);
}

// The title is the count text followed by the total, for example "记录总数: 12". A failed read leaves
// the title and the rows as they were.
bool TfrmBaseForm::BindList()
{
    if (!listModel || !listModel->refresh())
        return false;
    gbList->setTitle(CustomText(m_countText) + QString::number(listModel->totalCount()));
    return true;
}

void TfrmBaseForm::setChangeButtonsEnabled(bool enabled)
{
    btnUpdate->setEnabled(enabled);
    btnDelete->setEnabled(enabled);
}

void TfrmBaseForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only shows made by the program read the list again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmBaseForm::keyPressEvent(QKeyEvent *event)
{
    if (!HandleWindowKey(this, event))
        QWidget::keyPressEvent(event);
}

void TfrmBaseForm::FormShow()
{
    BindList(); // BindNameGrid
}

void TfrmBaseForm::sgListClick(int row)
{
    // Columns 1 and 2 are the ID and the name in the name-list layout.
    FID = listModel->textAt(row, 1);
    FName = listModel->textAt(row, 2);
    edtName->setText(FName);
    setChangeButtonsEnabled(true);
}

bool TfrmBaseForm::CheckInput()
{
    // FName is replaced with the trimmed text, so add and change store the trimmed name.
    FName = TrimBlanks(edtName->text());
    if (FName.isEmpty()) {
        lblMsg->showMessage(CustomText(QStringLiteral("请填写名称！")));
        edtName->setFocus();
        return false;
    }
    return true;
}

void TfrmBaseForm::ClearInput()
{
    edtName->clear();
}

void TfrmBaseForm::btnAddClick()
{
    if (!CheckInput())
        return;
    // Only adding checks for a name that is already listed. Renaming can give two rows the same
    // name.
    if (NameExists(m_settings.list, FName)) {
        lblMsg->showMessage(CustomText(QStringLiteral("名称已存在: ")) + FName);
        return;
    }
    if (InsertName(m_settings.list, FName)) {
        lblMsg->showMessage(CustomText(QStringLiteral("增加成功！")));
        BindList();
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("增加失败！")));
    }
}

void TfrmBaseForm::btnUpdateClick()
{
    if (!CheckInput())
        return;
    // FID comes from the last click. When disableAfterChange is false the buttons stay enabled, so
    // a second change writes to the same row again.
    if (UpdateName(m_settings.list, FID.toLongLong(), FName)) {
        lblMsg->showMessage(CustomText(QStringLiteral("修改成功！")));
        BindList();
        if (m_settings.disableAfterChange)
            setChangeButtonsEnabled(false);
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("修改失败！")));
    }
}

void TfrmBaseForm::btnDeleteClick()
{
    DeleteListed([this](qint64 id) { return DeleteName(m_settings.list, id); },
                 m_settings.disableAfterChange);
}

void TfrmBaseForm::DeleteListed(const std::function<bool(qint64 id)> &deleteRow, bool disableAfterDelete)
{
    // A declined question does nothing and shows no message. A failure shows its message but does
    // not read the list again.
    switch (m_delete->run(deleteRow)) {
    case TListDelete::TOutcome::Declined:
        break;
    case TListDelete::TOutcome::Deleted:
        lblMsg->showMessage(CustomText(QStringLiteral("删除成功！")));
        BindList();
        if (disableAfterDelete)
            setChangeButtonsEnabled(false);
        ClearInput();
        break;
    case TListDelete::TOutcome::Failed:
        lblMsg->showMessage(CustomText(QStringLiteral("删除失败！")));
        break;
    }
}
