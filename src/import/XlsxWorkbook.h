#pragma once

#include "import/Workbook.h"

// An Office Open XML workbook (.xlsx, .xlsm), read through minizip and
// QXmlStreamReader: the first worksheet in the workbook's sheet order, its
// shared and inline strings, numbers, booleans, errors and the cached values
// of formulas; dates by the cell's number format. See Workbook::Open.
std::unique_ptr<TWorkbook> OpenXlsx(const QString &path, int keptColumns, QString *error);
