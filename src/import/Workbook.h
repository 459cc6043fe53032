#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The first worksheet of a spreadsheet file (.xlsx or .xls), read whole when it
// is opened, as the imports see it: the last used row and the text of each cell.
//
// A cell's text is what a spreadsheet program shows in the General format: text
// as typed (blanks kept), a number in at most 15 significant digits ("12",
// "12.5", "0.3" for 0.1 + 0.2, "13812345678", "1E-05"), a date "yyyy-MM-dd", a
// time "HH:mm:ss", a date with a time "yyyy-MM-dd HH:mm:ss", TRUE or FALSE, a
// formula's last computed value, an error as "#N/A" and so on; an empty or
// missing cell gives "".
class TWorkbook
{
public:
    virtual ~TWorkbook() = default;

    // The last row (counted from 1) of the first worksheet that holds a value; 0
    // for an empty sheet. Rows that only carry formatting do not count.
    int rowCount() const { return m_rowCount; }

    // The text of a cell, row and column counted from 1. Only the columns the
    // workbook was opened for are kept; any other cell gives "".
    QString cellText(int row, int column) const;

    // The columns kept, 1 to keptColumns(); and every kept cell that is not
    // empty, row by row.
    int keptColumns() const { return m_keptColumns; }
    template <typename Visit> void forEachCell(Visit visit) const
    {
        for (int r = 0; r < m_rows.size(); ++r)
            for (int c = 0; c < m_rows[r].size(); ++c)
                if (!m_rows[r][c].isEmpty())
                    visit(r + 1, c + 1, m_rows[r][c]);
    }

protected:
    explicit TWorkbook(int keptColumns) : m_keptColumns(keptColumns) {}

    // Readers fill the sheet through these.
    void setCell(int row, int column, const QString &text);
    void noteUsedRow(int row);

private:
    int m_keptColumns;
    int m_rowCount = 0;
    QList<QStringList> m_rows; // m_rows[row - 1][column - 1], rows and columns only as far as filled
};

namespace Workbook {

// What a file may hold to be taken as a list of customers or products.
constexpr qint64 MaxFileBytes = 64ll * 1024 * 1024;
constexpr int MaxRows = 100000;

// Opens the file by its content (not its name) and reads the first worksheet,
// keeping the columns 1 to keptColumns. Nothing, with *error saying why in the
// user's words, when the file cannot be read, is neither kind of workbook, is
// damaged, encrypted or larger than the limits above.
//
// The file is read by the reader program in a process of its own, limited in
// time and memory (see WorkbookWorker.h): a workbook that crashes a reader,
// never ends or swells beyond memory becomes a message, and this program goes on.
std::unique_ptr<TWorkbook> Open(const QString &path, int keptColumns, QString *error);

// The same, read in this process: for the reader program and the fuzz target.
std::unique_ptr<TWorkbook> ReadFile(const QString &path, int keptColumns, QString *error);

// The most characters a cell holds (Excel's own limit).
constexpr int MaxCellChars = 32767;

// The text of a number in the General format.
QString NumberText(double value);

// The kinds of number formats that show a number as a moment.
enum class TMoment { None, Date, Time, DateTime };

// A serial day number (days since the workbook's epoch, the fraction is the
// time of day) as the kind of moment says; the number's own text when the
// serial lies outside the years a sheet can show.
QString MomentText(double serial, TMoment kind, bool epoch1904);

// What a number format code shows a number as (its first section; quoted text,
// escaped characters, colours and locales do not count), and the same for
// the built-in formats by their number.
TMoment MomentOfFormat(const QString &code);
TMoment MomentOfBuiltInFormat(int id);

// The text a zero-padded format ("00000", "000.00") shows a number as, so a
// code typed as 00123 and kept as the number 123 reads "00123"; nothing for
// every other format, which shows the number's General text here.
std::optional<QString> PaddedText(double value, const QString &code);

// The message for a file that is too large a list.
QString TooManyRowsMessage(int row);

} // namespace Workbook
