/*
 * Tests for the user-account store: rights-checked updates, deletes and inserts, password hashing
 * and replacement, case-insensitive name lookups, personal-name clashes and the account list
 * model. Each test starts from a fresh TTestEnv, which already holds an "admin" account with the
 * administrator power, as the listing test shows in its first row. The helpers write rows straight
 * into tb_User with SQL, so fixtures skip the store's own rights checks. Results are then read
 * back through FindUser and CheckLogin.
 */
#include "TestEnv.h"

#include "common/PasswordHash.h"
#include "store/ADOHelper.h"
#include "users/Login.h"
#include "users/UserStore.h"

#include <QtTest>

namespace {

// Power and status texts as the store keeps them; the expected row strings below spell them out
// literally, so a change here needs the same change there.
const QString kAdmin = QStringLiteral("管理员");
const QString kUser = QStringLiteral("普通用户");
const QString kActive = QStringLiteral("有效");
const QString kInactive = QStringLiteral("失效");

// Inserts directly with SQL, so no rights or duplicate checks apply; the password is stored hashed
// and the status is always active; the new ID is read back by user name.
qint64 addUser(const QString &name, const QString &real, const QString &password, const QString &power)
{
    InsertSql("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
              {name, real, PasswordHash::hash(password), power, kActive});
    return GetFirstValue("SELECT ID FROM tb_User WHERE UserName = ?", {name}).toLongLong();
}

qint64 idOf(const QString &name)
{
    return GetFirstValue("SELECT ID FROM tb_User WHERE UserName = ?", {name}).toLongLong();
}

// "real name|power|status" as stored, or "gone".
QString stored(const QString &name)
{
    // Gives "gone" whenever FindUser finds no account, which the delete checks rely on.
    const std::optional<TUserAccount> account = FindUser(idOf(name));
    if (!account)
        return QStringLiteral("gone");
    return account->realName + '|' + account->power + '|' + account->status;
}

// True when CheckLogin yields an account for this name and password.
bool logsIn(const QString &name, const QString &password)
{
    return CheckLogin(name, password).has_value();
}

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The store checks the rights itself: a window that let a change through
    // by mistake still cannot raise an account or touch admin.
    void changesFollowTheRights_data()
    {
        // The acting user's login name, whose letter case may differ from the stored one.
        QTest::addColumn<QString>("whoName");
        QTest::addColumn<QString>("whoPower");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("updated");
        // The rows show the update and delete results as separate columns, because one may pass
        // while the other is refused.
        QTest::addColumn<QString>("after"); // the target's row after the update
        QTest::addColumn<bool>("deleted");

        // Acting on their own account, admin changes only the name: power stays administrator and
        // status stays active, and the delete is refused.
        QTest::newRow("admin, own account: name only")
            << "admin" << kAdmin << "admin" << true << "新名|管理员|有效" << false;
        QTest::newRow("admin in capitals, own account")
            << "ADMIN" << kAdmin << "admin" << true << "新名|管理员|有效" << false;
        // On another account, admin's change applies in full, and the delete succeeds.
        QTest::newRow("admin, another account")
            << "admin" << kAdmin << "li" << true << "新名|管理员|失效" << true;
        QTest::newRow("other administrator, admin")
            << "boss" << kAdmin << "admin" << false << "admin|管理员|有效" << false;
        QTest::newRow("other administrator, own account")
            << "boss" << kAdmin << "boss" << true << "新名|管理员|失效" << true;
        QTest::newRow("ordinary user, own account: no promotion")
            << "li" << kUser << "li" << true << "新名|普通用户|有效" << false;
        // Unlike the admin rows, an ordinary user's own-account check fails when the name differs
        // in letter case, so nothing changes.
        QTest::newRow("ordinary user, own name in other case")
            << "LI" << kUser << "li" << false << "李四|普通用户|有效" << false;
        QTest::newRow("ordinary user, another account")
            << "li" << kUser << "boss" << false << "老板|管理员|有效" << false;
        // An unknown power grants nothing, not even on one's own account.
        QTest::newRow("unknown power, own account") << "li"
                                                    << "超级"
                                                    << "li" << false << "李四|普通用户|有效" << false;
    }
    void changesFollowTheRights()
    {
        QFETCH(QString, whoName);
        QFETCH(QString, whoPower);
        QFETCH(QString, target);
        QFETCH(bool, updated);
        QFETCH(QString, after);
        QFETCH(bool, deleted);
        TTestEnv env;
        addUser("boss", "老板", "b", kAdmin);
        addUser("li", "李四", "l", kUser);
        const TCurrentUser who{whoName, whoName, whoPower};

        // Every change asks for the administrator power and the inactive state.
        const TUserAccount change{idOf(target), target, "新名", kAdmin, kInactive};
        // The update runs before the delete on the same ID, so "after" always describes the row as
        // the update left it.
        QCOMPARE(UpdateUser(who, change, std::nullopt), updated);
        QCOMPARE(stored(target), after);
        QCOMPARE(DeleteUser(who, idOf(target)), deleted);
        QCOMPARE(stored(target) == "gone", deleted);
    }

    void addingNeedsAnAdministratorAndKnownValues()
    {
        TTestEnv env;
        const TCurrentUser admin{"admin", "admin", kAdmin};
        // Refusals: a non-administrator caller, an unknown power, an unknown status; none of them
        // leaves a row behind.
        QVERIFY(!InsertUser({"li", "李四", kUser}, {0, "wu", "吴", kUser, kActive}, "x"));
        QVERIFY(!InsertUser(admin, {0, "wu", "吴", "超级", kActive}, "x"));
        QVERIFY(!InsertUser(admin, {0, "wu", "吴", kUser, "暂停"}, "x"));
        QCOMPARE(stored("wu"), QString("gone"));

        // The password keeps its space, is stored only as a hash, and login compares it with
        // letter case.
        QVERIFY(InsertUser(admin, {0, "wu", "吴", kUser, kActive}, "pa ss"));
        QCOMPARE(stored("wu"), QString("吴|普通用户|有效"));
        QVERIFY(
            PasswordHash::isHash(GetFirstValue("SELECT PWD FROM tb_User WHERE UserName = 'wu'").toString()));
        QVERIFY(logsIn("wu", "pa ss"));
        QVERIFY(!logsIn("wu", "PA SS"));

        // An empty password is accepted and then logs in with an empty string.
        QVERIFY(InsertUser(admin, {0, "open", "开", kUser, kActive}, ""));
        QVERIFY(logsIn("open", ""));
    }

    void updateKeepsOrReplacesThePassword_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("works");
        QTest::addColumn<QString>("fails");

        // With no new password the old one stays, so an empty password fails.
        QTest::newRow("no new password keeps the old") << false << ""
                                                       << "old"
                                                       << "";
        QTest::newRow("a new password") << true << "n3w"
                                        << "n3w"
                                        << "old";
        QTest::newRow("an empty password, asked for") << true << ""
                                                      << ""
                                                      << "old";
    }
    void updateKeepsOrReplacesThePassword()
    {
        QFETCH(bool, change);
        QFETCH(QString, password);
        QFETCH(QString, works);
        QFETCH(QString, fails);
        TTestEnv env;
        const qint64 id = addUser("li", "李四", "old", kUser);
        // std::nullopt and an optional holding "" differ: the first keeps the old hash, the second
        // sets an empty password.
        const std::optional<QString> newPassword = change ? std::optional<QString>(password) : std::nullopt;
        QVERIFY(UpdateUser({"admin", "admin", kAdmin}, {id, "li", "李四", kUser, kActive}, newPassword));
        QVERIFY(logsIn("li", works));
        QVERIFY(!logsIn("li", fails));
    }

    void namesExistWithoutLetterCase()
    {
        TTestEnv env;
        addUser("Li", "Li Si", "", kUser);
        // Both lookups ignore letter case, and each checks only its own column: "Li Si" exists
        // only as a personal name.
        QVERIFY(UserNameExists("admin"));
        QVERIFY(UserNameExists("ADMIN"));
        QVERIFY(UserNameExists("lI"));
        QVERIFY(RealNameExists("LI SI"));
        QVERIFY(!UserNameExists("Li Si"));
        QVERIFY(!RealNameExists("Li"));
    }

    // Personal names record who made a note: a change may not take another
    // account's, in any letter case, while keeping one's own stays allowed.
    void aChangeMayNotTakeAnotherAccountsPersonalName()
    {
        TTestEnv env;
        addUser("li", "李四", "", kUser);
        const qint64 wang = addUser("wang", "Wang Wu", "", kUser);
        const TCurrentUser self{"wang", "Wang Wu", kUser};
        // Wang may not take li's personal name, and admin may not give wang "ADMIN", which matches
        // the admin account's personal name in another case.
        QVERIFY(!UpdateUser(self, {wang, "wang", "李四", kUser, kActive}, std::nullopt));
        QVERIFY(
            !UpdateUser({"admin", "admin", kAdmin}, {wang, "wang", "ADMIN", kUser, kActive}, std::nullopt));
        QCOMPARE(stored("wang"), QString("Wang Wu|普通用户|有效"));
        // Changing only the case of one's own personal name is allowed.
        QVERIFY(UpdateUser(self, {wang, "wang", "WANG WU", kUser, kActive}, std::nullopt));
        QVERIFY(UpdateUser(self, {wang, "wang", "王五", kUser, kActive}, std::nullopt));
        QCOMPARE(stored("wang"), QString("王五|普通用户|有效"));
        // True only when an account other than the given ID holds the name.
        QVERIFY(RealNameClashes(wang, "李四"));
        QVERIFY(!RealNameClashes(wang, "王五"));
        // A name an older file already holds twice stays usable by its accounts.
        const qint64 twin = addUser("li2", "李四", "", kUser);
        QVERIFY(
            UpdateUser({"admin", "admin", kAdmin}, {twin, "li2", "李四", kUser, kInactive}, std::nullopt));
    }

    void listShowsAccountsOldestFirstWithoutPasswords()
    {
        TTestEnv env;
        addUser("li", "李四", "secret", kUser);
        addUser("wang", "王五", "", kAdmin);
        TUserListModel model;
        // The rows show three accounts, oldest first, with five text columns besides the ID and no
        // password.
        QVERIFY(model.refresh());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 6);
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            // The ID column is left out of the joined text, since IDs come from the database; the
            // first text column counts rows from 1.
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                if (c != TUserListModel::ColID)
                    cells << model.textAt(r, c);
            rows << cells.join('|');
        }
        QCOMPARE(rows, (QStringList{"1|admin|admin|管理员|有效", "2|li|李四|普通用户|有效",
                                    "3|wang|王五|管理员|有效"}));
        // The ID column holds the database ID, not the row count.
        QCOMPARE(model.textAt(1, TUserListModel::ColID), QString::number(idOf("li")));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
