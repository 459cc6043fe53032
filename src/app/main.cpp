#include "app/TApplication.h"
#include "app/WidgetPrompts.h"
#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "store/ADOHelper.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TWidgetPrompts prompts;
    InstallPromptHandler(&prompts);

    AppPaths::seedShippedFiles();
    if (!OpenDatabase())
        MsgError(QStringLiteral("连接数据库失败"));

    TfrmMain mainWindow;
    mainWindow.show();
    const int result = app.exec();
    CloseDatabase();
    InstallPromptHandler(nullptr);
    return result;
}
