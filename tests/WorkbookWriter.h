#pragma once

// Writes small .xlsx workbooks for the import tests through libxlsxwriter, as a
// spreadsheet program would save them.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <xlsxwriter.h>

namespace WorkbookWriter {

// A number shown through a number format ("0.00", "yyyy-mm-dd" …).
struct Formatted
{
    double value;
    QString format;
};

} // namespace WorkbookWriter

Q_DECLARE_METATYPE(WorkbookWriter::Formatted)

namespace WorkbookWriter {

inline lxw_datetime toLxw(const QDate &d, const QTime &t)
{
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), static_cast<double>(t.second())};
}

// rows[0] is sheet row 1. Cells: QString (text), int / double (number), bool,
// QDate, QDateTime, QTime (a number with a date or time format), Formatted; an
// invalid QVariant leaves the cell empty. firstRow moves everything down.
inline bool write(const QString &path, const QList<QVariantList> &rows, int firstRow = 1)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const auto format = [book](const QString &code) {
        lxw_format *f = workbook_add_format(book);
        format_set_num_format(f, code.toUtf8().constData());
        return f;
    };
    lxw_format *date = format(QStringLiteral("yyyy-mm-dd"));
    lxw_format *dateTime = format(QStringLiteral("yyyy-mm-dd hh:mm"));
    lxw_format *time = format(QStringLiteral("hh:mm:ss"));
    for (int r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + firstRow - 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            const auto col = static_cast<lxw_col_t>(c);
            if (!v.isValid())
                continue;
            if (v.canConvert<Formatted>() && v.userType() == qMetaTypeId<Formatted>()) {
                const Formatted f = v.value<Formatted>();
                worksheet_write_number(sheet, row, col, f.value, format(f.format));
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::QString:
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, row, col, v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                lxw_datetime d = toLxw(v.toDate(), QTime(0, 0));
                worksheet_write_datetime(sheet, row, col, &d, date);
                break;
            }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v.toDateTime().date(), v.toDateTime().time());
                worksheet_write_datetime(sheet, row, col, &d, dateTime);
                break;
            }
            case QMetaType::QTime: {
                lxw_datetime d = {0,
                                  0,
                                  0,
                                  v.toTime().hour(),
                                  v.toTime().minute(),
                                  static_cast<double>(v.toTime().second())};
                worksheet_write_datetime(sheet, row, col, &d, time);
                break;
            }
            default:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// The title row and then the given data rows.
inline QList<QVariantList> withTitle(const QList<QVariantList> &data)
{
    QList<QVariantList> rows = {{QStringLiteral("助记码"), QStringLiteral("名称"), QStringLiteral("三"),
                                 QStringLiteral("四"), QStringLiteral("五")}};
    rows += data;
    return rows;
}

} // namespace WorkbookWriter
