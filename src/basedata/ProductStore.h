#pragma once

#include "basedata/BaseData.h"

#include <QString>

// A product as its window and the import hand it over. The price is the text
// as typed; it is stored as a number rounded to hundredths.
struct TProduct
{
    qint64 ID = 0;
    QString Code;
    QString Name;
    QString Unit;
    QString Price;
    QString Remark;
};

// Whether a typed price is a number the store can keep ("-", "." and "-." are
// not); blanks around it do not count.
bool IsProductPrice(const QString &text);

// Whether a product of that name is stored (letter case of A–Z ignored).
bool ProductExists(const QString &name);

// Adds a product; true when a row was added. A price that is not a number is
// refused with the database error report, and nothing is written.
bool InsertProduct(const TProduct &p);

// Writes the five values into the product with p.ID; true when a row changed.
// The price is checked as for InsertProduct. Another product may have the same
// name already.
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
