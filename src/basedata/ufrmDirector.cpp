/*
 * A simple name-list window over the Director list, with the default column widths and nothing
 * disabled after a change.
 */
#include "basedata/ufrmDirector.h"

TfrmDirector::TfrmDirector(QWidget *parent)
    : TfrmBaseForm({.list = TNameList::Director,
                    .caption = QStringLiteral("主管"),
                    .nameHeader = QStringLiteral("主管"),
                    .numberWidth = 50,
                    .nameWidth = 850,
                    .centreNumber = false,
                    .disableAfterChange = false},
                   parent)
{
    setObjectName(QStringLiteral("frmDirector"));
}
