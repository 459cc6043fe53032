#pragma once

#include "import/Workbook.h"

// An Excel 97–2003 workbook (.xls), read through FreeXL: the first worksheet,
// with the same cell texts as the .xlsx reader. See Workbook::Open.
std::unique_ptr<TWorkbook> OpenXls(const QString &path, int keptColumns, QString *error);
