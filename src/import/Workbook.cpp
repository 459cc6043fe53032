/*
 * Builds the first-sheet cell grid that the imports read, and supplies the text rules the
 * spreadsheet readers share. ReadFile checks that the file exists and its size, looks at its
 * leading bytes, and then hands the path to the .xlsx or .xls reader; on failure it returns null
 * with a message in *error. TWorkbook keeps its cells as rows of strings, which readers fill
 * through setCell and noteUsedRow. NumberText, MomentText, MomentOfFormat, MomentOfBuiltInFormat
 * and PaddedText turn stored numbers into the text a spreadsheet shows.
 */
#include "import/Workbook.h"

#include "import/XlsWorkbook.h"
#include "import/XlsxWorkbook.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace {

// These leading bytes choose the reader: a zip archive goes to the .xlsx reader and an OLE
// compound file to the .xls reader. An empty zip only picks a clearer message.
const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kEmptyZipMagic("PK\x05\x06", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// An .xlsx saved with an opening password is an OLE container holding the
// encrypted package under this stream name (UTF-16 in the directory).
bool holdsEncryptedPackage(QFile &file)
{
    const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    file.seek(0);
    QByteArray tail;
    // Reads in 1 MiB blocks. Each block is prefixed with the last 32 bytes of the one before, so a
    // name split across a block boundary is still found.
    while (!file.atEnd()) {
        const QByteArray block = tail + file.read(1 << 20);
        if (block.contains(name))
            return true;
        tail = block.right(name.size());
        // If read returns nothing while atEnd is still false, the block is only the carried tail;
        // stopping here keeps the loop from spinning.
        if (block.size() <= tail.size())
            break;
    }
    return false;
}

} // namespace

QString TWorkbook::cellText(int row, int column) const
{
    // Rows and columns count from 1. Anything outside the stored grid, including a column past the
    // end of a short row, gives an empty string.
    if (row < 1 || row > m_rows.size())
        return QString();
    const QStringList &cells = m_rows[row - 1];
    return column >= 1 && column <= cells.size() ? cells[column - 1] : QString();
}

void TWorkbook::setCell(int row, int column, const QString &text)
{
    // Cells outside 1..keptColumns are dropped entirely, so they neither fill the grid nor raise
    // the row count.
    if (row < 1 || column < 1 || column > m_keptColumns)
        return;
    // The row counts as used even when the text is empty. Only non-empty text grows the lists, so
    // m_rows ends at the last row holding text and each row ends at its last filled column.
    noteUsedRow(row);
    if (text.isEmpty())
        return;
    if (m_rows.size() < row)
        m_rows.resize(row);
    QStringList &cells = m_rows[row - 1];
    if (cells.size() < column)
        cells.resize(column);
    cells[column - 1] = text;
}

void TWorkbook::noteUsedRow(int row)
{
    m_rowCount = qMax(m_rowCount, row);
}

namespace Workbook {

std::unique_ptr<TWorkbook> ReadFile(const QString &path, int keptColumns, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // Every failure writes through error, so callers must pass a non-null pointer.
    if (!info.exists() || !info.isFile()) {
        *error = QStringLiteral("文件不存在：") + shown;
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：%1\n（%2）").arg(shown, file.errorString());
        return nullptr;
    }
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("文件太大（%1 MB），客户或产品清单不会超过 %2 MB：%3")
                     .arg(file.size() / (1024 * 1024))
                     .arg(MaxFileBytes / (1024 * 1024))
                     .arg(shown);
        return nullptr;
    }
    // The type comes from the first eight bytes, not the extension. A shorter file matches neither
    // signature and falls through to the messages below.
    const QByteArray head = file.read(8);
    if (head.startsWith(kZipMagic)) {
        // The readers are given the path rather than this handle, so it is closed first.
        file.close();
        return OpenXlsx(path, keptColumns, error);
    }
    if (head == kOleMagic) {
        // An OLE file may be a password-protected .xlsx rather than an .xls, so the whole file is
        // scanned for the encrypted package before the .xls reader sees it.
        if (holdsEncryptedPackage(file)) {
            *error = QStringLiteral("工作簿设有打开密码，请先在 Excel 中取消密码再导入：") + shown;
            return nullptr;
        }
        file.close();
        return OpenXls(path, keptColumns, error);
    }
    if (head.isEmpty())
        *error = QStringLiteral("文件是空的，不是 Excel 工作簿：") + shown;
    else if (head.startsWith(kEmptyZipMagic))
        *error = QStringLiteral("文件是空的压缩包，不是 Excel 工作簿：") + shown;
    else
        *error = QStringLiteral("文件不是 Excel 工作簿（.xlsx 或 .xls）：") + shown;
    return nullptr;
}

QString NumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("#NUM!");
    if (std::isinf(value))
        return QStringLiteral("#NUM!");
    // Zero is handled separately so that negative zero reads "0" rather than "-0".
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Fifteen significant digits, trailing zeros dropped, an exponent "E-05" /
    // "E+16" where a plain form would need more digits.
    return QString::asprintf("%.15G", value);
}

QString MomentText(double serial, TMoment kind, bool epoch1904)
{
    // Serials beyond 9999-12-31 show as a number, as does anything before the epoch.
    if (kind == TMoment::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return NumberText(serial);
    // Rounding to whole seconds first makes 0.9999999 the next day's 00:00:00 rather than
    // 23:59:59. Example: serial 1.5 gives 129600 seconds, which is day 1 at second 43200, so
    // 12:00:00.
    const auto seconds = static_cast<qint64>(std::llround(serial * 86400.0));
    const qint64 days = seconds / 86400;
    const int secondOfDay = static_cast<int>(seconds % 86400);
    QString date;
    if (epoch1904) {
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 0) {
        date = QStringLiteral("1900-01-00"); // day 0 of the 1900 calendar
    } else if (days == 60) {
        date = QStringLiteral("1900-02-29"); // the leap day the 1900 calendar counts
    } else {
        // Days before 60 count from 1899-12-31, so day 1 is 1900-01-01 and day 59 is 1900-02-28.
        // Days after 60 count from 1899-12-30 to step over the counted leap day, so day 61 is
        // 1900-03-01.
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString time = QTime(0, 0).addSecs(secondOfDay).toString(QStringLiteral("HH:mm:ss"));
    switch (kind) {
    case TMoment::Date:
        return date;
    case TMoment::Time:
        return time;
    case TMoment::DateTime:
        return date + ' ' + time;
    case TMoment::None:
        break;
    }
    return NumberText(serial);
}

TMoment MomentOfFormat(const QString &code)
{
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return TMoment::None;
    bool date = false, time = false, month = false;
    // Only the first section is scanned. Quoted and bracketed parts are skipped whole, and a
    // backslash, underscore or asterisk carries the next character with it. For example,
    // "yyyy-mm-dd" gives Date, "h:mm" gives Time, and "mm" alone gives Date.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == '"') {
            const qsizetype close = code.indexOf('"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const qsizetype close = code.indexOf(']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // A bracket holding only h, m or s letters, such as [h], is an elapsed time. Colour
            // and locale tags match nothing.
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inside).hasMatch())
                time = true;
            i = close < 0 ? code.size() : close;
        } else if (c == ';') {
            break;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            month = true;
        }
    }
    date = date || (month && !time); // m beside h or s is minutes
    return date && time ? TMoment::DateTime : date ? TMoment::Date : time ? TMoment::Time : TMoment::None;
}

// The built-in formats that show moments (the Chinese ones among 27–58).
TMoment MomentOfBuiltInFormat(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 ||
        id == 58)
        return TMoment::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return TMoment::Time;
    if (id == 22)
        return TMoment::DateTime;
    return TMoment::None;
}

std::optional<QString> PaddedText(double value, const QString &code)
{
    // Matches only a first section of two or more zeros with optional zero decimals, such as
    // "00000" or "000.00". A lone "0" or any other symbol gives nothing.
    static const QRegularExpression padded(QStringLiteral("^(0{2,})(?:\\.(0+))?$"));
    const QRegularExpressionMatch m = padded.match(code.section(';', 0, 0).trimmed());
    if (!m.hasMatch() || !std::isfinite(value) || std::fabs(value) >= 1e15)
        return std::nullopt;
    const auto digits = m.capturedLength(1);
    const auto decimals = static_cast<int>(m.capturedLength(2));
    // Example: 123 under "00000" has five digits and no decimals. "123" has three whole digits, so
    // two zeros are prepended, giving "00123".
    QString text = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype point = text.indexOf('.');
    const qsizetype whole = point < 0 ? text.size() : point;
    if (whole < digits)
        text.prepend(QString(digits - whole, '0'));
    // A result made only of zeros and a point gets no minus sign, so -0.001 under "00.00" reads
    // "00.00".
    const bool zero = text.count('0') + text.count('.') == text.size();
    return value < 0 && !zero ? '-' + text : text;
}

QString TooManyRowsMessage(int row)
{
    return QStringLiteral("工作表用到了第 %1 行，超过 %2 行的上限，不像是客户或产品清单。"
                          "请删去多余的行后再导入。")
        .arg(row)
        .arg(MaxRows);
}

} // namespace Workbook
