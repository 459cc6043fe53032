/*
 * Checks login against the tb_User table: which typed name and password admit which account, how a
 * stored plain-text password is turned into a hash, which names are offered, and how a database
 * that cannot be opened is reported. Each test starts from its own TTestEnv, and the tests rely on
 * it to provide an open database with an admin account whose password is empty. Rows added through
 * addUser sit beside that account. env.prompts records any message shown, and most tests expect
 * none: a refused login shows up only as an empty result.
 */
#include "TestEnv.h"

#include "common/PasswordHash.h"
#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "users/Login.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestLogin : public QObject
{
    Q_OBJECT

    static void addUser(const QString &name, const QString &real, const QString &pwd, const QString &power,
                        const QString &status)
    {
        // The values are bound to the ? marks, so quotes as in O'Neil and pa'ss go in unchanged. A
        // failing QVERIFY here returns only from the helper; the test is marked failed but goes
        // on.
        QVERIFY(
            InsertSql("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                      {name, real, pwd, power, status}));
    }

private Q_SLOTS:
    // The rows set the rules together. The name is matched without regard to letter case but
    // blanks count. The password is trimmed but its case counts. Disabled accounts are refused,
    // and plain stored passwords compare exactly.
    void rules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("who"); // RealName of the account admitted, empty for none

        QTest::newRow("admin, empty password") << "admin"
                                               << ""
                                               << "admin";
        QTest::newRow("admin in capitals") << "ADMIN"
                                           << ""
                                           << "admin";
        QTest::newRow("admin, wrong password") << "admin"
                                               << "x"
                                               << "";
        // The typed password is trimmed, so the spaces and the tab fall away and the stored hash
        // of pa'ss matches.
        QTest::newRow("blanks around the password") << "li"
                                                    << "  pa'ss\t"
                                                    << "李四";
        QTest::newRow("password letter case counts") << "li"
                                                     << "PA'SS"
                                                     << "";
        // Unlike the password, the name is not trimmed, so a leading blank finds no account.
        QTest::newRow("blanks around the name count") << " li"
                                                      << "pa'ss"
                                                      << "";
        QTest::newRow("quote in the name") << "o'neil"
                                           << "1"
                                           << "奥尼尔";
        QTest::newRow("disabled account") << "old"
                                          << "1"
                                          << "";
        QTest::newRow("unknown") << "nobody"
                                 << ""
                                 << "";
        // wang's PWD holds plain text, not a hash, and it still admits only with the exact letter
        // case.
        QTest::newRow("legacy plain password") << "wang"
                                               << "Secret"
                                               << "王五";
        QTest::newRow("legacy plain, other case") << "wang"
                                                  << "secret"
                                                  << "";
    }
    void rules()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, who);
        TTestEnv env;
        // The accounts are set up again for each row. old has the status 失效 and must be refused
        // even though its password is right.
        addUser("li", "李四", PasswordHash::hash("pa'ss"), "普通用户", "有效");
        addUser("O'Neil", "奥尼尔", PasswordHash::hash("1"), "普通用户", "有效");
        addUser("old", "老用户", PasswordHash::hash("1"), "管理员", "失效");
        addUser("wang", "王五", "Secret", "普通用户", "有效");
        const auto user = CheckLogin(name, password);
        // who is empty for the rows that expect a refusal, so a null result compares equal to it.
        QCOMPARE(user ? user->RealName : QString(), who);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void userNameComesFromTheTable()
    {
        TTestEnv env;
        // The UserName returned is the one stored in the row, not the one typed in mixed case.
        const auto user = CheckLogin("AdMiN", "");
        QVERIFY(user);
        QCOMPARE(user->UserName, QString("admin"));
        QCOMPARE(user->Power, QString("管理员"));
    }

    void plainPasswordIsReplacedByItsHash()
    {
        TTestEnv env;
        // PWD holds plain text with blanks around it. The typed password is trimmed, so the two
        // cannot match.
        addUser("wang", "王五", " Secret ", "普通用户", "有效");
        QVERIFY(!CheckLogin("wang", "Secret")); // stored with blanks: plain text compares exactly
        QVERIFY(ExecSql("UPDATE tb_User SET PWD = ? WHERE UserName = ?", {"Secret", "wang"}));
        // The typed blanks are trimmed, so this matches the stored plain Secret. The success also
        // rewrites PWD as a hash, which the next lines check.
        QVERIFY(CheckLogin("wang", " Secret "));
        const QString stored = GetFirstValue("SELECT PWD FROM tb_User WHERE UserName = 'wang'").toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(CheckLogin("wang", "Secret"));
        QVERIFY(!CheckLogin("wang", stored)); // the hash itself is no password
    }

    // The two rows differ only in letter case. Each password admits its own row, so a row whose
    // password fails does not stop the search.
    void firstMatchingAccountWins()
    {
        TTestEnv env;
        addUser("twin", "第一", PasswordHash::hash("a"), "普通用户", "有效");
        addUser("TWIN", "第二", PasswordHash::hash("b"), "管理员", "有效");
        QCOMPARE(CheckLogin("twin", "a")->RealName, QString("第一"));
        QCOMPARE(CheckLogin("twin", "b")->RealName, QString("第二"));
    }

    void namesOfferedAndRemembered()
    {
        TTestEnv env;
        addUser("li", "李四", "", "普通用户", "有效");
        addUser("old", "老用户", "", "普通用户", "失效");
        // Only active accounts are offered, so the disabled old is left out. admin comes from the
        // test environment.
        QCOMPARE(ActiveUserNames(), (QStringList{"admin", "li"}));
        QCOMPARE(LastLoginName(), QString("admin"));
        // The name is kept as it was typed, capitals included.
        RememberLastLogin("LI");
        QCOMPARE(LastLoginName(), QString("LI"));
    }

    // A database file that cannot be opened is tried again at every login and
    // left as it is; once it is removed, a new one is made and admin logs in.
    void loginOpensAMendedDatabase()
    {
        // The tests expect TTestEnv(false) to leave no database open, so ConnectForLogin is the
        // first to try the file written below.
        TTestEnv env(false);
        const QByteArray garbage = "this is no database";
        QFile file(AppPaths::databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();
        QVERIFY(!ConnectForLogin());
        // A second attempt tries the file again and fails the same way, instead of remembering the
        // first failure.
        QVERIFY(!ConnectForLogin());
        // The login says which file and why, in plain words.
        QCOMPARE(DatabaseFailureText(), "数据库文件：" + QDir::toNativeSeparators(AppPaths::databaseFile()) +
                                            "\r原因：不是数据库文件，或文件已损坏");
        // The unreadable file must be left byte for byte as it was.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
        file.close();

        QVERIFY(file.remove());
        // With the file gone, ConnectForLogin makes a new database in which admin can log in with
        // an empty password.
        QVERIFY(ConnectForLogin());
        QVERIFY(CheckLogin("admin", ""));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void databaseClosedAdmitsNobody()
    {
        TTestEnv env;
        // After CloseDatabase, lookups fail quietly: no account, no names and no message.
        CloseDatabase();
        QVERIFY(!CheckLogin("admin", ""));
        QVERIFY(ActiveUserNames().isEmpty());
        QVERIFY(env.prompts.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
