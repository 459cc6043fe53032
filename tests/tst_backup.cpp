#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "maintenance/DatabaseBackup.h"
#include "store/ADOHelper.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

void addName(const QString &name)
{
    QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {name}));
}

QStringList currentNames()
{
    return GetFirstColumn("SELECT Name FROM tb_Director ORDER BY ID");
}

// Reads a database file through a connection of its own.
QStringList namesIn(const QString &path, QString *integrity = nullptr)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (integrity && q.exec("PRAGMA integrity_check") && q.next())
                *integrity = q.value(0).toString();
            if (q.exec("SELECT Name FROM tb_Director ORDER BY ID"))
                while (q.next())
                    names.append(q.value(0).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return names;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("name");
        QTest::newRow("afternoon") << kMoment << "Data_2024_03_05_14：07：09.bak";
        QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0))
                                  << "Data_2025_01_01_00：00：00.bak";
        QTest::newRow("last second") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                     << "Data_2023_12_31_23：59：59.bak";
    }
    void fileName()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, name);
        QCOMPARE(BackupFileName(moment), name);
        QVERIFY(!BackupFileName(moment).contains(':'));
    }

    void defaultFolderIsInHome()
    {
        TTestEnv env(false);
        QCOMPARE(DefaultBackupFolder(), QDir::homePath() + "/Tavrin（备份目录）");
        LoadBackupFolderSetting();
        QCOMPARE(BackupFolder(), DefaultBackupFolder());
    }

    void backupIsSoundSnapshot()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        addName("甲");
        addName("O'Brien");
        const QString folder = env.home() + "/备份"; // missing; its parent exists
        QString written;
        QVERIFY(BackupDatabase(folder, &written));
        QCOMPARE(written, folder + "/Data_2024_03_05_14：07：09.bak");
        QCOMPARE(filesIn(folder), QStringList{"Data_2024_03_05_14：07：09.bak"}); // no leftover part file
        QString integrity;
        QCOMPARE(namesIn(written, &integrity), (QStringList{"甲", "O'Brien"}));
        QCOMPARE(integrity, QString("ok"));
        QVERIFY(Schema::IsProgramDatabaseFile(written));
        QVERIFY(env.prompts.shown.isEmpty());
        QVERIFY(CanConnect());
    }

    void sameSecondNeverOverwrites()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        addName("甲");
        QString first;
        QVERIFY(BackupDatabase(folder, &first));
        const QByteArray before = contentOf(first);
        addName("乙");
        QVERIFY(!BackupDatabase(folder));
        QCOMPARE(contentOf(first), before);
        QCOMPARE(filesIn(folder).size(), 1);

        Clock::advance(1);
        QString second;
        QVERIFY(BackupDatabase(folder, &second));
        QCOMPARE(namesIn(second), (QStringList{"甲", "乙"}));
    }

    void backupFails_data()
    {
        QTest::addColumn<QString>("folder"); // relative to the test's home; empty stays empty
        QTest::addColumn<bool>("closed");
        QTest::newRow("parent folder missing") << "missing/bak" << false;
        QTest::newRow("no folder") << "" << false;
        QTest::newRow("database not open") << "bak" << true;
    }
    void backupFails()
    {
        QFETCH(QString, folder);
        QFETCH(bool, closed);
        TTestEnv env;
        const QString path = folder.isEmpty() ? folder : env.home() + '/' + folder;
        if (closed)
            CloseDatabase();
        QVERIFY(!BackupDatabase(path));
        if (!closed)
            QVERIFY(!QFileInfo::exists(path));
        else
            QVERIFY(filesIn(path).isEmpty());
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void restoreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage"
                                 << "所选文件不是本程序的数据库：";
        QTest::newRow("other SQLite database") << "other"
                                               << "所选文件不是本程序的数据库：";
        QTest::newRow("missing file") << "missing"
                                      << "所选文件不存在";
        QTest::newRow("the database file itself") << "self"
                                                  << "所选文件就是正在使用的数据库文件";
    }
    void restoreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TTestEnv env;
        SetBackupFolder(env.home() + "/bak");
        addName("甲");
        QString path = env.home() + "/offered.bak";
        if (kind == "garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == "other") {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec("CREATE TABLE t (x)"));
                db.close();
            }
            QSqlDatabase::removeDatabase("other");
        } else if (kind == "self") {
            path = AppPaths::databaseFile();
        }
        QString why;
        QVERIFY(!RestoreDatabase(path, &why));
        QVERIFY2(why.startsWith(reason), qPrintable(why));
        // Refused before anything was touched: no backup made, the database as it was and usable.
        QVERIFY(filesIn(BackupFolder()).isEmpty());
        QVERIFY(CanConnect());
        QCOMPARE(currentNames(), QStringList{"甲"});
        addName("乙");
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void restoreRefusedWhenCurrentDataCannotBeSaved()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/bak", &backup));
        addName("甲");
        SetBackupFolder(env.home() + "/missing/bak");
        QString why;
        QVERIFY(!RestoreDatabase(backup, &why));
        QVERIFY2(why.startsWith("还原前备份当前数据失败"), qPrintable(why));
        QCOMPARE(currentNames(), QStringList{"甲"});
    }

    void restoreRefusedWhileAnotherProgramWrites()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        QString backup;
        QVERIFY(BackupDatabase(BackupFolder(), &backup));
        Clock::advance(1);
        addName("甲");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(AppPaths::databaseFile());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("INSERT INTO tb_Director (Name) VALUES ('乙')"));
            QString why;
            QVERIFY(!RestoreDatabase(backup, &why));
            QCOMPARE(why, QString("数据库文件正被其他程序使用"));
            QVERIFY(CanConnect());
            QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
    }

    void restoreBringsBackupBack()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        addName("甲");
        QString backup;
        QVERIFY(BackupDatabase(BackupFolder(), &backup));
        addName("乙");
        Clock::advance(60);

        QString why;
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        QVERIFY(why.isEmpty());
        QVERIFY(!CanConnect()); // left closed: the program ends
        const QString db = AppPaths::databaseFile();
        QVERIFY(!QFileInfo::exists(db + "-wal"));
        QVERIFY(!QFileInfo::exists(db + "-shm"));
        QCOMPARE(filesIn(AppPaths::dataDir()).filter("Data.db"), QStringList{"Data.db"});

        // The data as it was just before the restore is kept as a backup.
        const QString saved = BackupFolder() + '/' + BackupFileName(Clock::now());
        QCOMPARE(namesIn(saved), (QStringList{"甲", "乙"}));
        QCOMPARE(filesIn(BackupFolder()).size(), 2);

        QVERIFY(OpenDatabase());
        QCOMPARE(currentNames(), QStringList{"甲"});
        addName("丙");
        QCOMPARE(currentNames(), (QStringList{"甲", "丙"}));
        QVERIFY(env.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
