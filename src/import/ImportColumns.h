#pragma once

#include "import/ImportKind.h"

#include <QList>
#include <QString>
#include <optional>

class TWorkbook;

// Where the fields of an import stand in a sheet. Row 1 names them with the
// titles of the template (助记码, 客户名称 …), in any order, other columns
// ignored. A title row whose known titles all stand at the template's places
// is read in the template's order; a sheet whose row 1 is already data is read
// in the template's order from row 1 on.
struct TColumnMap
{
    bool titled = true;   // row 1 is a title row
    int firstDataRow = 2; // the first row to store
    QList<int> columns;   // the sheet column (from 1) of each field in import order; 0 when missing
    QList<bool> byPlace;  // read from the template's place under a title that is not the template's
};

namespace ImportColumns {

// The columns of the first worksheet read for a title row: the template's
// titles may stand anywhere within them.
constexpr int SheetColumns = 64;

// The map for the sheet; nothing, with *error saying why, when row 1 is a
// title row that names none of the template's titles, names one twice, or
// lacks a column the import cannot do without (the name; a product's price).
std::optional<TColumnMap> Map(TImportKind kind, const TWorkbook &book, QString *error);

// One sentence for the window: how the sheet is being read.
QString Describe(TImportKind kind, const TColumnMap &map);

// "A", "B" … "AA": a column as a spreadsheet names it.
QString ColumnName(int column);

} // namespace ImportColumns
