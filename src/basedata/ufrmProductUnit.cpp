/*
 * Sets up the shared base form for the product-unit name list. The number column is 60 wide and
 * centred, the name column is 800 wide, and disableAfterChange is set.
 */
#include "basedata/ufrmProductUnit.h"

TfrmProductUnit::TfrmProductUnit(QWidget *parent)
    : TfrmBaseForm({.list = TNameList::ProductUnit,
                    .caption = QStringLiteral("产品单位"),
                    .nameHeader = QStringLiteral("产品单位"),
                    .numberWidth = 60,
                    .nameWidth = 800,
                    .centreNumber = true,
                    .disableAfterChange = true},
                   parent)
{
    setObjectName(QStringLiteral("frmProductUnit"));
}
