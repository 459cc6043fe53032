#include "TestEnv.h"

#include "ServerTestEnv.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/LanguageHelper.h"
#include "store/ADOHelper.h"

TTestEnv::TTestEnv(bool openDatabase)
{
    qputenv("TAVRIN_HOME", m_dir.path().toUtf8());
    AppPaths::reset();
    AppPaths::seedShippedFiles();
    InstallPromptHandler(&prompts);
    ServerTestEnv::attach();
    if (openDatabase)
        OpenDatabase();
}

TTestEnv::~TTestEnv()
{
    CloseDatabase();
    ServerTestEnv::detach();
    InstallPromptHandler(nullptr);
    Clock::setFixed(QDateTime());
    SetCurrentLanguageName(QStringLiteral("简体中文"));
    AppPaths::reset();
}

QString TTestEnv::dataPath(const QString &relative) const
{
    return AppPaths::dataDir() + '/' + relative;
}
