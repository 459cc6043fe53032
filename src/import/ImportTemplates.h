#pragma once

#include "import/ImportJob.h"

#include <QString>
#include <QStringList>

// The two template workbooks in the data folder, 导入客户信息模板.xlsx and
// 导入产品信息模板.xlsx: a bold title row with the column names of the import,
// column widths set, no data rows.
namespace ImportTemplates {

QString FileName(TImportKind kind);
QString Path(TImportKind kind); // in the data folder, with native separators

// The titles of the five columns, in import order.
QStringList ColumnTitles(TImportKind kind);

// Writes the template when it is missing; an existing file is left as it is.
// False, with *error saying why, when it cannot be written.
bool Ensure(TImportKind kind, QString *error = nullptr);

} // namespace ImportTemplates
