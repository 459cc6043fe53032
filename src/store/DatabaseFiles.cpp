/*
 * Helpers for the database as files on disk: temporary files kept to their owner, flushing a file
 * or a folder to disk, renames that either replace or refuse to replace, a background writeback
 * thread, a uniquely named scoped connection, and SQLite failures turned into plain Chinese
 * reasons. A new file can be made with createTemporaryFile, written, flushed with syncFile and put
 * in place with renameWithoutReplacing or replaceFile; syncFolder then makes the new name itself
 * durable on POSIX systems.
 */
#include "store/DatabaseFiles.h"

#include "config/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DbFiles {

QString createTemporaryFile(const QString &folder, const QString &what, QString *error)
{
    // QTemporaryFile makes the file readable by its owner only.
    QTemporaryFile file(QDir(folder).absoluteFilePath(AppPaths::temporaryPrefix() + what + "-XXXXXX"));
    // The file stays on disk after the object dies, because the caller gets the path; it is closed
    // so that others can open it by name.
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    const QString path = file.fileName();
    file.close();
    makeOwnerOnly(path);
    return path;
}

bool syncFile(const QString &path)
{
    QFile file(path);
    // A handle with write access is needed for the flush; a file that cannot be opened read-write
    // answers false.
    if (!file.open(QIODevice::ReadWrite))
        return false;
#if defined(Q_OS_WIN)
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Shared by the destructor and the worker thread: stop, guarded by mutex, ends the loop, and wake
// cuts the current wait short.
struct TEarlyWriteback::TState
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

// A thread is started only on Linux; elsewhere the object does nothing, and the destructor finds
// no joinable thread.
TEarlyWriteback::TEarlyWriteback(const QString &path) : m_state(std::make_unique<TState>())
{
#if defined(Q_OS_LINUX)
    m_state->thread = std::thread([state = m_state.get(), name = QFile::encodeName(path)] {
        // The thread opens its own descriptor; when the file cannot be opened, the thread ends at
        // once and nothing is written back.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::unique_lock<std::mutex> lock(state->mutex);
        // wait_for gives false after each 250 ms timeout while stop is unset and releases the
        // mutex while it waits; offset 0 with length 0 covers the whole file, and
        // SYNC_FILE_RANGE_WRITE starts the writing without waiting for it.
        while (!state->wake.wait_for(lock, std::chrono::milliseconds(250), [state] { return state->stop; }))
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    });
#else
    Q_UNUSED(path);
#endif
}

TEarlyWriteback::~TEarlyWriteback()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Set under the lock so the waiting thread cannot miss it between testing the predicate
        // and going back to sleep.
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    // MoveFileEx without MOVEFILE_REPLACE_EXISTING fails on an existing name.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), 0) != 0;
#else
    // A hard link fails with EEXIST when the name is taken, atomically. Where the
    // file system has no hard links (a FAT stick, some network shares), Qt's
    // rename is the best left.
    const QByteArray source = QFile::encodeName(from);
    // On success both names point at the file and unlinking the old name completes the move; on
    // EEXIST the answer is false with neither name touched; on any other failure Qt's rename is
    // tried.
    if (::link(source.constData(), QFile::encodeName(to).constData()) != 0)
        return errno != EEXIST && QFile::rename(from, to);
    ::unlink(source.constData());
    return true;
#endif
}

bool syncFolder(const QString &folder)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(folder);
    return true; // a rename is recorded by the file system itself
#else
    // Fsyncing the folder's own descriptor makes a rename or a new entry in it durable.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
#if defined(Q_OS_WIN)
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    // The reason is GetLastError's number as it stands; no message text is looked up.
    if (!ok && error)
        *error = QStringLiteral("错误 %1").arg(GetLastError());
    return ok;
#else
    // std::rename replaces an existing target in one step on POSIX.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

bool makeOwnerOnly(const QString &path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QStringList companions(const QString &database)
{
    // For Data/Data.db the list is Data/Data.db-wal, Data/Data.db-shm and Data/Data.db-journal.
    return {database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
            database + QStringLiteral("-journal")};
}

// The UUID in the name keeps two instances, even on different threads, from sharing or removing
// each other's Qt connection.
TScopedConnection::TScopedConnection(const QString &path, const QString &options)
    : m_name(QStringLiteral("tavrin-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(options);
    // The result of open is not returned here; callers ask isOpen().
    m_db.open();
}

TScopedConnection::~TScopedConnection()
{
    // The handle is dropped before removeDatabase, which otherwise warns that the connection is
    // still in use.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString plainReason(const QSqlError &error)
{
    bool numeric = false;
    // SQLite's codes are numbers of up to four digits; a server's SQLSTATE has five characters.
    const int code = error.nativeErrorCode().size() < 5 ? error.nativeErrorCode().toInt(&numeric) & 0xff : 0;
    // databaseText is SQLite's own message; Qt's driverText is used when SQLite gave none.
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    if (!numeric) {
        // Without a numeric code, a full disk is still recognised by its message text.
        if (text.contains(QStringLiteral("disk is full")))
            return QStringLiteral("磁盘空间不足");
        return text;
    }
    switch (code) {
    case 13: // SQLITE_FULL
        return QStringLiteral("磁盘空间不足");
    case 26: // SQLITE_NOTADB
        return QStringLiteral("不是数据库文件，或文件已损坏");
    case 11: // SQLITE_CORRUPT
        return QStringLiteral("文件已损坏");
    case 8: // SQLITE_READONLY
        return QStringLiteral("文件只读，无法写入");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("无法打开文件（文件夹不存在，或没有权限）");
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return QStringLiteral("没有访问文件的权限");
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("文件正被其他程序使用");
    case 10: // SQLITE_IOERR
        return QStringLiteral("读写磁盘出错：") + text;
    default:
        break;
    }
    return text;
}

// Prepared and bound rather than run directly, so values never enter the statement text; a failed
// prepare skips the binding and reports through the same lastError.
bool exec(QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &params)
{
    QSqlQuery query(db);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            query.addBindValue(p);
        ok = query.exec();
    }
    if (!ok && error)
        *error = plainReason(query.lastError());
    return ok;
}

} // namespace DbFiles
