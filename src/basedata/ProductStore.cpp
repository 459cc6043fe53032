#include "basedata/ProductStore.h"

#include "common/Money.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <optional>

namespace {

constexpr int kPriceColumn = 5;

// The price as it is stored, or nothing (with the error report) when the text
// is not a number. A REAL column would keep such a text as it is.
std::optional<double> storedPrice(const QString &text)
{
    if (const auto cents = CentsFromText(TrimBlanks(text)))
        return CentsToDouble(*cents);
    MsgPlain(DbErrorReport(QStringLiteral("ExecSql"), QStringLiteral("QSqlError (StatementError)"),
                           QStringLiteral("数据类型不匹配: Price = '") + text + QStringLiteral("'")));
    return std::nullopt;
}

} // namespace

bool IsProductPrice(const QString &text)
{
    return CentsFromText(TrimBlanks(text)).has_value();
}

bool ProductExists(const QString &name)
{
    return Exists(QStringLiteral("tb_Product"), QStringLiteral("Name"), name, true);
}

bool InsertProduct(const TProduct &p)
{
    if (!CanConnect())
        return false;
    const auto price = storedPrice(p.Price);
    if (!price)
        return false;
    return InsertSql(
        QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)"),
        {p.Code, p.Name, p.Unit, *price, p.Remark});
}

bool UpdateProduct(const TProduct &p)
{
    if (!CanConnect())
        return false;
    const auto price = storedPrice(p.Price);
    if (!price)
        return false;
    return UpdateSql(
        QStringLiteral(
            "UPDATE tb_Product SET Code = ?, Name = ?, Unit = ?, Price = ?, Remark = ? WHERE ID = ?"),
        {p.Code, p.Name, p.Unit, *price, p.Remark, p.ID});
}

bool DeleteProduct(qint64 id)
{
    return DeleteSql(QStringLiteral("DELETE FROM tb_Product WHERE ID = ?"), {id});
}

TProductListModel::TProductListModel(QObject *parent)
    : TBaseDataModel(QStringLiteral("tb_Product"),
                     {QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Name"),
                      QStringLiteral("Unit"), QStringLiteral("Price"), QStringLiteral("Remark")},
                     {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"),
                      QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("单价"),
                      QStringLiteral("备注")},
                     parent)
{
}

QVariant TProductListModel::displayValue(int column, const QVariant &stored) const
{
    if (column == kPriceColumn)
        return MoneyText(stored.toDouble());
    return TBaseDataModel::displayValue(column, stored);
}
