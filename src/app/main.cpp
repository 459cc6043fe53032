#include "app/TApplication.h"
#include "app/WidgetPrompts.h"
#include "app/WindowRegistry.h"
#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "maintenance/LanguageHelper.h"
#include "store/ADOHelper.h"
#include "users/ufrmLogin.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TWidgetPrompts prompts;
    InstallPromptHandler(&prompts);
    RegisterProgramWindows();

    AppPaths::seedShippedFiles();
    OpenDatabase(); // a database that cannot be opened is the login's to report
    SetCurrentLanguageName(ReadCurrentLanguageSetting());
    InstallQtTranslation(CurrentLanguageName()); // a missing translation leaves Qt's dialogs in English

    int result = 0;
    if (ShowLogin()) {
        TfrmMain mainWindow;
        mainWindow.show();
        mainWindow.activateWindow();
        result = app.exec();
    }
    CloseDatabase();
    InstallPromptHandler(nullptr);
    return result;
}
