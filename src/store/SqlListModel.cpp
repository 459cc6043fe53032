#include "store/SqlListModel.h"

#include "store/ADOHelper.h"

TSqlListModel::TSqlListModel(const QStringList &headers, QObject *parent)
    : QSqlQueryModel(parent), m_headers(headers)
{
}

bool TSqlListModel::runQuery(const QString &sql, const QVariantList &params)
{
    if (!CanConnect())
        return false;
    QSqlQuery query(Database());
    query.prepare(sql);
    for (const QVariant &value : params)
        query.addBindValue(value);
    if (!query.exec()) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        return false;
    }
    setQuery(std::move(query));
    return true;
}

int TSqlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant TSqlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QSqlQueryModel::headerData(section, orientation, role);
}

bool TSqlListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return QSqlQueryModel::setHeaderData(section, orientation, value, role);
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
