#pragma once

#include <QString>

// What the program asks of the desktop: open a folder or a web page, start a
// calculator, put a shortcut on the desktop. Failures are silent.
namespace PlatformShell {

bool OpenFolder(const QString &path);
bool OpenWebPage(const QString &address);

// The first calculator found on the PATH, empty when there is none.
QString FindCalculator();
bool StartCalculator();

// "Tavrin V2017.desktop" in the user's desktop folder.
QString DesktopShortcutPath();
bool WriteDesktopShortcut(const QString &program, const QString &iconPath);

} // namespace PlatformShell
