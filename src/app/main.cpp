#include "app/TApplication.h"
#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "config/InstanceLock.h"
#include "config/LanguageHelper.h"
#include "store/ADOHelper.h"
#include "users/ufrmLogin.h"
#include "widgets/ProgramRestart.h"
#include "widgets/WidgetPrompts.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TWidgetPrompts prompts;
    InstallPromptHandler(&prompts);
    RegisterProgramWindows();

    SetCurrentLanguageName(ReadCurrentLanguageSetting());
    InstallQtTranslation(CurrentLanguageName()); // a missing translation leaves Qt's dialogs in English

    // Held until the program ends; the system lets go of it however the program ends.
    TInstanceLock lock(AppPaths::lockFile());
    if (!PrepareDataFolder(lock)) {
        InstallPromptHandler(nullptr);
        return 0;
    }

    // For timing the start-up: the login window closes as soon as it is up.
    QTimer quitAtLogin;
    if (qEnvironmentVariableIsSet("TAVRIN_QUIT_AT_LOGIN")) {
        QObject::connect(&quitAtLogin, &QTimer::timeout, &app, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->inherits("TfrmLogin") && modal->isVisible())
                modal->close();
        });
        quitAtLogin.start(1);
    }
    int result = 0;
    if (ShowLogin()) {
        TfrmMain mainWindow;
        mainWindow.show();
        mainWindow.activateWindow();
        result = app.exec();
    }
    CloseDatabase();
    InstallPromptHandler(nullptr);
    if (ProgramRestartRequested()) {
        lock.unlock(); // the new copy must find the data folder free
        StartProgramAgain();
    }
    return result;
}
