#include "maintenance/DatabaseBackup.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryFile>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

QString g_backupFolder;

// SQLite does not flush what VACUUM INTO writes; a backup should survive a power cut.
bool syncToDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies the file over the database file: the copy goes to a temporary file in
// the data folder and is renamed into place only when it is complete. The
// journal files of the closed database go just before the rename, so that the
// new file is not read through the old one's write-ahead log.
bool replaceDatabaseFile(const QString &source, QString *why)
{
    const QString target = AppPaths::databaseFile();
    const QString wal = target + QStringLiteral("-wal");
    const QString shm = target + QStringLiteral("-shm");

    // Closing the last connection checkpoints the log and removes it; a log with
    // content left means another program has the database open.
    if (QFileInfo(wal).size() > 0) {
        *why = QStringLiteral("数据库文件正被其他程序使用");
        return false;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取所选文件：") + in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("无法写入数据目录：") + out.errorString();
        return false;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            *why = QStringLiteral("复制所选文件失败：") +
                   (chunk.isEmpty() ? in.errorString() : out.errorString());
            out.cancelWriting();
            return false;
        }
        copied += chunk.size();
    }
    if (copied != in.size()) {
        *why = QStringLiteral("复制所选文件失败：") + in.errorString();
        out.cancelWriting();
        return false;
    }
    for (const QString &stale : {wal, shm}) {
        if (QFileInfo::exists(stale) && !QFile::remove(stale)) {
            *why = QStringLiteral("无法删除旧的日志文件：") + QFileInfo(stale).fileName();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *why = QStringLiteral("无法替换数据库文件：") + out.errorString();
        return false;
    }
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
    SetBackupFolder(
        IniReadString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), DefaultBackupFolder()));
}

QString BackupFileName(const QDateTime &moment)
{
    return QStringLiteral("Data_") + moment.toString(QStringLiteral("yyyy_MM_dd_HH：mm：ss")) +
           QStringLiteral(".bak");
}

bool BackupDatabase(const QString &folder, QString *writtenPath)
{
    if (folder.trimmed().isEmpty())
        return false;
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder); // the folder itself, never missing parents
    if (!QFileInfo(folder).isDir())
        return false;

    QSqlDatabase db = Database();
    if (!db.isOpen())
        return false;

    const QString target = QDir(folder).absoluteFilePath(BackupFileName(Clock::now()));
    if (QFileInfo::exists(target))
        return false;

    // The snapshot goes to an empty file of a fresh name beside the target, which
    // is removed again unless the finished snapshot could be renamed into place.
    QTemporaryFile part(target + QStringLiteral(".XXXXXX"));
    part.setAutoRemove(true);
    if (!part.open())
        return false;
    const QString partPath = part.fileName();
    part.close();
    {
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("VACUUM INTO ?")))
            return false;
        query.addBindValue(partPath);
        if (!query.exec())
            return false;
    }
    if (!syncToDisk(partPath))
        return false;
    // Refuses to replace a file that appeared meanwhile.
    if (!QFile::rename(partPath, target))
        return false;
    part.setAutoRemove(false);
    if (writtenPath)
        *writtenPath = target;
    return true;
}

bool RestoreDatabase(const QString &path, QString *why)
{
    QString reason;
    const QString database = AppPaths::databaseFile();
    bool ok = false;
    QString check;
    if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("所选文件不存在");
    } else if (sameFile(path, database)) {
        reason = QStringLiteral("所选文件就是正在使用的数据库文件");
    } else if (!Schema::IsProgramDatabaseFile(path, &check)) {
        reason = QStringLiteral("所选文件不是本程序的数据库：") + check;
    } else if (!BackupDatabase(BackupFolder())) {
        reason = QStringLiteral("还原前备份当前数据失败，备份目录：") + BackupFolder();
    } else {
        CloseDatabase();
        ok = replaceDatabaseFile(path, &reason);
        if (!ok)
            OpenDatabase();
    }
    if (why)
        *why = ok ? QString() : reason;
    return ok;
}
