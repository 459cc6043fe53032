/*
 * Reads name lists and products from the tables through ADOHelper's query calls, one fresh SELECT
 * for each call; the tables of the name lists come from NameListTable.
 */
#include "store/Lookups.h"

#include "common/Money.h"
#include "store/ADOHelper.h"

bool NameExists(TNameList list, const QString &name)
{
    return Exists(NameListTable(list), QStringLiteral("Name"), name, true);
}

QStringList NewestNames(TNameList list)
{
    // The table name is written into the text because a name cannot be bound; only NameListTable's
    // result goes there.
    return GetFirstColumn(
        QStringLiteral("SELECT Name FROM %1 ORDER BY ID DESC LIMIT 30").arg(NameListTable(list)));
}

QStringList GetProductUnitList()
{
    return GetFirstColumn(
        QStringLiteral("SELECT Name FROM %1 ORDER BY ID").arg(NameListTable(TNameList::ProductUnit)));
}
QStringList GetRemarkList()
{
    return GetFirstColumn(
        QStringLiteral("SELECT Name FROM %1 ORDER BY ID").arg(NameListTable(TNameList::Remark)));
}
QStringList AllCustomerNames()
{
    return GetFirstColumn(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY id"));
}
QStringList AllRealNames()
{
    return GetFirstColumn(QStringLiteral("SELECT RealName FROM tb_User ORDER BY ID"));
}

QString ProductSearchSql(const QString &text, QVariantList &params)
{
    const QString trimmed = text.trimmed();
    QString sql = QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product");
    params.clear();
    if (!trimmed.isEmpty()) {
        // The trimmed text is not escaped, so a typed "%" or "_" works as a wildcard; for "ab" the
        // pattern is "%ab%".
        const QString pattern = '%' + trimmed + '%';
        sql += QStringLiteral(" WHERE Code LIKE ? OR Name LIKE ?");
        // The statement has two markers, so the same pattern is bound twice, once for Code and
        // once for Name.
        params = {pattern, pattern};
    }
    return sql + QStringLiteral(" ORDER BY ID DESC");
}

QList<TProductHit> SearchProducts(const QString &text, bool *ok)
{
    QVariantList params;
    const QString sql = ProductSearchSql(text, params);
    QSqlQuery query = GetQuery(sql, params);
    if (ok)
        *ok = query.isActive();
    QList<TProductHit> hits;
    // isActive is checked so that a failed query gives an empty list; columns 1 to 5 fill the hit
    // in order, and the price goes through MoneyText.
    while (query.isActive() && query.next())
        hits.append({query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                     MoneyText(query.value(4).toDouble()), query.value(5).toString()});
    return hits;
}
