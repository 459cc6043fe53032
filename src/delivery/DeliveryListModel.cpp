#include "delivery/DeliveryListModel.h"

#include "store/ADOHelper.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {

enum Column {
    ColNo,
    ColDeliveryNO,
    ColDate,
    ColTotal,
    ColCustomer,
    ColContact,
    ColPhone,
    ColAddress,
    ColRemark,
    ColMaker
};

// The stored columns behind ColDeliveryNO … ColMaker, after the ID.
const QString kColumns = QStringLiteral("ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, "
                                        "CustomerRealName, CustomerPhone, CustomerAddress, Remark, "
                                        "CreateRealName");

Qt::Alignment alignmentOf(int column)
{
    switch (column) {
    case ColTotal:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColCustomer:
    case ColPhone:
    case ColMaker:
        return Qt::AlignLeft | Qt::AlignVCenter;
    default:
        return Qt::AlignCenter;
    }
}

} // namespace

TDeliveryListModel::TDeliveryListModel(QObject *parent) : THeaderedTableModel(headers(), parent) {}

const QStringList &TDeliveryListModel::headers()
{
    static const QStringList texts = {QStringLiteral("序号"),       QStringLiteral("送货单号"),
                                      QStringLiteral("送货日期"),   QStringLiteral("总金额"),
                                      QStringLiteral("客户名称"),   QStringLiteral("联 系 人"),
                                      QStringLiteral("客户电话"),   QStringLiteral("送货地址"),
                                      QStringLiteral("送货单备注"), QStringLiteral("经手人")};
    return texts;
}

const QList<int> &TDeliveryListModel::columnWidths()
{
    static const QList<int> widths = {50, 130, 130, 90, 200, 80, 100, 150, 120, 80};
    return widths;
}

bool TDeliveryListModel::refresh(const TDeliveryQuery &query)
{
    // A search finds its notes at once through the index; the list then reads
    // them by key.
    std::optional<QList<qint64>> found = FindDeliveryKeys(query);
    bool ok = found.has_value();
    const int total = found ? int(found->size()) : CountDeliveries(query, &ok);
    if (!ok)
        return false;
    beginResetModel();
    m_found = std::move(found);
    m_query = query;
    m_values.clear();
    m_condition = DeliveryQueryCondition(query, m_values);
    m_total = total;
    m_pages.clear();
    m_pageUse.clear();
    m_bounds.clear();
    endResetModel();
    return true;
}

// The IDs of a page, newest first: read on from a neighbouring page's bound
// when one is known, else counted through the key index from the nearest
// known page above or below, or from either end of the list.
QList<qint64> TDeliveryListModel::pageKeys(int number) const
{
    const int start = number * kPageRows;
    const int rows = std::min(kPageRows, m_total - start);
    if (rows <= 0)
        return {};
    if (m_found)
        return m_found->mid(start, rows);

    // Downwards: keys below `below` (or from the top), skipping `skip` rows.
    // Upwards: keys above `above` (or from the bottom), skipping `skip` rows.
    bool downwards = true;
    std::optional<qint64> bound;
    qint64 skip = start;
    auto consider = [&](bool down, std::optional<qint64> key, qint64 rowsToSkip) {
        if (rowsToSkip >= 0 && rowsToSkip < skip) {
            downwards = down;
            bound = key;
            skip = rowsToSkip;
        }
    };
    consider(false, std::nullopt, qint64(m_total) - start - rows);
    auto above = m_bounds.lowerBound(number); // first known page at or after `number`
    if (above != m_bounds.end())
        consider(false, above.value().first,
                 qint64(above.key() - number - 1) * kPageRows + (kPageRows - rows));
    if (above != m_bounds.begin()) {
        const auto before = std::prev(above);
        consider(true, before.value().last, qint64(number - before.key() - 1) * kPageRows);
    }

    QString sql = QStringLiteral("SELECT ID FROM tb_DeliveryMain WHERE 1 = 1") + m_condition;
    QVariantList values = m_values;
    if (bound) {
        sql += downwards ? QStringLiteral(" AND ID < ?") : QStringLiteral(" AND ID > ?");
        values.append(*bound);
    }
    sql += downwards ? QStringLiteral(" ORDER BY ID DESC") : QStringLiteral(" ORDER BY ID ASC");
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    values << rows << skip;
    QSqlQuery query = GetQuery(sql, values);
    QList<qint64> keys;
    while (query.isActive() && query.next())
        keys.append(query.value(0).toLongLong());
    if (!downwards)
        std::reverse(keys.begin(), keys.end());
    return keys;
}

// The rows of the keys, in their order; the date condition keeps the range
// read by key, not by the date index.
QList<TDeliveryListModel::TRow> TDeliveryListModel::rowsOfKeys(const QList<qint64> &keys) const
{
    if (keys.isEmpty())
        return {};
    QVariantList values;
    QString sql = QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM tb_DeliveryMain WHERE ");
    if (m_query.isPlainFilter()) {
        // The listed notes lie close together: the range of keys, less the
        // notes of other days.
        sql += QStringLiteral("ID BETWEEN ? AND ?");
        values << keys.last() << keys.first();
        const auto [from, to] = FilterRange(m_query.filter);
        if (!from.isEmpty()) {
            sql += QStringLiteral(" AND +DeliveryDate BETWEEN ? AND ?");
            values << from << to;
        }
    } else {
        // Found notes may lie far apart: exactly these keys.
        sql += QStringLiteral("ID IN (") +
               QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (qint64 key : keys)
            values << key;
    }
    QSqlQuery query = GetQuery(sql, values);
    QHash<qint64, TRow> byKey;
    while (query.isActive() && query.next()) {
        TRow row;
        row.reserve(ColMaker + 1);
        for (int c = 0; c <= ColMaker; ++c)
            row.append(query.value(c));
        byKey.insert(row[0].toLongLong(), row);
    }
    QList<TRow> rows;
    rows.reserve(keys.size());
    for (qint64 key : keys)
        rows.append(byKey.value(key, TRow(ColMaker + 1)));
    return rows;
}

const QList<TDeliveryListModel::TRow> *TDeliveryListModel::page(int number) const
{
    auto found = m_pages.find(number);
    if (found == m_pages.end()) {
        const QList<qint64> keys = pageKeys(number);
        if (keys.isEmpty())
            return nullptr;
        m_bounds.insert(number, {keys.first(), keys.last()});
        if (m_pages.size() >= kKeptPages)
            m_pages.remove(m_pageUse.takeFirst());
        found = m_pages.insert(number, rowsOfKeys(keys));
    } else {
        m_pageUse.removeOne(number);
    }
    m_pageUse.append(number);
    return &found.value();
}

QString TDeliveryListModel::deliveryNOAt(int row) const
{
    return data(index(row, ColDeliveryNO), Qt::EditRole).toString();
}

int TDeliveryListModel::rowOfDeliveryNO(const QString &deliveryNO)
{
    QSqlQuery key =
        GetQuery(QStringLiteral("SELECT ID FROM tb_DeliveryMain WHERE DeliveryNO = ?") + m_condition,
                 QVariantList{deliveryNO} + m_values);
    if (!key.isActive() || !key.next())
        return -1;
    if (m_found)
        return int(m_found->indexOf(key.value(0).toLongLong()));
    // Its row is the number of listed notes with a higher key.
    QSqlQuery above =
        GetQuery(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE ID > ?") + m_condition,
                 QVariantList{key.value(0)} + m_values);
    if (!above.isActive() || !above.next())
        return -1;
    const int row = above.value(0).toInt();
    return row < m_total ? row : -1;
}

int TDeliveryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_total;
}

QVariant TDeliveryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_total)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(index.column()));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (index.column() == ColNo)
        return index.row() + 1;
    const QList<TRow> *rows = page(index.row() / kPageRows);
    const int at = index.row() % kPageRows;
    if (!rows || at >= rows->size())
        return QVariant();
    const QVariant value = (*rows)[at].value(index.column());
    if (role == Qt::EditRole)
        return value;
    switch (index.column()) {
    case ColDate:
        return ListDateTextOfStored(value.toString());
    case ColTotal:
        return MoneyText(value.toDouble());
    default:
        return value;
    }
}
