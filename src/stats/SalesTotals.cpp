#include "stats/SalesTotals.h"

#include "store/ADOHelper.h"

#include <QSqlDriver>
#include <QSqlError>

#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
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

sqlite3 *sqliteHandle()
{
    QSqlDatabase db = Database();
    if (!db.isOpen() || db.driverName() != QStringLiteral("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

bool bindAll(sqlite3_stmt *statement, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params[i];
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(statement, i + 1);
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc =
                    sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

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
        !bindAll(statement, params))
        return fail();

    // Lines are read in the order of their notes' dates; the texts stay bytes
    // until the end, and one key buffer serves every line.
    std::unordered_map<std::string, size_t> byKey;
    std::vector<TGroup> groups;
    std::string key;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const char *product = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        const int productSize = sqlite3_column_bytes(statement, 1);
        const char *unit = reinterpret_cast<const char *>(sqlite3_column_text(statement, 2));
        const int unitSize = sqlite3_column_bytes(statement, 2);
        // NULL groups apart from an empty text, as GROUP BY does.
        const bool productNull = sqlite3_column_type(statement, 1) == SQLITE_NULL;
        const bool unitNull = sqlite3_column_type(statement, 2) == SQLITE_NULL;
        key.clear();
        key.push_back(productNull ? '\1' : '\2');
        appendFolded(key, product, productSize);
        key.push_back('\0');
        const size_t unitStart = key.size();
        key.push_back(unitNull ? '\1' : '\2');
        appendFolded(key, unit, unitSize);
        auto [found, added] = byKey.try_emplace(key, groups.size());
        if (added) {
            TGroup g;
            g.productKey = key.substr(1, unitStart - 2);
            g.unitKey = key.substr(unitStart + 1);
            g.productNull = productNull;
            g.unitNull = unitNull;
            groups.push_back(std::move(g));
        }
        TGroup &g = groups[found->second];
        const sqlite3_int64 id = sqlite3_column_int64(statement, 0);
        if (id > g.lastId) {
            g.lastId = id;
            g.product.assign(product ? product : "", size_t(productSize));
            g.unit.assign(unit ? unit : "", size_t(unitSize));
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
// faster than NOCASE; the spelling is that of the group's last stored line
// (SQLite takes bare columns from the MAX row).
QString SalesGroupedSql(const QString &where)
{
    return QStringLiteral(
               "WITH g AS (SELECT MAX(d.ID) AS LastID, d.Product AS Product, d.ProUnit AS ProUnit, "
               "SUM(CAST(ROUND(d.Num * 100) AS INTEGER)) AS Quantity, "
               "SUM(CAST(ROUND(d.SubTotal * 100) AS INTEGER)) AS Amount "
               "FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO%1 "
               "GROUP BY lower(d.Product), lower(d.ProUnit)) "
               "SELECT Product, ProUnit, Quantity, Amount, COUNT(*) OVER (), SUM(Amount) OVER () FROM g "
               "ORDER BY Amount DESC, Product COLLATE NOCASE, ProUnit COLLATE NOCASE")
        .arg(where);
}

std::optional<QList<TSaleRow>> SalesByProduct(const QString &where, const QVariantList &params)
{
    if (!CanConnect())
        return std::nullopt;
    if (sqlite3 *db = sqliteHandle())
        return summedInMemory(db, where, params);
    return groupedInDatabase(where, params);
}
