/*
 * A customer window built on its own, not on TfrmBaseForm, though it uses the BaseDataWindow
 * helpers and TListDelete. A show from the program reads the customers into TCustomerListModel
 * through BindCustomer. Clicking a row copies its columns 1 to 6 into the F fields and the edits
 * and enables 修改 and 删除. 增加 and 修改 first take the trimmed edit texts through CheckInput and check
 * the code through codeTaken, then write through the customer store and read the list again. 删除 is
 * left to TListDelete, which names the row by its column 3.
 */
#include "basedata/ufrmCustomer.h"
#include "config/LanguageHelper.h"

#include "basedata/CustomerStore.h"
#include "basedata/ufrmBaseForm.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/StatusLabel.h"
#include "widgets/WindowRegistry.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace BaseDataWindow;

// Qt::Window makes this a window of its own even when it has a parent.
TfrmCustomer::TfrmCustomer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCustomer"));
    setWindowTitle(QStringLiteral("客户信息"));

    grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    auto *form = new QFormLayout;
    // The edit is made first so that the label can take it as its buddy; label and edit are passed
    // by reference, so the lambda fills the members themselves.
    const auto addField = [this, form](QLabel *&label, const QString &labelName, const QString &text,
                                       QLineEdit *&edit, const QString &editName) {
        edit = new QLineEdit(grpCtrl);
        edit->setObjectName(editName);
        label = FieldLabel(grpCtrl, labelName, text, edit);
        form->addRow(label, edit);
    };
    addField(lbl4, QStringLiteral("lbl4"), QStringLiteral("助记码"), edtCode, QStringLiteral("edtCode"));
    addField(lblName, QStringLiteral("lblName"), QStringLiteral("客户名称"), edtCustomerName,
             QStringLiteral("edtCustomerName"));
    addField(lbl2, QStringLiteral("lbl2"), QStringLiteral("联系人"), edtRealName,
             QStringLiteral("edtRealName"));
    addField(lbl3, QStringLiteral("lbl3"), QStringLiteral("客户电话"), edtPhone, QStringLiteral("edtPhone"));
    addField(lbl1, QStringLiteral("lbl1"), QStringLiteral("送货地址"), edtAddress,
             QStringLiteral("edtAddress"));

    lblMsg = new TStatusLabel(QStringLiteral("提示:"), true, grpCtrl);
    btnRefreshStudent = NamedButton(grpCtrl, QStringLiteral("btnRefreshStudent"), QStringLiteral("刷新"));
    btnClean = NamedButton(grpCtrl, QStringLiteral("btnClean"), QStringLiteral("清空"));
    btnDelete = NamedButton(grpCtrl, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnUpdate = NamedButton(grpCtrl, QStringLiteral("btnUpdate"), QStringLiteral("修改"));
    btnAdd = NamedButton(grpCtrl, QStringLiteral("btnAdd"), QStringLiteral("增加"));
    // 增加 becomes the default button, pressed by Enter unless another button has focus.
    SetEnterButton(this, btnAdd);
    // 修改 and 删除 stay off until a row is clicked, since FID is empty until then.
    setChangeButtonsEnabled(false);

    gbList = new QGroupBox(QStringLiteral("客户总数: 0"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new QTableView(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnRefreshStudent, btnClean, btnDelete, btnUpdate, btnAdd})
        buttons->addWidget(button);
    auto *ctrlLayout = new QVBoxLayout(grpCtrl);
    ctrlLayout->addLayout(form);
    ctrlLayout->addWidget(lblMsg);
    ctrlLayout->addLayout(buttons);
    auto *listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(sgList);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpCtrl);
    layout->addWidget(gbList, 1);

    // InitGrid
    m_model = new TCustomerListModel(this);
    m_model->setColumnAlignment(0, Qt::AlignCenter);
    // The widths are for columns 0 to 6: number, ID, code, name, contact, phone and address.
    // InitListGrid hides column 1, so its entry is -1.
    InitListGrid(sgList, m_model, {60, -1, 80, 200, 100, 120, 300});
    OnListRowClicked(sgList, this, [this](int row) { sgListClick(row); });
    m_delete = new TListDelete(sgList, m_model, 3, QStringLiteral("确定删除客户“%1”吗？"), this);
    resize(920, 680);

    connect(btnRefreshStudent, &QPushButton::clicked, this, &TfrmCustomer::btnRefreshStudentClick);
    connect(btnClean, &QPushButton::clicked, this, &TfrmCustomer::btnCleanClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCustomer::btnDeleteClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmCustomer::btnUpdateClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCustomer::btnAddClick);
    ApplyLanguage(this);
}

void TfrmCustomer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored. Only
    // a show the program asks for reads the list again.
    if (!event->spontaneous())
        BindCustomer();
}

void TfrmCustomer::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken by HandleWindowKey; every other key goes on to QWidget.
    if (!HandleWindowKey(this, event))
        QWidget::keyPressEvent(event);
}

void TfrmCustomer::BindCustomer()
{
    // The title changes only when refresh succeeds, so a failed read leaves the old count. With 12
    // customers the title becomes the CustomText of "客户总数: " followed by "12".
    if (m_model->refresh())
        gbList->setTitle(CustomText(QStringLiteral("客户总数: ")) + QString::number(m_model->totalCount()));
}

void TfrmCustomer::setChangeButtonsEnabled(bool enabled)
{
    btnUpdate->setEnabled(enabled);
    btnDelete->setEnabled(enabled);
}

void TfrmCustomer::sgListClick(int row)
{
    // The column numbers match those the constructor's widths cover; FID keeps the key as text and
    // is turned into a number only when a row is updated.
    FID = m_model->textAt(row, 1);
    FCode = m_model->textAt(row, 2);
    FCustomerName = m_model->textAt(row, 3);
    FCustomerRealName = m_model->textAt(row, 4);
    FCustomerPhone = m_model->textAt(row, 5);
    FCustomerAddress = m_model->textAt(row, 6);
    edtCode->setText(FCode);
    edtCustomerName->setText(FCustomerName);
    edtRealName->setText(FCustomerRealName);
    edtPhone->setText(FCustomerPhone);
    edtAddress->setText(FCustomerAddress);
    setChangeButtonsEnabled(true);
}

// Its results go only into the F fields, which btnAddClick and btnUpdateClick pass to the store
// right after.
void TfrmCustomer::CheckInput()
{
    // No field is required: a customer without a name can be stored (once).
    FCode = TrimBlanks(edtCode->text());
    FCustomerName = TrimBlanks(edtCustomerName->text());
    FCustomerRealName = TrimBlanks(edtRealName->text());
    FCustomerPhone = TrimBlanks(edtPhone->text());
    FCustomerAddress = TrimBlanks(edtAddress->text());
}

void TfrmCustomer::ClearInput()
{
    for (QLineEdit *edit : {edtCode, edtCustomerName, edtRealName, edtPhone, edtAddress})
        edit->clear();
}

// A code two customers share would name neither in the editor's customer box.
bool TfrmCustomer::codeTaken(qint64 id)
{
    // The id is the row being edited, or 0 when adding, so a customer keeps its own code on
    // update. An empty holder means no other customer has the code.
    const QString holder = CustomerCodeClash(id, FCode);
    if (holder.isEmpty())
        return false;
    lblMsg->showMessage(
        CustomText(QStringLiteral("助记码 %1 已是客户【%2】的助记码！")).arg(FCode.trimmed(), holder));
    edtCode->setFocus();
    return true;
}

void TfrmCustomer::btnAddClick()
{
    CheckInput();
    // The name is checked before the code, so when both clash only the name message shows.
    if (CustomerExists(FCustomerName)) {
        lblMsg->showMessage(CustomText(QStringLiteral("客户名称已存在！")));
        return;
    }
    if (codeTaken(0))
        return;
    // The 0 in the record stands for a new row that has no key yet.
    if (InsertCustomer({0, FCode, FCustomerName, FCustomerRealName, FCustomerPhone, FCustomerAddress})) {
        lblMsg->showMessage(CustomText(QStringLiteral("增加成功！")));
        // The list is read again before the edits are cleared. 修改 and 删除 keep their state.
        BindCustomer();
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("增加失败！")));
    }
}

void TfrmCustomer::btnUpdateClick()
{
    CheckInput();
    // A row that has never been clicked leaves 修改 disabled, so FID holds a listed key here.
    if (codeTaken(FID.toLongLong()))
        return;
    // The buttons stay enabled, still meaning the row clicked last.
    if (UpdateCustomer(
            {FID.toLongLong(), FCode, FCustomerName, FCustomerRealName, FCustomerPhone, FCustomerAddress})) {
        lblMsg->showMessage(CustomText(QStringLiteral("修改成功！")));
        BindCustomer();
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("修改失败！")));
    }
}

void TfrmCustomer::btnDeleteClick()
{
    // The buttons stay enabled, still meaning the row clicked last.
    switch (m_delete->run(DeleteCustomer)) {
    case TListDelete::TOutcome::Declined:
        break;
    case TListDelete::TOutcome::Deleted:
        lblMsg->showMessage(CustomText(QStringLiteral("删除成功！")));
        BindCustomer();
        ClearInput();
        break;
    case TListDelete::TOutcome::Failed:
        lblMsg->showMessage(CustomText(QStringLiteral("删除失败！")));
        break;
    }
}
