/*
 * Builds and tears down a test's data folder, attaching a server database when one is configured,
 * and stores a one-line note as a fixture.
 */
#include "TestEnv.h"
#include "ServerTestEnv.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryStore.h"
#include "store/ADOHelper.h"

#include <QtTest>

TTestEnv::TTestEnv(bool openDatabase)
{
    // TAVRIN_HOME is set before AppPaths::reset, so the paths are worked out again under the
    // temporary folder.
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
    // The database is closed before detach drops it; the clock and language are then reset for the
    // next test.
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

void StoreOneLineNote(const QString &no, const QDateTime &when)
{
    TDeliveryNote note;
    note.DeliveryNO = no;
    note.DeliveryDate = when;
    note.CustomerName = "客户甲";
    note.Lines = {{"螺丝 M6", "个", 300_cents, 13_cents, 39_cents, ""}};
    note.TotalMoney = 39_cents;
    QVERIFY(AddDeliveryNote(note));
}
