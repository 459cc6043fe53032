/*
 * Qt Test cases for the program's database backups, restores and single-copy lock: how a backup's
 * file name carries its moment, kind and copy number and is read back, how backups are written,
 * listed newest first and summarised, which restores are refused and with what reason, and how the
 * data folder's lock behaves. Many cases build a TTestEnv and fix Clock to kMoment so that every
 * name a backup gets is known in advance. Files are inspected or altered through short-lived
 * connections of their own (namesIn, runOn), so checking a backup never goes through the program's
 * own connection. Data-driven cases pair a *_data slot that adds rows with a slot of the same name
 * that fetches them.
 */
#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/InstanceLock.h"
#include "delivery/DeliveryStore.h"
#include "maintenance/DatabaseBackup.h"
#include "store/ADOHelper.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The moment most cases fix the clock to, so that backup names come out as the 14：07：09 names
// written in the expected values.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

// Goes through the program's own connection; QVERIFY inside a void helper only returns from the
// helper, so a failed insert is reported but the calling test carries on.
void addName(const QString &name)
{
    QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {name}));
}

QStringList currentNames()
{
    // Ordered by ID so lists compare in insertion order.
    return GetFirstColumn("SELECT Name FROM tb_Director ORDER BY ID");
}

// Reads a database file through a connection of its own.
QStringList namesIn(const QString &path, QString *integrity = nullptr)
{
    QStringList names;
    {
        // A named connection keeps the default program connection untouched; the inner braces
        // destroy db and q before removeDatabase, which Qt requires to drop a connection without a
        // still-in-use warning.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        // Opened read-only so that checking a backup cannot change the file being checked.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            // The integrity check runs only when a caller asks for it; if the file cannot be
            // opened, both the result string and the name list stay empty.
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
    // A missing or unreadable file yields an empty array, so a file that does not exist compares
    // equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are included and names sorted, so a leftover part file would show up and lists
    // compare in a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the file hold exactly the given bytes even when it already existed; an empty
    // array leaves a zero-length file.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs statements on a database file through a connection of its own.
void runOn(const QString &path, const QStringList &statements)
{
    {
        // Same pattern as namesIn, but opened for writing; a failing statement is reported
        // together with SQLite's error text.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("side");
}

bool onlyOwnerMayRead(const QString &path)
{
    // Only read and write bits of group and others are checked; execute bits and the owner's own
    // bits are not looked at.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    return (QFile::permissions(path) & others) == 0;
}

QStringList schemaObjects()
{
    // Internal objects such as sqlite_sequence are left out, and the ordering makes two schemas
    // comparable as plain lists.
    return GetFirstColumn("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                          "ORDER BY type, name");
}

} // namespace

// Each private slot is one test case run by QTEST_MAIN; slots ending in _data supply rows to the
// slot of the same name.
class TestBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<TBackupKind>("kind");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("name");
        // Names use the fullwidth colon between hours, minutes and seconds; copy 1 adds no suffix,
        // while copy 2 or more adds _N after the kind's mark.
        QTest::newRow("afternoon") << kMoment << TBackupKind::Plain << 1 << "Data_2024_03_05_14：07：09.bak";
        QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)) << TBackupKind::Plain << 1
                                  << "Data_2025_01_01_00：00：00.bak";
        QTest::newRow("last second") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                     << TBackupKind::Plain << 1 << "Data_2023_12_31_23：59：59.bak";
        QTest::newRow("second of a second")
            << kMoment << TBackupKind::Plain << 2 << "Data_2024_03_05_14：07：09_2.bak";
        QTest::newRow("on closing") << kMoment << TBackupKind::OnExit << 1
                                    << "Data_2024_03_05_14：07：09_自动.bak";
        QTest::newRow("by hand") << kMoment << TBackupKind::ByHand << 1
                                 << "Data_2024_03_05_14：07：09_手动.bak";
        QTest::newRow("before a restore")
            << kMoment << TBackupKind::BeforeRestore << 1 << "Data_2024_03_05_14：07：09_还原前.bak";
        // Kind mark and copy number together: the mark comes first, then _3.
        QTest::newRow("third by hand of a second")
            << kMoment << TBackupKind::ByHand << 3 << "Data_2024_03_05_14：07：09_手动_3.bak";
    }
    void fileName()
    {
        QFETCH(QDateTime, moment);
        QFETCH(TBackupKind, kind);
        QFETCH(int, copy);
        QFETCH(QString, name);
        QCOMPARE(BackupFileName(moment, kind, copy), name);
        // The name never holds an ASCII colon, which some file systems reject.
        QVERIFY(!name.contains(':'));
        // Round trip: whatever kind is written into a name is read back from it.
        QCOMPARE(BackupKindOfName(name), kind); // the name tells its kind again
    }

    // Names of every age: older ones carry no mark and are plain backups.
    void kindOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<TBackupKind>("kind");
        QTest::newRow("old") << "Data_2024_03_05_14：07：09.bak" << TBackupKind::Plain;
        QTest::newRow("old, second of a second") << "Data_2024_03_05_14：07：09_2.bak" << TBackupKind::Plain;
        QTest::newRow("on closing") << "Data_2024_03_05_14：07：09_自动.bak" << TBackupKind::OnExit;
        // Copy numbers of more than one digit still leave the kind readable.
        QTest::newRow("on closing, twelfth")
            << "Data_2024_03_05_14：07：09_自动_12.bak" << TBackupKind::OnExit;
        QTest::newRow("by hand") << "Data_2024_03_05_14：07：09_手动.bak" << TBackupKind::ByHand;
        QTest::newRow("before a restore")
            << "Data_2024_03_05_14：07：09_还原前.bak" << TBackupKind::BeforeRestore;
        QTest::newRow("before a restore, second")
            << "Data_2024_03_05_14：07：09_还原前_2.bak" << TBackupKind::BeforeRestore;
        QTest::newRow("copied in") << "copied.bak" << TBackupKind::Plain;
        // A mark alone is not enough; it counts only after the timestamp in the program's own
        // pattern.
        QTest::newRow("renamed by the user") << "还原前.bak" << TBackupKind::Plain;
        QTest::newRow("mark not where ours is")
            << "Data_还原前_2024_03_05_14：07：09.bak" << TBackupKind::Plain;
        // With ASCII colons the name does not match the program's pattern, so its mark is ignored.
        QTest::newRow("ASCII colons") << "Data_2024_03_05_14:07:09_还原前.bak" << TBackupKind::Plain;
        // A mark counts only when the name ends in .bak.
        QTest::newRow("another ending") << "Data_2024_03_05_14：07：09_还原前.bak.txt" << TBackupKind::Plain;
    }
    void kindOfName()
    {
        QFETCH(QString, name);
        QFETCH(TBackupKind, kind);
        QCOMPARE(BackupKindOfName(name), kind);
    }

    void defaultFolderIsInHome()
    {
        TTestEnv env(false);
        // The default backup folder is a fixed folder directly under the home directory.
        QCOMPARE(DefaultBackupFolder(), QDir::homePath() + "/Tavrin（备份目录）");
        // With no folder setting loaded from elsewhere, the setting falls back to the default
        // folder.
        LoadBackupFolderSetting();
        QCOMPARE(BackupFolder(), DefaultBackupFolder());
    }

    void backupIsSoundSnapshot()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        addName("甲");
        addName("O'Brien");
        // The backup folder is one level below an existing folder, so BackupDatabase must create
        // it.
        const QString folder = env.home() + "/备份"; // missing; its parent exists
        QString written;
        QVERIFY(BackupDatabase(folder, &written));
        // Copy 1 of a plain backup at kMoment: no suffix after the timestamp.
        QCOMPARE(written, folder + "/Data_2024_03_05_14：07：09.bak");
        QCOMPARE(filesIn(folder), QStringList{"Data_2024_03_05_14：07：09.bak"}); // no leftover part file
        QString integrity;
        // A quote in a name and a non-ASCII name both survive the copy.
        QCOMPARE(namesIn(written, &integrity), (QStringList{"甲", "O'Brien"}));
        QCOMPARE(integrity, QString("ok"));
        // The written file passes the same check the program applies to its own database files.
        QVERIFY(Schema::IsProgramDatabaseFile(written));
        QVERIFY(onlyOwnerMayRead(written));
        // A successful backup shows the user nothing.
        QVERIFY(env.prompts.shown.isEmpty());
        // After the backup the program's own connection is still usable.
        QVERIFY(CanConnect());
    }

    // A statement the program's connection holds open (a list model that has
    // fetched only its first rows) cannot stop a backup: it reads on its own connection.
    void openStatementsDoNotStopABackup()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        {
            // One transaction keeps the 300 inserts together; 300 rows are more than a list is
            // likely to fetch at once, so the open query below really stays mid-result.
            TTransaction write;
            for (int i = 0; i < 300; ++i)
                addName(QString("名%1").arg(i));
            QVERIFY(write.commit());
        }
        QSqlQuery open(Database());
        // Reading only the first row leaves this statement open on the program's connection.
        QVERIFY(open.exec("SELECT Name FROM tb_Director ORDER BY ID"));
        QVERIFY(open.next());
        QSqlQuery onTheSameConnection(Database());
        // SQLite refuses VACUUM on a connection with a statement still in progress, so a backup
        // made through the program's connection would fail here.
        QVERIFY(!onTheSameConnection.exec("VACUUM INTO '" + env.home() + "/same.bak'")); // the fault shown

        QString written;
        QString why;
        // The reason from BackupDatabase is printed if it fails.
        QVERIFY2(BackupDatabase(env.home() + "/bak", &written, &why), qPrintable(why));
        QString integrity;
        QCOMPARE(namesIn(written, &integrity).size(), 300);
        QCOMPARE(integrity, QString("ok"));
        QVERIFY(open.next()); // the list reads on
        // The open query goes on from its first row, so the second row is the second name added.
        QCOMPARE(open.value(0).toString(), QString("名1"));
    }

    // A job backs up in a thread of its own and tells when it is done; two in
    // the same second get names of their own.
    void jobsBackUpInTheirOwnThread()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        addName("甲");
        const QString folder = env.home() + "/bak";
        // Two jobs for the same folder, both at the fixed moment, so their names can only differ
        // by copy number.
        TBackupJob first(folder);
        TBackupJob second(folder);
        // Spies are attached before start so that a finished signal sent quickly is not missed.
        QSignalSpy firstDone(&first, &TBackgroundJob::finished);
        QSignalSpy secondDone(&second, &TBackgroundJob::finished);
        first.start();
        second.start();
        // A job may have finished before wait is called; the count check covers that case, and
        // wait waits for up to a minute otherwise.
        QVERIFY(firstDone.count() == 1 || firstDone.wait(60000));
        QVERIFY(secondDone.count() == 1 || secondDone.wait(60000));
        QVERIFY2(first.result().ok, qPrintable(first.result().why));
        QVERIFY2(second.result().ok, qPrintable(second.result().why));
        // Without a kind a job is the closing backup.
        QCOMPARE(filesIn(folder), (QStringList{"Data_2024_03_05_14：07：09_自动.bak",
                                               "Data_2024_03_05_14：07：09_自动_2.bak"}));
        // Both jobs wrote files of their own, and each holds the single row added before they
        // started.
        QVERIFY(first.result().path != second.result().path);
        QCOMPARE(namesIn(first.result().path), QStringList{"甲"});
        QCOMPARE(namesIn(second.result().path), QStringList{"甲"});
    }

    void sameSecondGetsItsOwnName()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        addName("甲");
        QString first;
        // First backup at kMoment takes the plain name with no copy suffix.
        QVERIFY(BackupDatabase(folder, &first));
        const QByteArray before = contentOf(first);
        // Added between the first and second backup, so only the second backup holds it.
        addName("乙");
        QString second;
        QVERIFY(BackupDatabase(folder, &second));
        // The name for copy 1 is taken, so the next free copy number, 2, is used; the third call
        // takes 3.
        QCOMPARE(second, folder + "/Data_2024_03_05_14：07：09_2.bak");
        QString third;
        QVERIFY(BackupDatabase(folder, &third));
        QCOMPARE(third, folder + "/Data_2024_03_05_14：07：09_3.bak");
        // Later backups in the same second never overwrite an earlier one: the first file's bytes
        // are unchanged.
        QCOMPARE(contentOf(first), before);
        QCOMPARE(namesIn(first), QStringList{"甲"});
        QCOMPARE(namesIn(second), (QStringList{"甲", "乙"}));
        QCOMPARE(filesIn(folder).size(), 3);

        // One second later, 14：07：09 becomes 14：07：10 and the copy numbering starts again with no
        // suffix.
        Clock::advance(1);
        QString next;
        QVERIFY(BackupDatabase(folder, &next));
        QCOMPARE(QFileInfo(next).fileName(), QString("Data_2024_03_05_14：07：10.bak"));
    }

    void backupFails_data()
    {
        // Only the start of each reason is compared, because several reasons go on with the path
        // that stopped the backup.
        QTest::addColumn<QString>("folder"); // relative to the test's home; empty stays empty
        QTest::addColumn<QString>("file");   // a plain file made there first, relative to home
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("parent folder missing") << "missing/bak"
                                               << "" << false << "备份目录的上级目录不存在：";
        QTest::newRow("no folder") << ""
                                   << "" << false << "没有设置备份目录";
        QTest::newRow("database not open") << "bak"
                                           << "" << true << "数据库没有打开";
        // Root may write anywhere; a file where the folder should be stops it too.
        QTest::newRow("a file where the folder should be")
            << "bak"
            << "bak" << false << "备份目录的位置上已有一个同名文件：";
        QTest::newRow("a file where its parent should be")
            << "bak/sub"
            << "bak" << false << "备份目录的上级目录不是文件夹：";
    }
    void backupFails()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(bool, closed);
        QFETCH(QString, reason);
        TTestEnv env;
        // An empty folder is passed on as it is, which is the "no folder" row; other folders are
        // made absolute under the test's home.
        const QString path = folder.isEmpty() ? folder : env.home() + '/' + folder;
        if (!file.isEmpty())
            writeFile(env.home() + '/' + file, "not a folder");
        if (closed)
            CloseDatabase();
        QString why;
        // Set to a non-empty value so the test can see that a failed backup clears it.
        QString written = "unchanged";
        QVERIFY(!BackupDatabase(path, &written, &why));
        QVERIFY2(why.startsWith(reason), qPrintable(why));
        QVERIFY(written.isEmpty());
        // With the database closed the folder must hold no files; with no file made beforehand the
        // folder must not even have been created. Where a file sits in the way no existence check
        // applies, since that file is there.
        if (closed)
            QVERIFY(filesIn(path).isEmpty());
        else if (file.isEmpty())
            QVERIFY(!QFileInfo::exists(path));
        // Failures are only reported through the reason string; no prompt is shown to the user.
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A backup the system could not finish leaves no file with a backup's name;
    // a part left by a run that died is recognised and removed once it is old.
    void partialBackupsNeverCarryABackupsName()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        QVERIFY(QDir().mkpath(folder));
        // Both part files carry the program's temporary prefix, like the parts a backup writes
        // before giving the file its final name.
        const QString stale = folder + "/" + AppPaths::temporaryPrefix() + "backup-abc123";
        const QString fresh = folder + "/" + AppPaths::temporaryPrefix() + "backup-def456";
        writeFile(stale, "half a backup");
        writeFile(fresh, "another copy's backup under way");
        QFile f(stale);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Only the stale part is backdated two days; the fresh one keeps the time it was written,
        // as if another copy were still writing it.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        f.close();
        QString written;
        QVERIFY(BackupDatabase(folder, &written));
        // After the backup the old part has been removed, the fresh part is kept, and no part of
        // the new backup is left beside it.
        QCOMPARE(filesIn(folder), (QStringList{QFileInfo(fresh).fileName(), QFileInfo(written).fileName()}));
    }

    void backupFilesAreListedNewestFirst()
    {
        TTestEnv env(false);
        const QString folder = env.home() + "/bak";
        QVERIFY(QDir().mkpath(folder));
        // A mix of plain, numbered, marked, foreign and temporary names, all written with the same
        // content.
        const QStringList names = {"Data_2024_03_05_14：07：09.bak",
                                   "Data_2024_03_05_14：07：09_2.bak",
                                   "Data_2024_03_05_14：07：09_10.bak",
                                   "Data_2023_12_31_23：59：59.bak",
                                   "Data_2025_01_01_00：00：00.bak",
                                   "Data_2025_01_01_00：00：00_自动_2.bak",
                                   "Data_2024_06_01_08：00：01_还原前.bak",
                                   "Data_2022_01_01_00：00：00_手动.bak",
                                   "copied.bak",
                                   "notes.txt",
                                   AppPaths::temporaryPrefix() + "backup-x1"};
        for (const QString &name : names)
            writeFile(folder + '/' + name, "x");
        // copied.bak has no time in its name, so its position comes from its modification time,
        // set here one second before the 08：00：01 name of that day.
        QFile copied(folder + "/copied.bak"); // no time in its name: when it was written
        QVERIFY(copied.open(QIODevice::ReadWrite));
        QVERIFY(
            copied.setFileTime(QDateTime(QDate(2024, 6, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
        copied.close();
        QStringList listed;
        QList<TBackupKind> kinds;
        const QList<TBackupFile> files = ListBackupFiles(folder);
        for (const TBackupFile &file : files) {
            listed << QFileInfo(file.path).fileName();
            kinds << file.kind;
        }
        // Newest first by the time in the name; within the same second the higher copy number
        // comes first, so _10 precedes _2 and numbers are compared as numbers, not text. notes.txt
        // and the temporary part are left out.
        QCOMPARE(listed,
                 (QStringList{"Data_2025_01_01_00：00：00_自动_2.bak", "Data_2025_01_01_00：00：00.bak",
                              "Data_2024_06_01_08：00：01_还原前.bak", "copied.bak",
                              "Data_2024_03_05_14：07：09_10.bak", "Data_2024_03_05_14：07：09_2.bak",
                              "Data_2024_03_05_14：07：09.bak", "Data_2023_12_31_23：59：59.bak",
                              "Data_2022_01_01_00：00：00_手动.bak"}));
        using K = TBackupKind;
        QCOMPARE(kinds, (QList<K>{K::OnExit, K::Plain, K::BeforeRestore, K::Plain, K::Plain, K::Plain,
                                  K::Plain, K::Plain, K::ByHand}));
        // The newest file is an on-closing backup, so it is the one offered first.
        QCOMPARE(PreferredBackup(files), 0);
    }

    // The first offered is the newest backup that is not the data kept before
    // a restore, however many of those came after it.
    void preferredBackupSkipsTheDataKeptBeforeARestore_data()
    {
        using K = TBackupKind;
        QTest::addColumn<QList<K>>("kinds"); // newest first
        QTest::addColumn<int>("preferred");
        // An empty list offers nothing, shown as -1.
        QTest::newRow("none") << QList<K>{} << -1;
        QTest::newRow("newest on closing") << QList<K>{K::OnExit, K::BeforeRestore} << 0;
        QTest::newRow("newest before a restore") << QList<K>{K::BeforeRestore, K::ByHand, K::OnExit} << 1;
        QTest::newRow("two before restores, then an old one")
            << QList<K>{K::BeforeRestore, K::BeforeRestore, K::Plain} << 2;
        // When every file is data kept before a restore, nothing is offered.
        QTest::newRow("only before restores") << QList<K>{K::BeforeRestore, K::BeforeRestore} << -1;
    }
    void preferredBackupSkipsTheDataKeptBeforeARestore()
    {
        QFETCH(QList<TBackupKind>, kinds);
        QFETCH(int, preferred);
        QList<TBackupFile> files;
        for (TBackupKind kind : kinds)
            files.append({QString("/bak/%1.bak").arg(files.size()), kMoment, 1, kind});
        QCOMPARE(PreferredBackup(files), preferred);
    }

    // What a backup made by the program holds, read without touching the
    // program's own database: the notes left (not those in the bin) and the
    // one stored last, whatever its date.
    void summaryOfABackup()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        QString empty;
        // Made before any note exists, so it becomes the summary of an empty backup below.
        QVERIFY(BackupDatabase(folder, &empty));
        StoreOneLineNote("A001", QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30)));
        StoreOneLineNote("A002", QDateTime(QDate(2024, 3, 4), QTime(16, 45)));
        // Stored after A002 but dated before it, so "newest" here means stored last, not latest
        // date.
        StoreOneLineNote("A003", QDateTime(QDate(2024, 3, 2), QTime(8, 5))); // stored last, dated earlier
        StoreOneLineNote("A004", QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Deleted notes move to the bin and are not counted, so four stored notes give a count of
        // three.
        QVERIFY(DeleteDelivery("A004")); // into the bin
        Clock::advance(1);
        QString written;
        // Advancing the clock one second keeps this name apart from the first backup's; it is
        // marked as made by hand.
        QVERIFY(BackupDatabase(folder, &written, nullptr, TBackupKind::ByHand));
        addName("甲"); // the program's database goes on; the backup is a file of its own

        const TBackupSummary summary = ReadBackupSummary(written);
        QVERIFY2(summary.readable, qPrintable(summary.why));
        QCOMPARE(summary.notes, 3);
        QCOMPARE(summary.newestNO, QString("A003"));
        QCOMPARE(summary.newestDate, QDateTime(QDate(2024, 3, 2), QTime(8, 5)));
        // The date reads back with minute precision as stored.
        QCOMPARE(summary.newestDate.toString("yyyy-MM-dd HH:mm"), QString("2024-03-02 08:05"));

        const TBackupSummary none = ReadBackupSummary(empty);
        QVERIFY2(none.readable, qPrintable(none.why));
        QCOMPARE(none.notes, 0);
        QVERIFY(none.newestNO.isEmpty());
        // An empty backup is still readable: zero notes, no number and an invalid date.
        QVERIFY(!none.newestDate.isValid());

        // Only read: nothing written beside the files, the program's data unchanged.
        QCOMPARE(filesIn(folder), (QStringList{QFileInfo(empty).fileName(), QFileInfo(written).fileName()}));
        QVERIFY(CanConnect());
        QCOMPARE(currentNames(), QStringList{"甲"});
    }

    // A file a restore would refuse says why, and is left as it was.
    void summaryOfFilesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "garbage"
                                        << "不是数据库文件，或文件已损坏";
        QTest::newRow("empty file") << "empty"
                                    << "文件是空的";
        QTest::newRow("other SQLite database") << "other"
                                               << "文件中没有本程序的数据";
        QTest::newRow("newer program's backup") << "newer"
                                                << "由更新版本的程序创建";
        QTest::newRow("notes table missing") << "no notes"
                                             << "缺少数据表 tb_DeliveryMain";
        QTest::newRow("missing file") << "missing"
                                      << "文件不存在";
    }
    void summaryOfFilesThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TTestEnv env;
        Clock::setFixed(kMoment);
        // For the missing-file row nothing is ever written at this path.
        QString path = env.home() + "/bak/offered.bak";
        QVERIFY(QDir().mkpath(env.home() + "/bak"));
        // These two rows start from a real backup and then alter it: raising user_version one
        // above the current schema version, or dropping the notes table.
        if (kind == "newer" || kind == "no notes") {
            QVERIFY(BackupDatabase(env.home() + "/bak", &path));
            runOn(path, {kind == "newer" ? QString("PRAGMA user_version = %1").arg(Schema::CurrentVersion + 1)
                                         : QString("DROP TABLE tb_DeliveryMain")});
        } else if (kind == "garbage") {
            // 4096 bytes that are not an SQLite header.
            writeFile(path, QByteArray(4096, 'x'));
        } else if (kind == "empty") {
            writeFile(path, QByteArray());
        } else if (kind == "other") {
            // A valid SQLite database holding only a table the program does not use.
            runOn(path, {"CREATE TABLE t (x)"});
        }
        // For the missing file this is an empty array, and filesIn shows it is still missing
        // afterwards.
        const QByteArray before = contentOf(path);
        const QStringList beside = filesIn(env.home() + "/bak");
        const TBackupSummary summary = ReadBackupSummary(path);
        QVERIFY(!summary.readable);
        // The reason is compared whole; these are the same reasons a refused restore gives after
        // its own prefix.
        QCOMPARE(summary.why, reason);
        QCOMPARE(summary.notes, 0);
        QCOMPARE(contentOf(path), before);
        QCOMPARE(filesIn(env.home() + "/bak"), beside);
    }

    // One running copy per data folder, held by an operating-system lock.
    void secondCopyIsRefusedTheFolder()
    {
        TTestEnv env(false);
        const QString path = AppPaths::lockFile();
        {
            TInstanceLock first(path);
            // The first lock on the path succeeds, and the process then reports holding it.
            QCOMPARE(first.tryLock(), TInstanceLock::TResult::Locked);
            QVERIFY(TInstanceLock::isHeldByThisProcess(path));
            QVERIFY(!AnotherCopyHoldsDataFolder()); // this process holds it
            TInstanceLock second(path);
            // A second lock object in the same process is refused as well, so the lock is
            // exclusive even within one process.
            QCOMPARE(second.tryLock(), TInstanceLock::TResult::HeldElsewhere);
            QVERIFY(!second.isLocked());
            // The lock file itself is created readable only by its owner.
            QVERIFY(onlyOwnerMayRead(path));

            // Another process sees the same lock.
            const QString flock = QStandardPaths::findExecutable("flock");
            if (!flock.isEmpty())
                QCOMPARE(QProcess::execute(flock, {"-n", path, "true"}), 1);
        }
        // Both lock objects are destroyed at the end of the block, which releases the lock, so a
        // fresh object can take it.
        QVERIFY(!TInstanceLock::isHeldByThisProcess(path));
        TInstanceLock third(path);
        QCOMPARE(third.tryLock(), TInstanceLock::TResult::Locked);
        third.unlock();

        // Held by another process: this one is refused.
        const QString flock = QStandardPaths::findExecutable("flock");
        if (flock.isEmpty())
            return;
        QProcess holder;
        // flock takes the lock, then runs sh, which prints once the lock is held and waits in cat
        // until its input is closed.
        holder.start(flock, {path, "sh", "-c", "echo locked; cat"}); // holds the lock until its input ends
        QVERIFY(holder.waitForStarted());
        // Waiting for the printed line guarantees the other process holds the lock before the
        // checks below.
        QVERIFY(holder.waitForReadyRead());
        QCOMPARE(holder.readAll(), QByteArray("locked\n"));
        QVERIFY(AnotherCopyHoldsDataFolder());
        QCOMPARE(third.tryLock(), TInstanceLock::TResult::HeldElsewhere);
        // Closing the input ends cat, flock exits and the lock is free again.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        QCOMPARE(third.tryLock(), TInstanceLock::TResult::Locked);
    }

    void lockFileThatCannotBeMade()
    {
        TTestEnv env(false);
        // The lock file's parent folders do not exist, so it cannot be created; that is a failure
        // with an error text, not a lock held elsewhere.
        TInstanceLock lock(env.home() + "/missing/folder/.tavrin.lock");
        QCOMPARE(lock.tryLock(), TInstanceLock::TResult::Failed);
        QVERIFY(!lock.errorString().isEmpty());
    }

    void restoreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage"
                                 << "所选文件不是本程序的数据库：不是数据库文件，或文件已损坏";
        QTest::newRow("empty file") << "empty"
                                    << "所选文件不是本程序的数据库：文件是空的";
        QTest::newRow("other SQLite database") << "other"
                                               << "所选文件不是本程序的数据库：文件中没有本程序的数据";
        QTest::newRow("a table of ours missing") << "missing table"
                                                 << "所选文件不是本程序的数据库：缺少数据表 tb_Remark";
        QTest::newRow("newer program's backup") << "newer"
                                                << "所选文件不是本程序的数据库：由更新版本的程序创建";
        // Compared without case, A001 and a001 are the same delivery number, so the file is
        // refused even though its unique index was dropped.
        QTest::newRow("duplicate numbers, no unique index") << "duplicates"
                                                            << "送货单号 A001 出现了不止一次";
        QTest::newRow("missing file") << "missing"
                                      << "所选文件不存在";
        // Offering the live database file is refused before anything else is done with it.
        QTest::newRow("the database file itself") << "self"
                                                  << "所选文件就是正在使用的数据库文件";
    }
    void restoreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TTestEnv env;
        Clock::setFixed(kMoment);
        QString path = env.home() + "/offered.bak";
        if (kind == "missing table" || kind == "newer" || kind == "duplicates") {
            // BackupDatabase writes its own path into path, so the rows below alter that file.
            QVERIFY(BackupDatabase(env.home() + "/made", &path));
            if (kind == "missing table")
                runOn(path, {"DROP TABLE tb_Remark"});
            else if (kind == "newer")
                runOn(path, {QString("PRAGMA user_version = %1").arg(Schema::CurrentVersion + 1)});
            else
                runOn(path, {"DROP INDEX ix_DeliveryMain_NO",
                             "INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES ('A001'), ('B002'), ('a001')"});
        }
        // The backup folder is set after the altered file was made elsewhere, so it starts empty.
        SetBackupFolder(env.home() + "/bak");
        addName("甲");
        if (kind == "garbage") {
            writeFile(path, QByteArray(4096, 'x'));
        } else if (kind == "empty") {
            writeFile(path, QByteArray());
        } else if (kind == "other") {
            runOn(path, {"CREATE TABLE t (x)"});
        } else if (kind == "self") {
            // Points at the live database file itself.
            path = AppPaths::databaseFile();
        }
        const QByteArray offered = contentOf(path);
        QString why;
        QVERIFY(!RestoreDatabase(path, &why));
        QCOMPARE(why, reason);
        // Refused before anything was touched: no backup made, the database as it was and usable.
        QVERIFY(filesIn(BackupFolder()).isEmpty());
        // No temporary file is left in the data folder.
        QCOMPARE(filesIn(AppPaths::dataDir()).filter(AppPaths::temporaryPrefix()), QStringList());
        QVERIFY(CanConnect());
        QCOMPARE(currentNames(), QStringList{"甲"});
        addName("乙");
        // For the live file the content changes with the name just added, so only its emptiness is
        // compared.
        QCOMPARE(contentOf(path).isEmpty(), offered.isEmpty()); // the offered file is only read
        if (kind != "self")
            QCOMPARE(contentOf(path), offered);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void restoreRefusedWhenCurrentDataCannotBeSaved()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/bak", &backup));
        addName("甲");
        // The backup folder's parent does not exist, so the backup of the current data that a
        // restore makes first fails, and the restore stops there.
        SetBackupFolder(env.home() + "/missing/bak");
        QString why;
        QVERIFY(!RestoreDatabase(backup, &why));
        // The reason from the failed backup follows the restore's own prefix.
        QVERIFY2(why.startsWith("还原前备份当前数据失败：备份目录的上级目录不存在："), qPrintable(why));
        QCOMPARE(currentNames(), QStringList{"甲"});
        QCOMPARE(filesIn(AppPaths::dataDir()).filter(AppPaths::temporaryPrefix()), QStringList());
    }

    // Another program with the database open, even one that has only read and
    // so left the write-ahead log empty, would go on with the replaced file.
    void restoreRefusedWhileAnotherConnectionIsOpen_data()
    {
        QTest::addColumn<bool>("writes");
        QTest::newRow("it has written") << true;
        QTest::newRow("it has only read") << false;
    }
    void restoreRefusedWhileAnotherConnectionIsOpen()
    {
        QFETCH(bool, writes);
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        QString backup;
        QVERIFY(BackupDatabase(BackupFolder(), &backup));
        Clock::advance(1);
        addName("甲");
        {
            // A separate connection to the live database file, standing for another program.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(AppPaths::databaseFile());
            QVERIFY(other.open());
            {
                QSqlQuery q(other);
                if (writes)
                    QVERIFY(q.exec("INSERT INTO tb_Director (Name) VALUES ('乙')"));
                else
                    QVERIFY(q.exec("SELECT COUNT(*) FROM tb_Director") && q.next());
            }
            QString why;
            // The refusal comes whether the other connection wrote a row or only read.
            QVERIFY(!RestoreDatabase(backup, &why));
            QCOMPARE(why, QString("数据库文件正被其他程序使用"));
            QVERIFY(CanConnect());
            // A row the other connection wrote stays in the database.
            QCOMPARE(currentNames(), (writes ? QStringList{"甲", "乙"} : QStringList{"甲"}));
            QCOMPARE(filesIn(AppPaths::dataDir()).filter(AppPaths::temporaryPrefix()), QStringList());
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
    }

    // While another running copy holds the data folder nothing is replaced.
    void restoreRefusedWhileAnotherCopyRuns()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        addName("甲");
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/made", &backup));
        addName("乙");
        // The other copy is another process holding the folder's lock.
        const QString flock = QStandardPaths::findExecutable("flock");
        if (flock.isEmpty())
            QSKIP("flock(1) is not installed");
        QString why;
        QProcess otherCopy;
        // Holds the data folder's lock in another process, as a second running copy would.
        otherCopy.start(flock, {AppPaths::lockFile(), "sh", "-c", "echo locked; cat"});
        QVERIFY(otherCopy.waitForStarted());
        QVERIFY(otherCopy.waitForReadyRead());
        QVERIFY(!RestoreDatabase(backup, &why));
        // Only the start of the reason is compared.
        QVERIFY2(why.startsWith("本程序的另一个副本正在使用这些数据"), qPrintable(why));
        QVERIFY(CanConnect());
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
        // Refused before the backup of the current data was made.
        QVERIFY(filesIn(BackupFolder()).isEmpty());
        otherCopy.closeWriteChannel();
        QVERIFY(otherCopy.waitForFinished());

        // The program's own lock is no obstacle.
        TInstanceLock mine(AppPaths::lockFile());
        QCOMPARE(mine.tryLock(), TInstanceLock::TResult::Locked);
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        // A successful restore leaves the database closed, so it is opened again before reading.
        QVERIFY(OpenDatabase());
        QCOMPARE(currentNames(), QStringList{"甲"});
    }

    // Only our tables' rows come back: a trigger, a view, another table or an
    // added column in the file stay behind, and the unique number index is ours.
    void restoreTakesOnlyOurRows()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        QVERIFY(InsertSql("INSERT INTO tb_Customer (CustomerName) VALUES (?)", {"老客户"}));
        QVERIFY(
            InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, TotalMoney) VALUES (?, ?)", {"A001", 12.5}));
        const QStringList ours = schemaObjects();
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/made", &backup));
        // Alters the backup: a trigger that would empty the customers, a view, a foreign table, no
        // unique index, tb_Customer rebuilt without constraints and with an extra column and all
        // phones cleared, and director IDs 40 and 41 with 41 deleted again.
        runOn(backup,
              {"CREATE TRIGGER wipe AFTER INSERT ON tb_DeliveryMain BEGIN DELETE FROM tb_Customer; END",
               "CREATE VIEW v_all AS SELECT * FROM tb_Customer", "CREATE TABLE spy (x)",
               "INSERT INTO spy VALUES ('secret')", "DROP INDEX ix_DeliveryMain_NO",
               // rebuilt by another tool: no constraints, no indexes, a column more
               "ALTER TABLE tb_Customer RENAME TO old",
               "CREATE TABLE tb_Customer (id INTEGER PRIMARY KEY, Code, CustomerName, "
               "CustomerRealName, CustomerPhone, CustomerAddress, Extra)",
               "INSERT INTO tb_Customer SELECT *, 'x' FROM old", "DROP TABLE old",
               "UPDATE tb_Customer SET CustomerPhone = NULL",
               "INSERT INTO tb_Director (ID, Name) VALUES (40, '王'), (41, '李')",
               "DELETE FROM tb_Director WHERE ID = 41"});
        Clock::advance(1);
        QString why;
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        QVERIFY(OpenDatabase());
        // The schema after the restore matches the program's own, not the file's: no trigger, view
        // or spy table, and the index is back.
        QCOMPARE(schemaObjects(), ours);
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"A002"}));
        // The insert above would have fired the trigger had it been restored; the customer is
        // still there.
        QCOMPARE(GetFirstColumn("SELECT CustomerName FROM tb_Customer"), QStringList{"老客户"});
        // The phone cleared in the file reads back empty through toString.
        QCOMPARE(GetFirstValue("SELECT CustomerPhone FROM tb_Customer").toString(), QString(""));
        // Case differs only; the restored unique index treats the two numbers as the same, so this
        // insert is refused.
        QVERIFY(!InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO) VALUES (?)", {"a001"}));
        QCOMPARE(GetFirstValue("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = 'A001'").toDouble(),
                 12.5);
        // A key once given is not given again.
        QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {"新"}));
        // IDs 40 and 41 were given in the file and 41 then deleted; the restore carries the
        // highest key ever given, so the next ID is 42, not a reused 41.
        QCOMPARE(GetFirstValue("SELECT ID FROM tb_Director WHERE Name = '新'").toInt(), 42);
        QCOMPARE(GetFirstValue("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(env.prompts.shown.size(), 1); // the refused duplicate's error report
    }

    // The bin travels with a backup; a backup made before there was a bin
    // restores with an empty one.
    void backupsCarryTheBin()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        for (const char *no : {"B1", "B2"})
            QVERIFY(
                InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, TotalMoney) VALUES (?, ?)", {no, 1.5}));
        QVERIFY(
            InsertSql("INSERT INTO tb_DeliveryDetail (DeliveryNO, Product) VALUES (?, ?)", {"B2", "螺丝"}));
        // B2 and its detail row go into the bin before the backup is made.
        QVERIFY(DeleteDelivery("B2"));
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/made", &backup));
        // Deleted after the backup, so the restore brings B1 back into the live table.
        QVERIFY(DeleteDelivery("B1"));
        Clock::advance(1);
        QString why;
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain"), QStringList{"B1"});
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMainBin"), QStringList{"B2"});
        QCOMPARE(GetFirstColumn("SELECT Product FROM tb_DeliveryDetailBin"), QStringList{"螺丝"});

        // Removes both bin tables and marks the file with schema version 1, as a backup from
        // before the bin would look.
        runOn(backup, {"DROP TABLE tb_DeliveryDetailBin", "DROP TABLE tb_DeliveryMainBin",
                       "PRAGMA user_version = 1"});
        Clock::advance(1);
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain"), QStringList{"B1"});
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMainBin").toInt(), 0);
        // The restored database is brought up to the current schema version, with the bin tables
        // present and empty.
        QCOMPARE(GetFirstValue("PRAGMA user_version").toInt(), Schema::CurrentVersion);
    }

    // At the login a database that cannot be opened is not overwritten: it is
    // kept aside in the data folder, and the backup is put in its place.
    void restoreBesideADatabaseThatCannotBeOpened()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        addName("甲");
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/bak", &backup));
        SetBackupFolder(env.home() + "/bak");
        CloseDatabase();
        // Starts like an SQLite file but is not one that opens.
        const QByteArray damaged = QByteArray("SQLite format 3").append(QByteArray(5000, '\x07'));
        writeFile(AppPaths::databaseFile(), damaged);
        QVERIFY(!OpenDatabase());
        Clock::advance(5);
        QString why;
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        // The damaged file is renamed with Clock::now(): 14：07：09 plus the five seconds above
        // gives 14：07：14.
        const QString aside = AppPaths::dataDir() + "/Data（无法打开）_2024_03_05_14：07：14.db";
        QCOMPARE(contentOf(aside), damaged);
        // A database that cannot be opened has nothing to back up, so only the backup made earlier
        // is in the folder.
        QCOMPARE(filesIn(BackupFolder()).size(), 1); // nothing to back up: no snapshot was tried
        QVERIFY(OpenDatabase());
        QCOMPARE(currentNames(), QStringList{"甲"});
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
        // One minute on, so the backup kept before the restore gets its own name.
        Clock::advance(60);

        QString why;
        QVERIFY2(RestoreDatabase(backup, &why), qPrintable(why));
        QVERIFY(why.isEmpty());
        // A successful restore leaves the program's connection closed.
        QVERIFY(!CanConnect()); // left closed: the program ends
        const QString db = AppPaths::databaseFile();
        // No write-ahead log or shared-memory file is left beside the restored file.
        QVERIFY(!QFileInfo::exists(db + "-wal"));
        QVERIFY(!QFileInfo::exists(db + "-shm"));
        // Of the names containing Data.db only the file itself remains.
        QCOMPARE(filesIn(AppPaths::dataDir()).filter("Data.db"), QStringList{"Data.db"});

        // The data as it was just before the restore is kept as a backup, named so.
        const QString saved = BackupFolder() + '/' + BackupFileName(Clock::now(), TBackupKind::BeforeRestore);
        QCOMPARE(QFileInfo(saved).fileName(), QString("Data_2024_03_05_14：08：09_还原前.bak"));
        QCOMPARE(namesIn(saved), (QStringList{"甲", "乙"}));
        QCOMPARE(filesIn(BackupFolder()).size(), 2);
        const QList<TBackupFile> listed = ListBackupFiles(BackupFolder());
        QCOMPARE(listed.first().kind, TBackupKind::BeforeRestore);
        // The newest entry is the data kept before the restore, so the backup offered first is the
        // one just restored.
        QCOMPARE(listed[PreferredBackup(listed)].path, backup);

        // The restored database file is readable only by its owner.
        QVERIFY(onlyOwnerMayRead(db));
        QCOMPARE(filesIn(AppPaths::dataDir()).filter(AppPaths::temporaryPrefix()), QStringList());

        QVERIFY(OpenDatabase());
        QCOMPARE(currentNames(), QStringList{"甲"});
        // After reopening, new rows go on from the restored data.
        addName("丙");
        QCOMPARE(currentNames(), (QStringList{"甲", "丙"}));
        QVERIFY(env.prompts.shown.isEmpty());
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
