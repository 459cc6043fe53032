/*
 * Runs Qt Test cases against the main window, the login dialog and start-up, driving them as a
 * user would and checking what they show, what they write to the settings file and what prompts
 * they raise. Each test builds a TTestEnv first, which provides a home folder, a data folder and a
 * record of every prompt (env.prompts), along with queued answers for confirmations. Windows read
 * settings when they are built, so tests write settings before constructing them. Tests that run
 * the event loop to the end go through runUntilTheProgramEnds, and a time guard stops a loop that
 * never ends.
 */
#include "ReadOnlyFile.h"
#include "TestEnv.h"

#include "basedata/ufrmCustomer.h"

#include "app/TApplication.h"
#include "app/ufrmMain.h"
#include "common/PasswordHash.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/InstanceLock.h"
#include "config/LanguageHelper.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ufrmRestoreFromBackup.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "users/ufrmLogin.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// "caption[tag]" for each item, "-" for separators, submenus in braces.
QString describe(const QList<QAction *> &actions)
{
    // Builds one flat string from the actions. For example, an action named mniCustomer with text
    // 客户信息 and tag 1 becomes "mniCustomer:客户信息[1]", and a submenu adds its own items in braces
    // after its entry.
    QStringList parts;
    for (QAction *a : actions) {
        if (a->isSeparator()) {
            parts << "-";
            continue;
        }
        QString item = a->objectName() + ":" + a->text();
        // A tag that is absent or 0 adds nothing, so untagged items such as mniSkin appear as bare
        // name:text pairs.
        if (a->property("tag").isValid() && a->property("tag").toInt() != 0)
            item += "[" + QString::number(a->property("tag").toInt()) + "]";
        // Hidden items keep their place in the list but carry a marker, as mniSqlServer does in
        // the expected table.
        if (!a->isVisible())
            item += "(hidden)";
        // The language submenu's entries are left out here. languageMenuAndCustomTexts checks them
        // separately, against the language files written for it.
        if (a->menu() && a->objectName() != "mniLanguage")
            item += "{" + describe(a->menu()->actions()) + "}";
        parts << item;
    }
    return parts.join(", ");
}

void writeEnglish()
{
    QFile f(LanguageFile("English"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The English file maps source texts to translations under [Translations]. The password entry
    // maps to blanks, which loginTakesCustomTexts uses to show that a blank value leaves the
    // source text in place.
    f.write("[Translations]\n系统功能=System\n【送货单编辑】=Edit\n登录=Log in\n用户名=User\n密码=  \n");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened, including one that does not exist, yields an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until the program ends; a guard ends a loop that would run on.
int runUntilTheProgramEnds()
{
    // The guard lives on the stack and is destroyed when exec returns, so it cannot fire into a
    // later test.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard exits with 1, so callers that compare the result with 0 can tell a normal end from
    // a loop that ran past 60 seconds.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    return QApplication::exec();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts with no user and an empty window registry: a test that
    // needs the program's windows registers them itself.
    void init()
    {
        ClearCurrentUser();
        ClearWindowRegistry();
    }

    void menuMatchesTheTable()
    {
        // The environment is built before the window because the window reads its settings and the
        // current language while it is being constructed.
        TTestEnv env;
        TfrmMain main;
        // Tags restart at 1 within each menu. Entries without a submenu, such as mniPrintSetting
        // and the two statistics items, sit directly in the menu bar.
        const QString expected =
            "mniSystem:系统功能{mniUserMgr:用户管理[1], mniBackupDatabase:备份数据[2], "
            "mniRestoreDatabase:还原数据[3], mniLanguage:切换语言, mniTranslate:自定义文字[4], "
            "mniSkin:启用美化功能, mniOpenBackupFolder:打开备份目录[5], "
            "mniCreateShortcut:创建桌面快捷方式[6], mniSqlServer:远程连接(hidden)}, "
            "mniBaseData:基础资料{mniCustomer:客户信息[1], mniProduct:产品信息[2], "
            "mniProductUnit:产品单位[3], mniDeliveryNO:送货单号[4], mniRemark:备注信息[5], "
            "mniDirector:主管[6], mniStorage:仓库[7], mniAccounting:记账[8], -, "
            "mniImportCustomer:批量导入客户信息[9], mniImportProduct:批量导入产品信息[10]}, "
            "mniPrintSetting:打印设置, mniTemplate:设计打印模板, "
            "mniStatDelivery:单据统计[1], mniStatSale:销量统计[2], "
            "mniHelper:帮助{mniHelp:使用说明[1], -, mniHomePage:访问 Tavrin 主页[2], "
            "mniContactQQ:联系 QQ客服[3], mniContactWangWang:联系 旺旺客服[4], -, mniAbout:关于[5]}, "
            "mniCompute:计算器";
        QCOMPARE(describe(main.menuBar()->actions()), expected);
        QCOMPARE(main.windowTitle(), QString("Tavrin"));
        QCOMPARE(main.pgc1->tabText(0), QString("【送货单编辑】"));
        // The record tab's caption carries the number of records, and that number is 0 in a fresh
        // environment.
        QCOMPARE(main.pgc1->tabText(1), QString("【送货单记录：0】"));
        QCOMPARE(main.pgc1->iconSize(), QSize(32, 32));
    }

    // With every window of the program registered, as at a real start: items of
    // windows that are not built yet do nothing; built ones open their window.
    // Each menu item of a window opens that window, as a window of its own
    // over the main window; a submenu's own item opens nothing.
    void menuItemsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className"); // empty: nothing opens
        const QList<QPair<const char *, const char *>> items = {
            {"mniUserMgr", "TfrmUser"},
            {"mniBackupDatabase", "TfrmDatabaseBackup"},
            {"mniRestoreDatabase", "TfrmDatabaseRestore"},
            {"mniTranslate", "TfrmTranslate"},
            {"mniSqlServer", "TfrmSqlServer"},
            {"mniCustomer", "TfrmCustomer"},
            {"mniProduct", "TfrmProduct"},
            {"mniProductUnit", "TfrmProductUnit"},
            {"mniDeliveryNO", "TfrmDeliveryNO"},
            {"mniRemark", "TfrmRemark"},
            {"mniDirector", "TfrmDirector"},
            {"mniStorage", "TfrmStorage"},
            {"mniAccounting", "TfrmAccounting"},
            {"mniImportCustomer", "TfrmImportCustomer"},
            {"mniImportProduct", "TfrmImportProduct"},
            {"mniPrintSetting", "TfrmPrintSetting"},
            {"mniTemplate", "TfrmTemplate"},
            {"mniStatDelivery", "TfrmStatDelivery"},
            {"mniStatSale", "TfrmStatSale"},
            {"mniHelp", "TfrmHelp"},
        };
        // Each item name doubles as the row name, so a failure names the menu item.
        for (const auto &[item, className] : items)
            QTest::newRow(item) << QString(item) << QString(className);
        // Triggering the action that owns a submenu must open no window, which is checked by an
        // unchanged count of top-level widgets.
        QTest::newRow("the help submenu itself") << QString("mniHelper") << QString();
        QTest::newRow("the base data submenu itself") << QString("mniBaseData") << QString();
    }
    void menuItemsOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, className);
        TTestEnv env;
        // An administrator is made current before the window is built, and the trigger is then
        // expected to raise no prompt at all.
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        RegisterProgramWindows();
        TfrmMain main;
        // The snapshot is taken before the trigger, so a window that already existed would fail
        // the check that the opened window is new.
        const QWidgetList before = QApplication::topLevelWidgets();
        QAction *action = main.findChild<QAction *>(item);
        QVERIFY(action);
        action->trigger();
        QVERIFY(env.prompts.shown.isEmpty());
        if (className.isEmpty()) {
            QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
            return;
        }
        // Only registered classes can be opened, so this also checks that the table's class name
        // matches a registered one.
        QVERIFY(RegisteredWindowClasses().contains(className));
        QWidget *window = ExistingWindow(className);
        QVERIFY(window && window->isVisible());
        QVERIFY(!before.contains(window));
        QVERIFY(QApplication::topLevelWidgets().contains(window));
        // The window is in topLevelWidgets while its parent is the main window. It is therefore a
        // separate window that the main window owns and deletes along with itself.
        QCOMPARE(window->parentWidget(), &main);
    }

    // A menu item whose window is not registered opens nothing and says nothing.
    void unregisteredWindowsDoNothing()
    {
        TTestEnv env;
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        TfrmMain main;
        const QWidgetList before = QApplication::topLevelWidgets();
        // Nothing is registered yet, because init cleared the registry and this test has not
        // called RegisterProgramWindows.
        main.findChild<QAction *>("mniCustomer")->trigger();
        QVERIFY(env.prompts.shown.isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
        // The registry is still empty after the trigger, which shows the trigger registers nothing
        // on its own.
        QVERIFY(RegisteredWindowClasses().isEmpty());
        // Registering after the main window already exists still works, so the window class is
        // looked up each time the item is triggered.
        RegisterProgramWindows();
        main.findChild<QAction *>("mniCustomer")->trigger();
        QVERIFY(ExistingWindowOf<TfrmCustomer>() && ExistingWindowOf<TfrmCustomer>()->isVisible());
    }

    void emptyHelpAddressGivesAHint()
    {
        TTestEnv env;
        TfrmMain main;
        // A fresh environment has no HomePageUrl setting, so the trigger yields exactly one hint
        // that names the missing key.
        main.findChild<QAction *>("mniHomePage")->trigger();
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Hint);
        QVERIFY(env.prompts.shown[0].text.contains("HomePageUrl"));
    }

    void statusBarShowsUserAndFolder()
    {
        TTestEnv env;
        // The three values are the user name, the real name and the power. The status panel shows
        // the last two, as the expected text below spells out.
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        main.show();
        QCOMPARE(main.findChild<QLabel *>("stat1Panel0")->text(), QString("当前用户: 管理者 [ 管理员 ]"));
        QVERIFY(main.findChild<QLabel *>("stat1Panel1")->text().startsWith("程序目录: "));
        QCOMPARE(main.pgc1->currentIndex(), 0);
    }

    void windowStateIsRemembered_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("maximised");
        // Any value that reads as 1 or 2 restores a maximised window. Values of 0, a missing key
        // and text that is not a number all open the window normally.
        QTest::newRow("absent") << "" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("word") << "abc" << false;
    }
    void windowStateIsRemembered()
    {
        QFETCH(QString, stored);
        QFETCH(bool, maximised);
        TTestEnv env;
        // For the "absent" row nothing is written, so the constructor falls back to its default.
        if (!stored.isEmpty())
            IniWriteString("Main", "WindowState", stored);
        TfrmMain main;
        QCOMPARE(bool(main.windowState() & Qt::WindowMaximized), maximised);
    }

    void resizeWritesTheState()
    {
        TTestEnv env;
        TfrmMain main;
        main.show();
        // Each state change is written at once, with no close or event loop needed, and the file
        // is read back right after.
        main.setWindowState(Qt::WindowMaximized);
        QCOMPARE(IniReadInteger("Main", "WindowState", -1), 1);
        main.setWindowState(Qt::WindowMinimized);
        QCOMPARE(IniReadInteger("Main", "WindowState", -1), 1); // minimised writes nothing
        main.setWindowState(Qt::WindowNoState);
        // Returning to the normal state writes 0 over the earlier 1.
        QCOMPARE(IniReadInteger("Main", "WindowState", -1), 0);
    }

    void skinSwitchIsRemembered()
    {
        TTestEnv env;
        TfrmMain main;
        QAction *skin = main.findChild<QAction *>("mniSkin");
        // The skin is on in a fresh environment. Each trigger flips the checkable action and
        // stores "0" or "1" under ActiveSkin.
        QVERIFY(skin->isChecked());
        skin->trigger();
        QVERIFY(!skin->isChecked());
        QCOMPARE(IniReadString("Main", "ActiveSkin", ""), QString("0"));
        skin->trigger();
        QCOMPARE(IniReadString("Main", "ActiveSkin", ""), QString("1"));
    }

    void languageMenuAndCustomTexts()
    {
        TTestEnv env;
        writeEnglish();
        // The language is chosen before the window is built, because texts are translated at
        // construction.
        IniWriteString("Main", "CurrentLanguage", "English");
        TfrmMain main;
        QCOMPARE(main.menuBar()->actions().first()->text(), QString("System"));
        QCOMPARE(main.pgc1->tabText(0), QString("Edit"));
        // The English file has no entry for 用户管理, so that item keeps its source text.
        QCOMPARE(main.findChild<QAction *>("mniUserMgr")->text(), QString("用户管理"));

        QMenu *languages = main.findChild<QAction *>("mniLanguage")->menu();
        QStringList names, checked;
        for (QAction *a : languages->actions()) {
            names << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        // The language written as a file is listed first and the built-in 简体中文 last. Only the
        // current language is checked.
        QCOMPARE(names, (QStringList{"English", "简体中文"}));
        QCOMPARE(checked, QStringList{"English"});

        // Choosing the other language moves the check mark, stores the choice, and shows one plain
        // notice rather than retranslating the open window.
        languages->actions().last()->trigger();
        QVERIFY(!languages->actions().first()->isChecked());
        QVERIFY(languages->actions().last()->isChecked());
        QCOMPARE(IniReadString("Main", "CurrentLanguage", ""), QString("简体中文"));
        QCOMPARE(CurrentLanguageName(), QString("简体中文"));
        QCOMPARE(env.prompts.texts(), QStringList{"设置成功，重启软件后生效！"});
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Plain);
        QCOMPARE(main.menuBar()->actions().first()->text(), QString("System")); // until the next start
    }

    void openBackupFolderBeforeAnyBackup()
    {
        TTestEnv env;
        SetBackupFolder(env.home() + "/no-such-folder");
        TfrmMain main;
        main.show();
        SetBackupFolder(env.home() + "/no-such-folder");
        main.findChild<QAction *>("mniOpenBackupFolder")->trigger();
        QCOMPARE(env.prompts.texts(), QStringList{"尚未备份，目录不存在！"});
    }

    // The window goes at once; the backup runs on, and the program ends when it is done.
    void closingLeavesOneBackup()
    {
        TTestEnv env;
        // The program's windows are registered as at a real start, because the close runs the
        // program's own shutdown path.
        RegisterProgramWindows();
        const QString folder = env.home() + "/backups";
        // The backup folder is placed under the test home and does not exist yet, so the closing
        // backup has to create it.
        IniWriteString("Main", "DatabaseBackupPath", folder);
        TfrmMain main;
        main.show();
        // The close is posted with a zero timer so it runs inside the loop started below. The
        // check inside the lambda shows the window is hidden at once, while the backup is still
        // running.
        QTimer::singleShot(0, &main, [&main] {
            main.close();
            QVERIFY(!main.isVisible());
        });
        // The spy is created before the loop starts, so it cannot miss the signal.
        QSignalSpy finished(&main, &TfrmMain::closingBackupFinished);
        // A result of 0 means the program ended by itself once the backup was done, rather than
        // through the 60-second guard.
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        QVERIFY(!main.isVisible());
        // Exactly one file was written in the folder the closing backup created.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A backup on closing that fails is said, with its reason, before the
    // program ends. (The tests may run as root, who may write anywhere: a plain
    // file stands where the folder should be.)
    void closingBackupFailureIsSaid_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        // Row one points the backup folder at the file itself. Row two points it at a folder whose
        // parent would be that file.
        QTest::newRow("a file where the folder should be") << "blocked"
                                                           << "备份目录的位置上已有一个同名文件：";
        QTest::newRow("a file where its parent should be") << "blocked/bak"
                                                           << "备份目录的上级目录不是文件夹：";
    }
    void closingBackupFailureIsSaid()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        TTestEnv env;
        RegisterProgramWindows();
        // A plain file is used instead of an unwritable folder because a root user can write
        // anywhere.
        writeFile(env.home() + "/blocked", "a file, not a folder");
        IniWriteString("Main", "DatabaseBackupPath", env.home() + '/' + folder);
        TfrmMain main;
        main.show();
        QTimer::singleShot(0, &main, &QWidget::close);
        // A failed backup still lets the program end normally with 0, after its error prompt.
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(!main.isVisible());
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        QVERIFY2(env.prompts.shown[0].text.startsWith("备份数据失败：" + reason),
                 qPrintable(env.prompts.shown[0].text));
        // The message names the failing path in native separators, so it contains the test home.
        QVERIFY(env.prompts.shown[0].text.contains(QDir::toNativeSeparators(env.home())));
        // The file standing in the way is left exactly as written.
        QCOMPARE(contentOf(env.home() + "/blocked"), QByteArray("a file, not a folder"));
    }

    // Start-up: a second copy on the same data folder is told and ends; the
    // database stays closed to it.
    void secondCopyIsRefused()
    {
        TTestEnv env(false);
        const QString flock = QStandardPaths::findExecutable("flock");
        if (flock.isEmpty())
            QSKIP("flock(1) is not installed");
        QProcess firstCopy; // holds the folder's lock as a running copy does
        // flock holds the lock file while it runs the shell. The echo announces that the lock is
        // taken, and cat keeps the process alive until its input is closed.
        firstCopy.start(flock, {AppPaths::lockFile(), "sh", "-c", "echo locked; cat"});
        QVERIFY(firstCopy.waitForStarted());
        // The test waits for the "locked" line, so the lock is surely held before this copy tries
        // to take it.
        QVERIFY(firstCopy.waitForReadyRead());
        {
            TInstanceLock lock(AppPaths::lockFile());
            QVERIFY(!PrepareDataFolder(lock));
            QVERIFY(!lock.isLocked());
            QCOMPARE(env.prompts.texts(),
                     QStringList{"程序已在运行：" + QDir::toNativeSeparators(AppPaths::dataDir())});
            QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Hint);
            // A refused start does not open the database, so CanConnect reports false.
            QVERIFY(!CanConnect());
        }
        // Closing stdin ends cat, the shell then exits, and flock releases the lock, so the next
        // attempt can succeed.
        firstCopy.closeWriteChannel();
        QVERIFY(firstCopy.waitForFinished());
        // Prompts from the refused attempt are cleared, so the successful attempt can be checked
        // to add none.
        env.prompts.clear();
        TInstanceLock lock(AppPaths::lockFile());
        QVERIFY(PrepareDataFolder(lock));
        QVERIFY(lock.isLocked());
        QVERIFY(CanConnect());
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // Start-up removes what an interrupted run left under a temporary name, and
    // says at once when the database can only be read.
    void startCleansUpAndSaysWhatItFinds()
    {
        TTestEnv env;
        // The database is closed first so that PrepareDataFolder opens it anew and does its
        // start-up work.
        CloseDatabase();
        // The leftover is named with the temporary prefix; the part after it is arbitrary.
        const QString leftover = AppPaths::dataDir() + '/' + AppPaths::temporaryPrefix() + "restore-aB3dE5";
        writeFile(leftover, "half a database");
        {
            TInstanceLock lock(AppPaths::lockFile());
            QVERIFY(PrepareDataFolder(lock));
            QVERIFY(!QFile::exists(leftover));
            QVERIFY(QFile::exists(AppPaths::databaseFile()));
            QVERIFY(env.prompts.shown.isEmpty());
            // The database is closed again so the read-only round below starts from the same
            // closed state.
            CloseDatabase();
        }
        TReadOnlyFile readOnly(AppPaths::databaseFile());
        TInstanceLock lock(AppPaths::lockFile());
        // A read-only database still counts as prepared, and the problem is reported as one error
        // prompt.
        QVERIFY(PrepareDataFolder(lock));
        QCOMPARE(env.prompts.texts(), QStringList{"数据库文件只读，所做的修改将无法保存：" +
                                                  QDir::toNativeSeparators(AppPaths::databaseFile())});
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        TfrmLogin login;
        login.show();
        auto *state = login.findChild<QLabel *>("lblDbState");
        QVERIFY(state->isVisible());
        QVERIFY(state->text().startsWith("数据库文件只读"));
        // A read-only file can still be opened, so no restore from a backup is offered, unlike the
        // damaged-file case.
        QVERIFY(!login.findChild<QToolButton *>("btnRestoreBackup")->isVisible());
        CloseDatabase();
    }

    void loginWithEnterAndWrongPassword()
    {
        TTestEnv env;
        TfrmLogin login;
        login.show();
        auto *name = login.findChild<QComboBox *>("cbUserName");
        auto *pwd = login.findChild<QLineEdit *>("edtPWD");
        // A fresh environment holds a single user, admin, who is offered by default.
        QCOMPARE(name->currentText(), QString("admin"));
        QCOMPARE(name->count(), 1);

        // Return in the password field submits the login.
        QTest::keyClicks(pwd, "wrong");
        QTest::keyClick(pwd, Qt::Key_Return);
        QCOMPARE(env.prompts.texts(),
                 QStringList{"登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。"});
        QCOMPARE(env.prompts.shown[0].caption, QString("提示"));
        // A failed try clears the password field and keeps the dialog open.
        QVERIFY(pwd->text().isEmpty());
        QVERIFY(login.isVisible());

        // The name is matched regardless of case, so "ADMIN" logs in as admin, while LastLogin
        // stores the name exactly as it was typed.
        name->setEditText("ADMIN");
        // The password field is still empty from the failed try, so this login shows that admin's
        // password is empty in a fresh environment. The keypad's Enter key submits just as Return
        // does.
        QTest::keyClick(pwd, Qt::Key_Enter);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser().UserName, QString("admin"));
        QCOMPARE(IniReadString("Main", "LastLogin", ""), QString("ADMIN"));
    }

    void escapeEndsWithoutWritingSettings()
    {
        TTestEnv env;
        // The settings file is read byte for byte before the dialog exists, so any write made by
        // the dialog would show up in the comparison.
        QFile config(AppPaths::configFile());
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QByteArray before = config.readAll();
        config.close();
        TfrmLogin login;
        login.show();
        QTest::keyClick(login.findChild<QLineEdit *>("edtPWD"), Qt::Key_Escape);
        // Escape both asks for the program to exit and rejects the dialog, and no user becomes
        // current.
        QVERIFY(login.exitRequested());
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), before);
        QVERIFY(CurrentUser().UserName.isEmpty());
    }

    // A database file that cannot be opened: every try says so and offers the
    // remote connection; once the file is mended the next Enter logs in, without
    // a restart.
    void loginRetriesTheDatabase_data()
    {
        QTest::addColumn<bool>("putBackCopy"); // else the file is removed and made afresh
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("user");
        // Row one expects the next try to create a fresh database whose default admin is offered,
        // with no name typed. Row two restores a saved copy that also holds li, whose name is
        // typed.
        QTest::newRow("file removed, name offered") << false << QString() << QString() << QString("admin");
        QTest::newRow("good copy put back, name typed")
            << true << QString("li") << QString("1") << QString("li");
    }
    void loginRetriesTheDatabase()
    {
        QFETCH(bool, putBackCopy);
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(QString, user);
        TTestEnv env(false);
        RegisterProgramWindows();
        const QString database = AppPaths::databaseFile();
        const QString copy = env.home() + "/good.db";
        if (putBackCopy) {
            // The database is opened only to add li. It is then closed and moved aside as the good
            // copy.
            QVERIFY(OpenDatabase());
            QVERIFY(InsertSql(
                "INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                {"li", "李四", PasswordHash::hash("1"), "普通用户", "有效"}));
            CloseDatabase();
            QVERIFY(QFile::rename(database, copy));
        }
        // Garbage is written at the database path in both rows. In row one it replaces the file
        // the environment created.
        const QByteArray garbage = "this is no database";
        {
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }

        TfrmLogin login;
        login.show();
        auto *name = login.findChild<QComboBox *>("cbUserName");
        auto *pwd = login.findChild<QLineEdit *>("edtPWD");
        // No names can be read from a damaged file, so the name box starts empty.
        QCOMPARE(name->count(), 0);
        name->setEditText(typedName);
        QTest::keyClicks(pwd, password);
        // Shown at once: why, and the way out.
        QVERIFY(login.findChild<QLabel *>("lblDbState")->isVisible());
        QCOMPARE(login.findChild<QLabel *>("lblDbState")->text(),
                 QString("数据库无法打开：不是数据库文件，或文件已损坏"));
        QVERIFY(login.findChild<QToolButton *>("btnRestoreBackup")->isVisible());
        const QString failure = "连接数据库失败\r\r数据库文件：" + QDir::toNativeSeparators(database) +
                                "\r原因：不是数据库文件，或文件已损坏";
        // Each try adds one identical error prompt, so the list holds as many copies as there have
        // been attempts.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QTest::keyClick(pwd, Qt::Key_Return);
            QCOMPARE(env.prompts.texts(), QStringList(attempt, failure));
            QCOMPARE(env.prompts.shown.last().kind, TMsgKind::Error);
            QVERIFY(login.isVisible());
            QVERIFY(login.result() != QDialog::Accepted);
        }
        // Failing to connect opens the remote connection settings as a window owned by the login
        // dialog.
        QWidget *remote = ExistingWindow("TfrmSqlServer");
        QVERIFY(remote && remote->isVisible());
        QCOMPARE(remote->parentWidget(), &login);
        QFile f(database);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage); // the tries leave the damaged file alone
        f.close();

        // In row one no file is left behind, so the next try makes a fresh database. In row two
        // the saved copy takes its place.
        QVERIFY(QFile::remove(database));
        if (putBackCopy)
            QVERIFY(QFile::copy(copy, database));
        QTest::keyClick(pwd, Qt::Key_Return);
        // The prompt count stays at 2 because the successful try adds no prompt.
        QCOMPARE(env.prompts.shown.size(), 2);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser().UserName, user);
        // The names become available once the database opens: only admin after the fresh database,
        // and admin and li after the copy.
        QCOMPARE(name->count(), putBackCopy ? 2 : 1); // the names are offered now
        QCOMPARE(IniReadString("Main", "LastLogin", ""), user);
    }

    // The login panel in every state of the database and in both languages:
    // every visible control inside the panel and none on top of another.
    void loginPanelNeverOverlaps_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        // Four states in each of two languages give eight rows, named such as "damaged file,
        // English".
        for (const QString language : {"简体中文", "English"})
            for (const QString state : {"open", "damaged file", "read-only file", "server unreachable"})
                QTest::newRow(qPrintable(state + ", " + language)) << state << language;
    }
    void loginPanelNeverOverlaps()
    {
        QFETCH(QString, state);
        QFETCH(QString, language);
        TTestEnv env(false);
        // The read-only guard is held only in the read-only row, and it lives until the checks at
        // the end of the test are done.
        std::unique_ptr<TReadOnlyFile> readOnly;
        if (state == "damaged file") {
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is no database");
        } else if (state == "read-only file") {
            // Opening and closing the database first makes sure a valid file exists before it is
            // made read-only.
            QVERIFY(OpenDatabase());
            CloseDatabase();
            readOnly = std::make_unique<TReadOnlyFile>(AppPaths::databaseFile());
        } else if (state == "server unreachable") {
            // Enabling the remote server with a data source under the test home that does not
            // exist gives the unreachable state.
            IniWriteString("SqlServer", "Enabled", "1");
            IniWriteString("SqlServer", "DataSource", env.home() + "/no-server-here");
        }
        SetCurrentLanguageName(language);
        TfrmLogin login;
        login.show();
        // The default language is restored right after the dialog is shown, so the layout has
        // already been built in the row's language.
        SetCurrentLanguageName("简体中文");
        auto *panel = login.findChild<QFrame *>("spnlLoginUI");
        QList<QWidget *> shown;
        // Only direct children of the panel are checked. The background image is excluded because
        // it spans the whole panel.
        for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->objectName() != "imgLoginUI")
                shown.append(w);
        QVERIFY(login.findChild<QToolButton *>("lblSqlServer")->isVisible());
        // A restore is offered only for a damaged file or an unreachable server, and not for an
        // open or read-only database.
        QCOMPARE(login.findChild<QToolButton *>("btnRestoreBackup")->isVisible(),
                 state == "damaged file" || state == "server unreachable");
        for (QWidget *w : shown) {
            QVERIFY2(panel->rect().contains(w->geometry()),
                     qPrintable(w->objectName() + " leaves the panel"));
            // Labels are exempt from the width check; every other control must be at least as wide
            // as its size hint.
            QVERIFY2(w->sizeHint().width() <= w->width() || qobject_cast<QLabel *>(w),
                     qPrintable(w->objectName() + " is cut"));
            for (QWidget *other : shown)
                QVERIFY2(w == other || !w->geometry().intersects(other->geometry()),
                         qPrintable(w->objectName() + " overlaps " + other->objectName()));
        }
    }

    // 远程连接 on the login is a link reached by Tab and by click. It opens the
    // server settings for an administrator's name and password, or for anyone
    // while no database answers to check them against.
    void loginLinkOpensTheServerSettings()
    {
        TTestEnv env;
        RegisterProgramWindows();
        // li is added as a user who is not an administrator, with the password 1.
        QVERIFY(
            InsertSql("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                      {"li", "李四", PasswordHash::hash("1"), "普通用户", "有效"}));
        TfrmLogin login;
        login.show();
        login.activateWindow();
        // The test waits for the window to become active so that the later Tab and key presses
        // reach it.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        auto *link = login.findChild<QToolButton *>("lblSqlServer");
        auto *name = login.findChild<QComboBox *>("cbUserName");
        auto *pwd = login.findChild<QLineEdit *>("edtPWD");
        name->setEditText("li");
        QTest::keyClicks(pwd, "1");
        // A valid user without administrator power gets only the explanation, and no settings
        // window opens.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(env.prompts.texts(),
                 QStringList(
                     "只有管理员可以修改远程连接：请先在上面填写管理员的用户名和密码，再点【远程连接】。"));
        QVERIFY(!ExistingWindow("TfrmSqlServer"));

        // admin is given an empty password, which is admin's password in a fresh environment.
        name->setEditText("admin");
        pwd->clear();
        // The focus starts on the exit button, so a single Tab must land on the link according to
        // the tab order.
        login.findChild<QToolButton *>("imgExit")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        QTest::keyClick(link, Qt::Key_Return);
        QWidget *remote = ExistingWindow("TfrmSqlServer");
        QVERIFY(remote && remote->isVisible());
        QVERIFY(login.isVisible()); // Enter on the link did not log in
        // A result of 0 (QDialog::Rejected's value) means the dialog has not finished, so the
        // Return key went to the link and not to the login.
        QCOMPARE(login.result(), 0);
    }

    // A database that cannot be opened: the login offers the backups, newest
    // first; after the question the chosen one is restored, the damaged file is
    // kept aside, and the login goes on without a restart.
    void loginRestoresFromABackup_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void loginRestoresFromABackup()
    {
        QFETCH(bool, answer);
        TTestEnv env;
        RegisterProgramWindows();
        const QString folder = env.home() + "/bak";
        IniWriteString("Main", "DatabaseBackupPath", folder);
        // The clock is fixed so the backup and set-aside file names are predictable.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // The first backup, made at 14:07:09, holds admin only.
        QVERIFY(BackupDatabase(folder)); // admin only
        QVERIFY(
            InsertSql("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                      {"li", "李四", PasswordHash::hash("1"), "普通用户", "有效"}));
        // Advancing by 60 seconds gives 14:08:09 for the second backup, which also holds li.
        Clock::advance(60);
        QString newest;
        QVERIFY(BackupDatabase(folder, &newest)); // admin and li
        CloseDatabase();
        const QByteArray damaged = "this is no database";
        writeFile(AppPaths::databaseFile(), damaged);
        // The damaged file cannot be opened, so the login starts in its failure state.
        QVERIFY(!OpenDatabase());

        TfrmLogin login;
        login.show();
        auto *offer = login.findChild<QToolButton *>("btnRestoreBackup");
        QVERIFY(offer->isVisible());
        QTest::mouseClick(offer, Qt::LeftButton);
        auto *restore = login.findChild<TfrmRestoreFromBackup *>();
        QVERIFY(restore && restore->isVisible());
        QVERIFY(restore->lblProblem->text().contains("不是数据库文件，或文件已损坏"));
        QCOMPARE(restore->lstBackups->count(), 2);
        // The newest backup is listed first. Its name carries the 14:08:09 time written with
        // full-width colons.
        QVERIFY(restore->lstBackups->item(0)->text().startsWith("Data_2024_03_05_14：08：09.bak"));
        QCOMPARE(restore->chosenFile(), newest);

        // The confirmation reads its answer from this queue, so the question is answered without a
        // dialog.
        env.prompts.confirmAnswers.enqueue(answer);
        // The spy exists before the click, so a restore that finishes during the click is still
        // counted.
        QSignalSpy finished(restore, &TfrmRestoreFromBackup::restoreFinished);
        QTest::mouseClick(restore->btnRestore, Qt::LeftButton);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Confirm);
        if (!answer) {
            QCOMPARE(env.prompts.shown.size(), 1);
            QVERIFY(restore->isVisible());
            // Answering no leaves the damaged file untouched and keeps the restore window open.
            QCOMPARE(contentOf(AppPaths::databaseFile()), damaged);
            return;
        }
        // The restore finishes asynchronously, and the test waits up to 60 seconds for its signal.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished[0][0].toBool(), true);
        QCOMPARE(env.prompts.shown.size(), 1); // the question only: the outcome is on the panel
        QVERIFY(!offer->isVisible());
        QCOMPARE(login.findChild<QLabel *>("lblDbState")->text(), QString("还原数据成功，请登录。"));
        auto *name = login.findChild<QComboBox *>("cbUserName");
        QCOMPARE(name->count(), 2);
        // The damaged file is kept under a name carrying the clock's time. The fixed clock still
        // reads 14:08:09, the second backup's time.
        QCOMPARE(contentOf(AppPaths::dataDir() + "/Data（无法打开）_2024_03_05_14：08：09.db"), damaged);
        name->setEditText("li");
        QTest::keyClicks(login.findChild<QLineEdit *>("edtPWD"), "1");
        QTest::keyClick(login.findChild<QLineEdit *>("edtPWD"), Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUser().UserName, QString("li"));
    }

    void loginTakesCustomTexts()
    {
        TTestEnv env;
        writeEnglish();
        SetCurrentLanguageName("English");
        TfrmLogin login;
        // The title comes from the 登录 entry, the same entry that gives the login button's tooltip
        // below.
        QCOMPARE(login.windowTitle(), QString("Log in"));
        QCOMPARE(login.findChild<QLabel *>("sLabel2")->text(), QString("User"));
        QCOMPARE(login.findChild<QLabel *>("sLabel3")->text(), QString("密码")); // blank value
        QCOMPARE(login.findChild<QToolButton *>("imgLogin")->toolTip(), QString("Log in"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, calling init
// before each one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
