#include "basedata/NameListStore.h"

#include "store/ADOHelper.h"
#include "store/Messages.h"

namespace {

// The table names come from this list only, never from what a user typed.
bool checkedTable(const QString &table)
{
    if (IsNameListTable(table))
        return true;
    MsgPlain(DbErrorReport(QStringLiteral("ExecSql"), QStringLiteral("QSqlError (StatementError)"),
                           QStringLiteral("no such table: ") + table));
    return false;
}

} // namespace

bool IsNameListTable(const QString &table)
{
    static const QStringList lists = {QStringLiteral("tb_ProductUnit"), QStringLiteral("tb_Remark"),
                                      QStringLiteral("tb_Director"), QStringLiteral("tb_Storage"),
                                      QStringLiteral("tb_Accounting")};
    return lists.contains(table);
}

bool InsertName(const QString &table, const QString &name)
{
    if (!CanConnect() || !checkedTable(table))
        return false;
    return InsertSql(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(table), {name});
}

bool UpdateName(const QString &table, qint64 id, const QString &name)
{
    if (!CanConnect() || !checkedTable(table))
        return false;
    return UpdateSql(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(table), {name, id});
}

bool DeleteName(const QString &table, qint64 id)
{
    if (!CanConnect() || !checkedTable(table))
        return false;
    return DeleteSql(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
}

TNameListModel::TNameListModel(const QString &table, const QString &nameHeader, QObject *parent)
    : TBaseDataModel(IsNameListTable(table) ? table : QString(),
                     {QStringLiteral("ID"), QStringLiteral("Name")},
                     {QStringLiteral("序号"), QStringLiteral("ID"), nameHeader}, parent)
{
}
