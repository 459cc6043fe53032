#include "TestEnv.h"

#include "config/AppPaths.h"
#include "store/ADOHelper.h"
#include "store/Schema.h"
#include "users/PasswordHash.h"

#include <QFile>
#include <QSqlRecord>
#include <QtTest>

class TestStore : public QObject
{
    Q_OBJECT

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void freshDatabaseHasTablesAndShippedRows()
    {
        TTestEnv env;
        QVERIFY(QFile::exists(AppPaths::databaseFile()));
        QVERIFY(CanConnect(3));
        for (const QString &table : Schema::TableNames())
            QVERIFY2(GetQuery("SELECT * FROM " + table).isActive(), qPrintable(table));
        QCOMPARE(Schema::TableNames().size(), 11);

        QSqlQuery user = GetQuery("SELECT UserName, PWD, Power, Status FROM tb_User");
        QVERIFY(user.next());
        QCOMPARE(user.value(0).toString(), QString("admin"));
        QVERIFY(PasswordHash::isHash(user.value(1).toString()));
        QVERIFY(PasswordHash::verify("", user.value(1).toString()));
        QVERIFY(!PasswordHash::verify("x", user.value(1).toString()));
        QCOMPARE(user.value(2).toString(), QString("管理员"));
        QCOMPARE(user.value(3).toString(), QString("有效"));
        QVERIFY(!user.next());

        QCOMPARE(GetFirstColumn("SELECT id FROM tb_PrintSetting"), QStringList{"1"});
        QCOMPARE(GetFirstValue("PRAGMA user_version").toInt(), Schema::CurrentVersion);
        QCOMPARE(GetFirstValue("PRAGMA journal_mode").toString(), QString("wal"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void reopeningKeepsData()
    {
        TTestEnv env;
        QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"加急"}));
        CloseDatabase();
        QVERIFY(!CanConnect());
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark"), QStringList{"加急"});
    }

    void quotesAreStoredAsTyped()
    {
        TTestEnv env;
        const QString name = "O'Brien's \"shop\"; DROP TABLE tb_Customer; --";
        QVERIFY(InsertSql("INSERT INTO tb_Customer (CustomerName) VALUES (?)", {name}));
        QVERIFY(Exists("tb_Customer", "CustomerName", name, true));
        QCOMPARE(GetFirstColumn("SELECT CustomerName FROM tb_Customer WHERE CustomerName = ?", {name}),
                 QStringList{name});
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void existsIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("product name") << "tb_Product" << "Name" << "abc" << "ABC" << true;
        QTest::newRow("product name other") << "tb_Product" << "Name" << "abc" << "abd" << false;
        QTest::newRow("delivery number") << "tb_DeliveryMain" << "DeliveryNO" << "x1" << "X1" << true;
        QTest::newRow("user name") << "tb_User" << "UserName" << "Li" << "lI" << true;
        QTest::newRow("list name") << "tb_Director" << "Name" << "Wang" << "WANG" << true;
        QTest::newRow("customer") << "tb_Customer" << "CustomerName" << "Ab公司" << "aB公司" << true;
        QTest::newRow("non-ascii letters keep case") << "tb_Remark" << "Name" << "Ä" << "ä" << false;
    }
    void existsIgnoresLetterCase()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        TTestEnv env;
        QVERIFY(InsertSql(QString("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {stored}));
        QCOMPARE(Exists(table, column, asked, true), found);
    }

    void existsRefusesNamesOutsideTheSchema()
    {
        TTestEnv env;
        QVERIFY(!Exists("tb_User", "UserName = '' OR 1=1 --", "x", true));
        QVERIFY(!Exists("sqlite_master", "name", "tb_User", true));
        QCOMPARE(env.prompts.shown.size(), 2);
        QVERIFY(env.prompts.shown[0].text.startsWith("函数名：Exists\r异常类名："));
    }

    void writesThatAffectNoRowAnswerFalseSilently()
    {
        TTestEnv env;
        QVERIFY(!UpdateSql("UPDATE tb_Product SET Name = ? WHERE ID = ?", {"x", 999}));
        QVERIFY(!DeleteSql("DELETE FROM tb_Product WHERE ID = ?", {999}));
        QVERIFY(UpdateSql("UPDATE tb_PrintSetting SET DeliveryTitle = ? WHERE id = 1", {"送货单"}));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void failuresShowTheErrorReport()
    {
        TTestEnv env;
        QVERIFY(!GetQuery("SELECT Name FROM tb_Nowhere").isActive());
        QVERIFY(!ExecSql("INSERT INTO tb_Nowhere VALUES (1)"));
        QCOMPARE(env.prompts.shown.size(), 2);
        const auto &report = env.prompts.shown[0];
        QCOMPARE(report.kind, TMsgKind::Plain);
        QCOMPARE(report.caption, QString("Tavrin"));
        QVERIFY(report.text.startsWith("函数名：GetQuery\r异常类名：QSqlError (StatementError)\r异常信息："));
        QVERIFY2(report.text.contains("tb_Nowhere"), qPrintable(report.text));
        QVERIFY(env.prompts.shown[1].text.startsWith("函数名：ExecSql\r"));
    }

    void deliveryNumbersAreUniqueWithoutLetterCase()
    {
        TTestEnv env;
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"a001"}));
        QVERIFY(!InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"A001"}));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 1);
    }

    void transactionsRollBackUnlessCommitted()
    {
        TTestEnv env;
        {
            TTransaction outer;
            QVERIFY(outer.isOpen());
            QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"kept"}));
            {
                TTransaction inner;
                QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"dropped"}));
            }
            {
                TTransaction inner;
                QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"also kept"}));
                QVERIFY(inner.commit());
            }
            QVERIFY(outer.commit());
        }
        {
            TTransaction abandoned;
            QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"never"}));
        }
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark ORDER BY ID"), (QStringList{"kept", "also kept"}));
    }

    void foreignFilesAreNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("this is not a database at all, just text\n").repeated(200);
        QTest::newRow("empty file") << QByteArray();
    }
    void foreignFilesAreNeverTouched()
    {
        QFETCH(QByteArray, content);
        TTestEnv env(false);
        writeFile(AppPaths::databaseFile(), content);
        QVERIFY(!OpenDatabase());
        QVERIFY(!CanConnect(3));
        QCOMPARE(readFile(AppPaths::databaseFile()), content);
        QVERIFY(!QFile::exists(AppPaths::databaseFile() + "-wal"));

        // Nothing open: reads give empty results without a message.
        QVERIFY(!GetQuery("SELECT * FROM tb_User").isActive());
        QVERIFY(!Exists("tb_User", "UserName", "admin", true));
        QVERIFY(!ExecSql("DELETE FROM tb_User"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void otherDatabasesAreRefused()
    {
        TTestEnv env(false);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(AppPaths::databaseFile());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE tb_User (ID INTEGER PRIMARY KEY, UserName TEXT)"));
            QVERIFY(q.exec("PRAGMA user_version = 1"));
            db.close();
        }
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = readFile(AppPaths::databaseFile());
        QVERIFY(!OpenDatabase());
        QCOMPARE(readFile(AppPaths::databaseFile()), before);
        QString why;
        QVERIFY(!Schema::IsProgramDatabaseFile(AppPaths::databaseFile(), &why));
        QVERIFY(why.contains("tb_"));
    }

    void newerSchemaIsRefused()
    {
        TTestEnv env;
        QVERIFY(GetQuery(QString("PRAGMA user_version = %1").arg(Schema::CurrentVersion + 1)).isActive());
        CloseDatabase();
        QVERIFY(!OpenDatabase());
        QVERIFY(!Schema::IsProgramDatabaseFile(AppPaths::databaseFile()));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
