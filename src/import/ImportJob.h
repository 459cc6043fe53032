#pragma once

#include "import/ImportColumns.h"
#include "import/ImportKind.h"
#include "import/Workbook.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A row that could not be stored, and why.
struct TImportFailure
{
    int row = 0; // as the sheet counts rows
    QString reason;
};

// Stores the rows of a workbook as customers or products: rows 2 to the last
// used row of the first worksheet, the columns that row 1 names with the
// template's titles (code, name, contact, telephone, address; or code, name,
// unit, price, remark; see TColumnMap), texts as read, not trimmed. Each row is stored right after it is
// read, through the same checks and inserts as typing it into the customer or product window: a name already
// on file (letter case ignored), or repeated higher up in the sheet, is a
// repeat; a product whose price is not a number is a failure. A product's unit
// goes into the unit list, as when the product window stores it.
//
// A stored row whose code another customer or product already has is stored
// all the same, as the list windows store it, and named in warnings().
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
    ~TImportJob();

    TImportKind kind() const { return m_kind; }
    // Why the sheet cannot be imported (its title row names none of the
    // template's titles …); empty when it can. A refused job has no rows.
    QString refusal() const { return m_refusal; }
    // How the sheet's columns are read, for the window.
    QString columnsText() const;
    int firstRow() const; // the first row to store: 2, or 1 when row 1 is data
    int rowCount() const; // the rows to import: all but the title row
    int rowsDone() const { return m_next - firstRow(); }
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

    // Stored rows whose code was already in use, and by whom; and their report.
    QList<TImportFailure> warnings() const { return m_warnings; }
    QString warningReport(int listed = 20) const;

private:
    std::optional<QString> codeHolder(const QString &code);
    TImportKind m_kind;
    std::unique_ptr<TWorkbook> m_book;
    std::optional<TColumnMap> m_map;
    QString m_refusal;
    std::optional<QHash<QString, QString>> m_codes; // code (folded) → holder, read at the first row
    QList<TImportFailure> m_warnings;
    int m_lastRow = 0;
    int m_next = 2;
    int m_success = 0;
    int m_fail = 0;
    int m_repeat = 0;
    QList<TImportFailure> m_failures;
};
