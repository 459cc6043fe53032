#include "config/InstanceLock.h"

#include "config/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QMutex g_heldMutex;
QSet<QString> g_held; // lock files held by this process

QString keyOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

TInstanceLock::TInstanceLock(const QString &lockFilePath) : m_path(lockFilePath) {}

TInstanceLock::~TInstanceLock()
{
    unlock();
}

TInstanceLock::TResult TInstanceLock::tryLock()
{
    if (m_locked)
        return TResult::Locked;
    m_error.clear();
#if defined(Q_OS_WIN)
    // Opened without sharing for writing: a second copy cannot open it at all;
    // the byte lock makes the meaning plain.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_path).utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            return TResult::HeldElsewhere;
        m_error = QStringLiteral("无法创建锁文件（错误 %1）").arg(code);
        return TResult::Failed;
    }
    OVERLAPPED overlapped = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped)) {
        CloseHandle(h);
        return TResult::HeldElsewhere;
    }
    m_handle = h;
#else
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return TResult::Failed;
    }
    // flock belongs to the open file, not the process: a second open of the same
    // file conflicts even inside one process, and the lock ends with the process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK || code == EAGAIN)
            return TResult::HeldElsewhere;
        m_error = QString::fromLocal8Bit(std::strerror(code));
        return TResult::Failed;
    }
    // The holder's process id, for whoever looks at the file; nothing depends on it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
        Q_UNUSED(written);
    }
    m_fd = fd;
#endif
    m_locked = true;
    QMutexLocker guard(&g_heldMutex);
    g_held.insert(keyOf(m_path));
    return TResult::Locked;
}

void TInstanceLock::unlock()
{
    if (!m_locked)
        return;
    {
        QMutexLocker guard(&g_heldMutex);
        g_held.remove(keyOf(m_path));
    }
#if defined(Q_OS_WIN)
    OVERLAPPED overlapped = {};
    UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &overlapped);
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
#else
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
#endif
    m_locked = false;
}

bool TInstanceLock::isHeldByThisProcess(const QString &lockFilePath)
{
    QMutexLocker guard(&g_heldMutex);
    return g_held.contains(keyOf(lockFilePath));
}

bool AnotherCopyHoldsDataFolder()
{
    const QString path = AppPaths::lockFile();
    if (TInstanceLock::isHeldByThisProcess(path))
        return false;
    if (!QFileInfo(AppPaths::dataDir()).isDir())
        return false;
    TInstanceLock probe(path);
    return probe.tryLock() == TInstanceLock::TResult::HeldElsewhere;
}
