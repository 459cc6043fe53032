/*
 * Builds the account window: a form with user name, real name, two password boxes, status and
 * power choices, above a table of existing accounts. Showing the window from the program reloads
 * the table and resets the form to new-account mode. A row click copies that row's texts into the
 * F* fields and the form, then enables only what RightsOver allows the current user. CheckInput
 * trims and checks the inputs into the same F* fields that the add, update and delete handlers
 * pass to the store. Update and delete therefore act on FID from the last row click, and each
 * success reloads the table and resets the form.
 */
#include "users/ufrmUser.h"

#include "basedata/BaseData.h"
#include "basedata/ufrmBaseForm.h"
#include "config/LanguageHelper.h"
#include "users/UserStore.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/ComboHelper.h"
#include "widgets/StatusLabel.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace BaseDataWindow;

namespace {

QLineEdit *namedEdit(QWidget *parent, const QString &name, bool password)
{
    // The edit is parented to the group box, which owns and deletes it.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Selects the first item, so a new account starts with the first state and the first power of the
// given list.
QComboBox *listBox(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

} // namespace

// Qt::Window makes this a top-level window even when a parent is given.
TfrmUser::TfrmUser(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("用户管理"));

    gbCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    gbCtrl->setObjectName(QStringLiteral("gbCtrl"));
    edtUserName = namedEdit(gbCtrl, QStringLiteral("edtUserName"), false);
    lblName = FieldLabel(gbCtrl, QStringLiteral("lblName"), QStringLiteral("用户名"), edtUserName);
    edtRealName = namedEdit(gbCtrl, QStringLiteral("edtRealName"), false);
    lbl1 = FieldLabel(gbCtrl, QStringLiteral("lbl1"), QStringLiteral("真实姓名"), edtRealName);
    edtPWD = namedEdit(gbCtrl, QStringLiteral("edtPWD"), true);
    lbl2 = FieldLabel(gbCtrl, QStringLiteral("lbl2"), QStringLiteral("新密码"), edtPWD);
    edtConfPWD = namedEdit(gbCtrl, QStringLiteral("edtConfPWD"), true);
    lbl3 = FieldLabel(gbCtrl, QStringLiteral("lbl3"), QStringLiteral("确认密码"), edtConfPWD);
    chkEmptyPWD = new QCheckBox(QStringLiteral("设为空密码"), gbCtrl);
    chkEmptyPWD->setObjectName(QStringLiteral("chkEmptyPWD"));
    cbStatus = listBox(gbCtrl, QStringLiteral("cbStatus"), UserValues::states());
    lbl5 = FieldLabel(gbCtrl, QStringLiteral("lbl5"), QStringLiteral("状态"), cbStatus);
    cbPower = listBox(gbCtrl, QStringLiteral("cbPower"), UserValues::powers());
    lbl4 = FieldLabel(gbCtrl, QStringLiteral("lbl4"), QStringLiteral("用户权限"), cbPower);
    lblMsg = new TStatusLabel(CustomText(QStringLiteral("提示")), true, gbCtrl);
    lblMsg->setText(CustomText(QStringLiteral("提示")));
    btnClean = NamedButton(gbCtrl, QStringLiteral("btnClean"), QStringLiteral("重置"));
    btnDelete = NamedButton(gbCtrl, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnUpdate = NamedButton(gbCtrl, QStringLiteral("btnUpdate"), QStringLiteral("修改"));
    btnAdd = NamedButton(gbCtrl, QStringLiteral("btnAdd"), QStringLiteral("增加"));
    SetEnterButton(this, btnAdd);
    // Update and delete need a selected account; ResetInput at the end of the constructor sets the
    // same state again.
    btnDelete->setEnabled(false);
    btnUpdate->setEnabled(false);
    lbl6 = new QLabel(QStringLiteral("用户帐号管理提示:\n\n"
                                     "1、admin（最高级管理员）\n"
                                     "     可以管理所有的用户帐号\n\n"
                                     "2、普通管理员\n"
                                     "     可以管理除 admin 外的用户帐号\n\n"
                                     "3、普通用户\n"
                                     "     只能管理自己的帐号"),
                      gbCtrl);
    lbl6->setObjectName(QStringLiteral("lbl6"));
    lbl6->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Captions sit in columns 0 and 2 and inputs in columns 1 and 3. Only the input columns
    // stretch, and the empty-password box sits in column 4 beside the confirmation box.
    auto *fields = new QGridLayout;
    fields->addWidget(lblName, 0, 0);
    fields->addWidget(edtUserName, 0, 1);
    fields->addWidget(lbl1, 0, 2);
    fields->addWidget(edtRealName, 0, 3);
    fields->addWidget(lbl2, 1, 0);
    fields->addWidget(edtPWD, 1, 1);
    fields->addWidget(lbl3, 1, 2);
    fields->addWidget(edtConfPWD, 1, 3);
    fields->addWidget(chkEmptyPWD, 1, 4);
    fields->addWidget(lbl5, 2, 0);
    fields->addWidget(cbStatus, 2, 1);
    fields->addWidget(lbl4, 2, 2);
    fields->addWidget(cbPower, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnClean, btnDelete, btnUpdate, btnAdd})
        buttons->addWidget(button);
    auto *edit = new QVBoxLayout;
    edit->addLayout(fields);
    edit->addWidget(lblMsg);
    edit->addStretch(1);
    edit->addLayout(buttons);
    auto *ctrlLayout = new QHBoxLayout(gbCtrl);
    ctrlLayout->addLayout(edit, 1);
    ctrlLayout->addSpacing(20);
    ctrlLayout->addWidget(lbl6);

    gbList = new QGroupBox(QStringLiteral("已有用户"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new QTableView(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));
    auto *listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(sgList);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbCtrl);
    // Stretch 1 gives any extra height to the table, not to the edit box.
    layout->addWidget(gbList, 1);

    // InitGrid
    m_model = new TUserListModel(this);
    sgList->setModel(m_model);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->verticalHeader()->setVisible(false);
    sgList->verticalHeader()->setDefaultSectionSize(30);
    sgList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgList->horizontalHeader()->setHighlightSections(false);
    sgList->horizontalHeader()->setStretchLastSection(true);
    sgList->setColumnWidth(TUserListModel::ColNo, 60);
    // The ID column stays in the model though hidden, because sgListClick reads FID from it.
    sgList->setColumnHidden(TUserListModel::ColID, true);
    for (int column = TUserListModel::ColUserName; column <= TUserListModel::ColStatus; ++column)
        sgList->setColumnWidth(column, 150);
    // A row click hands the row index to sgListClick, which switches the form to the
    // selected-account mode.
    OnListRowClicked(sgList, this, [this](int row) { sgListClick(row); });

    QWidget *order[] = {edtUserName, edtRealName, edtPWD,    edtConfPWD, chkEmptyPWD, cbStatus,
                        cbPower,     btnClean,    btnDelete, btnUpdate,  btnAdd,      sgList};
    // Links each neighbour pair in turn: twelve widgets give eleven setTabOrder calls, from
    // edtUserName through the buttons to the table.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnClean, &QPushButton::clicked, this, &TfrmUser::btnCleanClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmUser::btnDeleteClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmUser::btnUpdateClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmUser::btnAddClick);
    connect(chkEmptyPWD, &QCheckBox::toggled, this, &TfrmUser::chkEmptyPWDClick);

    resize(900, 620);
    // ResetInput runs after the language is applied, so the placeholders and enabled states are
    // set last.
    ApplyLanguage(this);
    ResetInput();
}

void TfrmUser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring a minimised window.
    // Reloading only on program-driven shows keeps unsaved edits when the user restores the
    // window.
    if (!event->spontaneous())
        FormShow();
}

void TfrmUser::keyPressEvent(QKeyEvent *event)
{
    // Keys the shared window handler does not take go to the default QWidget handling.
    if (!HandleWindowKey(this, event))
        QWidget::keyPressEvent(event);
}

void TfrmUser::FormShow()
{
    // The list is refreshed first, so the reset form matches fresh data.
    BindUser();
    ResetInput();
}

void TfrmUser::BindUser()
{
    m_model->refresh();
}

void TfrmUser::say(const QString &text)
{
    lblMsg->showRaw(CustomText(QStringLiteral("提示: ")) + CustomText(text));
}

void TfrmUser::ResetInput()
{
    // Adding depends only on the current user; update and delete wait for a row click.
    btnAdd->setEnabled(MayAddUsers(CurrentUser()));
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    edtUserName->setEnabled(true);
    cbStatus->setEnabled(true);
    cbPower->setEnabled(true);
    edtUserName->clear();
    edtRealName->clear();
    edtPWD->clear();
    edtConfPWD->clear();
    cbPower->setCurrentIndex(0);
    cbStatus->setCurrentIndex(0);
    // A new account takes the password the boxes hold, empty or not.
    chkEmptyPWD->setChecked(false);
    // Unchecking emits toggled only if the box was checked, and chkEmptyPWDClick then enables the
    // password boxes again. The box stays disabled here because it only affects an update.
    chkEmptyPWD->setEnabled(false);
    edtPWD->setPlaceholderText(QString());
    edtConfPWD->setPlaceholderText(QString());
}

void TfrmUser::sgListClick(int row)
{
    // Everything is locked first and then opened below only as far as the rights allow. The user
    // name stays locked, so an update can never rename an account.
    cbPower->setEnabled(false);
    cbStatus->setEnabled(false);
    edtUserName->setEnabled(false);
    FUserName = m_model->textAt(row, TUserListModel::ColUserName);
    // FID comes from the hidden column and is the key that btnUpdateClick and btnDeleteClick send
    // to the store.
    FID = m_model->textAt(row, TUserListModel::ColID);
    FRealName = m_model->textAt(row, TUserListModel::ColRealName);
    FUserPower = m_model->textAt(row, TUserListModel::ColPower);
    FStatus = m_model->textAt(row, TUserListModel::ColStatus);
    edtUserName->setText(FUserName);
    edtRealName->setText(FRealName);
    SetComboBoxItemIndex(cbPower, FUserPower);
    SetComboBoxItemIndex(cbStatus, FStatus);
    btnAdd->setEnabled(false);

    // The rights depend on both the logged-in user and the clicked account's name.
    const TUserRights rights = RightsOver(CurrentUser(), FUserName);
    cbPower->setEnabled(rights.powerAndStatus);
    cbStatus->setEnabled(rights.powerAndStatus);
    btnUpdate->setEnabled(rights.update);
    btnDelete->setEnabled(rights.remove);
    // The password boxes keep what they hold; left empty, the password stays.
    chkEmptyPWD->setChecked(false);
    chkEmptyPWD->setEnabled(rights.update);
    // The hint that a blank keeps the password appears only when the account may be updated.
    const QString keep = rights.update ? CustomText(QStringLiteral("不修改请留空")) : QString();
    edtPWD->setPlaceholderText(keep);
    edtConfPWD->setPlaceholderText(keep);
}

void TfrmUser::chkEmptyPWDClick()
{
    // A checked box clears and disables both password boxes. CheckInput then compares two empty
    // texts, and btnUpdateClick sends an empty password.
    const bool empty = chkEmptyPWD->isChecked();
    if (empty) {
        edtPWD->clear();
        edtConfPWD->clear();
    }
    edtPWD->setEnabled(!empty);
    edtConfPWD->setEnabled(!empty);
}

bool TfrmUser::CheckInput()
{
    // These trimmed texts overwrite the values taken from the clicked row, so the store receives
    // what the form shows now.
    FUserName = TrimBlanks(edtUserName->text());
    FRealName = TrimBlanks(edtRealName->text());
    FPWD = TrimBlanks(edtPWD->text());
    FUserPower = TrimBlanks(cbPower->currentText());
    FStatus = TrimBlanks(cbStatus->currentText());
    // Checks run in order (user name, real name, matching passwords) and stop at the first
    // failure. Two empty password boxes pass the check.
    if (FUserName.isEmpty()) {
        say(QStringLiteral("用户名不能为空！"));
        edtUserName->setFocus();
        return false;
    }
    if (FRealName.isEmpty()) {
        say(QStringLiteral("真实姓名不能为空！"));
        edtRealName->setFocus();
        return false;
    }
    if (FPWD != TrimBlanks(edtConfPWD->text())) {
        say(QStringLiteral("两次输入的密码不相同！"));
        return false;
    }
    return true;
}

void TfrmUser::btnAddClick()
{
    if (!CheckInput())
        return;
    // Both the user name and the real name must be new before the insert is tried.
    if (UserNameExists(FUserName)) {
        say(QStringLiteral("用户名已存在！"));
        edtUserName->setFocus();
        return;
    }
    if (RealNameExists(FRealName)) {
        say(QStringLiteral("真实姓名已存在！"));
        edtRealName->setFocus();
        return;
    }
    // ID 0 is passed for the new account; the password goes as typed, even if empty.
    if (InsertUser(CurrentUser(), {0, FUserName, FRealName, FUserPower, FStatus}, FPWD)) {
        say(QStringLiteral("增加成功！"));
        BindUser();
        ResetInput();
    } else {
        say(QStringLiteral("增加失败！"));
    }
}

void TfrmUser::btnUpdateClick()
{
    if (!CheckInput())
        return;
    // No value keeps the stored password; an empty string sets an empty one. For example, empty
    // boxes with the box unchecked keep it, the box checked empties it, and "abc" in both boxes
    // sets "abc".
    std::optional<QString> password;
    if (chkEmptyPWD->isChecked())
        password = QString();
    else if (!FPWD.isEmpty())
        password = FPWD;
    // Only the real name is checked for a clash, because the user name cannot change in this mode.
    if (RealNameClashes(FID.toLongLong(), FRealName)) {
        say(QStringLiteral("真实姓名已存在！"));
        edtRealName->setFocus();
        return;
    }
    // A failed update leaves the form as it is, so the user can correct it and try again.
    if (UpdateUser(CurrentUser(), {FID.toLongLong(), FUserName, FRealName, FUserPower, FStatus}, password)) {
        say(QStringLiteral("修改成功！"));
        BindUser();
        ResetInput();
    } else {
        say(QStringLiteral("修改失败！"));
    }
}

void TfrmUser::btnDeleteClick()
{
    // The account is chosen by FID from the last row click; the form's inputs are not checked
    // first.
    if (DeleteUser(CurrentUser(), FID.toLongLong())) {
        say(QStringLiteral("删除成功！"));
        BindUser();
        btnUpdate->setEnabled(false);
        btnDelete->setEnabled(false);
        // The successful delete also ends the selected-account mode, so the form is back to a new
        // account.
        ResetInput();
    } else {
        say(QStringLiteral("删除失败！"));
    }
}
