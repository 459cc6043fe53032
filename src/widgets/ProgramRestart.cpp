#include "widgets/ProgramRestart.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

namespace {

bool g_restartRequested = false;

} // namespace

void RequestProgramRestart()
{
    g_restartRequested = true;
    // After the asking window's own handler has returned: a modal login ends
    // rejected, the main window runs its closing backup and closes the rest.
    QTimer::singleShot(0, qApp, [] { QApplication::closeAllWindows(); });
}

bool ProgramRestartRequested()
{
    return g_restartRequested;
}

bool StartProgramAgain()
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1));
}
