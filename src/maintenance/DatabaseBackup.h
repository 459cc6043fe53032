#pragma once

#include "maintenance/BackgroundJob.h"
#include "store/ServerSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Backups of the database: whole-file snapshots under a time-stamped name in the
// backup folder, and putting such a file back in place of the database.
//
// A backup never uses the program's own connection: it reads the database on a
// read-only connection of its own, so whatever the windows hold open cannot stop
// it, and it may run in a thread of its own (TBackupJob).

// "Tavrin（备份目录）" in the user's home folder.
QString DefaultBackupFolder();

// The program-wide backup folder; DefaultBackupFolder() until one is loaded or set.
QString BackupFolder();
void SetBackupFolder(const QString &folder);

// Reads Main/DatabaseBackupPath into the backup folder.
void LoadBackupFolderSetting();

// What made a backup file. Its name tells: "_自动" (on closing), "_手动" (the
// backup window) or "_还原前" (the data as it was before a restore) after the
// time; a name without one (older backups, or copied in) is a plain backup.
enum class TBackupKind {
    Plain,
    OnExit,
    ByHand,
    BeforeRestore,
};

// "Data_yyyy_MM_dd_HH：mm：ss.bak", with full-width colons, and the kind's mark
// before ".bak"; the second and later backups of one second and kind get "_2",
// "_3", … after it.
QString BackupFileName(const QDateTime &moment, TBackupKind kind = TBackupKind::Plain, int copy = 1);

// The kind a backup file's name tells.
TBackupKind BackupKindOfName(const QString &fileName);

// "关闭时自动备份", "手动备份", "还原前的备份"; "备份" for a plain one.
QString BackupKindText(TBackupKind kind);

struct TBackupResult
{
    bool ok = false;
    QString path; // the backup file written
    QString why;  // what went wrong, in the program's words
};

// Writes a consistent snapshot of the database file into the folder, named for
// the moment. The folder itself is created when missing (not its parents). The
// snapshot is written under a temporary name, flushed to the disk and renamed to
// the first free backup name, so no existing file is overwritten and a partial
// file never carries a backup's name. The file is readable by its owner only.
// Safe on any thread.
TBackupResult BackupDatabaseFile(const QString &database, const QString &folder, const QDateTime &moment,
                                 TBackupKind kind = TBackupKind::Plain);

// The same backup file made from a database server: every table copied inside
// one read-only snapshot transaction on a connection of its own, so the file is
// the data of one moment, whatever other PCs write meanwhile. Safe on any thread.
TBackupResult BackupServerData(const TServerSettings &server, const QString &folder, const QDateTime &moment,
                               TBackupKind kind = TBackupKind::Plain);

// BackupDatabaseFile (or BackupServerData) of the program's open database into the folder, named by
// Clock::now(), on the calling thread. Nothing is shown.
bool BackupDatabase(const QString &folder, QString *writtenPath = nullptr, QString *why = nullptr,
                    TBackupKind kind = TBackupKind::Plain);

// A backup of the program's database into the folder, in a thread of its own.
// The database, the folder and the moment are taken when the job is made.
class TBackupJob : public TBackgroundJob
{
    Q_OBJECT
public:
    // Without a kind: the backup each closing of the program makes.
    explicit TBackupJob(const QString &folder, QObject *parent = nullptr);
    TBackupJob(const QString &folder, TBackupKind kind, QObject *parent = nullptr);
    const TBackupResult &result() const { return m_result; } // once finished

private:
    TBackupResult m_result;
};

// A backup file found in a folder.
struct TBackupFile
{
    QString path;
    QDateTime moment; // from its name, else when it was last written
    qint64 size = 0;
    TBackupKind kind = TBackupKind::Plain;
};

// The backup files (*.bak) of the folder, newest first.
QList<TBackupFile> ListBackupFiles(const QString &folder);

// The one a restore is offered first: the newest that is not the data kept
// before a restore (going back to that is rarely meant). -1 when there is none.
int PreferredBackup(const QList<TBackupFile> &files);

// What a backup file holds, for choosing one: its notes (the recycle bin not
// counted) and the newest of them, the one stored last.
struct TBackupSummary
{
    bool readable = false;
    QString why; // when it is not: why, in the program's words
    int notes = 0;
    QString newestNO; // empty when it holds no notes
    QDateTime newestDate;
};

// Reads the file on a read-only connection of its own, never as the program's
// database: the check that it holds this program's tables (not the integrity
// check, which reads the whole file) and one query. Safe on any thread.
TBackupSummary ReadBackupSummary(const QString &path);

// A restore in two steps. Prepare (any thread) checks the chosen file and copies
// the rows of this program's tables from it into a fresh database with this
// program's own schema, under a temporary name in the data folder; nothing else
// of the file (triggers, views, other tables, its indexes) comes along. Then,
// when asked, the current data is backed up. Finish (the thread that owns the
// program's connection) closes the connection and renames the fresh database
// into place. On any failure the database stays as it was.
struct TRestorePlan
{
    bool ok = false;
    QString why;
    QString replacement;    // the fresh database, under its temporary name
    QString safetyBackup;   // the backup of the data as it was
    TServerSettings server; // enabled: the data goes into this server, not into the file
};

// With a server given, the current data backed up is the server's, and
// FinishRestore loads the rows into the server in one transaction (all or
// nothing) instead of replacing the file.
TRestorePlan PrepareRestore(const QString &source, const QString &database, const QString &backupFolder,
                            const QDateTime &moment, bool backUpCurrent,
                            const TServerSettings &server = TServerSettings());

// Refuses while another copy of the program runs on the data folder or another
// program has the database open. A database that could not be opened is not
// overwritten: it is renamed aside in the data folder ("Data（无法打开）_….db").
// On success the database is left closed.
bool FinishRestore(TRestorePlan &plan, QString *why);

// Removes what a prepared restore left (when it is not finished).
void DiscardRestore(TRestorePlan &plan);

// Both steps at once on the calling thread. The current data, when the database
// is open, is first backed up into BackupFolder(). On success the database is
// closed (the program is to end, or to open it again); on failure it is as it
// was and *why says what went wrong.
bool RestoreDatabase(const QString &path, QString *why = nullptr);

// PrepareRestore in a thread of its own; FinishRestore is then the caller's.
class TRestoreJob : public TBackgroundJob
{
    Q_OBJECT
public:
    explicit TRestoreJob(const QString &source, QObject *parent = nullptr);
    TRestorePlan &plan() { return m_plan; } // once finished

private:
    TRestorePlan m_plan;
};
