/*
 * Writes a statistics grid to an .xlsx workbook through libxlsxwriter and proposes a dated file
 * name for it. Each cell is asked first for its StatNumberRole value, which becomes a spreadsheet
 * number, and otherwise for its display text. The library writes the file only when the workbook
 * is closed, so every write error surfaces there. It is then explained from errno, the library's
 * own message and checks on the folder and the file.
 */
#include "stats/StatExport.h"

#include "config/Clock.h"
#include "stats/StatQuery.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <xlsxwriter.h>

namespace {

bool isWhole(double value)
{
    return std::floor(value) == value;
}

QString systemReason(int code)
{
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

} // namespace

QString ProposedExportName(const QString &caption)
{
    return caption + QStringLiteral("(统计时间") + Clock::today().toString(QStringLiteral("yyyy年MM月dd日")) +
           QStringLiteral(")");
}

bool ExportGridToXlsx(const QAbstractItemModel &model, const QList<int> &widths, const QString &path,
                      QString *error)
{
    // The C library opens the file by byte name, so the path goes through Qt's file-name encoding
    // rather than plain UTF-8.
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(fileName.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("无法建立工作簿。");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *cents = workbook_add_format(book);
    format_set_num_format(cents, "0.00");

    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        const QByteArray header = model.headerData(c, Qt::Horizontal).toString().toUtf8();
        // The headers take sheet row 0, so grid row r is written to sheet row r + 1.
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header.constData(), bold);
        // About seven pixels to a character of the default font.
        const double chars = c < widths.size() ? qMax(4.0, widths[c] / 7.0) : 12.0;
        worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), chars, nullptr);
    }
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        const auto sheetRow = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant number = model.data(index, StatNumberRole);
            if (number.isValid()) {
                const double value = number.toDouble();
                worksheet_write_number(sheet, sheetRow, static_cast<lxw_col_t>(c), value,
                                       c == 0 && isWhole(value) ? nullptr : cents);
                continue;
            }
            const QString text = model.data(index).toString();
            // An empty text leaves the sheet cell blank instead of writing an empty string.
            if (text.isEmpty())
                continue;
            const QByteArray bytes = text.toUtf8();
            worksheet_write_string(sheet, sheetRow, static_cast<lxw_col_t>(c), bytes.constData(), nullptr);
        }
    }
    // errno is cleared first so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    const lxw_error result = workbook_close(book);
    if (result == LXW_NO_ERROR)
        return true;
    if (error) {
        // The system's reason is preferred to the library's, and the folder and file checks below
        // replace both with a more specific message.
        QString reason = systemReason(errno);
        if (reason.isEmpty())
            reason = QString::fromUtf8(lxw_strerror(result));
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (!folder.exists())
            reason = QStringLiteral("文件夹不存在");
        else if (!folder.isWritable())
            reason = QStringLiteral("文件夹不可写入");
        else if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
            reason = QStringLiteral("文件不可写入（只读或正被其他程序打开）");
        *error = QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
    }
    return false;
}
