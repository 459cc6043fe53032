/*
 * Base for list models filled by one parameterised SELECT. runQuery binds and runs the statement
 * and hands the result to QSqlQueryModel only when it succeeded. The column count and header texts
 * come from m_headers rather than from the query, so texts changed through setHeaderData stay when
 * runQuery is called again.
 */
#include "store/SqlListModel.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

TSqlListModel::TSqlListModel(const QStringList &headers, QObject *parent)
    : QSqlQueryModel(parent), m_headers(headers)
{
}

bool TSqlListModel::runQuery(const QString &sql, const QVariantList &params)
{
    if (!CanConnect())
        return false;
    // The query is built on the shared connection and replaces the model's rows only after
    // BindAndRun succeeds. On failure setQuery is never reached, so the old rows stay.
    QSqlQuery query(Database());
    if (!Engine::BindAndRun(query, sql, params)) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        return false;
    }
    setQuery(std::move(query));
    return true;
}

int TSqlListModel::columnCount(const QModelIndex &parent) const
{
    // A flat list: child indexes have no columns, and the top level has as many columns as there
    // are header texts.
    return parent.isValid() ? 0 : m_headers.count();
}

QVariant TSqlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && m_headers.has(section, orientation))
        return m_headers.text(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}

bool TSqlListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Sections that m_headers answers for store the text whatever the role is. Other sections keep
    // the base behaviour.
    if (!m_headers.has(section, orientation))
        return QSqlQueryModel::setHeaderData(section, orientation, value, role);
    m_headers.setText(section, value.toString());
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
