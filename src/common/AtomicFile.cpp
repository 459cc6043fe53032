#include "common/AtomicFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return failed(temporary.errorString());
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return failed(temporary.errorString());
    temporary.close();
    // std::filesystem::rename replaces an existing file on every system we run on.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdWString()),
                            std::filesystem::path(target.absoluteFilePath().toStdWString()), code);
    if (code)
        return failed(QString::fromLocal8Bit(code.message()));
    temporary.setAutoRemove(false); // it is the file now
    return true;
}
