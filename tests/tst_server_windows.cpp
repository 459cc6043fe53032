// The windows of the server mode: the remote connection window's check box and
// its test of the typed server, and where the window can be opened from.
#include "ServerTestEnv.h"
#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryListTab.h"
#include "maintenance/ufrmSqlServer.h"
#include "store/ADOHelper.h"
#include "store/ServerSettings.h"
#include "users/CurrentUser.h"
#include "users/ufrmLogin.h"
#include "widgets/ProgramRestart.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

template <typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

void typeInto(QWidget *window, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(window, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestServerWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ClearCurrentUser();
        ClearWindowRegistry();
    }

    void theBoxSwitchesTheServerOnAndOff()
    {
        TTestEnv env(false);
        IniWriteString("SqlServer", "Enabled", "0");
        TfrmSqlServer window;
        window.show();
        QCheckBox *box = child<QCheckBox>(&window, "chkEnabled");
        QCOMPARE(box->text(), QString("使用服务器数据库"));
        QVERIFY(!box->isChecked()); // off unless asked for
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTest::mouseClick(child<QPushButton>(&window, "btnSave"), Qt::LeftButton);
        QVERIFY(ServerModeEnabled());
        window.hide();
        window.show();
        QVERIFY(box->isChecked());
        box->setChecked(false);
        QTest::keyClick(child<QLineEdit>(&window, "edDataSource"), Qt::Key_Return); // Enter saves
        QVERIFY(!ServerModeEnabled());
        QCOMPARE(IniReadString("SqlServer", "Enabled", ""), QString("0"));
    }

    void testTriesTheTypedServer_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("shown");
        QTest::newRow("reachable") << "postgres"
                                   << "Geheim-1"
                                   << "连接成功 14:07:09";
        QTest::newRow("wrong password") << "postgres"
                                        << "falsch"
                                        << "连接失败 14:07:09：用户名或密码错误（用户 tavrin_pw）";
        QTest::newRow("database missing") << "nodb"
                                          << "Geheim-1"
                                          << "连接失败 14:07:09：服务器上没有数据库 nodb";
    }
    void testTriesTheTypedServer()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        TTestEnv env(false);
        IniWriteString("SqlServer", "Enabled", "0");
        Clock::setFixed(kMoment);
        const ServerTestEnv::TCluster cluster = ServerTestEnv::cluster();
        TfrmSqlServer window;
        window.show();
        typeInto(&window, "edDataSource", cluster.socketFolder);
        typeInto(&window, "edtPort", cluster.port);
        typeInto(&window, "edDatabase", database);
        typeInto(&window, "edUserID", "tavrin_pw");
        typeInto(&window, "edPassword", password);
        child<QCheckBox>(&window, "chkEnabled")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&window, "btnTest"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(&window, "lblMsg")->text(), shown);
        QVERIFY(child<QPushButton>(&window, "btnTest")->isEnabled());
        QVERIFY(!ServerModeEnabled()); // a test saves nothing
    }

    // The password comes back from the settings file exactly as typed, whatever
    // its characters; the window says that the change waits for a restart and
    // offers one.
    void savedSettingsComeBackAndWaitForARestart()
    {
        TTestEnv env;
        TfrmSqlServer window;
        window.show();
        QTest::mouseClick(child<QPushButton>(&window, "btnSave"), Qt::LeftButton);
        QVERIFY(env.prompts.shown.isEmpty()); // the database in use is still the one named: nothing waits

        const QString password = QString("测试密码🔑") + QString(300, QChar(0x4E00));
        QCheckBox *enabled = child<QCheckBox>(&window, "chkEnabled");
        enabled->setChecked(!enabled->isChecked());
        child<QLineEdit>(&window, "edPassword")->setText(password);
        env.prompts.confirmAnswers.enqueue(false);
        QTest::mouseClick(child<QPushButton>(&window, "btnSave"), Qt::LeftButton);
        QCOMPARE(env.prompts.texts(),
                 QStringList{"远程连接的设置已保存，重新启动软件后生效。\n现在重新启动软件吗？"});
        QVERIFY(child<QLabel>(&window, "lblMsg")->text().endsWith("重新启动软件后生效"));
        QVERIFY(!ProgramRestartRequested());
        QCOMPARE(TServerSettings::read().password, password);
        window.hide();
        window.show();
        QCOMPARE(child<QLineEdit>(&window, "edPassword")->text(), password);

        env.prompts.confirmAnswers.enqueue(true);
        QTest::mouseClick(child<QPushButton>(&window, "btnSave"), Qt::LeftButton);
        QVERIFY(ProgramRestartRequested());
    }

    // The status bar names the database the program works on.
    void theStatusBarShowsTheDatabaseInUse()
    {
        TTestEnv env;
        QVERIFY(SetCurrentUser({"admin", "管理员", "管理员"}));
        TfrmMain main;
        main.show();
        const TServerSettings server = OpenServerSettings();
        const QString expected =
            server.enabled
                ? QString("数据库: 服务器 %1:%2 / %3").arg(server.host, server.port, server.database)
                : "数据库: " + QDir::toNativeSeparators(AppPaths::databaseFile());
        QCOMPARE(child<QLabel>(&main, "stat1Panel2")->text(), expected);
    }

    // Another PC stores a note: this PC's list shows it within a second,
    // without a click, and keeps the note the user had selected.
    void anotherPcsNoteShowsInTheList()
    {
        if (!ServerTestEnv::active())
            QSKIP("only on the server");
        TTestEnv env;
        const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        QVERIFY(
            InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES (?, ?)", {"A1", stamp}));
        TDeliveryListTab list;
        list.show();
        list.FormShow();
        list.cbbListFilter->setCurrentIndex(0); // 全部单据
        QTest::qWait(400);                      // the refreshes the showing started are done
        QVERIFY(list.selectDeliveryNO("A1"));
        QVERIFY(ServerTestEnv::run(ServerTestEnv::attachedDatabase(),
                                   "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES ('B2', '" +
                                       stamp + "')"));
        QTRY_COMPARE_WITH_TIMEOUT(list.model->rowCount(), 2, 1000);
        QCOMPARE(list.selectedDeliveryNOs(), QStringList{"A1"});
    }

    void theWindowCanBeReachedWhenTheServerMoved_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<bool>("inMenu");
        QTest::newRow("administrator") << "管理员" << true;
        QTest::newRow("ordinary user") << "普通用户" << false;
    }
    void theWindowCanBeReachedWhenTheServerMoved()
    {
        QFETCH(QString, power);
        QFETCH(bool, inMenu);
        TTestEnv env;
        {
            TfrmLogin login;
            login.show();
            QVERIFY(child<QToolButton>(&login, "lblSqlServer")->isVisible()); // for everyone
        }
        QVERIFY(SetCurrentUser({"u", "用户", power}));
        TfrmMain main;
        main.show();
        QAction *entry = main.findChild<QAction *>("mniSqlServer");
        QVERIFY(entry);
        QCOMPARE(entry->isVisible(), inMenu);
    }
};

QTEST_MAIN(TestServerWindows)
#include "tst_server_windows.moc"
