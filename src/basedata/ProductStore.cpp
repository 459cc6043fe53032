/*
 * Product storage: parsing a typed price, checking a name, insert, update and delete, and keeping
 * the unit list up to date. The ...WithUnit variants run the product write and the unit insert in
 * one transaction. The list model reformats only the price column.
 */
#include "basedata/ProductStore.h"

#include "basedata/NameListStore.h"
#include "common/Money.h"
#include "store/ADOHelper.h"

namespace {

// This is a model column: 0 running number, 1 ID, 2 Code, 3 Name, 4 Unit, 5 Price.
constexpr int kPriceColumn = 5;

} // namespace

std::optional<TDecimal> ProductPriceFromText(const QString &text)
{
    // The blanks are trimmed first, so " 3.5 " parses just as "3.5" does.
    return TDecimal::fromText(TrimBlanks(text));
}

bool ProductExists(const QString &name)
{
    return Exists(QStringLiteral("tb_Product"), QStringLiteral("Name"), name, true);
}

bool InsertProduct(const TProduct &p)
{
    if (!CanConnect())
        return false;
    // The decimal price is bound as a double.
    return InsertSql(
        QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)"),
        {p.Code, p.Name, p.Unit, p.Price.toDouble(), p.Remark});
}

bool AddProductUnit(const QString &unit)
{
    const QString name = TrimBlanks(unit);
    // An empty or already listed unit counts as success, so storeWithUnit still commits the
    // product.
    if (name.isEmpty() || NameExists(TNameList::ProductUnit, name))
        return true;
    return InsertName(TNameList::ProductUnit, name);
}

namespace {

// The product through store, and its unit into the unit list, both or neither.
bool storeWithUnit(bool (*store)(const TProduct &), const TProduct &p)
{
    TTransaction transaction;
    // The && chain sets the order. The transaction must be open, the product is written before its
    // unit, and commit runs only if both steps succeeded. On any false the transaction is never
    // committed.
    return transaction.isOpen() && store(p) && AddProductUnit(p.Unit) && transaction.commit();
}

} // namespace

bool InsertProductWithUnit(const TProduct &p)
{
    return storeWithUnit(InsertProduct, p);
}

bool UpdateProductWithUnit(const TProduct &p)
{
    return storeWithUnit(UpdateProduct, p);
}

bool UpdateProduct(const TProduct &p)
{
    if (!CanConnect())
        return false;
    return UpdateSql(
        QStringLiteral(
            "UPDATE tb_Product SET Code = ?, Name = ?, Unit = ?, Price = ?, Remark = ? WHERE ID = ?"),
        {p.Code, p.Name, p.Unit, p.Price.toDouble(), p.Remark, p.ID});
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
    // Only the price column goes through MoneyText(). Every other column falls back to plain text.
    if (column == kPriceColumn)
        return MoneyText(stored.toDouble());
    return TBaseDataModel::displayValue(column, stored);
}
