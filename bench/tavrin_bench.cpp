// tavrin-bench --data=DIR [Google Benchmark flags]
//
// Times what a user waits for, on the data tavrin-bench-data made in DIR:
// the note list's first screen, a picker refill, saving and reopening a note.
// Each case runs twice: "ours" goes through the program's code, "raw" does the
// same reads and writes through the sqlite3 C API on the same file, so the
// ratio shows what our layers (Qt SQL, models, conversions) add.
//
// When the data folder's settings name a PostgreSQL server (tavrin-bench-pgdata
// makes such a folder), "ours" runs on the server and "raw" sends the same
// statements, as the program's engine seam rewrites them, through libpq. The
// case bodies are the same for both engines: each raw one is a template over
// the connection type (RawSqlite.h or RawPostgres.h).
//
// Before anything is timed the results are checked: the picker against a
// brute-force search in memory, the list against the table. A mismatch stops
// the program with a message.

#include "BenchCommon.h"
#include "GenerateData.h"
#include "PickerReference.h"
#include "RawPostgres.h"
#include "RawSqlite.h"

#include "common/Money.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryNote.h"
#include "delivery/DeliveryStore.h"
#include "delivery/ProductPickerModel.h"
#include "import/ImportJob.h"
#include "import/Workbook.h"
#include "stats/StatQuery.h"
#include "store/ADOHelper.h"
#include "store/Engine.h"
#include "store/Lookups.h"
#include "store/Messages.h"
#include "store/ServerSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// ---- shared state ---------------------------------------------------------

struct TRawLine
{
    // One line of the note to save, already encoded as the raw save binds it, so the timed loop
    // converts nothing.
    std::string product, unit, remark;
    double price = 0, num = 0, subTotal = 0;
    // SaveRaw binds these reversed, Money9 first: parameter 9 takes digits[8] and parameter 17
    // takes digits[0].
    std::array<std::string, 9> digits; // Money1 first
};

// State built by main and by the checks before timing, then read by every case: products,
// noteWith20Lines, noteToSave and the raw forms must be filled before the cases are registered.
struct TContext
{
    QString dir;
    TRawDb raw; // a second connection on the same file
    TPgDb pg;   // or a second connection to the same server
    // Receives any message the program would show; runCases and main fail if it holds one.
    TRecordingPrompts prompts;
    QList<PickerReference::TProductRow> products;
    QString noteWith20Lines;
    TDeliveryNote noteToSave;           // 50 lines for a customer already known
    std::vector<std::string> rawHeader; // the same note as the raw save binds it (number left out)
    std::vector<TRawLine> rawLines;
    // Counter behind savedNumber; it only grows during a run, so each save gets a number not used
    // before.
    int savedCount = 0;
};

// Points at main's TContext for the whole run; benchmark functions take only the State and their
// registered arguments, so shared data reaches them through this pointer.
TContext *g = nullptr;

using BenchCommon::Fail;
using BenchCommon::Utf8;

// The raw connection of the engine the program runs on.
template <class Db> Db &rawDb();
// Each engine's connection type picks its own member, so a template case body reaches the right
// connection by naming only Db.
template <> TRawDb &rawDb<TRawDb>()
{
    return g->raw;
}
template <> TPgDb &rawDb<TPgDb>()
{
    return g->pg;
}

// Removes the notes the save cases stored (numbers starting with SavedNotePrefix).
void removeSavedNotes(TRawDb &)
{
    // The TRawDb argument only selects this overload; BenchData::RemoveSavedNotes works on the
    // database file through its own connection.
    BenchData::RemoveSavedNotes(AppPaths::databaseFile());
}
void removeSavedNotes(TPgDb &pg)
{
    // A LIKE pattern built from SavedNotePrefix, matching every note number that starts with that
    // letter.
    const std::string saved = std::string(1, BenchData::SavedNotePrefix) + "%";
    // Lines and notes are removed in one transaction; each text is translated by the engine seam
    // like any other raw statement.
    pg.exec("BEGIN");
    TPgStmt lines(pg, "DELETE FROM tb_DeliveryDetail WHERE DeliveryNO LIKE ?");
    lines.bind(1, saved).run();
    TPgStmt notes(pg, "DELETE FROM tb_DeliveryMain WHERE DeliveryNO LIKE ?");
    notes.bind(1, saved).run();
    pg.exec("COMMIT");
}

QString savedNumber()
{
    // The prefix letter followed by the count padded to seven digits with zeros, so the third save
    // is numbered Z0000003.
    return QStringLiteral("%1%2")
        .arg(QChar(BenchData::SavedNotePrefix))
        .arg(++g->savedCount, 7, 10, QChar('0'));
}

// ---- the list's first screen -----------------------------------------------

constexpr int kScreenRows = 40;
// Matches the ten columns of kListColumns, the number read per row on both sides.
constexpr int kColumns = 10;

// The column order matters: NoteListRaw reads column 0 (ID) and 3 (TotalMoney) as numbers and the
// other eight as text.
const char *kListColumns = "SELECT ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, CustomerRealName, "
                           "CustomerPhone, CustomerAddress, Remark, CreateRealName FROM tb_DeliveryMain";

// One model is refreshed on every iteration, and each cell of the first screen is then read
// through data(), as a view would paint it.
void NoteListOurs(benchmark::State &state, TDeliveryFilter filter)
{
    TDeliveryListModel model;
    for (auto _ : state) {
        if (!model.refresh(filter)) {
            state.SkipWithError("refresh failed");
            break;
        }
        // With fewer than kScreenRows notes only the rows present are read.
        const int rows = std::min(model.rowCount(), kScreenRows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                QVariant value = model.data(model.index(r, c));
                benchmark::DoNotOptimize(value);
            }
    }
    // The total reported is the one from the last refresh.
    state.counters["listed"] = model.totalCount();
}

template <class Db> void NoteListRaw(benchmark::State &state, TDeliveryFilter filter)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    // For the all-notes filter FilterRange gives an empty start, so no WHERE clause and no
    // bindings; otherwise its two bounds fill the BETWEEN.
    const auto [from, to] = FilterRange(filter);
    const std::string first = Utf8(from), last = Utf8(to);
    const std::string where = from.isEmpty() ? "" : " WHERE DeliveryDate BETWEEN ? AND ?";
    int64_t listed = 0;
    for (auto _ : state) {
        // Statements are prepared inside the loop; on PostgreSQL TPgDb::prepared caches by text,
        // so only the first iteration prepares on the server.
        Stmt count(raw, "SELECT COUNT(*) FROM tb_DeliveryMain" + where);
        Stmt list(raw, kListColumns + where + " ORDER BY ID DESC");
        if (!from.isEmpty()) {
            count.bind(1, first).bind(2, last);
            list.bind(1, first).bind(2, last);
        }
        // The count comes first, as the model's totalCount; then at most kScreenRows rows are
        // stepped.
        listed = count.step() ? count.integer(0) : 0;
        for (int r = 0; r < kScreenRows && list.step(); ++r) {
            int64_t id = list.integer(0);
            double total = list.real(3);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(total);
            // Every column but ID (0) and TotalMoney (3) is read as text.
            for (int c : {1, 2, 4, 5, 6, 7, 8, 9}) {
                std::string_view text = list.text(c);
                benchmark::DoNotOptimize(text);
            }
        }
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// ---- the product picker ------------------------------------------------------

// What the editor does when a product cell's text is replaced: search every
// product and show the first screen of the picker.
constexpr int kPickerScreen = 10;

void PickerOurs(benchmark::State &state, QString text)
{
    TProductPickerModel model;
    model.search(QString()); // reads the products once
    for (auto _ : state) {
        model.forgetSearches(); // a refill searches every product, not the hits of an earlier search
        if (!model.search(text)) {
            state.SkipWithError("the picker's search failed");
            break;
        }
        // Reads up to kPickerScreen rows, each with all the picker's columns.
        for (int r = 0; r < kPickerScreen && r < model.rowCount(); ++r)
            for (int c = 0; c < TProductPickerModel::ColumnCount; ++c) {
                const QVariant value = model.data(model.index(r, c));
                benchmark::DoNotOptimize(value);
            }
    }
    // Reports how many rows the model held after the last search.
    state.counters["fetched"] = static_cast<double>(model.rowCount());
}

// The same query through the sqlite3 API, stepping as many rows as the model
// fetches at once (its first batch) and reading the first screen.
template <class Db> void PickerRaw(benchmark::State &state, QString text)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    // Trimmed like PickerReference::Search and wrapped in "%" so the text matches anywhere; a "%"
    // or "_" the user typed stays a wildcard.
    const QString trimmed = text.trimmed();
    const std::string pattern = Utf8('%' + trimmed + '%');
    int64_t fetched = 0;
    for (auto _ : state) {
        std::string sql = "SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product";
        // An empty text lists every product, so there is no WHERE clause and nothing to bind.
        if (!trimmed.isEmpty())
            sql += " WHERE Code LIKE ? OR Name LIKE ?";
        sql += " ORDER BY ID DESC";
        Stmt query(raw, sql);
        if (!trimmed.isEmpty())
            query.bind(1, pattern).bind(2, pattern);
        fetched = 0;
        // 256 is the batch size this case takes for the model's first fetch; if the model's batch
        // changes, the two sides no longer step the same number of rows.
        while (fetched < 256 && query.step()) {
            // Code, Name, Unit and Remark as text, Price (column 4) as a number; column 0 only
            // orders the rows.
            for (int c : {1, 2, 3, 5}) {
                std::string_view value = query.text(c);
                benchmark::DoNotOptimize(value);
            }
            double price = query.real(4);
            benchmark::DoNotOptimize(price);
            ++fetched;
        }
    }
    state.counters["fetched"] = static_cast<double>(fetched);
}

// ---- statistics over a year ----------------------------------------------------

// The last 365 days up to today, no other condition: what a shop asks at the end of a year.
TStatConditions lastYear()
{
    // A span of 365 days counting both ends, since begin lies 364 days before end.
    TStatConditions c;
    c.useDate = true;
    c.end = Clock::today();
    c.begin = c.end.addDays(-364);
    return c;
}

// What "统计" does: run the statistics and show the first screen of the grid
// and its total row.
void StatOurs(benchmark::State &state, TStatKind kind)
{
    // The model is built once; each iteration reruns it, reads up to kScreenRows rows of every
    // column and then the total row.
    TStatModel model(kind);
    for (auto _ : state) {
        if (!model.run(lastYear())) {
            state.SkipWithError("the statistics failed");
            break;
        }
        const int rows = std::min(model.resultCount(), kScreenRows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                QVariant value = model.data(model.index(r, c));
                benchmark::DoNotOptimize(value);
            }
        // The total row sits at index resultCount(), one past the last result row; only its last
        // column is read.
        QVariant total = model.data(model.index(model.resultCount(), model.columnCount() - 1));
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = model.resultCount();
}

// The same statement through the sqlite3 API, stepping the first screen.
template <class Db> void StatRaw(benchmark::State &state, TStatKind kind)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    QVariantList params;
    // StatQuerySql fills params with the date bounds; the raw side binds params[0] and params[1]
    // as text to parameters 1 and 2, so the statement must take exactly those first.
    const std::string sql = Utf8(StatQuerySql(kind, lastYear(), params));
    const std::string first = Utf8(params[0].toString()), last = Utf8(params[1].toString());
    // The count sits at columns − 2 and the sum at columns − 1; for Notes the counter reads column
    // 9 of the last row stepped.
    const int columns = kind == TStatKind::Notes ? 11 : 6; // the count and the sum last
    int64_t rows = 0;
    for (auto _ : state) {
        Stmt query(raw, sql);
        query.bind(1, first).bind(2, last);
        for (int r = 0; r < kScreenRows && query.step(); ++r) {
            rows = query.integer(columns - 2);
            for (int c = 0; c < columns; ++c) {
                std::string_view text = query.text(c);
                benchmark::DoNotOptimize(text);
            }
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Before timing: the year's totals against sums taken here, row by row, in
// whole hundredths.
template <class Db> void checkStatistics()
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    const TStatConditions year = lastYear();
    // Whole days as text, from midnight of the first day to 23:59:59 of the last.
    const std::string first = Utf8(year.begin.toString("yyyy-MM-dd 00:00:00"));
    const std::string last = Utf8(year.end.toString("yyyy-MM-dd 23:59:59"));
    int64_t notes = 0;
    TDecimal noteCents, lineCents;
    {
        Stmt q(raw, "SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryDate BETWEEN ? AND ?");
        q.bind(1, first).bind(2, last);
        while (q.step()) {
            ++notes;
            // Each amount is rounded to whole hundredths before it is added, so double error does
            // not build up: a stored 19.99 read as 19.98999… gives 1998.999…, which rounds to
            // 1999.
            noteCents += TDecimal::fromHundredths(std::llround(q.real(0) * 100));
        }
    }
    {
        // Lines are selected by their note's date through the join on DeliveryNO.
        Stmt q(raw, "SELECT d.SubTotal FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = "
                    "m.DeliveryNO WHERE m.DeliveryDate BETWEEN ? AND ?");
        q.bind(1, first).bind(2, last);
        while (q.step())
            lineCents += TDecimal::fromHundredths(std::llround(q.real(0) * 100));
    }
    TStatModel byNote(TStatKind::Notes), byProduct(TStatKind::Sales);
    if (!byNote.run(year) || !byProduct.run(year))
        Fail(QStringLiteral("the statistics failed"));
    // The by-note result must have one row per note and the same total; for the by-product result
    // only the total is compared with the sum of the lines.
    if (byNote.resultCount() != notes || byNote.totalAmount() != noteCents)
        Fail(QStringLiteral("statistics by note: %1 notes, %2 in all; counted here %3 and %4")
                 .arg(byNote.resultCount())
                 .arg(byNote.totalAmount().text())
                 .arg(notes)
                 .arg(noteCents.text()));
    if (byProduct.totalAmount() != lineCents)
        Fail(QStringLiteral("statistics by product: %1 in all; the lines add up to %2")
                 .arg(byProduct.totalAmount().text(), lineCents.text()));
    std::printf("check: a year's statistics — %lld notes, %d product rows, %s — match the rows summed here\n",
                static_cast<long long>(notes), byProduct.resultCount(), qPrintable(noteCents.text()));
}

// ---- saving a note -----------------------------------------------------------

void SaveOurs(benchmark::State &state)
{
    // The note is copied once and only its number changes, so each iteration inserts a new note;
    // they stay until checkAndRemoveSavedNotes runs after all cases.
    TDeliveryNote note = g->noteToSave;
    for (auto _ : state) {
        note.DeliveryNO = savedNumber();
        if (!AddDeliveryNote(note)) {
            state.SkipWithError("AddDeliveryNote failed");
            break;
        }
    }
    state.counters["lines"] = static_cast<double>(note.Lines.size());
}

template <class Db> void SaveRaw(benchmark::State &state)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    const std::vector<std::string> &h = g->rawHeader;
    // The total travels as a number to parameter 7; every other header value is text from
    // rawHeader.
    const double total = g->noteToSave.TotalMoney.toDouble();
    for (auto _ : state) {
        const std::string no = Utf8(savedNumber());
        // BEGIN IMMEDIATE takes the write lock at once on SQLite; on PostgreSQL exec turns it into
        // the seam's statement that begins a write.
        raw.exec("BEGIN IMMEDIATE");
        {
            Stmt header(raw, "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                             "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, "
                             "Remark, CreateRealName, Director, Storage, Accounting) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // h follows the order prepareNoteToSave builds: h[0] is the date and h[1] the customer
            // name; since parameter 7 is the total, h[5] (TotalMoneyBig) goes to parameter 8 and
            // h[10] to parameter 13.
            header.bind(1, no).bind(2, h[0]).bind(3, h[1]).bind(4, h[2]).bind(5, h[3]).bind(6, h[4]).bind(
                7, total);
            header.bind(8, h[5]).bind(9, h[6]).bind(10, h[7]).bind(11, h[8]).bind(12, h[9]).bind(13, h[10]);
            header.run();
            // Prepared once per save and run once per line; run() clears the bindings, so each
            // line binds all seventeen values.
            Stmt line(raw,
                      "INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Price, Num, "
                      "SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, "
                      "Money1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // The [index] column counts from 1 within each note.
            int index = 0;
            for (const TRawLine &l : g->rawLines) {
                line.bind(1, ++index)
                    .bind(2, no)
                    .bind(3, l.product)
                    .bind(4, l.unit)
                    .bind(5, l.price)
                    .bind(6, l.num);
                line.bind(7, l.subTotal).bind(8, l.remark);
                // m = 0 binds Money9 to digits[8]; m = 8 binds Money1 to digits[0].
                for (int m = 0; m < 9; ++m)
                    line.bind(9 + m, l.digits[static_cast<size_t>(8 - m)]);
                line.run();
            }
            // The customer lookup is part of the timed work; the customer was read from
            // tb_Customer in prepareNoteToSave, so a miss stops the run.
            Stmt known(raw, "SELECT 1 FROM tb_Customer WHERE CustomerName = ? COLLATE NOCASE LIMIT 1");
            known.bind(1, h[1]);
            if (!known.step())
                Fail(QStringLiteral("the customer of the saved note is not known"));
        }
        raw.exec("COMMIT");
    }
    state.counters["lines"] = static_cast<double>(g->rawLines.size());
}

// ---- reopening a note --------------------------------------------------------

void LoadOurs(benchmark::State &state)
{
    // The same note is loaded on every iteration; the counter reports the line count of the last
    // load.
    qsizetype lines = 0;
    for (auto _ : state) {
        const std::optional<TDeliveryNote> note = LoadDeliveryNote(g->noteWith20Lines);
        if (!note) {
            state.SkipWithError("LoadDeliveryNote failed");
            break;
        }
        lines = note->Lines.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}

template <class Db> void LoadRaw(benchmark::State &state)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    const std::string no = Utf8(g->noteWith20Lines);
    int lines = 0;
    for (auto _ : state) {
        Stmt header(raw, "SELECT DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, CustomerPhone, "
                         "CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName, Director, "
                         "Storage, Accounting FROM tb_DeliveryMain WHERE DeliveryNO = ?");
        header.bind(1, no);
        // A missing note stops the program rather than skipping the case.
        if (!header.step())
            Fail(QStringLiteral("note %1 vanished").arg(g->noteWith20Lines));
        for (int c = 0; c < 13; ++c) {
            std::string_view value = header.text(c);
            benchmark::DoNotOptimize(value);
        }
        Stmt detail(raw, "SELECT Product, ProUnit, Num, Price, SubTotal, Remark FROM tb_DeliveryDetail "
                         "WHERE DeliveryNO = ? ORDER BY ID");
        // The number is bound as read back from the header row; on SQLite that text is bound
        // without a copy, so header must not step or reset before detail has finished.
        detail.bind(1, header.text(0));
        lines = 0;
        while (detail.step()) {
            std::string_view product = detail.text(0), unit = detail.text(1), remark = detail.text(5);
            double num = detail.real(2), price = detail.real(3), subTotal = detail.real(4);
            benchmark::DoNotOptimize(product);
            benchmark::DoNotOptimize(unit);
            benchmark::DoNotOptimize(remark);
            benchmark::DoNotOptimize(num);
            benchmark::DoNotOptimize(price);
            benchmark::DoNotOptimize(subTotal);
            ++lines;
        }
    }
    // Reports the lines read in the last iteration.
    state.counters["lines"] = lines;
}

// ---- importing products from a workbook -----------------------------------------

// 10 000 new products in a generated .xlsx, imported as the import window does
// it (read the workbook, check each name, insert, 250 rows a transaction with a
// savepoint per row). Raw does the same checks and inserts on the values already
// decoded, so the ratio includes reading the workbook. The imported rows are
// removed after each run, untimed; their names cannot occur in the data.

constexpr int kImportRows = 10000;
// A LIKE pattern whose fixed part is the prefix every generated product name starts with (see
// importBench), so deleting by it removes the imported rows.
const char *const kImportedNames = "〔导入〕%";

// One workbook row as plain values, kept so the raw import can skip reading the workbook.
struct TImportRow
{
    std::string code, name, unit, remark;
    double price = 0;
};

// The temporary directory lives as long as this object, so the workbook stays on disk for the
// whole run.
struct TImportBench
{
    QTemporaryDir dir;
    QString path;
    std::vector<TImportRow> rows;
};

// Built on the first call and kept in a static; an empty path means the workbook has not been
// written yet.
TImportBench &importBench()
{
    static TImportBench bench;
    if (!bench.path.isEmpty())
        return bench;
    bench.path = bench.dir.filePath(QStringLiteral("products.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(bench.path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // Row 0 holds the five column titles; data rows start at row 1.
    const char *titles[] = {"助记码", "产品名称", "单位", "单价", "备注"};
    for (lxw_col_t c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    const char *units[] = {"个", "盒", "包", "米", "套"};
    for (int i = 0; i < kImportRows; ++i) {
        TImportRow row;
        // Codes run IM00000 to IM09999 and each name ends in a distinct pair: i = 7 gives M10×17.
        row.code = Utf8(QStringLiteral("IM%1").arg(i, 5, 10, QChar('0')));
        row.name = Utf8(QStringLiteral("〔导入〕六角螺栓 M%1×%2").arg(3 + i % 20).arg(10 + i));
        row.unit = units[i % 5];
        // Prices are multiples of 0.25 from 0.25 to 1250.00, all exact in a double, so the
        // workbook and the raw rows hold the same value: i = 5001 gives 1/4 + 0.25 = 0.5.
        row.price = (i % 5000) / 4.0 + 0.25;
        // Only rows with i divisible by 3 get a remark; the others leave column 4 blank in the
        // sheet and empty in the raw row.
        row.remark = i % 3 ? "" : "新品";
        const auto r = static_cast<lxw_row_t>(i + 1);
        worksheet_write_string(sheet, r, 0, row.code.c_str(), nullptr);
        worksheet_write_string(sheet, r, 1, row.name.c_str(), nullptr);
        worksheet_write_string(sheet, r, 2, row.unit.c_str(), nullptr);
        worksheet_write_number(sheet, r, 3, row.price, nullptr);
        if (!row.remark.empty())
            worksheet_write_string(sheet, r, 4, row.remark.c_str(), nullptr);
        bench.rows.push_back(std::move(row));
    }
    // workbook_close writes the file; if it fails nothing can be imported, so the program stops.
    if (workbook_close(book) != LXW_NO_ERROR)
        Fail(QStringLiteral("cannot write %1").arg(bench.path));
    return bench;
}

template <class Db> void removeImportedProducts()
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    // Removes every product whose name matches kImportedNames through the raw connection of the
    // engine in use.
    Stmt remove(raw, "DELETE FROM tb_Product WHERE Name LIKE ?");
    remove.bind(1, kImportedNames);
    remove.run();
}

template <class Db> void ImportOurs(benchmark::State &state)
{
    TImportBench &bench = importBench();
    // Clears what an interrupted run may have left, so the first iteration finds all 10000 names
    // new.
    removeImportedProducts<Db>();
    for (auto _ : state) {
        QString error;
        // Reading the workbook is inside the timed part; error takes the reader's message and is
        // printed only when the import falls short.
        TImportJob job(TImportKind::Products, Workbook::ReadFile(bench.path, TImportJob::Columns, &error));
        job.runToEnd();
        // Timing pauses before the check and the cleanup, so only reading and importing are
        // measured.
        state.PauseTiming();
        // Every row must be stored: none may fail and none may count as a repeat of a name already
        // present.
        if (job.successCount() != kImportRows || job.failCount() || job.repeatCount()) {
            state.SkipWithError("the import did not store every row");
            std::fprintf(stderr, "import: %s %d stored, %d failed, %d repeats\n", qPrintable(error),
                         job.successCount(), job.failCount(), job.repeatCount());
            break;
        }
        removeImportedProducts<Db>();
        state.ResumeTiming();
    }
    state.counters["rows"] = kImportRows;
}

template <class Db> void ImportRaw(benchmark::State &state)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    TImportBench &bench = importBench();
    removeImportedProducts<Db>();
    for (auto _ : state) {
        {
            // Both statements are prepared once per iteration and reused for every row.
            Stmt exists(raw, "SELECT 1 FROM tb_Product WHERE Name = ? COLLATE NOCASE LIMIT 1");
            Stmt insert(raw,
                        "INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)");
            int stored = 0;
            for (size_t i = 0; i < bench.rows.size(); ++i) {
                // A transaction opens at each multiple of BatchRows; with 250 rows a batch, 10000
                // rows make 40 transactions, rows 0 to 249 in the first.
                if (i % TImportJob::BatchRows == 0)
                    raw.exec("BEGIN IMMEDIATE");
                const TImportRow &row = bench.rows[i];
                exists.bind(1, row.name);
                // A row means the name is already present; reset frees the statement and its
                // binding for the next row.
                const bool known = exists.step();
                exists.reset();
                if (!known) {
                    // One savepoint per inserted row, released at once; a failing insert throws
                    // out of the loop instead.
                    raw.exec("SAVEPOINT sp1");
                    insert.bind(1, row.code)
                        .bind(2, row.name)
                        .bind(3, row.unit)
                        .bind(4, row.price)
                        .bind(5, row.remark);
                    insert.run();
                    raw.exec("RELEASE sp1");
                    ++stored;
                }
                // Commits at the last row of each batch, or at the very last row when the count is
                // not a multiple of BatchRows.
                if (i % TImportJob::BatchRows == TImportJob::BatchRows - 1 || i + 1 == bench.rows.size())
                    raw.exec("COMMIT");
            }
            if (stored != kImportRows)
                Fail(QStringLiteral("raw import stored %1 rows").arg(stored));
        }
        state.PauseTiming();
        removeImportedProducts<Db>();
        state.ResumeTiming();
    }
    state.counters["rows"] = kImportRows;
}

// ---- checks before timing ------------------------------------------------------

template <class Db> void loadProducts()
{
    // Reads every product once for the reference search and for picking the lines of the note to
    // save.
    g->products = BenchCommon::LoadProducts(rawDb<Db>());
}

void checkPicker()
{
    // The texts cover one and two characters, a code in both cases, "%" and "_" inside text and
    // alone, an empty text, surrounding spaces and a text with no hits.
    const QStringList searches = {
        QStringLiteral("螺"),      QStringLiteral("螺丝"),      QStringLiteral("CP001"),
        QStringLiteral("cp001"),   QStringLiteral("螺丝%M6"),   QStringLiteral("M_×2"),
        QStringLiteral("%"),       QStringLiteral("_"),         QStringLiteral(""),
        QStringLiteral("  螺丝 "), QStringLiteral("不锈钢_丝"), QStringLiteral("没有这种货")};
    for (const QString &text : searches) {
        bool ok = false;
        const QList<TProductHit> ours = SearchProducts(text, &ok);
        if (!ok)
            Fail(QStringLiteral("SearchProducts(\"%1\") failed").arg(text));
        const QList<TProductHit> expected = PickerReference::Search(g->products, text);
        const QString difference = PickerReference::Difference(ours, expected);
        if (!difference.isEmpty())
            Fail(QStringLiteral("picker search \"%1\" differs from the reference: %2").arg(text, difference));
        // The editor's picker lists the same rows.
        TProductPickerModel model;
        if (!model.search(text))
            Fail(QStringLiteral("the picker model cannot search \"%1\"").arg(text));
        // The model's rows must equal the search's hits in count and order, compared by code and
        // price text.
        bool same = model.rowCount() == ours.size();
        for (int r = 0; same && r < model.rowCount(); ++r)
            same = model.textAt(r, TProductPickerModel::ColCode) == ours[r].Code &&
                   model.textAt(r, TProductPickerModel::ColPrice) == ours[r].Price;
        if (!same)
            Fail(QStringLiteral("the picker model's rows for \"%1\" differ from the search").arg(text));
        std::printf("check: picker \"%s\" = reference (%lld hits)\n", qPrintable(text),
                    static_cast<long long>(ours.size()));
    }
    // The code search must find exactly CP00100 … CP00199 (the reference could share a fault).
    const QList<TProductHit> code = SearchProducts(QStringLiteral("cp001"));
    // Newest first puts CP00199 first only while product IDs rise with the code number; fewer than
    // 199 products skips the check.
    if (g->products.size() >= 199 && (code.size() != 100 || code.first().Code != QStringLiteral("CP00199") ||
                                      code.last().Code != QStringLiteral("CP00100")))
        Fail(QStringLiteral("searching \"cp001\" does not list CP00199 … CP00100"));
}

// Compares the model's total with COUNT(*) and its first 40 note numbers with the table's newest
// 40, for one filter.
template <class Db> void checkList(TDeliveryFilter filter, const QString &name)
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    TDeliveryListModel model;
    if (!model.refresh(filter))
        Fail(QStringLiteral("the %1 list cannot be filled").arg(name));
    const auto [from, to] = FilterRange(filter);
    const std::string where = from.isEmpty() ? "" : " WHERE DeliveryDate BETWEEN ? AND ?";
    Stmt count(raw, "SELECT COUNT(*) FROM tb_DeliveryMain" + where);
    Stmt list(raw, "SELECT DeliveryNO FROM tb_DeliveryMain" + where + " ORDER BY ID DESC LIMIT 40");
    const std::string first = Utf8(from), last = Utf8(to);
    if (!from.isEmpty()) {
        count.bind(1, first).bind(2, last);
        list.bind(1, first).bind(2, last);
    }
    // -1 when COUNT gives no row, a value no model count can equal.
    const int64_t total = count.step() ? count.integer(0) : -1;
    if (model.totalCount() != total)
        Fail(QStringLiteral("the %1 list counts %2 notes, the table %3")
                 .arg(name)
                 .arg(model.totalCount())
                 .arg(total));
    // An empty list fails: the this-month list has notes only when the data was generated during
    // the current month.
    if (total == 0)
        Fail(QStringLiteral("the %1 list is empty: generate the data again this month").arg(name));
    // At most 40 rows, from the LIMIT; numbers are compared as UTF-8 bytes.
    for (int r = 0; list.step(); ++r)
        if (Utf8(model.deliveryNOAt(r)) != list.text(0))
            Fail(QStringLiteral("row %1 of the %2 list is %3, the table says %4")
                     .arg(r)
                     .arg(name, model.deliveryNOAt(r), QString::fromStdString(std::string(list.text(0)))));
    std::printf("check: %s list = table (%lld notes)\n", qPrintable(name), static_cast<long long>(total));
}

// Looks among the first 1000 notes from the middle of the ID range for one with exactly 20 lines;
// with a highest ID of 100000 the search starts at ID 50000.
template <class Db> void pickNoteWith20Lines()
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    {
        Stmt lines(raw, "SELECT COUNT(*) FROM tb_DeliveryDetail WHERE DeliveryNO = ?");
        Stmt notes(raw, "SELECT DeliveryNO FROM tb_DeliveryMain WHERE ID >= (SELECT MAX(ID) / 2 FROM "
                        "tb_DeliveryMain) ORDER BY ID LIMIT 1000");
        while (notes.step()) {
            // Copied because it outlives the row: it is bound to lines and kept as noteWith20Lines
            // after the loop.
            const std::string no(notes.text(0));
            lines.bind(1, no);
            const int64_t n = lines.step() ? lines.integer(0) : 0;
            // Frees lines for the next note's number.
            lines.reset();
            if (n == 20) {
                g->noteWith20Lines = QString::fromStdString(no);
                break;
            }
        }
    }
    if (g->noteWith20Lines.isEmpty())
        Fail(QStringLiteral("no note with 20 lines in the middle of the list"));
    // The chosen note must then reopen through the program with the same number and all 20 lines.
    const std::optional<TDeliveryNote> note = LoadDeliveryNote(g->noteWith20Lines);
    if (!note || note->Lines.size() != 20 || note->DeliveryNO != g->noteWith20Lines)
        Fail(QStringLiteral("LoadDeliveryNote(%1) does not give its 20 lines").arg(g->noteWith20Lines));
    std::printf("check: note %s reopens with its 20 lines\n", qPrintable(g->noteWith20Lines));
}

// A 50-line note as the editor would hand it over, and the same values encoded for the raw save.
template <class Db> void prepareNoteToSave()
{
    Db &raw = rawDb<Db>();
    using Stmt = typename Db::Stmt;
    TDeliveryNote &n = g->noteToSave;
    {
        Stmt customer(raw, "SELECT CustomerName, CustomerRealName, CustomerPhone, CustomerAddress FROM "
                           "tb_Customer ORDER BY id LIMIT 1");
        if (!customer.step())
            Fail(QStringLiteral("no customer"));
        auto text = [&customer](int c) { return QString::fromStdString(std::string(customer.text(c))); };
        n.CustomerName = text(0);
        n.CustomerRealName = text(1);
        n.CustomerPhone = text(2);
        n.CustomerAddress = text(3);
    }
    n.DeliveryDate = QDateTime(Clock::today(), QTime(10, 30, 0));
    n.CreateRealName = QStringLiteral("admin");
    n.Director = QStringLiteral("陈强");
    n.Remark = QStringLiteral("送货上门");
    // Spreads the lines over the product list: 50000 products give a step of 1000 and products 0,
    // 1000, …, 49000; fewer products than lines give a step of 1, and the modulo repeats products.
    const qsizetype step = std::max<qsizetype>(1, g->products.size() / TDeliveryNote::MaxLines);
    for (int i = 0; i < TDeliveryNote::MaxLines; ++i) {
        const PickerReference::TProductRow &p = g->products[(i * step) % g->products.size()];
        TDeliveryLine line;
        line.Product = p.Name;
        line.ProUnit = p.Unit;
        // Quantities cycle from 1 to 12, held in hundredths: i = 13 gives 200, that is 2.00.
        line.Num = TDecimal::fromHundredths(100 * (1 + i % 12));
        line.Price = TDecimal::fromDouble(p.Price);
        line.SubTotal = *line.Num.times(line.Price);
        n.TotalMoney += line.SubTotal;
        n.Lines.append(line);
    }
    n.TotalMoneyBig = MoneyToChinese(n.TotalMoney);

    // The order is fixed by SaveRaw, which binds these to parameters 2–6 and 8–13.
    g->rawHeader = {Utf8(StoredDateText(n.DeliveryDate)),
                    Utf8(n.CustomerName),
                    Utf8(n.CustomerRealName),
                    Utf8(n.CustomerPhone),
                    Utf8(n.CustomerAddress),
                    Utf8(n.TotalMoneyBig),
                    Utf8(n.Remark),
                    Utf8(n.CreateRealName),
                    Utf8(n.Director),
                    Utf8(n.Storage),
                    Utf8(n.Accounting)};
    for (const TDeliveryLine &line : n.Lines) {
        TRawLine l{Utf8(line.Product),
                   Utf8(line.ProUnit),
                   Utf8(line.Remark),
                   line.Price.toDouble(),
                   line.Num.toDouble(),
                   line.SubTotal.toDouble(),
                   {}};
        // value(m) gives an empty string when the list holds fewer than nine columns.
        const QStringList digits = MoneyDigitColumns(line.SubTotal.text());
        for (int m = 0; m < 9; ++m)
            l.digits[static_cast<size_t>(m)] = Utf8(digits.value(m));
        g->rawLines.push_back(std::move(l));
    }

    // One save through the program, read back, compared, removed.
    TDeliveryNote probe = n;
    // One real save, read back and compared line by line, then removed, so timing starts with no
    // saved notes; savedCount has already advanced by one.
    probe.DeliveryNO = savedNumber();
    if (!AddDeliveryNote(probe))
        Fail(QStringLiteral("AddDeliveryNote failed"));
    const std::optional<TDeliveryNote> back = LoadDeliveryNote(probe.DeliveryNO);
    if (!back || back->Lines.size() != probe.Lines.size() || back->TotalMoney != probe.TotalMoney ||
        back->CustomerName != probe.CustomerName)
        Fail(QStringLiteral("a saved note does not read back as it was saved"));
    for (qsizetype i = 0; i < probe.Lines.size(); ++i) {
        const TDeliveryLine &a = back->Lines[i], &b = probe.Lines[i];
        if (a.Product != b.Product || a.Num != b.Num || a.Price != b.Price || a.SubTotal != b.SubTotal)
            Fail(QStringLiteral("line %1 of a saved note reads back changed").arg(i + 1));
    }
    removeSavedNotes(raw);
    std::printf("check: a 50-line note saves and reads back unchanged\n");
}

// After the save cases: every saved note has its 50 lines; then they go.
template <class Db> void checkAndRemoveSavedNotes()
{
    Db &raw = rawDb<Db>();
    // The literal 'Z%' must match SavedNotePrefix; both engines' saves are counted.
    const int64_t notes = raw.scalar("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryNO LIKE 'Z%'");
    const int64_t lines = raw.scalar("SELECT COUNT(*) FROM tb_DeliveryDetail WHERE DeliveryNO LIKE 'Z%'");
    // Each saved note, from either side, must hold MaxLines lines: 120 saved notes need 6000.
    if (lines != notes * TDeliveryNote::MaxLines)
        Fail(QStringLiteral("%1 saved notes hold %2 lines, not %3 each")
                 .arg(notes)
                 .arg(lines)
                 .arg(TDeliveryNote::MaxLines));
    removeSavedNotes(raw);
}

// ---- summary -------------------------------------------------------------------

struct TCase
{
    // The prefix of the registered names, which add "/ours" and "/raw".
    const char *name;
    const char *what;
    // Compared with the real time of the ours side only.
    double targetMs; // 0: none
};

const std::vector<TCase> &cases()
{
    // The summary prints the cases in this order.
    static const std::vector<TCase> list = {
        {"NoteList_All", "note list, all notes: refresh + 40 rows × 10 columns", 100},
        {"NoteList_ThisMonth", "note list, this month: refresh + 40 rows × 10 columns", 100},
        {"Picker_TwoChars", "picker refill \"螺丝\"", 20},
        {"Picker_OneChar", "picker refill \"螺\"", 0},
        {"Picker_Code", "picker refill \"CP001\"", 0},
        {"Picker_Empty", "picker refill, empty text (every product)", 0},
        {"SaveNote_50Lines", "save a 50-line note (WAL, synchronous=FULL)", 20},
        {"LoadNote_20Lines", "reopen a 20-line note", 0},
        {"Stat_ByNote_Year", "statistics by note, one year: run + 40 rows + total row", 500},
        {"Stat_ByProduct_Year", "statistics by product, one year: run + 40 rows + total row", 500},
        {"Import_10000Products", "import 10 000 products from an .xlsx: read, check, insert", 2000},
    };
    return list;
}

// The console output plus a table of ours, raw and their ratio at the end.
class TSummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps, per function name, the median aggregate when repetitions ran or the single run
    // otherwise; other aggregates and runs that stopped with an error are left out of the table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single)
                m_ms[run.run_name.function_name] = {run.GetAdjustedRealTime() * toMs(run.time_unit),
                                                    run.GetAdjustedCPUTime() * toMs(run.time_unit)};
        }
    }

    // Adds a Markdown table after the console's own output.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto &out = GetOutputStream();
        out << "\nSummary (" << m_engine << ", milliseconds per operation, "
            << (m_repeated ? "median of the repetitions" : "one run")
            << "; the ratio compares real times):\n\n";
        out << "| case | ours ms | raw ms | ours / raw | target ms | ours CPU ms | raw CPU ms |\n"
               "|---|---:|---:|---:|---:|---:|---:|\n";
        char line[512];
        for (const TCase &c : cases()) {
            const auto ours = m_ms.find(std::string(c.name) + "/ours");
            const auto raw = m_ms.find(std::string(c.name) + "/raw");
            // A case filtered out on both sides is left out; a missing side shows 0.
            if (ours == m_ms.end() && raw == m_ms.end())
                continue;
            const TTimes o = ours == m_ms.end() ? TTimes{} : ours->second;
            const TTimes r = raw == m_ms.end() ? TTimes{} : raw->second;
            char target[32] = "—";
            // The target is marked missed when the ours real time exceeds it.
            if (c.targetMs > 0)
                std::snprintf(target, sizeof target, "< %.0f%s", c.targetMs,
                              o.real > c.targetMs ? " **MISSED**" : "");
            // Small ratios with three decimals: on the server ours can be a hundredth of raw.
            const double ratio = r.real > 0 ? o.real / r.real : 0.0;
            // One decimal when the ratio is at least 0.095 (which rounds to 0.1) or 0 for a
            // missing raw time; smaller ratios get three, so 0.012 does not print as 0.0.
            std::snprintf(line, sizeof line, "| %s | %.3f | %.3f | %.*f× | %s | %.3f | %.3f |\n", c.what,
                          o.real, r.real, ratio >= 0.095 || ratio == 0 ? 1 : 3, ratio, target, o.cpu, r.cpu);
            out << line;
        }
        out << std::flush;
    }

    void setRepeated(bool repeated) { m_repeated = repeated; }
    void setEngine(std::string engine) { m_engine = std::move(engine); }

private:
    // Factor from a run's time unit to milliseconds: microseconds × 1e-3.
    static double toMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }

    struct TTimes
    {
        double real = 0, cpu = 0;
    };
    // Keyed by function name, for example "SaveNote_50Lines/raw".
    std::map<std::string, TTimes> m_ms;
    bool m_repeated = false;
    std::string m_engine;
};

template <class Db> void registerCases()
{
    // UseRealTime makes iteration counts and reported times follow wall-clock time, which includes
    // waiting for the disk or the server.
    auto add = [](const char *name, auto function, auto... args) {
        benchmark::RegisterBenchmark(name, function, args...)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    // Registration order is run order; the import cases take Db on both sides because their
    // cleanup uses the raw connection.
    add("NoteList_All/ours", NoteListOurs, TDeliveryFilter::All);
    add("NoteList_All/raw", NoteListRaw<Db>, TDeliveryFilter::All);
    add("NoteList_ThisMonth/ours", NoteListOurs, TDeliveryFilter::ThisMonth);
    add("NoteList_ThisMonth/raw", NoteListRaw<Db>, TDeliveryFilter::ThisMonth);
    add("Picker_TwoChars/ours", PickerOurs, QStringLiteral("螺丝"));
    add("Picker_TwoChars/raw", PickerRaw<Db>, QStringLiteral("螺丝"));
    add("Picker_OneChar/ours", PickerOurs, QStringLiteral("螺"));
    add("Picker_OneChar/raw", PickerRaw<Db>, QStringLiteral("螺"));
    add("Picker_Code/ours", PickerOurs, QStringLiteral("CP001"));
    add("Picker_Code/raw", PickerRaw<Db>, QStringLiteral("CP001"));
    add("Picker_Empty/ours", PickerOurs, QString());
    add("Picker_Empty/raw", PickerRaw<Db>, QString());
    add("SaveNote_50Lines/ours", SaveOurs);
    add("SaveNote_50Lines/raw", SaveRaw<Db>);
    add("LoadNote_20Lines/ours", LoadOurs);
    add("LoadNote_20Lines/raw", LoadRaw<Db>);
    add("Stat_ByNote_Year/ours", StatOurs, TStatKind::Notes);
    add("Stat_ByNote_Year/raw", StatRaw<Db>, TStatKind::Notes);
    add("Stat_ByProduct_Year/ours", StatOurs, TStatKind::Sales);
    add("Stat_ByProduct_Year/raw", StatRaw<Db>, TStatKind::Sales);
    add("Import_10000Products/ours", ImportOurs<Db>);
    add("Import_10000Products/raw", ImportRaw<Db>);
}

// Checks before timing, the cases, the summary and the check after, on the
// raw connection of the engine the program runs on.
template <class Db> void runCases(const QString &engine, bool repeated)
{
    // The order matters: products feed checkPicker and prepareNoteToSave, and every check runs
    // before any case is registered.
    std::printf("engine: %s\n", qPrintable(engine));
    loadProducts<Db>();
    checkPicker();
    checkList<Db>(TDeliveryFilter::All, QStringLiteral("all-notes"));
    checkList<Db>(TDeliveryFilter::ThisMonth, QStringLiteral("this-month"));
    pickNoteWith20Lines<Db>();
    prepareNoteToSave<Db>();
    checkStatistics<Db>();
    // Any message shown during the checks stops the run before timing.
    if (!g->prompts.shown.isEmpty())
        Fail(QStringLiteral("the program showed a message: %1").arg(g->prompts.texts().join(" / ")));
    std::printf("\n");
    std::fflush(stdout);

    registerCases<Db>();
    TSummaryReporter reporter;
    reporter.setRepeated(repeated);
    reporter.setEngine(Utf8(engine));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Saved notes are checked and removed only after every case has finished.
    benchmark::Shutdown();
    checkAndRemoveSavedNotes<Db>();
}

} // namespace

int main(int argc, char *argv[])
{
    // Everything below uses the program's code; the same application object serves the whole run.
    QCoreApplication app(argc, argv); // the list model needs one

    // --data=DIR is ours; the rest belongs to Google Benchmark.
    QString dir = qEnvironmentVariable("TAVRIN_BENCH_DATA");
    bool repeated = false;
    std::vector<char *> args;
    // argv[0] stays in args, since Google Benchmark takes the program name first.
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--data=")))
            dir = arg.mid(7);
        else
            args.push_back(argv[i]);
        // More than one repetition makes the summary report medians; 24 is the length of the flag
        // text.
        if (arg.startsWith(QStringLiteral("--benchmark_repetitions="))) // the last one counts
            repeated = arg.mid(24).toInt() > 1;
    }
    // Initialize removes the flags it knows; anything left over is unknown and ends the program
    // with code 2.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    if (dir.isEmpty()) {
        std::fprintf(stderr,
                     "usage: tavrin-bench --data=DIR [benchmark flags]  (make DIR with tavrin-bench-data)\n");
        return 2;
    }

    TContext context;
    g = &context;
    InstallPromptHandler(&context.prompts); // a message box would wait for a click that never comes
    TBenchDataInfo info;
    // Without the marker of a finished generation there is no data to time.
    if (!BenchData::ReadInfo(dir, &info))
        Fail(QStringLiteral("no benchmark data in %1: run tavrin-bench-data --out %1").arg(dir));
    BenchData::UseDataFolder(dir);
    // The folder's settings decide the engine: its Data.db, or the server they name.
    const bool server = ServerModeEnabled();
    // On SQLite leftovers go before the program opens the file; on a server they go once the libpq
    // connection is open.
    if (!server)
        BenchData::RemoveSavedNotes(AppPaths::databaseFile()); // left by an interrupted run
    if (!OpenDatabase())
        Fail(QStringLiteral("the program cannot open %1: %2")
                 .arg(server ? QStringLiteral("the server named in %1").arg(AppPaths::configFile())
                             : AppPaths::databaseFile(),
                      DatabaseOpenError()));
    std::printf("data: %s — %d notes, %lld lines, %d products, %d customers\n",
                qPrintable(QDir(dir).absolutePath()), info.sizes.notes,
                static_cast<long long>(info.sizes.lines), info.sizes.products, info.sizes.customers);
    try {
        if (Engine::IsServer()) {
            const TServerSettings s = OpenServerSettings();
            context.pg.open({{"host", Utf8(s.host)},
                             {"port", Utf8(s.port)},
                             {"dbname", Utf8(s.database)},
                             {"user", Utf8(s.user)},
                             {"password", Utf8(s.password)}});
            removeSavedNotes(context.pg); // left by an interrupted run
            // The server's number is major × 10000 + minor, split as shown below.
            const int version = PQserverVersion(context.pg.handle());
            // The durability settings go into the engine line, since they decide what a save
            // costs.
            TPgStmt fsync(context.pg,
                          "SELECT current_setting('fsync'), current_setting('synchronous_commit')");
            fsync.step();
            runCases<TPgDb>(
                QStringLiteral("PostgreSQL %1.%2 through libpq %3, fsync %4, synchronous_commit %5")
                    .arg(version / 10000)
                    .arg(version % 10000)
                    .arg(PQlibVersion() / 10000)
                    .arg(QString::fromStdString(std::string(fsync.text(0))),
                         QString::fromStdString(std::string(fsync.text(1)))),
                repeated);
        } else {
            context.raw.open(Utf8(AppPaths::databaseFile()));
            context.raw.exec("PRAGMA synchronous = FULL"); // as the program writes
            runCases<TRawDb>(QStringLiteral("SQLite %1").arg(QString::fromLatin1(sqlite3_libversion())),
                             repeated);
        }
    } catch (const std::exception &e) {
        Fail(QString::fromStdString(e.what()));
    }
    if (!context.prompts.shown.isEmpty())
        Fail(QStringLiteral("the program showed a message while timed: %1")
                 .arg(context.prompts.texts().join(" / ")));
    // The program's connection is closed first, so the checkpoint can fold the whole WAL into the
    // database file and truncate it.
    CloseDatabase();
    if (!server)
        context.raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}
