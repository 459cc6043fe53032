#include "basedata/ufrmAccounting.h"
#include "basedata/ufrmCustomer.h"
#include "basedata/ufrmDirector.h"
#include "basedata/ufrmProduct.h"
#include "basedata/ufrmProductUnit.h"
#include "basedata/ufrmRemark.h"
#include "basedata/ufrmStorage.h"
#include "delivery/ufrmDeliveryNO.h"
#include "import/ufrmImportCustomer.h"
#include "import/ufrmImportProduct.h"
#include "maintenance/ufrmDatabaseBackup.h"
#include "maintenance/ufrmDatabaseRestore.h"
#include "maintenance/ufrmSqlServer.h"
#include "maintenance/ufrmTranslate.h"
#include "printing/ufrmPrintSetting.h"
#include "printing/ufrmTemplate.h"
#include "stats/ufrmStatDelivery.h"
#include "stats/ufrmStatSale.h"
#include "users/ufrmHelp.h"
#include "users/ufrmUser.h"
#include "widgets/WindowRegistry.h"

namespace {

template <typename T> void add(const QString &className)
{
    RegisterWindowFactory(className, [](QWidget *owner) -> QWidget * { return new T(owner); });
}

} // namespace

// Every secondary window, by the class name the menus ask for.
void RegisterProgramWindows()
{
    add<TfrmCustomer>(QStringLiteral("TfrmCustomer"));
    add<TfrmProduct>(QStringLiteral("TfrmProduct"));
    add<TfrmProductUnit>(QStringLiteral("TfrmProductUnit"));
    add<TfrmDeliveryNO>(QStringLiteral("TfrmDeliveryNO"));
    add<TfrmRemark>(QStringLiteral("TfrmRemark"));
    add<TfrmDirector>(QStringLiteral("TfrmDirector"));
    add<TfrmStorage>(QStringLiteral("TfrmStorage"));
    add<TfrmAccounting>(QStringLiteral("TfrmAccounting"));
    add<TfrmDatabaseBackup>(QStringLiteral("TfrmDatabaseBackup"));
    add<TfrmDatabaseRestore>(QStringLiteral("TfrmDatabaseRestore"));
    add<TfrmSqlServer>(QStringLiteral("TfrmSqlServer"));
    add<TfrmPrintSetting>(QStringLiteral("TfrmPrintSetting"));
    add<TfrmTemplate>(QStringLiteral("TfrmTemplate"));
    add<TfrmStatDelivery>(QStringLiteral("TfrmStatDelivery"));
    add<TfrmStatSale>(QStringLiteral("TfrmStatSale"));
    add<TfrmUser>(QStringLiteral("TfrmUser"));
    add<TfrmHelp>(QStringLiteral("TfrmHelp"));
    add<TfrmTranslate>(QStringLiteral("TfrmTranslate"));
    add<TfrmImportCustomer>(QStringLiteral("TfrmImportCustomer"));
    add<TfrmImportProduct>(QStringLiteral("TfrmImportProduct"));
}
