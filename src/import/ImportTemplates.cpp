/*
 * Names and writes the two import template workbooks in the data folder, and supplies the column
 * titles that ImportColumns matches against a sheet's row 1. Ensure writes a missing template with
 * libxlsxwriter under a temporary name in the same folder. It renames the file into place only
 * after the workbook has closed without error.
 */
#include "import/ImportTemplates.h"

#include "config/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <xlsxwriter.h>

namespace ImportTemplates {

QString FileName(TImportKind kind)
{
    return kind == TImportKind::Customers ? QStringLiteral("导入客户信息模板.xlsx")
                                          : QStringLiteral("导入产品信息模板.xlsx");
}

QString Path(TImportKind kind)
{
    return QDir::toNativeSeparators(AppPaths::dataDir() + '/' + FileName(kind));
}

QStringList ColumnTitles(TImportKind kind)
{
    if (kind == TImportKind::Customers)
        return {QStringLiteral("助记码"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
                QStringLiteral("客户电话"), QStringLiteral("送货地址")};
    return {QStringLiteral("助记码"), QStringLiteral("产品名称"), QStringLiteral("单位"),
            QStringLiteral("单价"), QStringLiteral("备注")};
}

bool Ensure(TImportKind kind, QString *error)
{
    const QString target = AppPaths::dataDir() + '/' + FileName(kind);
    if (QFileInfo::exists(target))
        return true;
    // Written under a temporary name and renamed when complete, so a half-written
    // template never stands in for the real one.
    const QString temporary = AppPaths::dataDir() + '/' + AppPaths::temporaryPrefix() +
                              QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    // Converted with QFile::encodeName because workbook_new takes the path as a byte string.
    const QByteArray fileName = QFile::encodeName(temporary);
    lxw_workbook *book = workbook_new(fileName.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("无法建立模板：") + QDir::toNativeSeparators(target);
        return false;
    }
    const bool customers = kind == TImportKind::Customers;
    lxw_worksheet *sheet = workbook_add_worksheet(book, customers ? "客户信息" : "产品信息");
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);
    // Codes and telephone numbers are kept as typed ("007", "0755…"): text columns.
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    const QList<double> widths =
        customers ? QList<double>{12, 30, 12, 16, 40} : QList<double>{12, 30, 8, 10, 20};
    const QStringList titles = ColumnTitles(kind);
    for (int c = 0; c < titles.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        // The text columns are column 0, the code, and for customers also column 3, the telephone.
        const bool textColumn = c == 0 || (customers && c == 3);
        worksheet_set_column(sheet, column, column, widths[c], textColumn ? text : nullptr);
        // Row 0 here is the sheet's row 1, the title row the import reads.
        worksheet_write_string(sheet, 0, column, titles[c].toUtf8().constData(), title);
    }
    // Freezing below row 1 keeps the titles in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    // libxlsxwriter writes the file at workbook_close, so its result decides success; on failure
    // the partial temporary file is removed.
    if (workbook_close(book) != LXW_NO_ERROR) {
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("无法写入模板：") + QDir::toNativeSeparators(target);
        return false;
    }
    // QFile::rename does not replace an existing file, so a template written meanwhile makes it
    // fail; that case still counts as success.
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        // Another copy of the program may have written it meanwhile.
        if (QFileInfo::exists(target))
            return true;
        if (error)
            *error = QStringLiteral("无法写入模板：") + QDir::toNativeSeparators(target);
        return false;
    }
    return true;
}

} // namespace ImportTemplates
