#include "delivery/ProductPickerModel.h"

#include "delivery/Money.h"
#include "store/ADOHelper.h"
#include "store/Lookups.h"

TProductPickerModel::TProductPickerModel(QObject *parent)
    : QSqlQueryModel(parent), m_headers{QStringLiteral("序号"),       QStringLiteral("助记码"),
                                        QStringLiteral("名称及规格"), QStringLiteral("单位"),
                                        QStringLiteral("单价"),       QStringLiteral("明细备注")}
{
}

bool TProductPickerModel::search(const QString &text)
{
    if (!CanConnect())
        return false;
    QVariantList params;
    QSqlQuery query(Database());
    query.prepare(ProductSearchSql(text, params));
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec()) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        return false;
    }
    setQuery(std::move(query));
    return true;
}

int TProductPickerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TProductPickerModel::textAt(int row, int column) const
{
    return data(index(row, column)).toString();
}

QVariant TProductPickerModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case ColCode:
        case ColName:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case ColPrice:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
    }
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    if (index.column() == ColNo)
        return index.row() + 1;
    const QVariant value = QSqlQueryModel::data(index, role);
    return index.column() == ColPrice ? QVariant(MoneyText(value.toDouble())) : value;
}

QVariant TProductPickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QSqlQueryModel::headerData(section, orientation, role);
}

bool TProductPickerModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                        int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return QSqlQueryModel::setHeaderData(section, orientation, value, role);
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
