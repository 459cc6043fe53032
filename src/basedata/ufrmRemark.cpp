/*
 * Sets up the shared base form for the remark name list. The number column is 60 wide and centred,
 * the name column is 1020 wide, and disableAfterChange is set.
 */
#include "basedata/ufrmRemark.h"

TfrmRemark::TfrmRemark(QWidget *parent)
    : TfrmBaseForm({.list = TNameList::Remark,
                    .caption = QStringLiteral("备注信息"),
                    .nameHeader = QStringLiteral("备注"),
                    .numberWidth = 60,
                    .nameWidth = 1020,
                    .centreNumber = true,
                    .disableAfterChange = true},
                   parent)
{
    setObjectName(QStringLiteral("frmRemark"));
}
