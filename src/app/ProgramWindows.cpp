#include "app/WindowRegistry.h"
#include "delivery/ufrmDeliveryNO.h"
#include "maintenance/ufrmDatabaseBackup.h"
#include "maintenance/ufrmDatabaseRestore.h"
#include "maintenance/ufrmSqlServer.h"
#include "printing/ufrmPrintSetting.h"
#include "printing/ufrmTemplate.h"

namespace {

template <typename T> void add(const QString &className)
{
    RegisterWindowFactory(className, [](QWidget *owner) -> QWidget * { return new T(owner); });
}

} // namespace

// Every secondary window, by the class name the menus ask for.
void RegisterProgramWindows()
{
    add<TfrmDeliveryNO>(QStringLiteral("TfrmDeliveryNO"));
    add<TfrmDatabaseBackup>(QStringLiteral("TfrmDatabaseBackup"));
    add<TfrmDatabaseRestore>(QStringLiteral("TfrmDatabaseRestore"));
    add<TfrmSqlServer>(QStringLiteral("TfrmSqlServer"));
    add<TfrmPrintSetting>(QStringLiteral("TfrmPrintSetting"));
    add<TfrmTemplate>(QStringLiteral("TfrmTemplate"));
}
