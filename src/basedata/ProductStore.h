#pragma once

#include "basedata/BaseData.h"
#include "common/Decimal.h"

#include <QString>
#include <optional>

// A product as its window and the import hand it over.
struct TProduct
{
    qint64 ID = 0;
    QString Code;
    QString Name;
    QString Unit;
    TDecimal Price;
    QString Remark;
};

// The price a typed text stands for, rounded to hundredths; nothing when it is
// no number ("-", "." and "-." are not). Blanks around it do not count.
std::optional<TDecimal> ProductPriceFromText(const QString &text);

// Whether a product of that name is stored (letter case of A–Z ignored).
bool ProductExists(const QString &name);

// Adds a product; true when a row was added.
bool InsertProduct(const TProduct &p);

// Puts a product's unit into the unit list (产品单位), trimmed, unless it is
// empty or listed already (letter case of A–Z ignored), so the unit is offered
// from then on. True when the unit is listed afterwards or there is none.
bool AddProductUnit(const QString &unit);

// Adds or changes the product with its unit put into the unit list, in one
// transaction: a product's unit is offered from then on, wherever the product
// came from (the product window, an import).
bool InsertProductWithUnit(const TProduct &p);
bool UpdateProductWithUnit(const TProduct &p);

// Writes the five values into the product with p.ID; true when a row changed.
// Another product may have the same name already.
bool UpdateProduct(const TProduct &p);

// Deletes the product with that ID; true when a row was deleted.
bool DeleteProduct(qint64 id);

// The products for their window, newest first: "序号", "ID", "助记码",
// "产品名称", "单位", "单价" (two decimals), "备注".
class TProductListModel : public TBaseDataModel
{
    Q_OBJECT
public:
    explicit TProductListModel(QObject *parent = nullptr);

protected:
    QVariant displayValue(int column, const QVariant &stored) const override;
};
