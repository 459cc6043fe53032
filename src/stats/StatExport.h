#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// Writes a grid into the first sheet of a new .xlsx workbook: the header row in
// bold, then every row. A cell that gives a number under StatNumberRole is
// written as a number (amounts, quantities and prices with the format "0.00",
// whole numbers as they are), every other cell as text. widths are the grid's
// column widths in pixels. An existing file of that name is replaced. False,
// with *error saying why in the user's words, when the file cannot be written.
bool ExportGridToXlsx(const QAbstractItemModel &model, const QList<int> &widths, const QString &path,
                      QString *error);

// The name the export proposes: the window caption and today's date, as in
// 单据统计(统计时间2024年03月05日).
QString ProposedExportName(const QString &caption);
