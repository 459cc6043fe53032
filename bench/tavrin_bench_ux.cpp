// tavrin-bench-ux --data=DIR [Google Benchmark flags]
//
// Times what a user waits for, the way the windows do it, on the data
// tavrin-bench-data made in DIR:
// - "新增" as the editor does it: gather the typed rows, store the note under
//   the next free number, advance the number, refresh the list and show it;
// - each list filter up to its first screen, a jump to the list's end, and a
//   walk through the whole list with the memory it keeps;
// - the list's search up to its first screen: part of a note number, part of
//   a customer's name, a product over all lines, a text found nowhere;
// - a narrowing keystroke in the product picker (search and first screen);
// - the exit backup of the whole file.
// Each has its "raw" counterpart where one exists: the same statements through
// the sqlite3 C API on the same file, so the ratio shows what our layers add.
// Before timing, the picker's hits after typing on, deleting and retyping are
// compared with a brute-force search in memory, and each list search's count
// and first screen with a scan of every note and line; a mismatch stops the
// program.

#include "BenchCommon.h"
#include "GenerateData.h"
#include "PickerReference.h"
#include "RawSqlite.h"

#include "common/Money.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryNote.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "delivery/ProductPickerModel.h"
#include "maintenance/DatabaseBackup.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// A search of the note list: what the user types, and what a scan of every
// note and line found for it.
struct TListSearch
{
    std::string name; // of the benchmark case
    QString text;
    int found = 0;
    QStringList firstNumbers; // the first screen's notes, newest first
};

struct TContext
{
    TRawDb raw; // a second connection on the same file
    TRecordingPrompts prompts;
    QList<PickerReference::TProductRow> products;
    QList<TEditorRow> typedRows; // 50 rows as the editor's grid holds them
    TDeliveryNote header;        // the note's header as typed
    QTemporaryDir backups;
    int rawSaved = 0;
    std::vector<TListSearch> searches;
};

TContext *g = nullptr;

constexpr int kScreenRows = 40;
constexpr int kListColumns = 10;
constexpr int kPickerScreen = 10;

using BenchCommon::Fail;
using BenchCommon::Utf8;

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void readScreen(const TDeliveryListModel &model, int firstRow)
{
    const int last = std::min(model.rowCount(), firstRow + kScreenRows);
    for (int r = firstRow; r < last; ++r)
        for (int c = 0; c < kListColumns; ++c) {
            QVariant value = model.data(model.index(r, c));
            benchmark::DoNotOptimize(value);
        }
}

// The raw list: the count through the key index and one screen of rows.
void rawListScreen(TDeliveryFilter filter, bool fromTheEnd)
{
    const auto [from, to] = FilterRange(filter);
    const std::string first = Utf8(from), last = Utf8(to);
    const std::string where = from.isEmpty() ? "" : " WHERE DeliveryDate BETWEEN ? AND ?";
    TRawStmt count(g->raw, "SELECT COUNT(*) FROM tb_DeliveryMain" + where);
    TRawStmt list(g->raw, "SELECT ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, CustomerRealName, "
                          "CustomerPhone, CustomerAddress, Remark, CreateRealName FROM tb_DeliveryMain" +
                              where + (fromTheEnd ? " ORDER BY ID ASC" : " ORDER BY ID DESC") + " LIMIT 40");
    if (!from.isEmpty()) {
        count.bind(1, first).bind(2, last);
        list.bind(1, first).bind(2, last);
    }
    int64_t listed = count.step() ? count.integer(0) : 0;
    benchmark::DoNotOptimize(listed);
    while (list.step())
        for (int c = 1; c < kListColumns; ++c) {
            std::string_view text = list.text(c);
            benchmark::DoNotOptimize(text);
        }
}

// ---- 新增 as the editor does it ------------------------------------------------

void SaveAsEditorOurs(benchmark::State &state)
{
    TDeliveryListModel list;
    list.refresh(TDeliveryFilter::All);
    for (auto _ : state) {
        TDeliveryNote note = g->header;
        note.DeliveryNO = GetDeliveryNO();
        QString error;
        if (!LinesFromEditorRows(g->typedRows, note.Lines, &error)) {
            state.SkipWithError("the typed rows are refused");
            break;
        }
        note.TotalMoney = TotalOfLines(note.Lines);
        note.TotalMoneyBig = MoneyToChinese(note.TotalMoney);
        const std::optional<QString> stored = AddNewDeliveryNote(note, &error);
        if (!stored) {
            state.SkipWithError("AddNewDeliveryNote failed");
            break;
        }
        IncDeliveryNOBeginNum();
        list.refresh(TDeliveryFilter::All);
        readScreen(list, std::max(0, list.rowOfDeliveryNO(*stored)));
    }
    state.counters["notes"] = list.totalCount();
}

void SaveAsEditorRaw(benchmark::State &state)
{
    std::vector<std::string> lineTexts;
    for (const TEditorRow &row : g->typedRows)
        for (const QString &text : {row.Product, row.ProUnit, row.Remark})
            lineTexts.push_back(Utf8(text));
    const std::string date = Utf8(StoredDateText(g->header.DeliveryDate));
    const std::string customer = Utf8(g->header.CustomerName);
    for (auto _ : state) {
        const std::string no = "Y" + std::to_string(1000000 + ++g->rawSaved);
        g->raw.exec("BEGIN IMMEDIATE");
        {
            TRawStmt header(g->raw, "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                                    "TotalMoney) VALUES (?, ?, ?, ?)");
            header.bind(1, no).bind(2, date).bind(3, customer).bind(4, 100.0).run();
            TRawStmt line(g->raw,
                          "INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Price, "
                          "Num, SubTotal, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            for (size_t i = 0; i < lineTexts.size(); i += 3)
                line.bind(1, int64_t(i / 3 + 1))
                    .bind(2, no)
                    .bind(3, lineTexts[i])
                    .bind(4, lineTexts[i + 1])
                    .bind(5, 2.5)
                    .bind(6, 4.0)
                    .bind(7, 10.0)
                    .bind(8, lineTexts[i + 2])
                    .run();
        }
        g->raw.exec("COMMIT");
        rawListScreen(TDeliveryFilter::All, false);
    }
}

// ---- the list ---------------------------------------------------------------

void ListFirstScreenOurs(benchmark::State &state, TDeliveryFilter filter)
{
    TDeliveryListModel model;
    for (auto _ : state) {
        if (!model.refresh(filter)) {
            state.SkipWithError("refresh failed");
            break;
        }
        readScreen(model, 0);
    }
    state.counters["listed"] = model.totalCount();
}

void ListFirstScreenRaw(benchmark::State &state, TDeliveryFilter filter)
{
    for (auto _ : state)
        rawListScreen(filter, false);
}

// Dragging the scroll bar to the bottom: the last screen of every note.
void ListJumpToEndOurs(benchmark::State &state)
{
    TDeliveryListModel model;
    for (auto _ : state) {
        model.refresh(TDeliveryFilter::All);
        readScreen(model, std::max(0, model.rowCount() - kScreenRows));
    }
}

void ListJumpToEndRaw(benchmark::State &state)
{
    for (auto _ : state)
        rawListScreen(TDeliveryFilter::All, true);
}

// Page Down from the first note to the last: every screen is shown once. The
// memory the program holds afterwards, above what it held before, is reported.
void ListWalkToEnd(benchmark::State &state)
{
    double grown = 0;
    for (auto _ : state) {
        TDeliveryListModel model;
        model.refresh(TDeliveryFilter::All);
        const double before = residentMegabytes();
        for (int row = 0; row < model.rowCount(); row += kScreenRows)
            readScreen(model, row);
        grown = residentMegabytes() - before;
    }
    state.counters["rss_growth_MB"] = grown;
}

// ---- the list's search ------------------------------------------------------------

TDeliveryQuery searchQuery(const TListSearch &search)
{
    TDeliveryQuery query;
    query.text = search.text;
    return query;
}

// The user types a text into the list's search: the count of found notes and
// the first screen.
void ListSearchOurs(benchmark::State &state, size_t which)
{
    const TDeliveryQuery query = searchQuery(g->searches[which]);
    TDeliveryListModel model;
    for (auto _ : state) {
        if (!model.refresh(query)) {
            state.SkipWithError("refresh failed");
            break;
        }
        readScreen(model, 0);
    }
    state.counters["found"] = model.totalCount();
}

// The store's conditions for the text as they stand: the count, and the first
// page of found notes read whole.
void ListSearchRaw(benchmark::State &state, size_t which)
{
    QVariantList values;
    const std::string condition = Utf8(DeliveryQueryCondition(searchQuery(g->searches[which]), values));
    std::vector<std::string> bound;
    for (const QVariant &value : values)
        bound.push_back(Utf8(value.toString()));
    const std::string where = " FROM tb_DeliveryMain WHERE 1 = 1" + condition;
    int64_t found = 0;
    for (auto _ : state) {
        TRawStmt count(g->raw, "SELECT COUNT(*)" + where);
        TRawStmt page(g->raw,
                      "SELECT ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, CustomerRealName, "
                      "CustomerPhone, CustomerAddress, Remark, CreateRealName" +
                          where + " ORDER BY ID DESC LIMIT " + std::to_string(TDeliveryListModel::kPageRows));
        for (size_t i = 0; i < bound.size(); ++i) {
            count.bind(static_cast<int>(i + 1), bound[i]);
            page.bind(static_cast<int>(i + 1), bound[i]);
        }
        found = count.step() ? count.integer(0) : 0;
        while (page.step())
            for (int c = 1; c < kListColumns; ++c) {
                std::string_view text = page.text(c);
                benchmark::DoNotOptimize(text);
            }
    }
    state.counters["found"] = double(found);
}

// ---- the picker -----------------------------------------------------------------

// One keystroke that narrows: the picker showed `before`, the user types on to
// `after`. Timed: the search and the picker's first screen.
void PickerNarrowOurs(benchmark::State &state, QString before, QString after)
{
    TProductPickerModel model;
    model.search(before); // reads the products once
    for (auto _ : state) {
        state.PauseTiming();
        model.forgetSearches();
        model.search(before);
        state.ResumeTiming();
        if (!model.search(after)) {
            state.SkipWithError("the picker's search failed");
            break;
        }
        for (int r = 0; r < kPickerScreen && r < model.rowCount(); ++r)
            for (int c = 0; c < TProductPickerModel::ColumnCount; ++c) {
                const QVariant value = model.data(model.index(r, c));
                benchmark::DoNotOptimize(value);
            }
    }
    state.counters["hits"] = model.rowCount();
}

// The store's query for the typed text, its first 256 rows (what a database
// picker fetches at once).
void PickerNarrowRaw(benchmark::State &state, QString, QString after)
{
    const std::string pattern = Utf8('%' + after.trimmed() + '%');
    for (auto _ : state) {
        TRawStmt query(g->raw, "SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product "
                               "WHERE Code LIKE ? OR Name LIKE ? ORDER BY ID DESC");
        query.bind(1, pattern).bind(2, pattern);
        for (int fetched = 0; fetched < 256 && query.step(); ++fetched)
            for (int c : {1, 2, 3, 5}) {
                std::string_view value = query.text(c);
                benchmark::DoNotOptimize(value);
            }
    }
}

// ---- the exit backup ----------------------------------------------------------------

void BackupOurs(benchmark::State &state)
{
    for (auto _ : state) {
        const TBackupResult result =
            BackupDatabaseFile(AppPaths::databaseFile(), g->backups.path(), Clock::now());
        state.PauseTiming();
        if (!result.ok)
            Fail(QStringLiteral("the backup failed: %1").arg(result.why));
        QFile::remove(result.path);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(AppPaths::databaseFile()).size()) / (1024.0 * 1024.0);
}

void BackupRaw(benchmark::State &state)
{
    const std::string target = Utf8(g->backups.filePath(QStringLiteral("raw.bak")));
    for (auto _ : state) {
        g->raw.exec("VACUUM INTO '" + target + "'");
        state.PauseTiming();
        QFile::remove(QString::fromStdString(target));
        state.ResumeTiming();
    }
}

// ---- before timing ------------------------------------------------------------------

void loadProducts()
{
    g->products = BenchCommon::LoadProducts(g->raw);
}

// Typing on, deleting back, retyping and wildcards, each keystroke compared with
// the brute-force search over every product.
void checkPickerKeystrokes()
{
    const QList<QStringList> sequences = {
        {"螺", "螺丝", "螺丝 ", "螺丝 M", "螺丝 M6", "螺丝 M", "螺丝", "螺"},
        {"c", "cp", "cp0", "CP00", "CP001", "CP00", "cp0", ""},
        {"不", "不锈", "不锈钢", "不锈钢_", "不锈钢_丝", "不锈钢%", "不锈钢"},
        {"M", "M_", "M_×", "M_×2", "M%", "%", "_"},
    };
    TProductPickerModel model;
    for (const QStringList &keystrokes : sequences)
        for (const QString &text : keystrokes) {
            if (!model.search(text))
                Fail(QStringLiteral("the picker cannot search \"%1\"").arg(text));
            const QList<TProductHit> expected = PickerReference::Search(g->products, text);
            QList<TProductHit> shown;
            shown.reserve(model.rowCount());
            for (int r = 0; r < model.rowCount(); ++r)
                shown.append({model.textAt(r, TProductPickerModel::ColCode),
                              model.textAt(r, TProductPickerModel::ColName),
                              model.textAt(r, TProductPickerModel::ColUnit),
                              model.textAt(r, TProductPickerModel::ColPrice),
                              model.textAt(r, TProductPickerModel::ColRemark)});
            const QString difference = PickerReference::Difference(shown, expected);
            if (!difference.isEmpty())
                Fail(QStringLiteral("picker after typing \"%1\": %2").arg(text, difference));
        }
    std::printf("check: the picker equals the reference after %lld keystroke sequences over %lld products\n",
                static_cast<long long>(sequences.size()), static_cast<long long>(g->products.size()));
}

// 50 rows as typed into the grid, and the header of a known customer; saved
// notes are numbered Z0000001 … and removed at the end.
void prepareTypedNote()
{
    TRawStmt customer(g->raw, "SELECT CustomerName, CustomerRealName FROM tb_Customer ORDER BY ID LIMIT 1");
    if (!customer.step())
        Fail(QStringLiteral("no customer"));
    g->header.CustomerName = QString::fromStdString(std::string(customer.text(0)));
    g->header.CustomerRealName = QString::fromStdString(std::string(customer.text(1)));
    g->header.DeliveryDate = QDateTime(Clock::today(), QTime(10, 30));
    g->header.CreateRealName = QStringLiteral("admin");
    const qsizetype step = std::max<qsizetype>(1, g->products.size() / TDeliveryNote::MaxLines);
    for (int i = 0; i < TDeliveryNote::MaxLines; ++i) {
        const PickerReference::TProductRow &p = g->products[(i * step) % g->products.size()];
        g->typedRows.append(
            {p.Name, p.Unit, QString::number(1 + i % 12), MoneyText(p.Price), QString(), QString()});
    }
    IniWriteString(QStringLiteral("Main"), QStringLiteral("DeliveryNOPreCustom"),
                   QString(QChar(BenchData::SavedNotePrefix)));
    IniWriteString(QStringLiteral("Main"), QStringLiteral("DeliveryNOPreDate"), QStringLiteral("0"));
    IniWriteString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), QStringLiteral("0000001"));
}

// Whether `text` holds `part`, A–Z matching a–z as LIKE does (UTF-8 bytes:
// a character never starts inside another).
bool containsFolded(std::string_view text, std::string_view part)
{
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

std::string folded(std::string_view text)
{
    std::string s(text);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

QString textOf(const TRawStmt &q, int column)
{
    const std::string_view t = q.text(column);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// Part of the name of the newest note's customer that no other customer's name
// contains: its shortest such beginning, as a user types it, or else the
// shortest such part anywhere (two characters or more).
QString partOfOneCustomer()
{
    TRawStmt newest(g->raw, "SELECT CustomerName FROM tb_DeliveryMain ORDER BY ID DESC LIMIT 1");
    if (!newest.step())
        Fail(QStringLiteral("no notes"));
    const QString name = textOf(newest, 0);
    std::vector<std::string> others;
    TRawStmt customers(g->raw, "SELECT CustomerName FROM tb_Customer");
    while (customers.step())
        if (folded(customers.text(0)) != folded(Utf8(name)))
            others.emplace_back(customers.text(0));
    auto onlyThis = [&](const QString &part) {
        const std::string bytes = Utf8(part);
        return std::none_of(others.begin(), others.end(),
                            [&](const std::string &other) { return containsFolded(other, bytes); });
    };
    for (qsizetype length = 2; length < name.size(); ++length)
        if (onlyThis(name.left(length)))
            return name.left(length);
    for (qsizetype length = 2; length < name.size(); ++length)
        for (qsizetype start = 1; start + length <= name.size(); ++start)
            if (onlyThis(name.mid(start, length)))
                return name.mid(start, length);
    return name;
}

// A product of middling sale: the first from the middle of the product list on
// that some line was written.
QString productOnSomeLines()
{
    const int64_t products = g->raw.scalar("SELECT COUNT(*) FROM tb_Product");
    TRawStmt product(g->raw, "SELECT Name FROM tb_Product ORDER BY ID LIMIT 20 OFFSET ?");
    product.bind(1, products / 2);
    while (product.step()) {
        const std::string name(product.text(0));
        TRawStmt sold(g->raw, "SELECT 1 FROM tb_DeliveryDetail WHERE Product = ? LIMIT 1");
        sold.bind(1, name);
        if (sold.step())
            return QString::fromStdString(name);
    }
    Fail(QStringLiteral("no product from the middle of the list is on a line"));
}

// The list's searches: part of a note number, part of one customer's name, a
// whole product's name, a fragment of many products' names, a text in no note.
constexpr const char *kSearchCases[] = {"number", "customer", "product", "螺丝", "nothing"};

// The searches, each counted by a scan of every note and line in memory; the
// list must find as many notes and show the newest of them first.
void checkListSearches()
{
    const QStringList texts = {QStringLiteral("12345"), partOfOneCustomer(), productOnSomeLines(),
                               QStringLiteral("螺丝"), QStringLiteral("查无此单Q9")};
    g->searches.clear();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        TListSearch search;
        search.name = kSearchCases[i];
        search.text = texts[i];
        g->searches.push_back(search);
    }
    std::vector<std::string> parts;
    for (const TListSearch &search : g->searches)
        parts.push_back(Utf8(search.text.trimmed()));

    const int64_t maxID = g->raw.scalar("SELECT MAX(ID) FROM tb_DeliveryMain");
    std::vector<std::vector<bool>> found(parts.size(), std::vector<bool>(size_t(maxID + 1)));
    std::unordered_map<std::string, int64_t> idOfNumber; // the number letter-case folded, as lines join
    {
        TRawStmt notes(g->raw, "SELECT ID, DeliveryNO, CustomerName, CustomerRealName, CustomerPhone, "
                               "Remark FROM tb_DeliveryMain");
        while (notes.step()) {
            const int64_t id = notes.integer(0);
            idOfNumber.emplace(folded(notes.text(1)), id);
            for (size_t s = 0; s < parts.size(); ++s)
                for (int c = 1; c <= 5; ++c)
                    if (containsFolded(notes.text(c), parts[s])) {
                        found[s][size_t(id)] = true;
                        break;
                    }
        }
    }
    {
        TRawStmt lines(g->raw, "SELECT DeliveryNO, Product FROM tb_DeliveryDetail");
        while (lines.step()) {
            const std::string_view product = lines.text(1);
            for (size_t s = 0; s < parts.size(); ++s)
                if (containsFolded(product, parts[s])) {
                    const auto note = idOfNumber.find(folded(lines.text(0)));
                    if (note != idOfNumber.end())
                        found[s][size_t(note->second)] = true;
                }
        }
    }

    for (size_t s = 0; s < parts.size(); ++s) {
        TListSearch &search = g->searches[s];
        search.found = static_cast<int>(std::count(found[s].begin(), found[s].end(), true));
        TRawStmt number(g->raw, "SELECT DeliveryNO FROM tb_DeliveryMain WHERE ID = ?");
        for (int64_t id = maxID; id > 0 && search.firstNumbers.size() < kScreenRows; --id)
            if (found[s][size_t(id)]) {
                number.bind(1, id);
                if (number.step())
                    search.firstNumbers.append(textOf(number, 0));
                number.reset();
            }

        TDeliveryListModel model;
        if (!model.refresh(searchQuery(search)))
            Fail(QStringLiteral("the list cannot search \"%1\"").arg(search.text));
        if (model.totalCount() != search.found)
            Fail(QStringLiteral("the list finds %1 notes for \"%2\", a scan of every note %3")
                     .arg(model.totalCount())
                     .arg(search.text)
                     .arg(search.found));
        QStringList shown;
        for (int r = 0; r < std::min(model.rowCount(), kScreenRows); ++r)
            shown.append(model.deliveryNOAt(r));
        if (shown != search.firstNumbers)
            Fail(QStringLiteral("the list's first screen for \"%1\" shows %2, a scan of every note %3")
                     .arg(search.text, shown.join(QLatin1Char(' ')),
                          search.firstNumbers.join(QLatin1Char(' '))));
        std::printf("check: the list's search \"%s\" (%s) finds %d notes, as a scan of every note and line\n",
                    qPrintable(search.text), search.name.c_str(), search.found);
    }
    if (g->searches.back().found != 0)
        Fail(QStringLiteral("\"%1\" was meant to be found nowhere").arg(g->searches.back().text));
}

// Whether the benchmark filter selects the list's search (the scan of every
// line is left out otherwise).
bool searchesSelected()
{
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || filter == "." || filter[0] == '-')
        return true;
    try {
        const std::regex selected(filter);
        for (const char *name : kSearchCases)
            for (const char *form : {"/ours", "/raw"})
                if (std::regex_search(std::string("List_Search_") + name + form, selected))
                    return true;
        return false;
    } catch (const std::regex_error &) {
        return true;
    }
}

void removeRawSaves()
{
    g->raw.exec("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO LIKE 'Y%'");
    g->raw.exec("DELETE FROM tb_DeliveryMain WHERE DeliveryNO LIKE 'Y%'");
}

void registerCases()
{
    auto add = [](const char *name, auto function, auto... args) {
        return benchmark::RegisterBenchmark(name, function, args...)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("Save_AsEditor/ours", SaveAsEditorOurs);
    add("Save_AsEditor/raw", SaveAsEditorRaw);
    add("List_All/ours", ListFirstScreenOurs, TDeliveryFilter::All);
    add("List_All/raw", ListFirstScreenRaw, TDeliveryFilter::All);
    add("List_Today/ours", ListFirstScreenOurs, TDeliveryFilter::Today);
    add("List_Today/raw", ListFirstScreenRaw, TDeliveryFilter::Today);
    add("List_ThisMonth/ours", ListFirstScreenOurs, TDeliveryFilter::ThisMonth);
    add("List_ThisMonth/raw", ListFirstScreenRaw, TDeliveryFilter::ThisMonth);
    add("List_JumpToEnd/ours", ListJumpToEndOurs);
    add("List_JumpToEnd/raw", ListJumpToEndRaw);
    add("List_WalkToEnd/ours", ListWalkToEnd)->Iterations(1);
    // A search scans every note and line, seconds at a million notes: three runs.
    for (size_t i = 0; i < g->searches.size(); ++i) {
        const std::string name = "List_Search_" + g->searches[i].name;
        add((name + "/ours").c_str(), ListSearchOurs, i)->Repetitions(3);
        add((name + "/raw").c_str(), ListSearchRaw, i)->Repetitions(3);
    }
    add("Picker_Narrow_螺→螺丝/ours", PickerNarrowOurs, QStringLiteral("螺"), QStringLiteral("螺丝"));
    add("Picker_Narrow_螺→螺丝/raw", PickerNarrowRaw, QStringLiteral("螺"), QStringLiteral("螺丝"));
    add("Picker_Narrow_螺丝→螺丝M/ours", PickerNarrowOurs, QStringLiteral("螺丝"), QStringLiteral("螺丝 M"));
    add("Picker_Narrow_螺丝→螺丝M/raw", PickerNarrowRaw, QStringLiteral("螺丝"), QStringLiteral("螺丝 M"));
    add("Picker_Narrow_CP0→CP00/ours", PickerNarrowOurs, QStringLiteral("CP0"), QStringLiteral("CP00"));
    add("Picker_Narrow_CP0→CP00/raw", PickerNarrowRaw, QStringLiteral("CP0"), QStringLiteral("CP00"));
    add("Backup_Exit/ours", BackupOurs)->Iterations(3);
    add("Backup_Exit/raw", BackupRaw)->Iterations(3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QString dir = qEnvironmentVariable("TAVRIN_BENCH_DATA");
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--data=")))
            dir = arg.mid(7);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    if (dir.isEmpty()) {
        std::fprintf(stderr, "usage: tavrin-bench-ux --data=DIR [benchmark flags]\n");
        return 2;
    }

    TContext context;
    g = &context;
    InstallPromptHandler(&context.prompts);
    TBenchDataInfo info;
    if (!BenchData::ReadInfo(dir, &info))
        Fail(QStringLiteral("no benchmark data in %1: run tavrin-bench-data --out %1").arg(dir));
    BenchData::UseDataFolder(dir);
    BenchData::RemoveSavedNotes(AppPaths::databaseFile());
    if (!OpenDatabase())
        Fail(QStringLiteral("the program cannot open %1").arg(AppPaths::databaseFile()));
    try {
        context.raw.open(Utf8(AppPaths::databaseFile()));
        context.raw.exec("PRAGMA synchronous = FULL"); // as the program writes
        removeRawSaves();
        std::printf("data: %s — %d notes, %lld lines, %d products, %d customers, %.0f MB\n",
                    qPrintable(QDir(dir).absolutePath()), info.sizes.notes,
                    static_cast<long long>(info.sizes.lines), info.sizes.products, info.sizes.customers,
                    double(QFileInfo(AppPaths::databaseFile()).size()) / (1024.0 * 1024.0));
        loadProducts();
        checkPickerKeystrokes();
        if (searchesSelected())
            checkListSearches();
        prepareTypedNote();
        if (!context.prompts.shown.isEmpty())
            Fail(QStringLiteral("the program showed a message: %1").arg(context.prompts.texts().join(" / ")));
        std::fflush(stdout);
        registerCases();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        removeRawSaves();
    } catch (const std::exception &e) {
        Fail(QString::fromStdString(e.what()));
    }
    if (!context.prompts.shown.isEmpty())
        Fail(QStringLiteral("the program showed a message while timed: %1")
                 .arg(context.prompts.texts().join(" / ")));
    CloseDatabase();
    BenchData::RemoveSavedNotes(AppPaths::databaseFile());
    context.raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}
