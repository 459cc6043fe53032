/*
 * Resolves the data folder once and derives every data path from it. It also seeds the shipped
 * resource files without overwriting and removes leftover temporary files by prefix. The choice is
 * cached until reset clears it: an environment override wins, then a writable folder beside a
 * program outside /usr and /opt, then the per-user application data location.
 */
#include "config/AppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Empty means not resolved yet; dataDir fills it and reset empties it.
QString g_dataDir;

bool isWritableFolder(const QString &path)
{
    QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// A program installed by a package lies below /usr or /opt. It keeps its data
// per user even when root could write beside it: an upgrade or removal of the
// package must never meet a shop's notes in the program's folder.
bool isInstalledProgram(const QString &dir)
{
#ifdef Q_OS_UNIX
    return dir.startsWith(QStringLiteral("/usr/")) || dir.startsWith(QStringLiteral("/opt/"));
#else
    Q_UNUSED(dir);
    return false;
#endif
}

QString resolveDataDir()
{
    const QString home = qEnvironmentVariable("TAVRIN_HOME");
    if (!home.isEmpty())
        return QDir(home).absoluteFilePath(QStringLiteral("Data"));

    const QString programDir = QCoreApplication::applicationDirPath();
    const QString besideProgram = QDir(programDir).absoluteFilePath("Data");
    // The program's folder is used only when Data or the program folder itself is writable, so
    // that mkpath can create Data later.
    if (!isInstalledProgram(programDir) && (isWritableFolder(besideProgram) || isWritableFolder(programDir)))
        return besideProgram;

    // AppDataLocation depends on the application and organisation names being set before the first
    // call.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(userData).absoluteFilePath(QStringLiteral("Data"));
}

} // namespace

namespace AppPaths {

QString programDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    // Unlike the data paths, this one ends in a slash so that a file name can be appended
    // directly.
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString dataDir()
{
    if (g_dataDir.isEmpty())
        g_dataDir = resolveDataDir();
    return g_dataDir;
}

QString configFile()
{
    return dataDir() + QStringLiteral("/Config.ini");
}
QString databaseFile()
{
    return dataDir() + QStringLiteral("/Data.db");
}
QString languageDir()
{
    return dataDir() + QStringLiteral("/Language");
}
QString templateDir()
{
    return dataDir() + QStringLiteral("/Template");
}
QString lockFile()
{
    return dataDir() + QStringLiteral("/.tavrin.lock");
}

QString temporaryPrefix()
{
    return QStringLiteral(".tavrin-tmp-");
}

bool isTemporaryName(const QString &fileName)
{
    return fileName.startsWith(temporaryPrefix());
}

int removeTemporaryFiles(const QString &folder, qint64 minAgeSeconds)
{
    if (folder.isEmpty())
        return 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({temporaryPrefix() + '*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Each match is checked again with the exact prefix test.
        if (!isTemporaryName(entry.fileName()))
            continue;
        // A minimum age of zero or less removes every match; otherwise files younger than it are
        // kept.
        if (minAgeSeconds > 0 && entry.lastModified().toUTC().secsTo(now) < minAgeSeconds)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

bool seedShippedFiles()
{
    const QString root = dataDir();
    if (!QDir().mkpath(root))
        return false;

    const QString shipped = QStringLiteral(":/shipped");
    QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Example: ":/shipped/Template/a.txt" gives "Template/a.txt".
        const QString relative = source.mid(shipped.size() + 1);
        const QString target = root + '/' + relative;
        // Existing files are never overwritten, so the user's edits survive every start.
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // The settings file holds the remote server's password: the owner's alone.
        const QFile::Permissions others =
            target == configFile() ? QFile::Permissions() : QFile::ReadGroup | QFile::ReadOther;
        // A failed copy is skipped; the result is false only when the data folder cannot be made.
        // Copies from resources come out read-only, so the owner's write bit is set here.
        if (QFile::copy(source, target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | others);
    }
    // The Language and Template folders are created even when nothing was shipped for them.
    QDir().mkpath(languageDir());
    QDir().mkpath(templateDir());
    return true;
}

void reset()
{
    // The next dataDir call resolves again and picks up a changed TAVRIN_HOME.
    g_dataDir.clear();
}

} // namespace AppPaths
