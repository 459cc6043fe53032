/*
 * Exercises the program's SQLite store through the free functions of ADOHelper, Schema, DbFiles
 * and AppPaths. It covers creating and seeding a fresh file, reopening it, refusing files that are
 * foreign or newer, replacing blank leftovers of an interrupted first start, and working with a
 * file the system will not let it write. Each test builds its own TTestEnv, whose prompts.shown
 * records every message the store shows, so a test can check both a return value and whether
 * anything was said. Helpers that prepare a file on disk use a separate named connection, closed
 * and removed before the program's own open runs.
 */
#include "ReadOnlyFile.h"
#include "ServerTestEnv.h"
#include "TestEnv.h"

#include "common/PasswordHash.h"
#include "config/AppPaths.h"
#include "store/ADOHelper.h"
#include "store/DatabaseFiles.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

class TestStore : public QObject
{
    Q_OBJECT

    static QByteArray readFile(const QString &path)
    {
        // A missing or unreadable file gives an empty array; callers compare whole contents byte
        // for byte to show that a refused open left the file untouched.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // Truncate makes a shorter content, or an empty one as in the blank-leftover cases,
        // replace any earlier bytes; writing an empty array leaves a zero-length file.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Runs statements on a file through a connection of its own.
    static void runOn(const QString &path, const QStringList &statements)
    {
        {
            // A named connection leaves the program's own connection alone; the same name is
            // reused on every call, which works because it is removed at the end.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString &sql : statements)
                QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
            db.close();
        }
        // The inner scope destroys db and q before this call, because Qt keeps a connection, and
        // warns, while any handle still refers to it.
        QSqlDatabase::removeDatabase("side");
    }
    static bool onlyOwnerMayRead(const QString &path)
    {
        // Any group or other read or write bit fails the check; owner bits and execute bits are
        // not looked at.
        const QFile::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        return (QFile::permissions(path) & others) == 0;
    }
    static QStringList dataFolderFiles()
    {
        // Hidden files are listed too, because the temporary names the store uses begin with a
        // dot, as temporaryFilesAreRecognisedAndRemoved shows.
        return QDir(AppPaths::dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private Q_SLOTS:
    // After a default TTestEnv the database file exists and is connected; this checks everything
    // its creation leaves behind.
    void freshDatabaseHasTablesAndShippedRows()
    {
        TTestEnv env;
        QVERIFY(QFile::exists(AppPaths::databaseFile()));
        QVERIFY(CanConnect(3));
        // Each listed table only has to accept a SELECT, so empty tables pass; the count of 13
        // below catches a table missing from the list.
        for (const QString &table : Schema::TableNames())
            QVERIFY2(GetQuery("SELECT * FROM " + table).isActive(), qPrintable(table));
        QCOMPARE(Schema::TableNames().size(), 13);

        // The seed holds exactly one user, admin, whose stored password is a hash that verifies
        // against the empty password and not against another, with the administrator power and the
        // valid status.
        QSqlQuery user = GetQuery("SELECT UserName, PWD, Power, Status FROM tb_User");
        QVERIFY(user.next());
        QCOMPARE(user.value(0).toString(), QString("admin"));
        QVERIFY(PasswordHash::isHash(user.value(1).toString()));
        QVERIFY(PasswordHash::verify("", user.value(1).toString()));
        QVERIFY(!PasswordHash::verify("x", user.value(1).toString()));
        QCOMPARE(user.value(2).toString(), QString("管理员"));
        QCOMPARE(user.value(3).toString(), QString("有效"));
        QVERIFY(!user.next());

        // Exactly one print-setting row with id 1, the row that later updates in these tests
        // address.
        QCOMPARE(GetFirstColumn("SELECT id FROM tb_PrintSetting"), QStringList{"1"});
        QCOMPARE(GetFirstValue("PRAGMA user_version").toInt(), Schema::CurrentVersion);
        QCOMPARE(GetFirstValue("PRAGMA journal_mode").toString(), QString("wal"));
        // Creation shows no message, leaves the file readable by its owner only and writable, and
        // records no open error.
        QVERIFY(env.prompts.shown.isEmpty());
        QVERIFY(onlyOwnerMayRead(AppPaths::databaseFile()));
        QVERIFY(!DatabaseIsReadOnly());
        QVERIFY(DatabaseOpenError().isEmpty());
        // Built under a temporary name that is gone once it is in place.
        QCOMPARE(dataFolderFiles().filter(AppPaths::temporaryPrefix()), QStringList());
    }

    void reopeningKeepsData()
    {
        TTestEnv env;
        QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"加急"}));
        // Closing drops the connection, so CanConnect answers false until OpenDatabase reconnects
        // to the same file and finds the row again.
        CloseDatabase();
        QVERIFY(!CanConnect());
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark"), QStringList{"加急"});
    }

    void quotesAreStoredAsTyped()
    {
        TTestEnv env;
        // Quotes, a semicolon and a comment marker: bound as a parameter, the text must come back
        // unchanged while tb_Customer stays in place.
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
        // The rows cover several tables and columns, each with a case-changed value that must
        // match, one different value ('abc' against 'abd') that must not, and a non-ASCII pair.
        QTest::newRow("product name") << "tb_Product"
                                      << "Name"
                                      << "abc"
                                      << "ABC" << true;
        QTest::newRow("product name other") << "tb_Product"
                                            << "Name"
                                            << "abc"
                                            << "abd" << false;
        QTest::newRow("delivery number") << "tb_DeliveryMain"
                                         << "DeliveryNO"
                                         << "x1"
                                         << "X1" << true;
        QTest::newRow("user name") << "tb_User"
                                   << "UserName"
                                   << "Li"
                                   << "lI" << true;
        QTest::newRow("list name") << "tb_Director"
                                   << "Name"
                                   << "Wang"
                                   << "WANG" << true;
        QTest::newRow("customer") << "tb_Customer"
                                  << "CustomerName"
                                  << "Ab公司"
                                  << "aB公司" << true;
        // Only ASCII letters fold: 'Ab公司' matches 'aB公司' with the Chinese part equal, while 'Ä'
        // and 'ä' stay different.
        QTest::newRow("non-ascii letters keep case") << "tb_Remark"
                                                     << "Name"
                                                     << "Ä"
                                                     << "ä" << false;
    }
    void existsIgnoresLetterCase()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        TTestEnv env;
        // Table and column go from the data row into the statement text; only the value is bound.
        QVERIFY(InsertSql(QString("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {stored}));
        QCOMPARE(Exists(table, column, asked, true), found);
    }

    void existsRefusesNamesOutsideTheSchema()
    {
        TTestEnv env;
        // A column that is really an SQL fragment, and a table outside the program's schema, are
        // both refused instead of run, so neither can widen the match.
        QVERIFY(!Exists("tb_User", "UserName = '' OR 1=1 --", "x", true));
        QVERIFY(!Exists("sqlite_master", "name", "tb_User", true));
        // Each refusal shows one developer report, so two calls give two; the report's first line
        // names Exists as the function.
        QCOMPARE(env.prompts.shown.size(), 2);
        QVERIFY(env.prompts.shown[0].text.startsWith("函数名：Exists\r异常类名："));
    }

    void writesThatAffectNoRowAnswerFalseSilently()
    {
        TTestEnv env;
        // ID 999 matches nothing: the statements run, but zero affected rows makes both return
        // false with no message, while updating the shipped row id 1 returns true.
        QVERIFY(!UpdateSql("UPDATE tb_Product SET Name = ? WHERE ID = ?", {"x", 999}));
        QVERIFY(!DeleteSql("DELETE FROM tb_Product WHERE ID = ?", {999}));
        QVERIFY(UpdateSql("UPDATE tb_PrintSetting SET DeliveryTitle = ? WHERE id = 1", {"送货单"}));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void failuresShowTheErrorReport()
    {
        TTestEnv env;
        // A missing table makes both GetQuery and ExecSql fail, and each failure shows one report
        // of its own.
        QVERIFY(!GetQuery("SELECT Name FROM tb_Nowhere").isActive());
        QVERIFY(!ExecSql("INSERT INTO tb_Nowhere VALUES (1)"));
        QCOMPARE(env.prompts.shown.size(), 2);
        const auto &report = env.prompts.shown[0];
        // The report is a Plain message whose text is lines split by '\r': the function name, the
        // error class with its error type, then the error text, which here names the missing
        // table.
        QCOMPARE(report.kind, TMsgKind::Plain);
        QCOMPARE(report.caption, QString("Tavrin"));
        QVERIFY(report.text.startsWith("函数名：GetQuery\r异常类名：QSqlError (StatementError)\r异常信息："));
        QVERIFY2(report.text.contains("tb_Nowhere"), qPrintable(report.text));
        QVERIFY(env.prompts.shown[1].text.startsWith("函数名：ExecSql\r"));
    }

    void deliveryNumbersAreUniqueWithoutLetterCase()
    {
        TTestEnv env;
        // The second number differs from the first only in letter case and is rejected, so one row
        // remains.
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"a001"}));
        QVERIFY(!InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"A001"}));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 1);
    }

    void transactionsRollBackUnlessCommitted()
    {
        TTestEnv env;
        {
            // TTransaction nests: an inner one left without commit undoes only its own insert, a
            // committed inner one hands its insert to the outer one, and a top-level one left
            // without commit undoes all it holds.
            TTransaction outer;
            QVERIFY(outer.isOpen());
            QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"kept"}));
            {
                // Leaves scope without commit, so 'dropped' is rolled back while outer stays open
                // and usable.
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
            // No commit on leaving the scope, so 'never' is rolled back.
            TTransaction abandoned;
            QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"never"}));
        }
        // ORDER BY ID gives insert order: the two committed rows and nothing else.
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark ORDER BY ID"),
                 (QStringList{"kept", "also kept"}));
    }

    // A file that holds anything is never touched, and the reason is said.
    void foreignFilesAreNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");     // written as is, unless empty
        QTest::addColumn<QStringList>("statements"); // run on the file, unless empty
        QTest::addColumn<QString>("reason");
        // 41 bytes repeated 200 times, 8200 bytes of text that SQLite cannot read, refused as not
        // a database file or a damaged one.
        QTest::newRow("garbage") << QByteArray("this is not a database at all, just text\n").repeated(200)
                                 << QStringList() << "不是数据库文件，或文件已损坏";
        // A valid SQLite file whose only table belongs to something else is refused as not this
        // program's database.
        QTest::newRow("another program's table")
            << QByteArray() << QStringList{"CREATE TABLE notes (x)", "INSERT INTO notes VALUES (1)"}
            << "不是本程序的数据库（文件中没有本程序的数据）";
        // The expected reason is the newer-version one even though the file holds no tables.
        QTest::newRow("a version and nothing else") << QByteArray() << QStringList{"PRAGMA user_version = 7"}
                                                    << "数据库由更新版本的程序创建，请使用新版程序";
        // An application_id of 1234 alone marks the file as foreign even with no tables in it.
        QTest::newRow("another program's mark") << QByteArray() << QStringList{"PRAGMA application_id = 1234"}
                                                << "不是本程序的数据库（文件中没有本程序的数据）";
    }
    void foreignFilesAreNeverTouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, statements);
        QFETCH(QString, reason);
        TTestEnv env(false);
        // Each row prepares the file one of two ways: raw bytes written as they are, or statements
        // run through a side connection.
        if (!content.isEmpty())
            writeFile(AppPaths::databaseFile(), content);
        else
            runOn(AppPaths::databaseFile(), statements);
        // A snapshot of the bytes, compared after the refused open to show that nothing was
        // written.
        const QByteArray before = readFile(AppPaths::databaseFile());
        QVERIFY(!OpenDatabase());
        QVERIFY(!CanConnect(3));
        QCOMPARE(DatabaseOpenError(), reason);
        QCOMPARE(readFile(AppPaths::databaseFile()), before);
        // No write-ahead log file appears beside the refused file, and no temporary file is left
        // in the data folder.
        QVERIFY(!QFile::exists(AppPaths::databaseFile() + "-wal"));
        QCOMPARE(dataFolderFiles().filter(AppPaths::temporaryPrefix()), QStringList());

        // Nothing open: reads give empty results without a message.
        QVERIFY(!GetQuery("SELECT * FROM tb_User").isActive());
        QVERIFY(!Exists("tb_User", "UserName", "admin", true));
        // A write fails as well, and all three calls stay silent.
        QVERIFY(!ExecSql("DELETE FROM tb_User"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // What a first start leaves when it dies after Data.db appears and before its
    // tables are made does not block the next start: it is replaced.
    void blankLeftoverOfAFirstStartIsReplaced_data()
    {
        QTest::addColumn<QStringList>("statements"); // none: an empty file
        QTest::addColumn<bool>("journals");          // empty -wal and -shm left beside it
        // An empty file, with or without empty journal files beside it, a file with only WAL mode
        // set, and a file whose one table was dropped again all count as blank.
        QTest::newRow("empty file") << QStringList() << false;
        QTest::newRow("empty file and journals") << QStringList() << true;
        QTest::newRow("write-ahead log set, no tables") << QStringList{"PRAGMA journal_mode = WAL"} << true;
        QTest::newRow("table made and dropped") << QStringList{"CREATE TABLE t (x)", "DROP TABLE t"} << false;
    }
    void blankLeftoverOfAFirstStartIsReplaced()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, journals);
        TTestEnv env(false);
        const QString path = AppPaths::databaseFile();
        // No statements means a zero-length database file; otherwise a side connection makes a
        // real SQLite file without tables.
        if (statements.isEmpty())
            writeFile(path, QByteArray());
        else
            runOn(path, statements);
        // Zero-length -wal and -shm files, as a start that died early could leave; the open must
        // not trip over them.
        if (journals) {
            writeFile(path + "-wal", QByteArray());
            writeFile(path + "-shm", QByteArray());
        }
        // On failure the reason is printed; on success the file is rebuilt with the seeded admin
        // and the current version, and takes writes.
        QVERIFY2(OpenDatabase(), qPrintable(DatabaseOpenError()));
        QCOMPARE(GetFirstColumn("SELECT UserName FROM tb_User"), QStringList{"admin"});
        QCOMPARE(GetFirstValue("PRAGMA user_version").toInt(), Schema::CurrentVersion);
        QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"加急"}));
        // The rebuild leaves no temporary file behind and the same owner-only permissions as a
        // fresh creation.
        QCOMPARE(dataFolderFiles().filter(AppPaths::temporaryPrefix()), QStringList());
        QVERIFY(onlyOwnerMayRead(path));
        // Reopening shows the replacement sits at the real path and kept the new row.
        CloseDatabase();
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark"), QStringList{"加急"});
    }

    // A file the system will not let us write opens for reading, and says so
    // at once instead of at the first failed save.
    void readOnlyFileIsKnownAtOpening()
    {
        TTestEnv env;
        QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"加急"}));
        // Closed first, so the next open meets a file that is already read-only.
        CloseDatabase();
        TReadOnlyFile readOnly(AppPaths::databaseFile());
        // The open itself succeeds, and the read-only state is known before any write is tried.
        QVERIFY(OpenDatabase());
        QVERIFY(DatabaseIsReadOnly());
        QCOMPARE(GetFirstColumn("SELECT Name FROM tb_Remark"), QStringList{"加急"});
        // Reads still work; a write fails.
        QVERIFY(!InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {"新"}));
        CloseDatabase();
    }

    // A write the file system refuses says so in the clerk's words, never in
    // the developer's report, and once for a whole transaction. The caller can
    // ask why its write failed; one that says so itself keeps the store quiet.
    void readOnlyWritesSayItPlainly()
    {
        if (ServerTestEnv::active())
            QSKIP("a permission of the SQLite file");
        TTestEnv env;
        CloseDatabase();
        TReadOnlyFile readOnly(AppPaths::databaseFile());
        QVERIFY(OpenDatabase());
        QVERIFY(DatabaseIsReadOnly());
        const QString insert = "INSERT INTO tb_Remark (Name) VALUES (?)";
        const QStringList said = {"数据库文件只读，无法保存。"};

        // A single write outside a transaction returns false, sets LastWriteWasReadOnly and shows
        // exactly one Error-kind message in the clerk's words, not the developer report.
        QVERIFY(!InsertSql(insert, {"a"}));
        QVERIFY(LastWriteWasReadOnly());
        QCOMPARE(env.prompts.texts(), said);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);

        env.prompts.clear();
        {
            // Two failing writes inside one transaction still give the one message.
            TTransaction transaction;
            QVERIFY(!InsertSql(insert, {"b"}));
            QVERIFY(!InsertSql(insert, {"c"}));
            QVERIFY(LastWriteWasReadOnly());
        }
        QCOMPARE(env.prompts.texts(), said);

        env.prompts.clear();
        {
            // With TQuietReadOnly made before the transaction, the write fails and nothing is
            // shown, yet LastWriteWasReadOnly still tells the caller why.
            TQuietReadOnly quiet;
            TTransaction transaction;
            QVERIFY(!InsertSql(insert, {"d"}));
        }
        QVERIFY(env.prompts.shown.isEmpty());
        QVERIFY(LastWriteWasReadOnly());
        // A read in between leaves the answer; the next write starts afresh.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Remark").toInt(), 0);
        QVERIFY(LastWriteWasReadOnly());
        // A failure of another kind clears the flag and shows a developer report under the name
        // ExecSql, even though InsertSql was called.
        QVERIFY(!InsertSql("INSERT INTO tb_Remark (NoSuchColumn) VALUES (?)", {"e"}));
        QVERIFY(!LastWriteWasReadOnly());
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY2(env.prompts.shown[0].text.startsWith("函数名：ExecSql"),
                 qPrintable(env.prompts.shown[0].text));
        CloseDatabase();
    }

    // Only SQLite's READONLY code, in any of its extended forms, is read-only.
    void readOnlyErrorCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("readOnly");
        // SQLite's extended codes keep the base code in the low byte: 264 = 8 + 1×256 and 1544 = 8
        // + 6×256, so all seven share the READONLY base 8. IOERR_WRITE 778 = 10 + 3×256 has base
        // 10, CONSTRAINT_UNIQUE 2067 = 19 + 8×256 has base 19, and PERM 3 and CANTOPEN 14 are
        // other codes, so none of them is read-only; an empty code is not either.
        QTest::newRow("READONLY") << "8" << true;
        QTest::newRow("READONLY_RECOVERY") << "264" << true;
        QTest::newRow("READONLY_CANTLOCK") << "520" << true;
        QTest::newRow("READONLY_ROLLBACK") << "776" << true;
        QTest::newRow("READONLY_DBMOVED") << "1032" << true;
        QTest::newRow("READONLY_CANTINIT") << "1288" << true;
        QTest::newRow("READONLY_DIRECTORY") << "1544" << true;
        QTest::newRow("PERM") << "3" << false;
        QTest::newRow("CANTOPEN") << "14" << false;
        QTest::newRow("IOERR_WRITE") << "778" << false;
        QTest::newRow("CONSTRAINT_UNIQUE") << "2067" << false;
        QTest::newRow("none") << "" << false;
    }
    void readOnlyErrorCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, readOnly);
        if (ServerTestEnv::active())
            QSKIP("SQLite's codes");
        TTestEnv env;
        // The code travels as the QSqlError native error code string, the form in which the driver
        // reports it.
        QCOMPARE(IsReadOnlyError(QSqlError("driver", "database", QSqlError::StatementError, code)), readOnly);
    }

    void temporaryFilesAreRecognisedAndRemoved()
    {
        TTestEnv env(false);
        const QString folder = AppPaths::dataDir();
        // Names with the program's dotted temporary prefix, whatever their kind and suffix
        // ('-journal' included); the others, among them the live database and its journal and a
        // near-miss without the leading dot, must survive.
        const QStringList ours = {".tavrin-tmp-new-a1B2c3", ".tavrin-tmp-restore-x9Y8z7-journal",
                                  ".tavrin-tmp-backup-q1W2e3"};
        const QStringList others = {"Data.db", "Data.db-wal", "notes.tmp", "tavrin-tmp-no-dot"};
        for (const QString &name : ours + others)
            writeFile(folder + '/' + name, "x");
        // The second argument is a minimum age: at 3600 none of the freshly written files
        // qualifies, and the return value counts the files removed.
        QCOMPARE(AppPaths::removeTemporaryFiles(folder, 3600), 0); // all just written
        // Without it, all three of ours go, so the count equals ours.size(), which is 3.
        QCOMPARE(AppPaths::removeTemporaryFiles(folder), ours.size());
        for (const QString &name : ours)
            QVERIFY2(!QFile::exists(folder + '/' + name), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFile::exists(folder + '/' + name), qPrintable(name));
    }

    // SQLite's own failures come out in the program's words.
    void failuresInPlainWords()
    {
        TTestEnv env;
        QString why;
        QSqlDatabase db = Database();
        // /dev/full opens but fails every write with no space left, so VACUUM INTO fails and the
        // reason comes back as the insufficient-disk-space message.
        QVERIFY(!DbFiles::exec(db, "VACUUM INTO '/dev/full'", &why));
        QCOMPARE(why, QString("磁盘空间不足"));
        // The path is bound as a parameter; a file inside a missing folder cannot be opened, and
        // only the start of the reason is fixed, so only the start is checked.
        QVERIFY(!DbFiles::exec(db, "ATTACH DATABASE ? AS other", &why, {env.home() + "/no/such/folder.db"}));
        QVERIFY2(why.startsWith("无法打开文件"), qPrintable(why));
    }

    void otherDatabasesAreRefused()
    {
        TTestEnv env(false);
        {
            // A raw connection makes a file that looks partly like the program's: a tb_User table
            // and user_version 1, without the other tables.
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
        // The open refuses it and leaves its bytes unchanged; the file check agrees, with a reason
        // that mentions a table name.
        QVERIFY(!OpenDatabase());
        QCOMPARE(readFile(AppPaths::databaseFile()), before);
        QString why;
        QVERIFY(!Schema::IsProgramDatabaseFile(AppPaths::databaseFile(), &why));
        QVERIFY(why.contains("tb_"));
    }

    // A file of the version before the recycle bin gets the bin's tables at
    // the next start, and such a file still restores.
    void anOlderFileIsUpgraded()
    {
        TTestEnv env;
        // One delivery row, so the upgrade can be shown to keep data.
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES ('V1', "
                          "'2024-01-02 03:04:05')"));
        // Dropping the two bin tables and setting user_version to 1 turns the fresh file into one
        // of the earlier layout; GetQuery runs these non-SELECT statements too.
        for (const char *sql :
             {"DROP TABLE tb_DeliveryDetailBin", "DROP TABLE tb_DeliveryMainBin", "PRAGMA user_version = 1"})
            QVERIFY(GetQuery(sql).isActive());
        CloseDatabase();
        const QString older = env.home() + "/older.db";
        // Copied while closed and before the next open upgrades the original, so older.db stays at
        // version 1 and shows such a file is still accepted for restoring.
        QVERIFY(QFile::copy(AppPaths::databaseFile(), older));
        QVERIFY(Schema::IsProgramDatabaseFile(older));
        // Opening raises the version to the current one and creates the bin tables empty, keeping
        // the delivery row.
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstValue("PRAGMA user_version").toInt(), Schema::CurrentVersion);
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMainBin").toInt(), 0);
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain"), QStringList{"V1"});
    }

    void newerSchemaIsRefused()
    {
        TTestEnv env;
        // One above the current version: both the open and the file check must refuse it.
        QVERIFY(GetQuery(QString("PRAGMA user_version = %1").arg(Schema::CurrentVersion + 1)).isActive());
        CloseDatabase();
        QVERIFY(!OpenDatabase());
        QVERIFY(!Schema::IsProgramDatabaseFile(AppPaths::databaseFile()));
    }
};

// A test main without a GUI application, since the store needs only a core application object.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
