// The program on a PostgreSQL server: opening, refusing, plain failure words,
// backups between the engines, a lost connection, numbering shared by PCs.
// Runs only on the throwaway cluster that CTest starts (tests/pg-cluster.sh).
#include "ServerTestEnv.h"
#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "maintenance/DatabaseBackup.h"
#include "store/ADOHelper.h"
#include "store/DataChanges.h"
#include "store/Engine.h"
#include "store/Schema.h"
#include "store/SharedSettings.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Settings section that holds this PC's own numbering keys in the local settings file; the tests
// write to it to tell this PC's copy apart from the copy shared on the server.
const QString kMain = QStringLiteral("Main");

// Every row of every table of the open database, each value as text (numbers
// with two decimals), ordered by the first column: what must come through a
// backup and a restore unchanged, on either engine.
QStringList everyRow()
{
    QStringList rows;
    // Schema::TableNames() fixes the table order, so two snapshots are equal only when each table
    // has the same rows in the same order.
    for (const QString &table : Schema::TableNames()) {
        QSqlQuery q(Database());
        // ORDER BY 1 sorts on the first column, so row order does not depend on how either engine
        // stored the rows. A table that cannot be read becomes one marker line instead of ending
        // the scan, so it still shows up as a difference.
        if (!q.exec("SELECT * FROM " + table + " ORDER BY 1")) {
            rows << "unreadable " + table;
            continue;
        }
        while (q.next()) {
            QStringList values;
            // The column count is read from each row's record, so tables of any width are handled
            // by the same loop.
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles are printed with two decimals, so an amount such as 12.5 reads "12.50"
                // whichever engine returned it. Other types use QVariant's text form.
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                           : v.toString());
            }
            // Each row is prefixed with its table name, so the same values found in a different
            // table still count as a difference.
            rows << table + ": " + values.join(" | ");
        }
    }
    return rows;
}

// Puts rows in the director, product, customer, delivery head and detail tables and both bin
// tables. The tag keeps codes, names and note numbers distinct, so it can be called more than once
// on one database, as with "A" and then "B".
void addSampleData(const QString &tag)
{
    // The name mixes an apostrophe with non-ASCII text, and these values must come through backups
    // and restores on both engines unchanged.
    QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"O'Neil 主管 " + tag}));
    QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)",
                      {"LS" + tag, "螺丝 M" + tag, "个", 1.25, "备注"}));
    // The customer code "KH" does not take the tag, so repeated calls add customers that share one
    // code.
    QVERIFY(InsertSql("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                      "CustomerAddress) VALUES (?, ?, ?, ?, ?)",
                      {"KH", "客户 " + tag, "张三", "123", "北京"}));
    // The head's DeliveryNO "NO-" + tag is what the three detail rows below refer to.
    QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, TotalMoney, "
                      "TotalMoneyBig) VALUES (?, ?, ?, ?, ?)",
                      {"NO-" + tag, "2024-03-05 14:07:09", "客户 " + tag, 12.5, "壹拾贰元伍角"}));
    // Three detail lines with index 1 to 3. Num and SubTotal scale with i (2, 4, 6 and 2.5, 5,
    // 7.5). The upgrade test counts these three once the note is deleted into the bin.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Price, Num, "
                          "SubTotal, Money1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          {i, "NO-" + tag, "螺丝 M" + tag, "个", 1.25, 2.0 * i, 2.5 * i, "5"}));
    // A deleted note in the bin travels with the rest.
    QVERIFY(
        InsertSql("INSERT INTO tb_DeliveryMainBin (DeliveryNO, DeliveryDate, CustomerName, TotalMoney, "
                  "DeletedBy, DeletedAt) VALUES (?, ?, ?, ?, ?, ?)",
                  {"DEL-" + tag, "2024-03-04 10:00:00", "客户 " + tag, 3.0, "admin", "2024-03-06 09:00:00"}));
    // The bin detail row refers to its bin head through BinID, so the head's generated key is read
    // straight after its insert, before any other insert.
    const qint64 binID = LastInsertId();
    // The bin detail row reuses the head's "DEL-" number and holds one line of 2 at 1.5, which
    // makes 3.0.
    QVERIFY(InsertSql("INSERT INTO tb_DeliveryDetailBin (BinID, [index], DeliveryNO, Product, Num, Price, "
                      "SubTotal) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {binID, 1, "DEL-" + tag, "垫片", 2.0, 1.5, 3.0}));
}

// Turns the server off in the settings, so the next OpenDatabase uses the local file.
void useLocalFile()
{
    IniWriteString("SqlServer", "Enabled", "0");
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stops the whole run early when the server environment variable is not set, so the tests do
    // not report scattered failures instead.
    void initTestCase()
    {
        QVERIFY2(ServerTestEnv::active(),
                 "TAVRIN_TEST_SERVER is not set: run through CTest, which starts the "
                 "PostgreSQL cluster");
        ServerTestEnv::cluster();
    }

    // Starts from an empty server database with this PC's numbering in its local settings. Opening
    // must create the tables, the admin user and print setting row 1, and copy both numbering keys
    // into the shared settings.
    void emptyDatabaseGetsTablesShippedRowsAndThisPcsNumbering()
    {
        TTestEnv env(false);
        IniWriteString(kMain, "DeliveryNOPreCustom", "K");
        IniWriteString(kMain, "DeliveryNOBeginNum", "000042");
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QVERIFY(Engine::IsServer());
        QCOMPARE(GetFirstColumn("SELECT UserName FROM tb_User"), QStringList{"admin"});
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_PrintSetting WHERE id = 1").toInt(), 1);
        QCOMPARE(SharedSetting("DeliveryNOPreCustom"), QString("K"));
        QCOMPARE(SharedSetting("DeliveryNOBeginNum"), QString("000042"));

        // Opened again, it is ours: nothing is made twice.
        addSampleData("1");
        // A snapshot taken before closing must equal one taken after reopening, so a second open
        // of a database that is already set up adds or resets nothing.
        const QStringList rows = everyRow();
        CloseDatabase();
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QCOMPARE(everyRow(), rows);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // oursFirst says whether the program sets up its database before the change is made. said is
    // the phrase the refusal must contain: a foreign table in an empty database, a dropped table,
    // a schema version of 99, or a dropped column.
    void foreignDatabasesAreRefusedAndLeftAlone_data()
    {
        QTest::addColumn<bool>("oursFirst");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("another program's table") << false << "CREATE TABLE orders (id integer)"
                                                 << "缺少数据表";
        QTest::newRow("one of our tables missing") << true << "DROP TABLE tb_Remark"
                                                   << "缺少数据表 tb_Remark";
        QTest::newRow("a newer version")
            << true << "UPDATE tb_Setting SET Value = '99' WHERE Name = 'SchemaVersion'"
            << "更新版本";
        QTest::newRow("a column missing") << true << "ALTER TABLE tb_Product DROP COLUMN Remark"
                                          << "数据表 tb_Product 缺少字段 Remark";
    }
    void foreignDatabasesAreRefusedAndLeftAlone()
    {
        QFETCH(bool, oursFirst);
        QFETCH(QString, change);
        QFETCH(QString, said);
        TTestEnv env(oursFirst);
        // Closed first, so the change below is made through the helper's own connection while the
        // program holds none.
        CloseDatabase();
        const QString db = ServerTestEnv::attachedDatabase();
        QVERIFY(ServerTestEnv::run(db, change));
        // Records the public tables as they are after the change. The check after the refused open
        // compares against this list and leaves tables_before itself out.
        QVERIFY(ServerTestEnv::run(db, "CREATE TABLE tables_before AS SELECT table_name::text AS name FROM "
                                       "information_schema.tables WHERE table_schema = 'public'"));
        // The open must fail, name the reason, and say that the database is not changed.
        QVERIFY(!OpenDatabase());
        QVERIFY2(DatabaseOpenError().contains(said), qPrintable(DatabaseOpenError()));
        QVERIFY2(DatabaseOpenError().contains("不会改动"), qPrintable(DatabaseOpenError()));
        // Nothing was created, dropped or added.
        QVERIFY(ServerTestEnv::run(
            db, "DO $$ BEGIN IF EXISTS (SELECT table_name::text FROM "
                "information_schema.tables WHERE table_schema = 'public' AND table_name <> "
                "'tables_before' EXCEPT SELECT name FROM tables_before) OR EXISTS (SELECT name FROM "
                "tables_before "
                "EXCEPT SELECT table_name::text FROM information_schema.tables WHERE "
                "table_schema = 'public') THEN RAISE 'changed'; END IF; END $$"));
    }

    void connectionFailuresInPlainWords_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("said"); // empty: connects
        // The host is the cluster's socket folder, so the connection goes through a local socket
        // instead of a network name.
        const ServerTestEnv::TCluster c = ServerTestEnv::cluster();
        QTest::newRow("all right") << c.socketFolder << c.port << "postgres" << c.user << ""
                                   << "";
        // This account needs a password. The row at 390 differs from it only in the case of one
        // letter and must be refused.
        QTest::newRow("account with its password") << c.socketFolder << c.port << "postgres"
                                                   << "tavrin_pw"
                                                   << "Geheim-1"
                                                   << "";
        // A socket folder that does not exist, so nothing is listening there.
        QTest::newRow("no server there") << "/nonexistent-tavrin" << c.port << "postgres" << c.user << ""
                                         << "无法连接服务器";
        QTest::newRow("wrong port") << c.socketFolder << "1"
                                    << "postgres" << c.user << ""
                                    << "无法连接服务器";
        // The port text is checked as a number, and the message quotes the text the user gave.
        QTest::newRow("port not a number") << c.socketFolder << "abc"
                                           << "postgres" << c.user << ""
                                           << "服务端口 abc 不是";
        QTest::newRow("wrong password") << c.socketFolder << c.port << "postgres"
                                        << "tavrin_pw"
                                        << "geheim-1"
                                        << "用户名或密码错误";
        QTest::newRow("no password") << c.socketFolder << c.port << "postgres"
                                     << "tavrin_pw"
                                     << ""
                                     << "用户名或密码错误";
        QTest::newRow("database missing") << c.socketFolder << c.port << "no_such_db" << c.user << ""
                                          << "服务器上没有数据库 no_such_db";
        QTest::newRow("unknown account") << c.socketFolder << c.port << "postgres"
                                         << "nobody_here"
                                         << ""
                                         << "服务器上没有用户 nobody_here";
        QTest::newRow("no server name") << "" << c.port << "postgres" << c.user << ""
                                        << "没有填写服务器名";
        // Names ending in .invalid never resolve, so the name lookup itself fails.
        QTest::newRow("no host of that name")
            << "no-such-host.invalid" << c.port << "postgres" << c.user << ""
            << "找不到服务器";
    }
    void connectionFailuresInPlainWords()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, said);
        TTestEnv env(false);
        TServerSettings s;
        s.enabled = true;
        s.host = host;
        s.port = port;
        s.database = database;
        s.user = user;
        s.password = password;
        // TestServerConnection returns an empty string when it connects and a message when it does
        // not.
        const QString why = TestServerConnection(s);
        if (said.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(said), qPrintable(why));
        // Whatever the outcome, the message must not contain the password. An empty password is
        // skipped, since every string contains it.
        QVERIFY2(!why.contains(password) || password.isEmpty(), "the password must never be shown");

        // The program's own opening says the same.
        IniWriteString("SqlServer", "DataSource", host);
        IniWriteString("SqlServer", "Port", port);
        IniWriteString("SqlServer", "Database", database);
        IniWriteString("SqlServer", "UserID", user);
        // Rows that connect stop here. Only the failing rows go on to open through the settings
        // file, and that open must report the same phrase.
        if (said.isEmpty())
            return;
        QVERIFY(!OpenDatabase());
        QVERIFY2(DatabaseOpenError().contains(said), qPrintable(DatabaseOpenError()));
    }

    // A database made by the version before the recycle bin gets the bin's
    // tables at the first start of this one, its data untouched.
    void anOlderServerDatabaseIsUpgraded()
    {
        TTestEnv env;
        addSampleData("U");
        // Both bin tables are emptied and then dropped, detail first, to reproduce a database made
        // before the bin existed.
        QVERIFY(ExecSql("DELETE FROM tb_DeliveryDetailBin") && ExecSql("DELETE FROM tb_DeliveryMainBin"));
        for (const char *sql : {"DROP TABLE tb_DeliveryDetailBin", "DROP TABLE tb_DeliveryMainBin"}) {
            // A plain QSqlQuery is used, so a failed drop prints the server's own error text.
            QSqlQuery drop(Database());
            QVERIFY2(drop.exec(sql), qPrintable(drop.lastError().text()));
        }
        // Schema version 1 with no bin tables is the older shape. Reopening must add the tables
        // and raise the version to Schema::CurrentVersion.
        QVERIFY(UpdateSql("UPDATE tb_Setting SET Value = '1' WHERE Name = 'SchemaVersion'"));
        CloseDatabase();
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QCOMPARE(GetFirstValue("SELECT Value FROM tb_Setting WHERE Name = 'SchemaVersion'").toInt(),
                 Schema::CurrentVersion);
        // The added bin starts empty, because the sample bin rows were removed before the drop.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMainBin").toInt(), 0);
        // Deleting NO-U must move its three detail lines into the added bin, which shows the added
        // tables are usable.
        QVERIFY(DeleteDelivery("NO-U"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetailBin").toInt(), 3);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void backupsMoveNotesBetweenServerAndFile()
    {
        TTestEnv env;
        const QString folder = env.home() + "/bak";
        SetBackupFolder(folder);
        addSampleData("S");
        const QStringList onServer = everyRow();
        QString fromServer;
        QString why;
        // BackupDatabase writes the server's data to a file and returns its path in fromServer.
        // The next line checks that the file is a program database file, so the local engine can
        // restore it.
        QVERIFY2(BackupDatabase(folder, &fromServer, &why), qPrintable(why));
        QVERIFY(Schema::IsProgramDatabaseFile(fromServer, &why));

        // The server's backup restores into a program on its local file.
        useLocalFile();
        // With the server turned off, this open must land on the local file, as IsServer confirms.
        QVERIFY(OpenDatabase());
        QVERIFY(!Engine::IsServer());
        QVERIFY2(RestoreDatabase(fromServer, &why), qPrintable(why));
        // The database is opened again after the restore, and its rows must then match the
        // server's snapshot exactly.
        QVERIFY(OpenDatabase());
        QCOMPARE(everyRow(), onServer);

        // And back: the file's notes go into a fresh server database.
        addSampleData("L");
        const QStringList onFile = everyRow();
        QString fromFile;
        QVERIFY2(BackupDatabase(folder, &fromFile, &why), qPrintable(why));
        // A newly made server database receives the file's backup. It is dropped at the end, so
        // later tests do not see it.
        const QString fresh = ServerTestEnv::createDatabase();
        ServerTestEnv::useDatabase(fresh);
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QVERIFY(Engine::IsServer());
        // The count is taken before the restore, because the restore itself adds one backup file
        // to the folder.
        const int before = ListBackupFiles(folder).size();
        QVERIFY2(RestoreDatabase(fromFile, &why), qPrintable(why));
        QCOMPARE(ListBackupFiles(folder).size(), before + 1); // the server's data as it was
        QVERIFY(OpenDatabase());
        QCOMPARE(everyRow(), onFile);
        // New rows get keys after the restored ones.
        const qint64 last = GetFirstValue("SELECT MAX(ID) FROM tb_Director").toLongLong();
        QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"新"}));
        QCOMPARE(LastInsertId(), last + 1);
        CloseDatabase();
        ServerTestEnv::dropDatabase(fresh);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void aRestoreThatFailsLeavesTheServerAsItWas()
    {
        TTestEnv env;
        const QString folder = env.home() + "/bak";
        SetBackupFolder(folder);
        addSampleData("A");
        QString path;
        QString why;
        // The backup holds only the A rows. The B rows are added after it, so a restore that
        // applied even partly would change the snapshot.
        QVERIFY(BackupDatabase(folder, &path, &why));
        addSampleData("B");
        const QStringList rows = everyRow();
        {
            // A price SQLite keeps as text; the server takes only numbers. The
            // tables before tb_Product load, then the load fails.
            QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "edit");
            file.setDatabaseName(path);
            QVERIFY(file.open());
            QSqlQuery q(file);
            // SQLite's loose column typing accepts text in the Price column, which the server will
            // refuse during the load.
            QVERIFY(q.exec("UPDATE tb_Product SET Price = 'abc'"));
            file.close();
        }
        // Called after the block has closed, once the QSqlDatabase and QSqlQuery objects are gone,
        // because Qt removes a connection safely only when no handle to it remains.
        QSqlDatabase::removeDatabase("edit");
        // The restore must fail and name the table. The server must still answer and hold the rows
        // it had, B rows included.
        QVERIFY(!RestoreDatabase(path, &why));
        QVERIFY2(why.contains("tb_Product"), qPrintable(why));
        QVERIFY(CanConnect());
        QCOMPARE(everyRow(), rows);
    }

    void aLostConnectionFailsTheWholeSaveAndTheNextActionReconnects()
    {
        TTestEnv env;
        // Looks up this connection's backend process id and ends that process from a separate
        // connection to the postgres database.
        auto cutConnection = [] {
            const QString pid = GetFirstValue("SELECT pg_backend_pid()").toString();
            QVERIFY(!pid.isEmpty());
            QVERIFY(ServerTestEnv::run("postgres", "SELECT pg_terminate_backend(" + pid + ")"));
        };
        {
            // The first insert succeeds inside the transaction. After the cut, the second insert
            // and the commit must both fail.
            TTransaction save;
            QVERIFY(save.isOpen());
            QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"甲"}));
            cutConnection();
            QVERIFY(!InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"乙"}));
            QVERIFY(!save.commit());
        }
        QVERIFY(!env.prompts.shown.isEmpty()); // the failure was reported
        env.prompts.shown.clear();
        // The next action finds the server again; nothing of the save was kept.
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Director"), QStringList());
        QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"丙"}));
        // Between actions nothing is shown at all.
        cutConnection();
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Director"), QStringList{"丙"});
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A save while the server cannot be reached says so (not that the number is
    // missing), stores nothing, and the same note saves once the server is back.
    void aSaveWithoutTheServerSaysWhyAndTheNextSaveWorks()
    {
        TTestEnv env;
        // Prefix B, no date part and start number 01 make the first note B01.
        QVERIFY(SetNumberingSetting("DeliveryNOPreCustom", "B"));
        QVERIFY(SetNumberingSetting("DeliveryNOPreDate", "0"));
        QVERIFY(SetNumberingSetting("DeliveryNOBeginNum", "01"));
        const QString database = ServerTestEnv::attachedDatabase();
        const QString away = database + "_away";
        // The server drops the connection and the database cannot be found again.
        QVERIFY(ServerTestEnv::run("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                               "WHERE datname = '" +
                                                   database + "'"));
        QVERIFY(ServerTestEnv::run("postgres", "ALTER DATABASE " + database + " RENAME TO " + away));

        TDeliveryNote note;
        note.DeliveryDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        note.CustomerName = "甲";
        note.Lines.append({"螺丝", "个", Dec("2"), Dec("1.50"), Dec("3.00"), ""});
        QString error;
        // The save must fail, name the database, and end with the sentence saying the note was not
        // saved.
        QVERIFY(!AddNewDeliveryNote(note, &error));
        QVERIFY2(error.contains("无法连接数据库服务器") && error.contains(database) &&
                     error.endsWith("送货单没有保存。"),
                 qPrintable(error));

        // With the name restored, the same note saves as B01, so the failed save used up no
        // number.
        QVERIFY(ServerTestEnv::run("postgres", "ALTER DATABASE " + away + " RENAME TO " + database));
        QCOMPARE(AddNewDeliveryNote(note, &error).value_or("?"), QString("B01"));
        QCOMPARE(GetFirstColumn("SELECT Product FROM tb_DeliveryDetail WHERE DeliveryNO = 'B01'"),
                 QStringList{"螺丝"});
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void numberingIsSharedThroughTheServer()
    {
        TTestEnv env;
        // Numbering must be kept on the server for this test, so the shared settings rule and the
        // local file does not.
        QVERIFY(NumberingOnServer());
        QVERIFY(SetNumberingSetting("DeliveryNOPreCustom", "A"));
        QVERIFY(SetNumberingSetting("DeliveryNOPreDate", "0"));
        QVERIFY(SetNumberingSetting("DeliveryNOBeginNum", "0001"));
        IniWriteString(kMain, "DeliveryNOBeginNum", "9999"); // this PC's file no longer counts
        // GetDeliveryNO builds prefix plus the shared start number, giving A0001 and ignoring the
        // local 9999.
        QCOMPARE(GetDeliveryNO(), QString("A0001"));

        TDeliveryNote note;
        note.DeliveryNO = GetDeliveryNO();
        note.DeliveryDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        note.CustomerName = "甲";
        QString error;
        QCOMPARE(AddNewDeliveryNote(note, &error).value_or("?"), QString("A0001"));
        QCOMPARE(SharedSetting("DeliveryNOBeginNum"), QString("0002")); // advanced by the save
        IncDeliveryNOBeginNum();                                        // and not once more
        QCOMPARE(SharedSetting("DeliveryNOBeginNum"), QString("0002"));

        // Numbers another PC took meanwhile are passed over in one step.
        for (const char *taken : {"a0002", "A0003", "A0004"})
            QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {QString(taken)}));
        // a0002 blocks 0002 even though its letter is lower case, so comparison ignores case.
        // 0002, 0003 and 0004 are all passed over, giving 0005.
        QCOMPARE(FirstFreeRunningNumber("A", "0002").value_or("?"), QString("0005"));
        // The save takes A0005 and moves the shared counter to 0006, while the local file keeps
        // its 9999.
        QCOMPARE(AddNewDeliveryNote(note, &error).value_or("?"), QString("A0005"));
        QCOMPARE(SharedSetting("DeliveryNOBeginNum"), QString("0006"));
        QCOMPARE(IniReadString(kMain, "DeliveryNOBeginNum", ""), QString("9999"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void twoProgramsSavingAtOnceNeverShareOrSkipANumber()
    {
        TTestEnv env;
        // No prefix, no date and a five-digit start, so the note numbers sort as text in numeric
        // order.
        QVERIFY(SetNumberingSetting("DeliveryNOPreCustom", ""));
        QVERIFY(SetNumberingSetting("DeliveryNOPreDate", "0"));
        QVERIFY(SetNumberingSetting("DeliveryNOBeginNum", "00001"));
        constexpr int kEach = 200;
        QList<QTemporaryDir *> homes;
        QList<QProcess *> programs;
        // Each child program gets its own temporary home holding a copy of this test's settings
        // file, so both reach the same server database. TAVRIN_HOME points each child to its home.
        for (int pc = 1; pc <= 2; ++pc) {
            auto *home = new QTemporaryDir;
            QVERIFY(QDir(home->path()).mkpath("Data"));
            QVERIFY(QFile::copy(AppPaths::configFile(), home->path() + "/Data/Config.ini"));
            auto *program = new QProcess;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TAVRIN_HOME", home->path());
            program->setProcessEnvironment(environment);
            homes << home;
            programs << program;
        }
        for (int i = 0; i < programs.size(); ++i)
            programs[i]->start(TAVRIN_SERVER_SAVER, {QString::number(kEach), QString("PC%1").arg(i + 1)});
        for (QProcess *program : programs) {
            // The waits have no timeout. A child passes only with a normal exit, code 0 and
            // nothing written to stderr.
            QVERIFY(program->waitForStarted(-1));
            QVERIFY(program->waitForFinished(-1));
            const QString errors = QString::fromUtf8(program->readAllStandardError());
            QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0,
                     qPrintable(errors));
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        }
        qDeleteAll(programs);
        qDeleteAll(homes);

        // The sorted numbers must be exactly 00001 to 00400: a duplicate or a gap would break the
        // match.
        const QStringList numbers =
            GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain ORDER BY DeliveryNO");
        QStringList expected;
        for (int n = 1; n <= 2 * kEach; ++n)
            expected << QString("%1").arg(n, 5, 10, QChar('0'));
        QCOMPARE(numbers, expected); // 400 notes, 400 numbers, none left out
        // Two customer names and two customer rows are expected, one for each program, so
        // concurrent saves did not duplicate customers.
        QCOMPARE(GetFirstValue("SELECT COUNT(DISTINCT CustomerName) FROM tb_DeliveryMain").toInt(), 2);
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer").toInt(), 2);
        // The shared counter ends one past the last number used.
        QCOMPARE(SharedSetting("DeliveryNOBeginNum"), QString("00401"));
    }

    void anotherPcsWritesReachThisPcsLists()
    {
        TTestEnv env;
        bool ok = false;
        // Starts from no notes, and the count call must report success through ok.
        QCOMPARE(CountDeliveries(TDeliveryFilter::All, &ok), 0);
        QVERIFY(ok);
        // Another PC stores a note: the kept count and the list follow.
        QVERIFY(ServerTestEnv::run(ServerTestEnv::attachedDatabase(),
                                   "INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES ('X1')"));
        // A note stored through another connection must show in this PC's count and list without
        // this PC writing anything.
        QCOMPARE(CountDeliveries(TDeliveryFilter::All, &ok), 1);
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), QStringList{"X1"});
        const TDatabaseState before = CurrentDatabaseState();
        QVERIFY(ServerTestEnv::run(ServerTestEnv::attachedDatabase(),
                                   "UPDATE tb_Product SET Name = Name || '1'")); // no row: still a write
        // The state taken before must differ after another connection's write, even a write that
        // changed no rows.
        QVERIFY(!(CurrentDatabaseState() == before));
    }

    // The server announces each write as it commits: another PC's reaches this
    // PC's lists without a poll, this PC's own is announced once, when made. A
    // server made before the notices gets them at the next start.
    void anotherPcsWritesAreAnnounced()
    {
        TTestEnv env;
        const QString database = ServerTestEnv::attachedDatabase();
        // Replaces the trigger function with one that only bumps the sequence, the way a server
        // made before the notices behaves. Reopening must set the notices up again.
        QVERIFY(ServerTestEnv::run(database,
                                   "CREATE OR REPLACE FUNCTION tavrin_data_changed() RETURNS trigger "
                                   "LANGUAGE plpgsql AS $$ BEGIN PERFORM nextval('tavrin_data_version'); "
                                   "RETURN NULL; END $$"));
        CloseDatabase();
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QVERIFY(ServerNoticesActive());
        // The spy records each tableChanged signal with its table name as the only argument.
        QSignalSpy changes(&TDataChanges::instance(), &TDataChanges::tableChanged);
        QVERIFY(ServerTestEnv::run(database, "INSERT INTO tb_Product (Code, Name) VALUES ('P1', '螺丝')"));
        // The outside insert must arrive as a tb_Product change within one second, with no poll by
        // this PC.
        QTRY_VERIFY_WITH_TIMEOUT(changes.contains(QVariantList{"tb_Product"}), 1000);
        changes.clear();
        QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"快递"}));
        QTest::qWait(300); // time for a notice of our own to come back, were it not skipped
        // Exactly one signal, for tb_Remark, is expected for this PC's own insert, and it was
        // emitted when the insert was made.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toString(), QString("tb_Remark"));
    }
};

// Runs the tests under a QCoreApplication. Its event loop is what QTRY_VERIFY_WITH_TIMEOUT and
// qWait spin to deliver the server's notices.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
