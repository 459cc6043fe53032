#include "stats/SalesTotals.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

#include <QSqlError>

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const QString kLinesSql =
    QStringLiteral("SELECT d.ID, d.Product, d.ProUnit, CAST(ROUND(d.Num * 100) AS INTEGER), "
                   "CAST(ROUND(d.SubTotal * 100) AS INTEGER) FROM tb_DeliveryMain m "
                   "JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO%1");

// Appends the text with A–Z as a–z in UTF-8 bytes: what NOCASE and lower()
// fold, and the order NOCASE sorts in.
void appendFolded(std::string &to, const char *text, int size)
{
    const size_t start = to.size();
    to.append(text ? text : "", size_t(size));
    for (size_t i = start; i < to.size(); ++i)
        if (to[i] >= 'A' && to[i] <= 'Z')
            to[i] = char(to[i] + ('a' - 'A'));
}

struct TGroup
{
    std::string productKey, unitKey;
    bool productNull = false, unitNull = false;
    sqlite3_int64 lastId = -1;
    std::string product, unit; // as on the most recent line
    TDecimal quantity, amount;
};

// A line's product and unit as SQLite hands them over.
struct TLineKey
{
    const char *product = nullptr, *unit = nullptr;
    int productSize = 0, unitSize = 0;
    bool productNull = false, unitNull = false;
};

unsigned char foldedByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

quint64 foldedHash(const char *text, int size, bool null, quint64 hash)
{
    hash = (hash ^ (null ? 1u : 2u)) * 1099511628211ull; // FNV-1a
    for (int i = 0; i < size; ++i)
        hash = (hash ^ foldedByte(text[i])) * 1099511628211ull;
    return hash;
}

bool equalFolded(const std::string &folded, const char *text, int size)
{
    if (folded.size() != size_t(size))
        return false;
    for (int i = 0; i < size; ++i)
        if (static_cast<unsigned char>(folded[size_t(i)]) != foldedByte(text[i]))
            return false;
    return true;
}

// The groups by their folded product and unit: open addressing over a hash
// and a group index per slot, doubled at half load. At 50 000 products a
// year of lines spends most of its time here; compared with a map of string
// keys this touches one slot and one group per line and builds no key.
class TGroupTable
{
public:
    size_t groupOf(const TLineKey &key, std::vector<TGroup> &groups)
    {
        if ((groups.size() + 1) * 2 > m_hashes.size())
            grow();
        const quint64 hash = hashOf(key);
        const size_t mask = m_hashes.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (m_hashes[slot] == 0) {
                m_hashes[slot] = hash;
                m_groups[slot] = groups.size();
                groups.push_back(newGroup(key));
                return groups.size() - 1;
            }
            if (m_hashes[slot] == hash && matches(groups[m_groups[slot]], key))
                return m_groups[slot];
        }
    }

private:
    static quint64 hashOf(const TLineKey &key)
    {
        const quint64 product =
            foldedHash(key.product, key.productSize, key.productNull, 14695981039346656037ull);
        return foldedHash(key.unit, key.unitSize, key.unitNull, product) | 1; // 0 marks an empty slot
    }
    static bool matches(const TGroup &g, const TLineKey &key)
    {
        return g.productNull == key.productNull && g.unitNull == key.unitNull &&
               equalFolded(g.productKey, key.product, key.productSize) &&
               equalFolded(g.unitKey, key.unit, key.unitSize);
    }
    static TGroup newGroup(const TLineKey &key)
    {
        TGroup g;
        appendFolded(g.productKey, key.product, key.productSize);
        appendFolded(g.unitKey, key.unit, key.unitSize);
        g.productNull = key.productNull;
        g.unitNull = key.unitNull;
        return g;
    }
    void grow()
    {
        std::vector<quint64> hashes(std::max<size_t>(1024, m_hashes.size() * 2), 0);
        std::vector<size_t> indexes(hashes.size(), 0);
        const size_t mask = hashes.size() - 1;
        for (size_t old = 0; old < m_hashes.size(); ++old) {
            if (m_hashes[old] == 0)
                continue;
            size_t slot = m_hashes[old] & mask;
            while (hashes[slot] != 0)
                slot = (slot + 1) & mask;
            hashes[slot] = m_hashes[old];
            indexes[slot] = m_groups[old];
        }
        m_hashes = std::move(hashes);
        m_groups = std::move(indexes);
    }

    std::vector<quint64> m_hashes;
    std::vector<size_t> m_groups;
};

std::optional<QList<TSaleRow>> summedInMemory(sqlite3 *db, const QString &where, const QVariantList &params)
{
    const QByteArray sql = kLinesSql.arg(where).toUtf8();
    sqlite3_stmt *statement = nullptr;
    auto fail = [&] {
        ReportDbError(QStringLiteral("GetQuery"),
                      QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError));
        sqlite3_finalize(statement);
        return std::nullopt;
    };
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK ||
        !Engine::BindSqlite(statement, params))
        return fail();

    // Lines are read in the order of their notes' dates, and each is summed
    // into its group through TGroupTable: no key is built or copied per line.
    std::vector<TGroup> groups;
    TGroupTable table;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        TLineKey key;
        // NULL groups apart from an empty text, as GROUP BY does. The type is
        // asked first: reading the text may convert the value.
        key.productNull = sqlite3_column_type(statement, 1) == SQLITE_NULL;
        key.unitNull = sqlite3_column_type(statement, 2) == SQLITE_NULL;
        key.product = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        key.productSize = sqlite3_column_bytes(statement, 1);
        key.unit = reinterpret_cast<const char *>(sqlite3_column_text(statement, 2));
        key.unitSize = sqlite3_column_bytes(statement, 2);
        TGroup &g = groups[table.groupOf(key, groups)];
        const sqlite3_int64 id = sqlite3_column_int64(statement, 0);
        if (id > g.lastId) {
            g.lastId = id;
            g.product.assign(key.product ? key.product : "", size_t(key.productSize));
            g.unit.assign(key.unit ? key.unit : "", size_t(key.unitSize));
        }
        g.quantity += TDecimal::fromHundredths(sqlite3_column_int64(statement, 3));
        g.amount += TDecimal::fromHundredths(sqlite3_column_int64(statement, 4));
    }
    if (rc != SQLITE_DONE)
        return fail();
    sqlite3_finalize(statement);

    std::sort(groups.begin(), groups.end(), [](const TGroup &a, const TGroup &b) {
        // As ORDER BY Amount DESC, Product COLLATE NOCASE, ProUnit COLLATE NOCASE: NULL first.
        if (a.amount != b.amount)
            return a.amount > b.amount;
        if (a.productNull != b.productNull)
            return a.productNull;
        if (const int c = a.productKey.compare(b.productKey); c != 0) // bytes, as NOCASE
            return c < 0;
        if (a.unitNull != b.unitNull)
            return a.unitNull;
        return a.unitKey.compare(b.unitKey) < 0;
    });
    QList<TSaleRow> rows;
    rows.reserve(groups.size());
    for (const TGroup &g : groups)
        rows.append(
            {QString::fromStdString(g.product), QString::fromStdString(g.unit), g.quantity, g.amount});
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
