#pragma once

#include "import/Workbook.h"

#include <QList>
#include <QString>
#include <memory>

enum class TImportKind { Customers, Products };

// A row that could not be stored, and why.
struct TImportFailure
{
    int row = 0; // as the sheet counts rows
    QString reason;
};

// Stores the rows of a workbook as customers or products: rows 2 to the last
// used row of the first worksheet, columns 1 to 5 (code, name, contact,
// telephone, address; or code, name, unit, price, remark), texts as read, not
// trimmed. Each row is stored right after it is read, through the same checks
// and inserts as typing it into the customer or product window: a name already
// on file (letter case ignored), or repeated higher up in the sheet, is a
// repeat; a product whose price is not a number is a failure. A product's unit
// goes into the unit list, as when the product window stores it.
//
// Rows are stored in batches, one transaction each, with a savepoint per row,
// so a row that fails leaves the others. Database errors are not shown one box
// per row: they become the reasons in failures().
class TImportJob
{
public:
    static constexpr int Columns = 5;
    static constexpr int BatchRows = 250;

    TImportJob(TImportKind kind, std::unique_ptr<TWorkbook> book);

    TImportKind kind() const { return m_kind; }
    int rowCount() const; // the rows to import: all but the title row
    int rowsDone() const { return m_next - 2; }
    bool atEnd() const { return m_next > m_lastRow; }

    // Reads and stores the next rows, at most maxRows, in one transaction.
    void runBatch(int maxRows = BatchRows);
    void runToEnd();

    int successCount() const { return m_success; }
    int failCount() const { return m_fail; }
    int repeatCount() const { return m_repeat; }
    QList<TImportFailure> failures() const; // in row order

    // The failed rows for one message: their row numbers and reasons, the first
    // `listed` of them, then how many more.
    QString failureReport(int listed = 20) const;

private:
    TImportKind m_kind;
    std::unique_ptr<TWorkbook> m_book;
    int m_lastRow = 0;
    int m_next = 2;
    int m_success = 0;
    int m_fail = 0;
    int m_repeat = 0;
    QList<TImportFailure> m_failures;
};
