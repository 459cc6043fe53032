#pragma once

#include <QString>

// One running copy of the program per data folder. The running copy holds an
// operating-system lock on a file in the data folder for its whole run; the
// system gives the lock up when the process ends, however it ends, so a crash
// never leaves the folder locked. The lock file itself stays.
class TInstanceLock
{
public:
    enum class TResult {
        Locked,        // this object holds the lock now
        HeldElsewhere, // another running copy holds it
        Failed,        // the lock file could not be made or opened
    };

    explicit TInstanceLock(const QString &lockFilePath);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    TResult tryLock();
    void unlock();
    bool isLocked() const { return m_locked; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // Whether a lock object of this process holds that file now.
    static bool isHeldByThisProcess(const QString &lockFilePath);

private:
    QString m_path;
    QString m_error;
    bool m_locked = false;
#if defined(Q_OS_WIN)
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Whether another running copy works on this data folder now. When this process
// holds the folder's lock no other copy can; otherwise the lock is tried for a
// moment. A lock file that cannot be made answers false.
bool AnotherCopyHoldsDataFolder();
