/*
 * Opens an .xls workbook in two passes over the same path. First the whole file's bytes go through
 * ReadXlsRecords, which tells whether the workbook is encrypted and collects texts that FreeXL
 * leaves out. Then FreeXL opens the path, and TXlsReader::load copies the first worksheet's cells
 * into the TWorkbook, followed by the texts from the records. Every failure leaves a user-facing
 * message in *error and yields a null result, and any FreeXL handle that was obtained is closed.
 */
#include "import/XlsWorkbook.h"

#include "import/XlsRecords.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

namespace {

class TXlsReader : public TWorkbook
{
public:
    explicit TXlsReader(int keptColumns) : TWorkbook(keptColumns) {}

    bool load(const void *handle, const TXlsRecords &records, QString *error, const QString &shown)
    {
        unsigned int info = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            *error = QStringLiteral("工作簿设有密码，请先在 Excel 中取消密码再导入：") + shown;
            return false;
        }
        unsigned int sheets = 0;
        // Only the sheet at index 0 is read. A zero sheet count and a failed selection both give
        // the same "no worksheet" message.
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0 ||
            freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
            *error = QStringLiteral("工作簿中没有工作表：") + shown;
            return false;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            *error = QStringLiteral("工作簿已损坏，无法读取：") + shown;
            return false;
        }
        // FreeXL counts rows and columns from 0, while the TWorkbook counts them from 1, so the
        // row becomes r + 1 and the column c + 1.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL)
                    continue;
                const int row = static_cast<int>(r) + 1;
                // The row limit is tested only for cells that hold something. Empty rows inside
                // the reported dimensions never trip it.
                if (row > Workbook::MaxRows) {
                    *error = Workbook::TooManyRowsMessage(row);
                    return false;
                }
                // The row counts as used even when its column lies beyond keptColumns, although
                // only kept columns get their text stored.
                noteUsedRow(row);
                if (c < keptColumns())
                    setCell(row, c + 1, textOf(cell));
            }
        }
        // Formulas' last values and zero-padded numbers, which FreeXL leaves out.
        for (auto it = records.texts.cbegin(); it != records.texts.cend(); ++it) {
            // The key's high 32 bits are the row and its low 32 bits the column, as XlsCellKey
            // packs them. For example, row 3, column 2 gives 0x0000000300000002.
            const int row = int(it.key() >> 32);
            if (row > Workbook::MaxRows) {
                *error = Workbook::TooManyRowsMessage(row);
                return false;
            }
            noteUsedRow(row);
            // These texts are set after all of FreeXL's cells, and setCell is not limited to
            // keptColumns here.
            setCell(row, int(it.key() & 0xFFFFFFFF), it.value());
        }
        return true;
    }

private:
    // Integers become decimal text and doubles go through Workbook::NumberText. Dates, times and
    // strings arrive from FreeXL already as UTF-8 text. Any other cell type yields an empty
    // string.
    static QString textOf(const FreeXL_CellValue &cell)
    {
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return Workbook::NumberText(cell.value.double_value);
        case FREEXL_CELL_DATE:     // "yyyy-MM-dd"
        case FREEXL_CELL_DATETIME: // "yyyy-MM-dd HH:mm:ss"
        case FREEXL_CELL_TIME:     // "HH:mm:ss"
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(cell.value.text_value);
        default:
            return QString();
        }
    }
};

// Codes not listed fall through to the generic message, which carries the numeric code so the
// failure can still be told apart.
QString openFailure(int code, const QString &shown)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("无法打开文件：") + shown;
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足，无法读取工作簿：") + shown;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_INVALID_CFBF_HEADER:
        return QStringLiteral("文件不是 Excel 工作簿（.xlsx 或 .xls）：") + shown;
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("工作簿的文字编码无法识别：") + shown;
    default:
        return QStringLiteral("工作簿已损坏或不完整，无法读取：%1\n（错误代码 %2）").arg(shown).arg(code);
    }
}

} // namespace

// The checks run in a fixed order: size, then the byte scan, then the encryption refusal, then
// FreeXL. An encrypted file is therefore refused before FreeXL ever sees it.
std::unique_ptr<TWorkbook> OpenXls(const QString &path, int keptColumns, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // The size limit is checked before readAll, so an oversized file is never loaded into memory.
    // It gets the same message as a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > Workbook::MaxFileBytes) {
        *error = QStringLiteral("无法打开文件：") + shown;
        return nullptr;
    }
    const TXlsRecords records = ReadXlsRecords(file.readAll());
    file.close();
    // FreeXL cannot read an encrypted workbook's sheets and would call it empty.
    if (records.encrypted) {
        *error = QStringLiteral("工作簿受密码保护，请先在 Excel 中取消密码再导入：") + shown;
        return nullptr;
    }
    const void *handle = nullptr;
    // FreeXL reopens the file by its name in the local 8-bit encoding; the bytes read above are
    // not passed to it.
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        // freexl_open may hand back a handle even when it fails, so the handle is released before
        // returning.
        if (handle)
            freexl_close(handle);
        *error = openFailure(rc, shown);
        return nullptr;
    }
    auto reader = std::make_unique<TXlsReader>(keptColumns);
    const bool ok = reader->load(handle, records, error, shown);
    freexl_close(handle);
    if (!ok)
        return nullptr;
    return reader;
}
