/*
 * Called from main before the data folder is prepared and before the login, so every class listed
 * here can be built by name from then on. Each call registers one secondary window class, and the
 * menus later ask for it by that class's name.
 */
#include "basedata/ufrmAccounting.h"
#include "basedata/ufrmCustomer.h"
#include "basedata/ufrmDirector.h"
#include "basedata/ufrmProduct.h"
#include "basedata/ufrmProductUnit.h"
#include "basedata/ufrmRemark.h"
#include "basedata/ufrmStorage.h"
#include "delivery/ufrmDeliveryBin.h"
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
#include "users/ufrmAbout.h"
#include "users/ufrmHelp.h"
#include "users/ufrmUser.h"
#include "widgets/WindowRegistry.h"

// Every secondary window, by its class; the menus ask for them by class name.
void RegisterProgramWindows()
{
    // TfrmMain::showWindow asks for windows by strings such as "TfrmCustomer" or "TfrmStatSale",
    // which must match the classes listed here. A name with no registered factory makes
    // ShowWindowNamed return nullptr, and the menu item then does nothing.
    RegisterWindow<TfrmCustomer>();
    RegisterWindow<TfrmProduct>();
    RegisterWindow<TfrmProductUnit>();
    RegisterWindow<TfrmDeliveryNO>();
    RegisterWindow<TfrmDeliveryBin>();
    RegisterWindow<TfrmRemark>();
    RegisterWindow<TfrmDirector>();
    RegisterWindow<TfrmStorage>();
    RegisterWindow<TfrmAccounting>();
    RegisterWindow<TfrmDatabaseBackup>();
    RegisterWindow<TfrmDatabaseRestore>();
    RegisterWindow<TfrmSqlServer>();
    RegisterWindow<TfrmPrintSetting>();
    RegisterWindow<TfrmTemplate>();
    RegisterWindow<TfrmStatDelivery>();
    RegisterWindow<TfrmStatSale>();
    RegisterWindow<TfrmUser>();
    RegisterWindow<TfrmHelp>();
    RegisterWindow<TfrmAbout>();
    RegisterWindow<TfrmTranslate>();
    RegisterWindow<TfrmImportCustomer>();
    RegisterWindow<TfrmImportProduct>();
}
