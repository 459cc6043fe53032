#include "stats/SalesTotals.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

#include <QSqlError>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Quantity and amount come as stored doubles and are rounded here as ROUND(x * 100)
// would round them: SQLite's function calls cost more than the reading.
// %1 is a further join condition on m, %2 the where clause.
const QString kLinesSql =
    QStringLiteral("SELECT d.ID, d.Product, d.ProUnit, d.Num, d.SubTotal FROM tb_DeliveryMain m "
                   "JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO%1%2");

// Two readers share the notes in runs of 64 by their key: each reads whole
// runs of lines, which lie together in the file, and they get about as many.
const QString kHalfCondition = QStringLiteral(" AND (m.ID / 64) % 2 = ?");

// As CAST(ROUND(value * 100) AS INTEGER) in SQLite: half away from zero, and
// values too large to have a fraction left as they are.
qint64 storedHundredths(double value)
{
    double r = value * 100;
    if (r > -4503599627370496.0 && r < 4503599627370496.0)
        r = double(qint64(r + (r < 0 ? -0.5 : 0.5)));
    if (!(r > -9223372036854775808.0)) // NaN too
        return r < 0 ? std::numeric_limits<qint64>::min() : 0;
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return qint64(r);
}

unsigned char foldedByte(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// A–Z as a–z: what NOCASE and lower() fold, and the order NOCASE sorts in.
bool equalFolded(const unsigned char *a, const unsigned char *b, quint32 size)
{
    for (quint32 i = 0; i < size; ++i)
        if (a[i] != b[i] && foldedByte(a[i]) != foldedByte(b[i]))
            return false;
    return true;
}

int compareFolded(const unsigned char *a, quint32 aSize, const unsigned char *b, quint32 bSize)
{
    const quint32 size = std::min(aSize, bSize);
    for (quint32 i = 0; i < size; ++i)
        if (const int d = int(foldedByte(a[i])) - int(foldedByte(b[i])); d != 0)
            return d;
    return aSize < bSize ? -1 : aSize > bSize ? 1 : 0;
}

// A text column of the current line as SQLite hands it over. NULL is kept
// apart from an empty text, as GROUP BY keeps it.
struct TLineText
{
    const unsigned char *bytes = nullptr;
    quint32 size = 0;
    bool null = false;
};

TLineText lineText(sqlite3_stmt *statement, int column)
{
    TLineText t;
    t.null = sqlite3_column_type(statement, column) == SQLITE_NULL; // before reading: that may convert
    t.bytes = sqlite3_column_text(statement, column);
    t.size = quint32(sqlite3_column_bytes(statement, column));
    return t;
}

quint64 foldedHash(const TLineText &text, quint64 hash)
{
    hash = (hash ^ (text.null ? 1u : 2u)) * 1099511628211ull; // FNV-1a
    for (quint32 i = 0; i < text.size; ++i)
        hash = (hash ^ foldedByte(text.bytes[i])) * 1099511628211ull;
    return hash;
}

inline void Prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// One group: its sums, then the product's and the unit's bytes as spelt on the
// newest line. Folding keeps the length of a text, so a newer spelling is
// copied over the old one in place.
struct TGroupRecord
{
    sqlite3_int64 lastId;
    qint64 quantity, amount;
    quint32 productSize, unitSize;
    bool productNull, unitNull;

    unsigned char *product() { return reinterpret_cast<unsigned char *>(this + 1); }
    const unsigned char *product() const { return reinterpret_cast<const unsigned char *>(this + 1); }
    unsigned char *unit() { return product() + productSize; }
    const unsigned char *unit() const { return product() + productSize; }

    bool holds(const TLineText &product, const TLineText &unit) const
    {
        return productSize == product.size && unitSize == unit.size && productNull == product.null &&
               unitNull == unit.null && equalFolded(this->product(), product.bytes, product.size) &&
               equalFolded(this->unit(), unit.bytes, unit.size);
    }

    // Adds lines of this group, the newest of them with this key and spelling.
    void add(sqlite3_int64 id, const TLineText &product, const TLineText &unit, qint64 addedQuantity,
             qint64 addedAmount)
    {
        if (id > lastId) {
            lastId = id;
            if (product.size)
                std::memcpy(this->product(), product.bytes, product.size);
            if (unit.size)
                std::memcpy(this->unit(), unit.bytes, unit.size);
        }
        quantity += addedQuantity;
        amount += addedAmount;
    }
};

// The groups by their folded product and unit. A year of lines at 50 000
// products lands on a group out of cache at nearly every line, so the time is
// the memory each line touches: one slot (hash and record) in an open-addressing
// table doubled at half load, and one record holding sums and key together.
// Records lie one after another in an arena, in the order they were made.
class TGroupTable
{
public:
    static quint64 hashOf(const TLineText &product, const TLineText &unit)
    {
        return foldedHash(unit, foldedHash(product, 14695981039346656037ull)) | 1; // 0 marks an empty slot
    }

    // Hints that a line with this hash comes soon: first its slot is fetched,
    // a step later (the slot in cache by then) the record the slot names.
    void prefetchSlot(quint64 hash) const { Prefetch(&m_slots[hash & (m_slots.size() - 1)]); }
    void prefetchRecord(quint64 hash) const
    {
        // Read through volatile: GCC 12 otherwise drops the loaded offset
        // from the prefetch's address and fetches the arena's first byte.
        const volatile TSlot &s = m_slots[hash & (m_slots.size() - 1)];
        const size_t offset = s.offset;
        Prefetch(m_arena.data() + (s.hash == hash ? offset : 0));
    }

    TGroupRecord &groupOf(quint64 hash, const TLineText &product, const TLineText &unit)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            TSlot &s = m_slots[slot];
            if (s.hash == 0) {
                s.hash = hash;
                s.offset = add(product, unit);
                return record(s.offset);
            }
            if (s.hash == hash) {
                TGroupRecord &g = record(s.offset);
                if (g.holds(product, unit))
                    return g;
            }
        }
    }

    std::vector<const TGroupRecord *> records() const
    {
        std::vector<const TGroupRecord *> all;
        all.reserve(m_count);
        for (size_t offset = 0; offset < m_used; offset += sizeOf(*recordAt(offset)))
            all.push_back(recordAt(offset));
        return all;
    }

private:
    struct TSlot
    {
        quint64 hash = 0;
        size_t offset = 0;
    };

    static size_t sizeOf(const TGroupRecord &g)
    {
        const size_t size = sizeof(TGroupRecord) + g.productSize + g.unitSize;
        return (size + alignof(TGroupRecord) - 1) & ~(alignof(TGroupRecord) - 1);
    }
    const TGroupRecord *recordAt(size_t offset) const
    {
        return std::launder(reinterpret_cast<const TGroupRecord *>(m_arena.data() + offset));
    }
    TGroupRecord &record(size_t offset)
    {
        return *std::launder(reinterpret_cast<TGroupRecord *>(m_arena.data() + offset));
    }

    size_t add(const TLineText &product, const TLineText &unit)
    {
        TGroupRecord head{-1, 0, 0, product.size, unit.size, product.null, unit.null};
        const size_t offset = m_used, size = sizeOf(head);
        if (m_used + size > m_arena.size())
            m_arena.resize(std::max<size_t>(m_arena.size() * 2, m_used + size + 65536));
        auto *g = new (m_arena.data() + offset) TGroupRecord(head);
        if (product.size)
            std::memcpy(g->product(), product.bytes, product.size);
        if (unit.size)
            std::memcpy(g->unit(), unit.bytes, unit.size);
        m_used += size;
        ++m_count;
        return offset;
    }

    void grow()
    {
        std::vector<TSlot> grown(m_slots.size() * 2);
        const size_t mask = grown.size() - 1;
        for (const TSlot &old : m_slots) {
            if (old.hash == 0)
                continue;
            size_t slot = old.hash & mask;
            while (grown[slot].hash != 0)
                slot = (slot + 1) & mask;
            grown[slot] = old;
        }
        m_slots = std::move(grown);
    }

    std::vector<TSlot> m_slots = std::vector<TSlot>(1024);
    // The records' bytes; new[] aligns them for any of our types.
    std::vector<std::byte> m_arena;
    size_t m_used = 0, m_count = 0;
};

// A stepped line, copied out of SQLite's row until it is summed.
struct TPendingLine
{
    std::string product, unit; // capacity kept from line to line
    bool productNull = false, unitNull = false;
    quint64 hash = 0;
    sqlite3_int64 id = 0;
    qint64 quantity = 0, amount = 0;

    void read(sqlite3_stmt *statement)
    {
        const TLineText p = lineText(statement, 1), u = lineText(statement, 2);
        product.assign(reinterpret_cast<const char *>(p.bytes), p.bytes ? p.size : 0);
        unit.assign(reinterpret_cast<const char *>(u.bytes), u.bytes ? u.size : 0);
        productNull = p.null;
        unitNull = u.null;
        hash = TGroupTable::hashOf(p, u);
        id = sqlite3_column_int64(statement, 0);
        quantity = storedHundredths(sqlite3_column_double(statement, 3));
        amount = storedHundredths(sqlite3_column_double(statement, 4));
    }

    void sumInto(TGroupTable &table) const
    {
        const TLineText p{reinterpret_cast<const unsigned char *>(product.data()), quint32(product.size()),
                          productNull};
        const TLineText u{reinterpret_cast<const unsigned char *>(unit.data()), quint32(unit.size()),
                          unitNull};
        table.groupOf(hash, p, u).add(id, p, u, quantity, amount);
    }
};

QString textOf(const unsigned char *bytes, quint32 size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

// As ORDER BY Amount DESC, Product COLLATE NOCASE, ProUnit COLLATE NOCASE: NULL first.
bool sortsBefore(const TGroupRecord *a, const TGroupRecord *b)
{
    if (a->amount != b->amount)
        return a->amount > b->amount;
    if (a->productNull != b->productNull)
        return a->productNull;
    if (const int c = compareFolded(a->product(), a->productSize, b->product(), b->productSize); c != 0)
        return c < 0;
    if (a->unitNull != b->unitNull)
        return a->unitNull;
    return compareFolded(a->unit(), a->unitSize, b->unit(), b->unitSize) < 0;
}

// Reads the lines of one statement into the table; the error text when SQLite failed.
QString sumLines(sqlite3 *db, const QByteArray &sql, const QVariantList &params, TGroupTable &table)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK ||
        !Engine::BindSqlite(statement, params)) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return error.isEmpty() ? QStringLiteral("bind") : error;
    }
    // Lines wait a few steps in a ring before they are summed, their key copied
    // out of SQLite's row: while SQLite steps, the memory of their slot and
    // record is on its way, and the sum finds both in cache.
    std::array<TPendingLine, 8> ring;
    size_t read = 0, summed = 0;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        TPendingLine &line = ring[read++ % ring.size()];
        line.read(statement);
        table.prefetchSlot(line.hash);
        if (read >= 4)
            table.prefetchRecord(ring[(read - 4) % ring.size()].hash);
        if (read - summed == ring.size())
            ring[summed++ % ring.size()].sumInto(table);
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    while (summed < read)
        ring[summed++ % ring.size()].sumInto(table);
    return error;
}

// A read-only connection of its own to the program's file, for a second reader.
class TReader
{
public:
    explicit TReader(sqlite3 *main)
    {
        const char *file = sqlite3_db_filename(main, "main");
        if (!file || !*file ||
            sqlite3_open_v2(file, &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 3000);
    }
    ~TReader()
    {
        if (m_inTransaction)
            run("ROLLBACK");
        sqlite3_close_v2(m_db);
    }
    TReader(const TReader &) = delete;
    TReader &operator=(const TReader &) = delete;

    sqlite3 *handle() const { return m_db; }

    // Starts a read transaction and fixes its snapshot by reading.
    bool beginRead()
    {
        m_inTransaction = run("BEGIN") && run("SELECT 1 FROM sqlite_master LIMIT 1");
        return m_inTransaction;
    }
    void endRead()
    {
        if (m_inTransaction)
            run("ROLLBACK");
        m_inTransaction = false;
    }
    // Changes whenever another connection has committed (inside a read
    // transaction: up to its snapshot); -1 when it cannot be read.
    sqlite3_int64 dataVersion()
    {
        sqlite3_int64 version = -1;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return version;
    }

private:
    bool run(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3 *m_db = nullptr;
    bool m_inTransaction = false;
};

// Both readers in one snapshot: the second's data version, read before the
// first reader starts and again inside its own transaction, shows that no
// commit came between the two starts.
bool beginOneSnapshot(TReader &first, TReader &second)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const sqlite3_int64 before = second.dataVersion();
        if (before >= 0 && first.beginRead()) {
            if (second.beginRead() && second.dataVersion() == before)
                return true;
            second.endRead();
            first.endRead();
        }
    }
    return false;
}

// Adds the other table's groups into this one; the spelling of the newer line wins.
void mergeInto(TGroupTable &table, const TGroupTable &other)
{
    for (const TGroupRecord *o : other.records()) {
        const TLineText product{o->product(), o->productSize, o->productNull};
        const TLineText unit{o->unit(), o->unitSize, o->unitNull};
        table.groupOf(TGroupTable::hashOf(product, unit), product, unit)
            .add(o->lastId, product, unit, o->quantity, o->amount);
    }
}

// Two readers on two connections in one snapshot, each summing half of the
// notes into its own table: a year of lines is read in about half the time on
// two cores. Nothing when the second reader could not start; the caller then
// reads alone.
std::optional<TGroupTable> summedByTwoReaders(sqlite3 *main, const QString &where, const QVariantList &params,
                                              QString *error)
{
    TReader first(main), second(main);
    if (!first.handle() || !second.handle() || !beginOneSnapshot(first, second))
        return std::nullopt;
    const QByteArray sql = kLinesSql.arg(kHalfCondition, where).toUtf8();
    const QVariantList evenParams = QVariantList{0} + params, oddParams = QVariantList{1} + params;
    TGroupTable table, other;
    QString otherError;
    std::thread otherReader([&] { otherError = sumLines(second.handle(), sql, oddParams, other); });
    *error = sumLines(first.handle(), sql, evenParams, table);
    otherReader.join();
    if (error->isEmpty())
        *error = otherError;
    mergeInto(table, other);
    return table;
}

std::optional<QList<TSaleRow>> summedInMemory(sqlite3 *db, const QString &where, const QVariantList &params)
{
    QString error;
    std::optional<TGroupTable> table = summedByTwoReaders(db, where, params, &error);
    if (!table) {
        table.emplace();
        error = sumLines(db, kLinesSql.arg(QString(), where).toUtf8(), params, *table);
    }
    if (!error.isEmpty()) {
        ReportDbError(QStringLiteral("GetQuery"), QSqlError(QString(), error, QSqlError::StatementError));
        return std::nullopt;
    }

    std::vector<const TGroupRecord *> groups = table->records();
    std::sort(groups.begin(), groups.end(), sortsBefore);
    QList<TSaleRow> rows;
    rows.reserve(qsizetype(groups.size()));
    for (const TGroupRecord *g : groups)
        rows.append({textOf(g->product(), g->productSize), textOf(g->unit(), g->unitSize),
                     TDecimal::fromHundredths(g->quantity), TDecimal::fromHundredths(g->amount)});
    return rows;
}

std::optional<QList<TSaleRow>> groupedInDatabase(const QString &where, const QVariantList &params)
{
    QSqlQuery query = GetQuery(SalesGroupedSql(where), params);
    if (!query.isActive())
        return std::nullopt;
    QList<TSaleRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(),
                     TDecimal::fromHundredths(query.value(2).toLongLong()),
                     TDecimal::fromHundredths(query.value(3).toLongLong())});
    return rows;
}

} // namespace

// lower() folds A–Z as NOCASE does, and its keys sort as plain bytes, a fifth
// faster than NOCASE; the spelling is that of the group's last stored line.
QString SalesGroupedSql(const QString &where)
{
    return QStringLiteral(
               "WITH g AS (SELECT MAX(d.ID) AS LastID, %2 AS Product, %3 AS ProUnit, "
               "SUM(CAST(ROUND(d.Num * 100) AS INTEGER)) AS Quantity, "
               "SUM(CAST(ROUND(d.SubTotal * 100) AS INTEGER)) AS Amount "
               "FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO%1 "
               "GROUP BY lower(d.Product), lower(d.ProUnit)) "
               "SELECT Product, ProUnit, Quantity, Amount, COUNT(*) OVER (), SUM(Amount) OVER () FROM g "
               "ORDER BY Amount DESC, Product COLLATE NOCASE, ProUnit COLLATE NOCASE")
        .arg(where, Engine::LastOf(QStringLiteral("d.Product"), QStringLiteral("d.ID")),
             Engine::LastOf(QStringLiteral("d.ProUnit"), QStringLiteral("d.ID")));
}

std::optional<QList<TSaleRow>> SalesByProduct(const QString &where, const QVariantList &params)
{
    if (!CanConnect())
        return std::nullopt;
    if (sqlite3 *db = Engine::SqliteHandle())
        return summedInMemory(db, where, params);
    return groupedInDatabase(where, params);
}
