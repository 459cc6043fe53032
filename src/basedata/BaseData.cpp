/*
 * Trims blanks and control characters from typed text, and backs the list models of the base-data
 * windows. refresh() checks the table and every column against the schema, counts the rows, then
 * runs one query whose first result column is only a placeholder. data() fills that column with
 * the running number, gives each column its alignment, and passes the other cells through
 * displayValue() so that a subclass can change how stored values are shown. m_total changes only
 * after the query succeeds, so a failed read leaves the shown total as it was.
 */
#include "basedata/BaseData.h"

#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "store/Schema.h"

#include <QSqlQuery>

// Two indexes move in from both ends past every character with a code of 0x20 or less. For
// example, "  \tab c\n" becomes "ab c". All-blank text gives an empty string because start reaches
// end.
QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 0x20)
        ++start;
    while (end > start && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

TBaseDataModel::TBaseDataModel(const QString &table, const QStringList &columns, const QStringList &headers,
                               QObject *parent)
    : TSqlListModel(headers, parent), m_table(table), m_columns(columns)
{
    // There is one alignment for each header, and so for each model column, the running number
    // included. data() returns nothing for any column beyond this list.
    m_alignments.fill(Qt::AlignLeft | Qt::AlignVCenter, headers.size());
}

bool TBaseDataModel::refresh()
{
    if (!CanConnect())
        return false;
    // The names go into the SQL text as they are, so each one must be a known name of the schema
    // first. A single unknown column reports the table as missing and nothing is read.
    bool known = Schema::IsTable(m_table);
    for (const QString &column : m_columns)
        known = known && Schema::IsColumn(m_table, column);
    if (!known) {
        MsgPlain(DbErrorReport(QStringLiteral("GetQuery"), QStringLiteral("QSqlError (StatementError)"),
                               QStringLiteral("no such table: ") + m_table));
        return false;
    }
    // The total is counted on its own because rows are fetched only as the view scrolls, so the
    // model's row count can be smaller than the table.
    const QVariant count = GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_table));
    if (!count.isValid())
        return false;
    // Column 0 is a placeholder for the running number that data() gives.
    const QString sql = QStringLiteral("SELECT 0, %1 FROM %2 ORDER BY %3 DESC")
                            .arg(m_columns.join(", "), m_table, m_columns[0]);
    if (!runQuery(sql, {}))
        return false;
    m_total = count.toInt();
    return true;
}

QString TBaseDataModel::textAt(int row, int column) const
{
    return data(index(row, column)).toString();
}

void TBaseDataModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < m_alignments.size())
        m_alignments[column] = alignment;
}

QVariant TBaseDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_alignments.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[index.column()]);
    if (role != Qt::DisplayRole)
        return TSqlListModel::data(index, role);
    // The number comes from the row's position in the current order, so row 0 shows "1" whatever
    // its key is.
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return displayValue(index.column(), TSqlListModel::data(index, role));
}

// Returns the stored value as text. TProductListModel overrides this to format its price column.
QVariant TBaseDataModel::displayValue(int, const QVariant &stored) const
{
    return stored.toString();
}
