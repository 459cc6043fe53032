/*
 * Drives the user window and the help window through their real widgets, and checks the results on
 * screen and in the tb_User table. Each test builds a fresh TTestEnv, seeds accounts with addUser
 * and logs someone in with SetCurrentUser. It then finds the form's children by object name, shows
 * the window active, and clicks or types as a user would. The data-driven cases pair each input
 * with the expected enabled pattern, status text, row count or working password. cleanup logs out
 * after every row, so no login carries into the next case.
 */
#include "TestEnv.h"
#include "WidgetLookup.h"

#include "common/PasswordHash.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "users/Login.h"
#include "users/UserStore.h"
#include "users/ufrmHelp.h"
#include "users/ufrmUser.h"
#include "widgets/StatusLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Power values written to tb_User and given to SetCurrentUser. The rows named for administrators
// use kAdmin and those for ordinary users use kUser.
const QString kAdmin = QStringLiteral("管理员");
const QString kUser = QStringLiteral("普通用户");

// Inserts an active account straight into the table, without the form. An empty password is stored
// as a null QString instead of a hash, and such accounts log in with "" (see
// ownAccountChangesAtNextLogin). A failing QVERIFY here only returns from this helper, while QTest
// still records the failure for the calling test.
void addUser(const QString &name, const QString &real, const QString &password, const QString &power)
{
    QVERIFY(InsertSql("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                      {name, real, password.isEmpty() ? QString() : PasswordHash::hash(password), power,
                       QStringLiteral("有效")}));
}

// QTest sends key and mouse events to the active window, so the test waits for activation before
// it relies on focus. It fails if the window never becomes active.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Searches the model's column 2 for the user name, comparing case-sensitively, so "li" and "Li"
// are different rows. It returns -1 when the name is absent, which deleteAnotherAccount checks
// after a delete.
int rowOf(QTableView *grid, const QString &userName)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 2).data().toString() == userName)
            return r;
    return -1;
}

void clickUser(QTableView *grid, const QString &userName)
{
    const int row = rowOf(grid, userName);
    // The name is printed on failure, so a missing row is easy to identify.
    QVERIFY2(row >= 0, qPrintable(userName));
    // Clicks a cell in column 3 of the row; any cell of the row selects it. visualRect is invalid
    // when the cell is not shown, and the click would then miss the row.
    const QRect cell = grid->visualRect(grid->model()->index(row, 3));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The enabled state of the controls a click decides, as 0 and 1: power,
// status, update, delete, the empty-password box.
QString rights(const TfrmUser &w)
{
    // Each control appends one character, in the order of the names. So "11000" means power and
    // status are enabled and the other three are not, which is the state with no row selected.
    QString bits;
    for (const char *name : {"cbPower", "cbStatus", "btnUpdate", "btnDelete", "chkEmptyPWD"})
        bits += Child<QWidget>(&w, name)->isEnabled() ? '1' : '0';
    return bits;
}

// Types the text as the keyboard or, for Chinese, an input method does.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Clearing first makes each call replace the text instead of appending to it, and an empty
    // text leaves the box empty.
    edit->clear();
    edit->insert(text);
}

} // namespace

class TestUsersWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this after every test function and every data row.
    void cleanup() { ClearCurrentUser(); }

    void clickedRowDecidesWhatCanChange_data()
    {
        QTest::addColumn<QString>("whoName");
        QTest::addColumn<QString>("whoPower");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("enabled"); // power, status, update, delete, empty password
        // True only for rows whose login has administrator power. Ordinary and unknown powers
        // cannot add.
        QTest::addColumn<bool>("addAtShow");

        // "00101" means power, status and delete are off, while update and the empty-password box
        // are on. The admin may edit its own details and password but cannot change its power,
        // status or existence.
        QTest::newRow("admin, own account") << "admin" << kAdmin << "admin"
                                            << "00101" << true;
        QTest::newRow("admin, another") << "admin" << kAdmin << "li"
                                        << "11111" << true;
        // A login of "ADMIN" still counts as owning the "admin" row, so for this name ownership is
        // matched without case.
        QTest::newRow("admin in capitals, own account") << "ADMIN" << kAdmin << "admin"
                                                        << "00101" << true;
        // The separate "ADMIN" account is treated like the admin's own row.
        QTest::newRow("admin, account ADMIN") << "admin" << kAdmin << "ADMIN"
                                              << "00101" << true;
        // Another administrator gets nothing on the admin account, in either spelling.
        QTest::newRow("administrator, admin") << "boss" << kAdmin << "admin"
                                              << "00000" << true;
        QTest::newRow("administrator, ADMIN") << "boss" << kAdmin << "ADMIN"
                                              << "00000" << true;
        // A non-admin administrator may change everything, including deleting its own row.
        QTest::newRow("administrator, own account") << "boss" << kAdmin << "boss"
                                                    << "11111" << true;
        QTest::newRow("administrator, another") << "boss" << kAdmin << "li"
                                                << "11111" << true;
        QTest::newRow("ordinary user, own account") << "li" << kUser << "li"
                                                    << "00101" << false;
        // For ordinary users the name match is exact: "Li" is someone else.
        QTest::newRow("ordinary user, name in other case") << "li" << kUser << "Li"
                                                           << "00000" << false;
        QTest::newRow("ordinary user, admin") << "li" << kUser << "admin"
                                              << "00000" << false;
        // An unknown power grants nothing, not even on the user's own row.
        QTest::newRow("unknown power, own account") << "li"
                                                    << "超级"
                                                    << "li"
                                                    << "00000" << false;
        // The name "admin" alone grants no rights without the administrator power.
        QTest::newRow("admin with unknown power") << "admin"
                                                  << "超级"
                                                  << "li"
                                                  << "00000" << false;
    }
    void clickedRowDecidesWhatCanChange()
    {
        QFETCH(QString, whoName);
        QFETCH(QString, whoPower);
        QFETCH(QString, clicked);
        QFETCH(QString, enabled);
        QFETCH(bool, addAtShow);
        // tb_User already holds one account besides those added here: addChecksTheInput counts 2
        // rows after adding only li, and the rows here click one named admin.
        TTestEnv env;
        addUser("boss", "老板", "", kAdmin);
        addUser("li", "李四", "", kUser);
        // "Li" and "ADMIN" differ from existing names only in case; they exercise the ownership
        // rules above.
        addUser("Li", "Li", "", kUser);
        addUser("ADMIN", "大写", "", kAdmin);
        // The login name doubles as the real name; only the name and the power matter to these
        // rows.
        QVERIFY(SetCurrentUser({whoName, whoName, whoPower}));

        TfrmUser w;
        auto *btnAdd = Child<QPushButton>(&w, "btnAdd");
        auto *edtUserName = Child<QLineEdit>(&w, "edtUserName");
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *edtRealName = Child<QLineEdit>(&w, "edtRealName");
        auto *edtPWD = Child<QLineEdit>(&w, "edtPWD");
        auto *edtConfPWD = Child<QLineEdit>(&w, "edtConfPWD");
        auto *btnClean = Child<QPushButton>(&w, "btnClean");
        showActive(&w);
        QCOMPARE(btnAdd->isEnabled(), addAtShow);
        // Before any click only power and status are enabled.
        QCOMPARE(rights(w), QString("11000"));
        QVERIFY(edtUserName->isEnabled());

        clickUser(sgList, clicked);
        // The pattern for the clicked row depends on the login; the rows below it hold whatever
        // the login.
        QCOMPARE(rights(w), enabled);
        QVERIFY(!btnAdd->isEnabled());
        // Selecting a row locks the user name box and fills it with that name. The three text
        // boxes stay editable whatever the rights.
        QVERIFY(!edtUserName->isEnabled());
        QCOMPARE(edtUserName->text(), clicked);
        for (QLineEdit *edit : {edtRealName, edtPWD, edtConfPWD})
            QVERIFY(edit->isEnabled());

        // Clearing returns the form to exactly its state at show, including the add button's
        // rights and an empty, editable name box.
        btnClean->click();
        QCOMPARE(rights(w), QString("11000"));
        QCOMPARE(btnAdd->isEnabled(), addAtShow);
        QVERIFY(edtUserName->isEnabled() && edtUserName->text().isEmpty());
    }

    void addChecksTheInput_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("realName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        // Expected rows in both the grid and the table: 2 means nothing was stored (the existing
        // account plus li).
        QTest::addColumn<int>("accounts");

        // " wu " is stored and later logs in as "wu", and " pw" is accepted as matching "pw".
        // Surrounding spaces are therefore dropped from the name and from the confirmation before
        // they are compared.
        QTest::newRow("added") << " wu "
                               << "吴六"
                               << "pw"
                               << " pw"
                               << "提示: 增加成功！" << 3;
        // A name of spaces only is reported as empty.
        QTest::newRow("no user name") << "  "
                                      << "吴六"
                                      << ""
                                      << ""
                                      << "提示: 用户名不能为空！" << 2;
        // With a valid user name, a missing real name is the error reported.
        QTest::newRow("no personal name") << "wu"
                                          << ""
                                          << ""
                                          << ""
                                          << "提示: 真实姓名不能为空！" << 2;
        QTest::newRow("passwords differ") << "wu"
                                          << "吴六"
                                          << "a"
                                          << "b"
                                          << "提示: 两次输入的密码不相同！" << 2;
        // "ADMIN" clashes with the existing admin, so the duplicate check on user names ignores
        // case.
        QTest::newRow("user name in other case") << "ADMIN"
                                                 << "吴六"
                                                 << ""
                                                 << ""
                                                 << "提示: 用户名已存在！" << 2;
        // "LI SI" clashes with li's real name "Li Si", so real names are compared without case
        // too.
        QTest::newRow("personal name in other case") << "wu"
                                                     << "LI SI"
                                                     << ""
                                                     << ""
                                                     << "提示: 真实姓名已存在！" << 2;
    }
    void addChecksTheInput()
    {
        QFETCH(QString, userName);
        QFETCH(QString, realName);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(int, accounts);
        TTestEnv env;
        // Gives li a Latin real name, which is the name the case-insensitive duplicate row
        // collides with.
        addUser("li", "Li Si", "", kUser);
        QVERIFY(SetCurrentUser({"admin", "admin", kAdmin}));
        TfrmUser w;
        auto *edtUserName = Child<QLineEdit>(&w, "edtUserName");
        auto *edtRealName = Child<QLineEdit>(&w, "edtRealName");
        auto *edtPWD = Child<QLineEdit>(&w, "edtPWD");
        auto *edtConfPWD = Child<QLineEdit>(&w, "edtConfPWD");
        auto *cbPower = Child<QComboBox>(&w, "cbPower");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        auto *sgList = Child<QTableView>(&w, "sgList");
        showActive(&w);
        typeInto(edtUserName, userName);
        typeInto(edtRealName, realName);
        typeInto(edtPWD, password);
        typeInto(edtConfPWD, confirm);
        // Index 1 of the power box is the ordinary-user power; the success branch checks that "wu"
        // is stored with kUser.
        cbPower->setCurrentIndex(1);
        QTest::keyClick(edtConfPWD, Qt::Key_Return); // Enter presses 增加
        QCOMPARE(lblMsg->text(), message);
        // The grid is refilled from the table, so both counts must agree after every attempt.
        QCOMPARE(sgList->model()->rowCount(), accounts);
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_User").toInt(), accounts);
        // Only the successful row adds a third account. It must log in, carry the chosen power,
        // and leave the name box cleared for the next entry.
        if (accounts == 3) {
            QVERIFY(CheckLogin("wu", "pw"));
            QCOMPARE(GetFirstValue("SELECT Power FROM tb_User WHERE UserName = 'wu'").toString(), kUser);
            QVERIFY(edtUserName->text().isEmpty());
        }
    }

    // Left empty, the password boxes keep the password; typed twice they
    // change it; the box beside them sets an empty one.
    void updatePassword_data()
    {
        QTest::addColumn<QString>("whoName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("works");
        // works must log in afterwards and fails must not. An empty string is itself a password
        // here: in the last row li must log in with no password, and elsewhere with none it must
        // fail.
        QTest::addColumn<QString>("fails");

        QTest::newRow("admin, boxes empty") << "admin"
                                            << ""
                                            << "" << false << "提示: 修改成功！"
                                            << "old"
                                            << "";
        QTest::newRow("owner, boxes empty") << "li"
                                            << ""
                                            << "" << false << "提示: 修改成功！"
                                            << "old"
                                            << "";
        QTest::newRow("new password") << "admin"
                                      << "n3w"
                                      << "n3w" << false << "提示: 修改成功！"
                                      << "n3w"
                                      << "old";
        QTest::newRow("owner, new password") << "li"
                                             << "n3w"
                                             << "n3w" << false << "提示: 修改成功！"
                                             << "n3w"
                                             << "old";
        // With a mismatch nothing is saved, so the old password still works.
        QTest::newRow("typed once") << "admin"
                                    << "n3w"
                                    << "" << false << "提示: 两次输入的密码不相同！"
                                    << "old"
                                    << "n3w";
        // The ticked box wins over the typed pair: "n3w" is discarded and the password becomes
        // empty.
        QTest::newRow("empty password asked for") << "li"
                                                  << "n3w"
                                                  << "n3w" << true << "提示: 修改成功！"
                                                  << ""
                                                  << "old";
    }
    void updatePassword()
    {
        QFETCH(QString, whoName);
        QFETCH(QString, typed);
        QFETCH(QString, confirm);
        QFETCH(bool, empty);
        QFETCH(QString, message);
        QFETCH(QString, works);
        QFETCH(QString, fails);
        TTestEnv env;
        addUser("li", "李四", "old", kUser);
        // li logs in as an ordinary user editing its own row; any other login is an administrator.
        QVERIFY(SetCurrentUser({whoName, whoName, whoName == "li" ? kUser : kAdmin}));
        TfrmUser w;
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *edtPWD = Child<QLineEdit>(&w, "edtPWD");
        auto *edtRealName = Child<QLineEdit>(&w, "edtRealName");
        auto *edtConfPWD = Child<QLineEdit>(&w, "edtConfPWD");
        auto *chkEmptyPWD = Child<QCheckBox>(&w, "chkEmptyPWD");
        auto *btnUpdate = Child<QPushButton>(&w, "btnUpdate");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        showActive(&w);
        clickUser(sgList, "li");
        QVERIFY(edtPWD->placeholderText() == "不修改请留空");
        // Every row also changes the real name, so each update carries a change besides the
        // password.
        typeInto(edtRealName, "李小四");
        typeInto(edtPWD, typed);
        typeInto(edtConfPWD, confirm);
        if (empty) {
            // A real click at x = 5, mid-height, lands on the box's indicator. Ticking it must
            // clear and disable the password box, and the next two checks require both.
            QTest::mouseClick(chkEmptyPWD, Qt::LeftButton, {}, QPoint(5, chkEmptyPWD->height() / 2));
            QVERIFY(chkEmptyPWD->isChecked());
            QVERIFY(!edtPWD->isEnabled() && edtPWD->text().isEmpty());
        }
        btnUpdate->click();
        QCOMPARE(lblMsg->text(), message);
        // Both logins are checked, so a password that was not changed, or changed wrongly, fails
        // one of them.
        QVERIFY(CheckLogin("li", works));
        QVERIFY(!CheckLogin("li", fails));
    }

    // A change of the own account shows in the list at once and in the
    // program at the next login.
    void ownAccountChangesAtNextLogin()
    {
        TTestEnv env;
        addUser("li", "李四", "", kUser);
        QVERIFY(SetCurrentUser({"li", "李四", kUser}));
        TfrmUser w;
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *edtRealName = Child<QLineEdit>(&w, "edtRealName");
        auto *btnUpdate = Child<QPushButton>(&w, "btnUpdate");
        showActive(&w);
        clickUser(sgList, "li");
        typeInto(edtRealName, "李小四");
        btnUpdate->click();
        // The grid row shows the new real name straight after the update.
        QCOMPARE(sgList->model()->index(rowOf(sgList, "li"), 3).data().toString(), QString("李小四"));
        // The logged-in user's record is not refreshed by the edit.
        QCOMPARE(CurrentUser().RealName, QString("李四"));
        // A new login reads the updated row; an empty password works because li was added without
        // one.
        QCOMPARE(CheckLogin("li", "")->RealName, QString("李小四"));
    }

    void deleteAnotherAccount()
    {
        TTestEnv env;
        addUser("li", "李四", "", kUser);
        QVERIFY(SetCurrentUser({"admin", "admin", kAdmin}));
        TfrmUser w;
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *btnDelete = Child<QPushButton>(&w, "btnDelete");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        showActive(&w);
        clickUser(sgList, "li");
        btnDelete->click();
        QCOMPARE(lblMsg->text(), QString("提示: 删除成功！"));
        // The row is gone from the grid, the form is back to its no-selection rights, and the
        // account is gone from the store.
        QCOMPARE(rowOf(sgList, "li"), -1);
        QCOMPARE(rights(w), QString("11000"));
        QVERIFY(!UserNameExists("li"));
    }

    void helpClosesOnClickAndKeys_data()
    {
        QTest::addColumn<int>("how"); // 0 click on the text, 1 click beside it, else a key
        QTest::newRow("click on the text") << 0;
        QTest::newRow("click on the margin") << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    // Key codes such as Qt::Key_Escape are far above 1, so "how" cannot confuse a key with the two
    // click codes.
    void helpClosesOnClickAndKeys()
    {
        QFETCH(int, how);
        TTestEnv env;
        TfrmHelp w;
        QCOMPARE(w.windowTitle(), QString("使用说明"));
        // Only the start of the help text is checked, up to the second section.
        QVERIFY(
            w.lblMsg->text().startsWith("1、普通用户\n     只能添加送货单，不能修改和删除\n\n2、管理员用户"));
        showActive(&w);
        if (how == 0)
            QTest::mouseClick(w.lblMsg, Qt::LeftButton, {}, w.lblMsg->rect().center());
        else if (how == 1)
            QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(&w, Qt::Key(how));
        // Each of the four ways must hide the window.
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN supplies main and the QApplication that these widget tests need.
QTEST_MAIN(TestUsersWindows)
#include "tst_users_windows.moc"
