#include "basedata/CustomerStore.h"

#include "store/ADOHelper.h"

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
    TCustomer c{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).toString(),   query.value(4).toString(), query.value(5).toString()};
    if (query.next())
        return std::nullopt;
    return c;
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
