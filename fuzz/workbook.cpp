// Any bytes as a workbook to import: the .xlsx reader (and the test of what
// kind of file it is) with the column mapping of both imports, and the .xls
// record reader. FreeXL is left out: it runs only in the reader program, where
// a fault of it on a damaged file ends that process and becomes a message (see
// import/WorkbookWorker.h); its inputs are replayed there by tst_import.

#include "FuzzTarget.h"

#include "import/ImportColumns.h"
#include "import/Workbook.h"
#include "import/XlsRecords.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void checkSheet(const TWorkbook &book)
{
    FUZZ_CHECK(book.rowCount() >= 0 && book.rowCount() <= Workbook::MaxRows,
               QStringLiteral("rows: %1").arg(book.rowCount()));
    book.forEachCell([&book](int row, int column, const QString &text) {
        FUZZ_CHECK(row <= book.rowCount() && column <= book.keptColumns() &&
                       text.size() <= Workbook::MaxCellChars,
                   QStringLiteral("cell %1,%2 of %3 characters").arg(row).arg(column).arg(text.size()));
    });
    for (const TImportKind kind : {TImportKind::Customers, TImportKind::Products}) {
        QString error;
        const std::optional<TColumnMap> map = ImportColumns::Map(kind, book, &error);
        FUZZ_CHECK(map.has_value() != !error.isEmpty(), QStringLiteral("a map or a reason: %1").arg(error));
        if (map)
            (void)ImportColumns::Describe(kind, *map);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput(data, size);
    if (bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        const TXlsRecords records = ReadXlsRecords(bytes);
        for (auto it = records.texts.cbegin(); it != records.texts.cend(); ++it)
            FUZZ_CHECK(it.key() >> 32 >= 1 && (it.key() & 0xFFFFFFFF) >= 1 && it.value().size() <= 65535,
                       QStringLiteral("a cell outside the sheet"));
        return 0;
    }
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    QString error;
    const std::unique_ptr<TWorkbook> book = Workbook::ReadFile(path, ImportColumns::SheetColumns, &error);
    FUZZ_CHECK(book || !error.isEmpty(), QStringLiteral("a refused workbook says why"));
    if (book)
        checkSheet(*book);
    return 0;
}
