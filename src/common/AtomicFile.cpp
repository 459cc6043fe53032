/*
 * Replaces a file's contents by writing the bytes to a uniquely named hidden file in the target's
 * folder and then renaming it over the target with the platform's replacing rename. On every
 * failure path the target is left as it was, and the reason goes to the optional error pointer.
 */
#include "common/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo target(path);
    // The temporary must sit in the target's folder, because a rename cannot cross file systems;
    // QTemporaryFile replaces the XXXXXX with random characters.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return failed(temporary.errorString());
    // A short write or a failed flush is a failure; flush only hands Qt's buffer to the system,
    // not to disk.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return failed(temporary.errorString());
    // Closing keeps the name owned by QTemporaryFile, so on each failed return below its
    // destructor still removes the leftover file.
    temporary.close();
    // A rename that replaces the file; names in the system's own encoding, so that
    // any path works, Chinese ones included.
#if defined(Q_OS_WIN)
    const bool renamed = MoveFileExW(reinterpret_cast<const wchar_t *>(temporary.fileName().utf16()),
                                     reinterpret_cast<const wchar_t *>(target.absoluteFilePath().utf16()),
                                     MOVEFILE_REPLACE_EXISTING) != 0;
    const QString reason = renamed ? QString() : QStringLiteral("MoveFileEx");
#else
    const bool renamed = ::rename(QFile::encodeName(temporary.fileName()).constData(),
                                  QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    const QString reason = renamed ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#endif
    if (!renamed)
        return failed(reason);
    temporary.setAutoRemove(false); // it is the file now
    return true;
}
