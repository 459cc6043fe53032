/*
 * Backs up and restores the program's data, whether it is a local SQLite file or a database
 * server. writeBackup writes each backup as a temporary part in the backup folder, flushes it and
 * renames it to the first free dated name. For a file the part is made by VACUUM INTO; for a
 * server, by copying every row inside a read-only snapshot. A restore has two steps:
 * PrepareRestore checks the chosen backup, copies it into a fresh file beside the database and can
 * back up the current data first. FinishRestore then loads that file into the server or swaps it
 * in for the closed database file.
 */
#include "maintenance/DatabaseBackup.h"

#include "common/StoredDate.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/InstanceLock.h"
#include "store/ADOHelper.h"
#include "store/DataChanges.h"
#include "store/DatabaseFiles.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <functional>

namespace {

// Empty means no folder was set, and BackupFolder then falls back to the default.
QString g_backupFolder;

// A partial backup older than this was left by a run that died.
constexpr qint64 kStalePartSeconds = 24 * 3600;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool sameFile(const QString &a, const QString &b)
{
    // A missing file has an empty canonical path, so two missing files never count as the same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Makes the backup folder itself when missing, never its parents.
bool prepareFolder(const QString &folder, QString *why)
{
    if (folder.trimmed().isEmpty()) {
        *why = QStringLiteral("没有设置备份目录");
        return false;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        *why = QStringLiteral("备份目录的位置上已有一个同名文件：") + native(folder);
        return false;
    }
    if (!info.exists()) {
        const QFileInfo parent(info.absolutePath());
        // Only the last level is created, so a missing parent, or one that is not a folder, ends
        // here with its own message.
        if (!parent.isDir()) {
            *why = (parent.exists() ? QStringLiteral("备份目录的上级目录不是文件夹：")
                                    : QStringLiteral("备份目录的上级目录不存在：")) +
                   native(parent.absoluteFilePath());
            return false;
        }
        // mkdir also fails when the folder appeared meanwhile; that still counts as success as
        // long as a folder is there now.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
            *why = QStringLiteral("无法创建备份目录：") + native(folder);
            return false;
        }
    }
    return true;
}

// A database that could not be opened is kept beside the new one, never overwritten.
QString moveAside(const QString &database, const QDateTime &moment, QString *why)
{
    const QString folder = QFileInfo(database).absolutePath();
    QString target;
    // Copies are numbered from 2 and the first free name ends the search: when the plain name and
    // _2 both exist, the file becomes _3.
    for (int copy = 1; copy < 1000; ++copy) {
        target = folder + QStringLiteral("/Data（无法打开）_") +
                 moment.toString(QStringLiteral("yyyy_MM_dd_HH：mm：ss")) +
                 (copy > 1 ? QStringLiteral("_%1").arg(copy) : QString()) + QStringLiteral(".db");
        if (!QFileInfo::exists(target))
            break;
    }
    if (!QFile::rename(database, target)) {
        *why = QStringLiteral("无法移开无法打开的数据库文件：") + native(database);
        return QString();
    }
    DbFiles::makeOwnerOnly(target);
    // Its journal goes along: it belongs to that file, not to the new one.
    for (const QString &companion : DbFiles::companions(database))
        if (QFileInfo::exists(companion))
            QFile::rename(companion, target + companion.mid(database.size()));
    return target;
}

QString backupUri(const QString &path)
{
    // mode=ro attaches the chosen file read-only; the URI form only takes effect because the
    // target connection is opened with QSQLITE_OPEN_URI.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=ro"));
    return url.toString(QUrl::FullyEncoded);
}

// Checks the chosen file and builds the fresh database from it, in one transaction.
bool copyIntoFreshDatabase(const QString &source, const QString &target, QString *why)
{
    const QString notOurs = QStringLiteral("所选文件不是本程序的数据库：");
    DbFiles::TScopedConnection connection(target, QStringLiteral("QSQLITE_OPEN_URI"));
    QSqlDatabase &db = connection.db();
    if (!connection.isOpen()) {
        *why = QStringLiteral("无法在数据目录中创建文件：") + DbFiles::plainReason(db.lastError());
        return false;
    }
    QString error;
    DbFiles::exec(db, QStringLiteral("PRAGMA synchronous = OFF"), nullptr); // flushed once at the end
    if (!DbFiles::exec(db, QStringLiteral("ATTACH DATABASE ? AS backup"), &error, {backupUri(source)})) {
        *why = notOurs + error;
        return false;
    }
    // From here on every return detaches the chosen file, including after a commit or a rollback.
    auto detach =
        qScopeGuard([&db] { DbFiles::exec(db, QStringLiteral("DETACH DATABASE backup"), nullptr); });
    {
        QSqlQuery check(db);
        // integrity_check returns a single row "ok" for a sound file, otherwise rows describing
        // problems, of which only the first is reported.
        if (!check.exec(QStringLiteral("PRAGMA backup.integrity_check")) || !check.next()) {
            *why = notOurs + DbFiles::plainReason(check.lastError());
            return false;
        }
        if (check.value(0).toString() != QStringLiteral("ok")) {
            *why = QStringLiteral("所选文件已损坏：") + check.value(0).toString();
            return false;
        }
    }
    QString detail;
    // The integrity check comes first, so a sound SQLite file of another program is reported as
    // not ours rather than as damaged.
    if (!Schema::LooksLikeProgramDatabase(db, &detail, QStringLiteral("backup"))) {
        *why = notOurs + detail;
        return false;
    }
    // IMMEDIATE takes the write lock at once, so creating the tables and copying the rows commit
    // together or not at all.
    if (!DbFiles::exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error)) {
        *why = error;
        return false;
    }
    // ok carries the first failure forward: each later step runs only while it is true, and why
    // keeps the message of the failing step.
    bool ok = Schema::CreateTables(db, &error);
    if (!ok)
        *why = QStringLiteral("无法建立新的数据库：") + error;
    ok = ok && Schema::CopyTables(db, QStringLiteral("backup"), why);
    if (ok && !DbFiles::exec(db, QStringLiteral("COMMIT"), &error)) {
        *why = error;
        ok = false;
    }
    // After a rollback the fresh file holds no copied tables; the caller removes it.
    if (!ok)
        DbFiles::exec(db, QStringLiteral("ROLLBACK"), nullptr);
    return ok;
}

// A statement without values, sent as it is (the server prepares no BEGIN or SET).
bool plainExec(QSqlDatabase &db, const QString &sql, QString *why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (why)
        *why = DbFiles::plainReason(q.lastError());
    return false;
}

// Flushes the finished part to the disk and gives it the first free backup name.
void placeBackup(const QString &part, const QString &folder, const QDateTime &moment, TBackupKind kind,
                 TBackupResult &result)
{
    // SQLite does not flush what VACUUM INTO writes; a backup should survive a power cut.
    if (!DbFiles::syncFile(part)) {
        result.why = QStringLiteral("无法写入备份文件");
        return;
    }
    DbFiles::makeOwnerOnly(part);
    // The first free name; a rename never replaces a file that exists.
    for (int copy = 1; copy < 1000; ++copy) {
        const QString target = QDir(folder).absoluteFilePath(BackupFileName(moment, kind, copy));
        if (QFileInfo::exists(target))
            continue;
        // Losing a race for the name leaves it existing, and the loop tries the next copy number;
        // a failure while the name is still free stops the search.
        if (DbFiles::renameWithoutReplacing(part, target)) {
            // Flushing the folder makes the new name itself survive a power cut, not just the
            // file's contents.
            DbFiles::syncFolder(folder);
            result.ok = true;
            result.path = target;
            return;
        }
        if (!QFileInfo::exists(target))
            break;
    }
    result.why = QStringLiteral("无法命名备份文件：") + native(folder);
}

// Fills the empty file with the program's tables and every row of the server,
// read inside one read-only snapshot transaction.
bool copyServerInto(const TServerSettings &server, const QString &file, QString *why)
{
    // A unique connection name keeps this snapshot apart from the program's own connection and
    // from any other backup running at the same time.
    const QString name =
        QStringLiteral("tavrin-snapshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        DbFiles::TScopedConnection target(file, QString());
        QSqlDatabase &db = target.db();
        if (!target.isOpen()) {
            *why = QStringLiteral("无法写入备份文件：") + DbFiles::plainReason(db.lastError());
            return false;
        }
        QString error;
        DbFiles::exec(db, QStringLiteral("PRAGMA synchronous = OFF"), nullptr); // flushed once at the end
        if (!OpenServerConnection(name, server, why)) {
            *why = QStringLiteral("无法连接数据库服务器：") + *why;
        } else {
            QSqlDatabase source = QSqlDatabase::database(name, false);
            // REPEATABLE READ READ ONLY gives one snapshot for all tables, so rows from different
            // tables agree even while other PCs write; the chain stops at the first failing step.
            ok = plainExec(source, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), why) &&
                 DbFiles::exec(db, QStringLiteral("BEGIN IMMEDIATE"), why) && Schema::CreateTables(db, why) &&
                 Schema::CopyRows(source, db, why) && DbFiles::exec(db, QStringLiteral("COMMIT"), why);
            plainExec(source, QStringLiteral("ROLLBACK"), nullptr); // read only: nothing to keep
            if (!ok)
                DbFiles::exec(db, QStringLiteral("ROLLBACK"), nullptr);
            source.close();
        }
    }
    // This runs after the block, so source, the last handle on that connection, is already gone;
    // it is also reached when connecting failed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Replaces every row of the server's tables by those of the prepared file, in
// one transaction on the program's connection.
bool loadIntoServer(const QString &file, QString *why)
{
    if (!CanConnect()) {
        *why = QStringLiteral("无法连接数据库服务器");
        return false;
    }
    QSqlDatabase db = Database();
    DbFiles::TScopedConnection source(file, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!source.isOpen()) {
        *why = DbFiles::plainReason(source.db().lastError());
        return false;
    }
    // One transaction lets the emptying and the copying be undone together.
    if (!plainExec(db, QStringLiteral("BEGIN"), why))
        return false;
    // Waits for other PCs' writes under way, but not for ever.
    const bool ok = plainExec(db, QStringLiteral("SET LOCAL lock_timeout = '15s'"), why) &&
                    Schema::EmptyTables(db, why) && Schema::CopyRows(source.db(), db, why) &&
                    plainExec(db, QStringLiteral("COMMIT"), why);
    // On any failure the server keeps its old rows.
    if (!ok) {
        plainExec(db, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    // Every schema table is reported to TDataChanges, but only after the commit succeeded.
    for (const QString &table : Schema::TableNames())
        TDataChanges::instance().notify(table);
    return true;
}

} // namespace

QString DefaultBackupFolder()
{
    return QDir::homePath() + QStringLiteral("/Tavrin（备份目录）");
}

QString BackupFolder()
{
    return g_backupFolder.isEmpty() ? DefaultBackupFolder() : g_backupFolder;
}

void SetBackupFolder(const QString &folder)
{
    g_backupFolder = folder;
}

void LoadBackupFolderSetting()
{
    // The default folder is passed as the fallback value for a missing setting.
    SetBackupFolder(
        IniReadString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), DefaultBackupFolder()));
}

namespace {

// The time uses full-width colons, which, unlike the ASCII colon, are allowed in Windows file
// names; ListBackupFiles parses names back with this same format.
const QString kStampFormat = QStringLiteral("yyyy_MM_dd_HH：mm：ss");

// Plain gets no mark, so its names look like the older unmarked ones.
QString kindMark(TBackupKind kind)
{
    switch (kind) {
    case TBackupKind::OnExit:
        return QStringLiteral("自动");
    case TBackupKind::ByHand:
        return QStringLiteral("手动");
    case TBackupKind::BeforeRestore:
        return QStringLiteral("还原前");
    case TBackupKind::Plain:
        break;
    }
    return QString();
}

// Data_<time>[_<mark>][_<copy>].bak; older names have no mark.
const QRegularExpression &stampedName()
{
    // Group 1 captures the time, group 2 the optional kind mark and group 3 the optional copy
    // number.
    static const QRegularExpression pattern(QStringLiteral(
        "^Data_(\\d{4}_\\d{2}_\\d{2}_\\d{2}：\\d{2}：\\d{2})(?:_(自动|手动|还原前))?(?:_(\\d+))?\\.bak$"));
    return pattern;
}

} // namespace

QString BackupFileName(const QDateTime &moment, TBackupKind kind, int copy)
{
    const QString mark = kindMark(kind);
    // Copy 1 gets no number: ByHand with copy 2 gives Data_<time>_手动_2.bak, and with copy 1 gives
    // Data_<time>_手动.bak.
    return QStringLiteral("Data_") + moment.toString(kStampFormat) +
           (mark.isEmpty() ? QString() : QStringLiteral("_") + mark) +
           (copy > 1 ? QStringLiteral("_%1").arg(copy) : QString()) + QStringLiteral(".bak");
}

TBackupKind BackupKindOfName(const QString &fileName)
{
    // A name that does not match captures nothing and so counts as Plain.
    const QString mark = stampedName().match(fileName).captured(2);
    if (!mark.isEmpty())
        for (TBackupKind kind : {TBackupKind::OnExit, TBackupKind::ByHand, TBackupKind::BeforeRestore})
            if (mark == kindMark(kind))
                return kind;
    return TBackupKind::Plain;
}

QString BackupKindText(TBackupKind kind)
{
    switch (kind) {
    case TBackupKind::OnExit:
        return QStringLiteral("关闭时自动备份");
    case TBackupKind::ByHand:
        return QStringLiteral("手动备份");
    case TBackupKind::BeforeRestore:
        return QStringLiteral("还原前的备份");
    case TBackupKind::Plain:
        break;
    }
    return QStringLiteral("备份");
}

namespace {

// A backup is written as a temporary part in the folder and placed under its
// dated name once whole; a part left by a failure is removed.
TBackupResult writeBackup(const QString &folder, const QDateTime &moment, TBackupKind kind,
                          const std::function<bool(const QString &part, QString *why)> &write)
{
    TBackupResult result;
    if (!prepareFolder(folder, &result.why))
        return result;
    // Only parts older than a day are cleared; younger ones may belong to a backup still being
    // written.
    AppPaths::removeTemporaryFiles(folder, kStalePartSeconds);
    QString error;
    const QString part = DbFiles::createTemporaryFile(folder, QStringLiteral("backup"), &error);
    if (part.isEmpty()) {
        result.why = QStringLiteral("无法写入备份目录：") + native(folder) + QStringLiteral("（") + error +
                     QStringLiteral("）");
        return result;
    }
    // The guard runs on every return and deletes the part unless placeBackup has named it, so
    // neither a failed write nor a failed rename leaves it behind.
    auto discard = qScopeGuard([&] {
        if (!result.ok)
            QFile::remove(part);
    });
    if (!write(part, &result.why))
        return result;
    placeBackup(part, folder, moment, kind, result);
    return result;
}

} // namespace

TBackupResult BackupDatabaseFile(const QString &database, const QString &folder, const QDateTime &moment,
                                 TBackupKind kind)
{
    // database is captured by reference; this is sound because writeBackup calls the lambda before
    // returning.
    return writeBackup(folder, moment, kind, [&database](const QString &part, QString *why) {
        if (!QFileInfo(database).isFile()) {
            *why = QStringLiteral("数据库文件不存在：") + native(database);
            return false;
        }
        // VACUUM INTO on a connection of its own: one consistent snapshot, whatever
        // statements the program's connection has open.
        DbFiles::TScopedConnection connection(
            database, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!connection.isOpen()) {
            *why = QStringLiteral("无法读取数据库：") + DbFiles::plainReason(connection.db().lastError());
            return false;
        }
        const DbFiles::TEarlyWriteback writeback(part);
        // VACUUM INTO accepts only a missing or empty file as its target.
        return DbFiles::exec(connection.db(), QStringLiteral("VACUUM INTO ?"), why, {part});
    });
}

TBackupResult BackupServerData(const TServerSettings &server, const QString &folder, const QDateTime &moment,
                               TBackupKind kind)
{
    return writeBackup(folder, moment, kind, [&server](const QString &part, QString *why) {
        return copyServerInto(server, part, why);
    });
}

bool BackupDatabase(const QString &folder, QString *writtenPath, QString *why, TBackupKind kind)
{
    TBackupResult result;
    const TServerSettings server = OpenServerSettings();
    // With the database open, an enabled server decides the source; otherwise the local database
    // file is copied.
    if (!CanConnect())
        result.why = QStringLiteral("数据库没有打开");
    else if (server.enabled)
        result = BackupServerData(server, folder, Clock::now(), kind);
    else
        result = BackupDatabaseFile(AppPaths::databaseFile(), folder, Clock::now(), kind);
    // Either output pointer may be null.
    if (writtenPath)
        *writtenPath = result.path;
    if (why)
        *why = result.why;
    return result.ok;
}

// The one-folder form makes an on-exit backup.
TBackupJob::TBackupJob(const QString &folder, QObject *parent)
    : TBackupJob(folder, TBackupKind::OnExit, parent)
{
}

TBackupJob::TBackupJob(const QString &folder, TBackupKind kind, QObject *parent)
    : TBackgroundJob(
          [this, open = CanConnect(), server = OpenServerSettings(), database = AppPaths::databaseFile(),
           folder, moment = Clock::now(), kind] {
              if (!open)
                  m_result.why = QStringLiteral("数据库没有打开");
              else if (server.enabled)
                  m_result = BackupServerData(server, folder, moment, kind);
              else
                  m_result = BackupDatabaseFile(database, folder, moment, kind);
          },
          parent)
{
}

QList<TBackupFile> ListBackupFiles(const QString &folder)
{
    // copy and written serve only the ordering and are dropped from the result.
    struct TEntry
    {
        TBackupFile file;
        int copy = 1;
        QDateTime written;
    };
    QList<TEntry> entries;
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("*.bak")}, QDir::Files);
    for (const QFileInfo &info : found) {
        TEntry entry;
        entry.file.path = info.absoluteFilePath();
        entry.file.size = info.size();
        // A name that does not match keeps the file's modification time as its moment.
        entry.file.moment = info.lastModified();
        entry.file.kind = BackupKindOfName(info.fileName());
        entry.written = info.lastModified();
        const QRegularExpressionMatch match = stampedName().match(info.fileName());
        if (match.hasMatch()) {
            const QDateTime moment = QDateTime::fromString(match.captured(1), kStampFormat);
            // An impossible stamp, such as month 13, parses as invalid and also falls back to the
            // modification time.
            if (moment.isValid())
                entry.file.moment = moment;
            if (!match.captured(3).isEmpty())
                entry.copy = match.captured(3).toInt();
        }
        entries.append(entry);
    }
    // The order is newest moment first, then higher copy number, then later write, then path, so
    // equal entries never tie and the order is the same on every listing.
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
        if (a.file.moment != b.file.moment)
            return a.file.moment > b.file.moment;
        if (a.copy != b.copy)
            return a.copy > b.copy;
        // Backups of one second but of different kinds: the one written last first.
        if (a.written != b.written)
            return a.written > b.written;
        return a.file.path > b.file.path;
    });
    QList<TBackupFile> result;
    for (const TEntry &entry : entries)
        result.append(entry.file);
    return result;
}

// Expects the newest-first order of ListBackupFiles. It returns the newest backup not made just
// before a restore, or -1 when there is none: for kinds [BeforeRestore, OnExit] it gives 1.
int PreferredBackup(const QList<TBackupFile> &files)
{
    for (int i = 0; i < files.size(); ++i)
        if (files[i].kind != TBackupKind::BeforeRestore)
            return i;
    return -1;
}

TBackupSummary ReadBackupSummary(const QString &path)
{
    TBackupSummary summary;
    const QFileInfo info(path);
    if (!info.isFile()) {
        summary.why = QStringLiteral("文件不存在");
        return summary;
    }
    // SQLite would open a zero-length file as an empty database, so it is refused here with its
    // own message.
    if (info.size() == 0) {
        summary.why = QStringLiteral("文件是空的");
        return summary;
    }
    DbFiles::TScopedConnection connection(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.isOpen()) {
        summary.why = DbFiles::plainReason(connection.db().lastError());
        return summary;
    }
    if (!Schema::LooksLikeProgramDatabase(connection.db(), &summary.why))
        return summary;
    // The key only grows, so the highest is the note stored last.
    QSqlQuery q(connection.db());
    // The LEFT JOIN against a one-row SELECT always yields a row, so a database without notes
    // gives a count of 0 and nulls instead of no row.
    if (!q.exec(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM tb_DeliveryMain), newest.DeliveryNO, newest.DeliveryDate "
            "FROM (SELECT 1) LEFT JOIN "
            "(SELECT DeliveryNO, DeliveryDate FROM tb_DeliveryMain ORDER BY ID DESC LIMIT 1) AS newest")) ||
        !q.next()) {
        summary.why = DbFiles::plainReason(q.lastError());
        return summary;
    }
    summary.readable = true;
    summary.notes = q.value(0).toInt();
    summary.newestNO = q.value(1).toString();
    // Without notes the date stays unset.
    if (!q.isNull(2))
        summary.newestDate = DateFromStoredText(q.value(2).toString());
    return summary;
}

TRestorePlan PrepareRestore(const QString &source, const QString &database, const QString &backupFolder,
                            const QDateTime &moment, bool backUpCurrent, const TServerSettings &server)
{
    TRestorePlan plan;
    plan.server = server;
    const QFileInfo info(source);
    if (!info.isFile()) {
        plan.why = QStringLiteral("所选文件不存在");
        return plan;
    }
    // With a server no local file is replaced, so the same-file check applies only to the file
    // database.
    if (!server.enabled && sameFile(source, database)) {
        plan.why = QStringLiteral("所选文件就是正在使用的数据库文件");
        return plan;
    }
    if (info.size() == 0) {
        plan.why = QStringLiteral("所选文件不是本程序的数据库：文件是空的");
        return plan;
    }
    QString error;
    // The fresh file is made in the database's own folder, the file it will later replace.
    plan.replacement =
        DbFiles::createTemporaryFile(QFileInfo(database).absolutePath(), QStringLiteral("restore"), &error);
    if (plan.replacement.isEmpty()) {
        plan.why = QStringLiteral("无法在数据目录中创建文件：") + error;
        return plan;
    }
    // When only syncFile fails, why is still empty and gets the generic message below.
    if (!copyIntoFreshDatabase(source, plan.replacement, &plan.why) || !DbFiles::syncFile(plan.replacement)) {
        if (plan.why.isEmpty())
            plan.why = QStringLiteral("无法写入数据目录");
        DiscardRestore(plan);
        return plan;
    }
    DbFiles::makeOwnerOnly(plan.replacement);
    // The safety backup is made only after the replacement is ready, so a bad chosen file stops
    // the restore before anything is backed up.
    if (backUpCurrent) {
        const TBackupResult saved =
            server.enabled ? BackupServerData(server, backupFolder, moment, TBackupKind::BeforeRestore)
                           : BackupDatabaseFile(database, backupFolder, moment, TBackupKind::BeforeRestore);
        if (!saved.ok) {
            plan.why = QStringLiteral("还原前备份当前数据失败：") + saved.why;
            // A failed safety backup also discards the prepared file, so nothing is restored
            // without it.
            DiscardRestore(plan);
            return plan;
        }
        plan.safetyBackup = saved.path;
    }
    plan.ok = true;
    return plan;
}

// Removes the prepared file and its companions and clears the path, so a second call touches no
// files; the plan is always left failed.
void DiscardRestore(TRestorePlan &plan)
{
    if (!plan.replacement.isEmpty()) {
        for (const QString &file : QStringList{plan.replacement} + DbFiles::companions(plan.replacement))
            QFile::remove(file);
        plan.replacement.clear();
    }
    plan.ok = false;
}

bool FinishRestore(TRestorePlan &plan, QString *why)
{
    // Every failure discards the plan, so the prepared file never outlives a failed finish.
    auto fail = [&](const QString &reason) {
        DiscardRestore(plan);
        if (why)
            *why = reason;
        return false;
    };
    if (!plan.ok)
        return fail(plan.why);
    if (plan.server.enabled) {
        QString error;
        if (!loadIntoServer(plan.replacement, &error))
            return fail(QStringLiteral("无法把数据写入数据库服务器：") + error);
        // DiscardRestore clears ok, so it is set again for the successful server restore.
        DiscardRestore(plan);
        plan.ok = true;
        CloseDatabase();
        if (why)
            why->clear();
        return true;
    }
    // Only the file database is swapped on disk, so only this path checks for another running
    // copy.
    if (AnotherCopyHoldsDataFolder())
        return fail(QStringLiteral("本程序的另一个副本正在使用这些数据，请先关闭它：") +
                    native(AppPaths::dataDir()));

    const QString database = AppPaths::databaseFile();
    // wasOpen decides both whether to reopen after a failure and whether the existing file is kept
    // aside.
    const bool wasOpen = CanConnect();
    CloseDatabase();
    // Closing the last connection removes the write-ahead log; one still there
    // means another program has the file open and would go on writing into the
    // file about to be replaced.
    if (QFileInfo::exists(database + QStringLiteral("-wal"))) {
        if (wasOpen)
            OpenDatabase();
        return fail(QStringLiteral("数据库文件正被其他程序使用"));
    }
    QString error;
    QString keptAside;
    // A file that exists but was not open is moved to a dated name instead of being replaced.
    if (!wasOpen && QFileInfo::exists(database)) {
        keptAside = moveAside(database, Clock::now(), &error);
        if (keptAside.isEmpty())
            return fail(error);
    }
    // Journal files of the old database must not be read against the replacement.
    for (const QString &stale : DbFiles::companions(database))
        QFile::remove(stale);
    if (!DbFiles::replaceFile(plan.replacement, database, &error)) {
        // On failure the moved-aside file goes back to its place, and the database is reopened if
        // it was open before.
        if (!keptAside.isEmpty())
            QFile::rename(keptAside, database);
        if (wasOpen)
            OpenDatabase();
        return fail(QStringLiteral("无法替换数据库文件：") + error);
    }
    // Cleared so no later DiscardRestore deletes the file that now serves as the database.
    plan.replacement.clear();
    DbFiles::syncFolder(QFileInfo(database).absolutePath());
    if (why)
        why->clear();
    return true;
}

bool RestoreDatabase(const QString &path, QString *why)
{
    TRestorePlan plan;
    // Checked before preparing, so no fresh file is written while another copy holds the folder;
    // FinishRestore then only reports the reason.
    if (AnotherCopyHoldsDataFolder())
        plan.why =
            QStringLiteral("本程序的另一个副本正在使用这些数据，请先关闭它：") + native(AppPaths::dataDir());
    else
        plan = PrepareRestore(path, AppPaths::databaseFile(), BackupFolder(), Clock::now(), CanConnect(),
                              OpenServerSettings());
    return FinishRestore(plan, why);
}

TRestoreJob::TRestoreJob(const QString &source, QObject *parent)
    : TBackgroundJob(
          [this, source, database = AppPaths::databaseFile(), folder = BackupFolder(), moment = Clock::now(),
           open = CanConnect(), server = OpenServerSettings()] {
              // The worker thread only prepares the restore; m_plan holds the outcome, and
              // FinishRestore is not called here.
              m_plan = PrepareRestore(source, database, folder, moment, open, server);
          },
          parent)
{
}
