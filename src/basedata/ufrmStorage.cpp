/*
 * Sets up the shared base form for the storage name list. The number column is 50 wide and not
 * centred, and disableAfterChange is off.
 */
#include "basedata/ufrmStorage.h"

TfrmStorage::TfrmStorage(QWidget *parent)
    : TfrmBaseForm({.list = TNameList::Storage,
                    .caption = QStringLiteral("仓库"),
                    .nameHeader = QStringLiteral("仓库"),
                    .numberWidth = 50,
                    .nameWidth = 850,
                    .centreNumber = false,
                    .disableAfterChange = false},
                   parent)
{
    setObjectName(QStringLiteral("frmStorage"));
}
