/*
 * Adds, renames and deletes rows of whichever name list is given, choosing the table through
 * NameListTable(). Each write first checks the connection and gives false when there is none.
 */
#include "basedata/NameListStore.h"

#include "store/ADOHelper.h"

bool InsertName(TNameList list, const QString &name)
{
    if (!CanConnect())
        return false;
    // Only the table name goes into the SQL text; the name itself is a bound value.
    return InsertSql(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(NameListTable(list)), {name});
}

bool UpdateName(TNameList list, qint64 id, const QString &name)
{
    if (!CanConnect())
        return false;
    return UpdateSql(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(NameListTable(list)),
                     {name, id});
}

bool DeleteName(TNameList list, qint64 id)
{
    if (!CanConnect())
        return false;
    return DeleteSql(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(NameListTable(list)), {id});
}

// The two stored columns, ID and Name, appear after the running number, as model columns 1 and 2.
TNameListModel::TNameListModel(TNameList list, const QString &nameHeader, QObject *parent)
    : TBaseDataModel(NameListTable(list), {QStringLiteral("ID"), QStringLiteral("Name")},
                     {QStringLiteral("序号"), QStringLiteral("ID"), nameHeader}, parent)
{
}
