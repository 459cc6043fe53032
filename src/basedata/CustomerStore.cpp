/*
 * Reads and writes the customer table: a name check, insert, update and delete with bound values,
 * the lookups the editor makes while the user types a customer, and the check that a code is not
 * given twice. The customer list model names the six stored columns and the seven headers for
 * TBaseDataModel.
 */
#include "basedata/CustomerStore.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

bool CustomerExists(const QString &customerName)
{
    return Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), customerName, true);
}

bool InsertCustomer(const TCustomer &c)
{
    return InsertSql(
        QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                       "CustomerAddress) VALUES (?, ?, ?, ?, ?)"),
        {c.Code, c.CustomerName, c.CustomerRealName, c.CustomerPhone, c.CustomerAddress});
}

// LIMIT 2 is just enough to tell a single match from several. For example, "AB" that is one
// customer's code and another customer's name returns two rows, and so nothing.
std::optional<TCustomer> FindCustomerByCodeOrName(const QString &text)
{
    const QString key = text.trimmed();
    QSqlQuery query =
        GetQuery(QStringLiteral("SELECT id, Code, CustomerName, CustomerRealName, CustomerPhone, "
                                "CustomerAddress FROM tb_Customer WHERE Code = ? OR CustomerName = ? "
                                "LIMIT 2"),
                 {key, key});
    if (!query.isActive() || !query.next())
        return std::nullopt;
    // The value indexes follow the SELECT list, which matches the order of TCustomer's fields.
    TCustomer c{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).toString(),   query.value(4).toString(), query.value(5).toString()};
    if (query.next())
        return std::nullopt;
    return c;
}

TTypedCustomer LookUpTypedCustomer(const QString &text)
{
    TTypedCustomer typed;
    const QString key = text.trimmed();
    if (key.isEmpty())
        return typed;
    typed.customer = FindCustomerByCodeOrName(key);
    // byCode holds only when the code matches and the name does not. Typing "ZS" for a customer
    // with code "zs" and name "张三" gives true. A customer whose code and name are both "A" gives
    // false.
    typed.byCode = typed.customer && typed.customer->Code.compare(key, Qt::CaseInsensitive) == 0 &&
                   typed.customer->CustomerName.compare(key, Qt::CaseInsensitive) != 0;
    // "%" and "_" in the text are plain characters; only the trailing "%" is a wildcard.
    const QString pattern = Engine::ContainsPattern(key).mid(1);
    // One row is enough, so LIMIT 1. A valid first value means some longer code matches. With
    // codes "zs" and "zs2", typing "zs" finds "zs2" and sets the flag.
    typed.beginsLongerCode =
        GetFirstValue(QStringLiteral("SELECT 1 FROM tb_Customer WHERE %1 AND LENGTH(Code) > ? LIMIT 1")
                          .arg(Engine::ContainsCondition(QStringLiteral("Code"))),
                      {pattern, key.size()})
            .isValid();
    return typed;
}

QString CustomerCodeClash(qint64 id, const QString &code)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return QString();
    // For an existing customer (id > 0), keeping its current code, trimmed and with letter case
    // ignored, is never a clash, even if another row shares it. A new customer (id 0) skips this
    // check.
    if (id > 0 && GetFirstValue(QStringLiteral("SELECT Code FROM tb_Customer WHERE id = ?"), {id})
                          .toString()
                          .trimmed()
                          .compare(key, Qt::CaseInsensitive) == 0)
        return QString();
    // Otherwise this returns the name of the lowest-id other customer with that code; the
    // collation clause applies to the comparison. When no row matches, the invalid value turns
    // into an empty string.
    return GetFirstValue(
               QStringLiteral(
                   "SELECT CustomerName FROM tb_Customer WHERE Code = ?%1 AND id <> ? ORDER BY id LIMIT 1")
                   .arg(Engine::IgnoreCaseCollation()),
               {key, id})
        .toString();
}

bool UpdateCustomer(const TCustomer &c)
{
    return UpdateSql(
        QStringLiteral("UPDATE tb_Customer SET Code = ?, CustomerName = ?, CustomerRealName = ?, "
                       "CustomerPhone = ?, CustomerAddress = ? WHERE id = ?"),
        {c.Code, c.CustomerName, c.CustomerRealName, c.CustomerPhone, c.CustomerAddress, c.id});
}

bool DeleteCustomer(qint64 id)
{
    return DeleteSql(QStringLiteral("DELETE FROM tb_Customer WHERE id = ?"), {id});
}

// There is one header more than there are columns: "序号" heads the running-number column 0.
TCustomerListModel::TCustomerListModel(QObject *parent)
    : TBaseDataModel(QStringLiteral("tb_Customer"),
                     {QStringLiteral("id"), QStringLiteral("Code"), QStringLiteral("CustomerName"),
                      QStringLiteral("CustomerRealName"), QStringLiteral("CustomerPhone"),
                      QStringLiteral("CustomerAddress")},
                     {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"),
                      QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("客户电话"),
                      QStringLiteral("送货地址")},
                     parent)
{
}
