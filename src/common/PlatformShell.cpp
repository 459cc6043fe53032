/*
 * Hands folders and web addresses to the desktop's default handler, finds a calculator on the PATH
 * and starts it detached, and writes a launcher file for the program onto the user's desktop. Each
 * function reports only success or failure.
 */
#include "common/PlatformShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace PlatformShell {

bool OpenFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool OpenWebPage(const QString &address)
{
    // fromUserInput adds a scheme to an address typed without one.
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString FindCalculator()
{
#ifdef Q_OS_WIN
    const QStringList candidates = {QStringLiteral("calc.exe")};
#else
    // Tried in this order; the first one found on the PATH wins.
    const QStringList candidates = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                    QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                    QStringLiteral("xcalc")};
#endif
    for (const QString &name : candidates) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool StartCalculator()
{
    const QString calculator = FindCalculator();
    // startDetached lets the calculator run on its own without blocking this program.
    return !calculator.isEmpty() && QProcess::startDetached(calculator, {});
}

QString DesktopShortcutPath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).absoluteFilePath(QStringLiteral("Tavrin V2017.desktop"));
}

bool WriteDesktopShortcut(const QString &program, const QString &iconPath)
{
    const QFileInfo info(program);
    // Exec quotes the absolute program path so that spaces survive, and Path makes the program's
    // folder the working directory.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tavrin\n"
                                        "Comment=Tavrin\n"
                                        "Exec=\"%1\"\n"
                                        "Path=%2\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n")
                             .arg(info.absoluteFilePath(), info.absolutePath(), iconPath);
    const QString path = DesktopShortcutPath();
    // The desktop folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the shortcut only on commit, so a failed write leaves any earlier
    // shortcut in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    if (!file.commit())
        return false;
    // The owner's execute bit is added to the permissions the file already has.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

} // namespace PlatformShell
