#pragma once

#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Makes a file read-only for this test thread, also when the tests run as root:
// the file loses its write permission, and the thread gives up the right to
// override file permissions (root's CAP_DAC_OVERRIDE) until the object goes.
class TReadOnlyFile
{
public:
    explicit TReadOnlyFile(const QString &path) : m_path(path), m_before(QFile::permissions(path))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
#if defined(Q_OS_LINUX)
        if (::syscall(SYS_capget, &m_header, m_caps) == 0) {
            m_effective = m_caps[0].effective;
            m_caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_dropped = ::syscall(SYS_capset, &m_header, m_caps) == 0;
        }
#endif
    }
    ~TReadOnlyFile()
    {
#if defined(Q_OS_LINUX)
        if (m_dropped) {
            m_caps[0].effective = m_effective;
            ::syscall(SYS_capset, &m_header, m_caps);
        }
#endif
        QFile::setPermissions(m_path, m_before);
    }
    TReadOnlyFile(const TReadOnlyFile &) = delete;
    TReadOnlyFile &operator=(const TReadOnlyFile &) = delete;

private:
    QString m_path;
    QFile::Permissions m_before;
#if defined(Q_OS_LINUX)
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_caps[2] = {};
    quint32 m_effective = 0;
    bool m_dropped = false;
#endif
};
