/*
 * Opens the shared name-list window on the accounting list, with its caption, name header and
 * column widths, and leaves the running numbers left-aligned.
 */
#include "basedata/ufrmAccounting.h"

TfrmAccounting::TfrmAccounting(QWidget *parent)
    : TfrmBaseForm({.list = TNameList::Accounting,
                    .caption = QStringLiteral("记账"),
                    .nameHeader = QStringLiteral("记账"),
                    .numberWidth = 50,
                    .nameWidth = 850,
                    .centreNumber = false,
                    .disableAfterChange = false},
                   parent)
{
    setObjectName(QStringLiteral("frmAccounting"));
}
