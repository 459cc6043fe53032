#pragma once

#include "basedata/BaseData.h"

#include <QString>
#include <optional>

struct TCustomer
{
    qint64 id = 0;
    QString Code;
    QString CustomerName;
    QString CustomerRealName;
    QString CustomerPhone;
    QString CustomerAddress;
};

// Whether a customer of that name is stored (letter case of A–Z ignored).
bool CustomerExists(const QString &customerName);

// Adds a customer; true when a row was added.
bool InsertCustomer(const TCustomer &customer);

// The one customer whose code or name equals the text (trimmed, letter case
// ignored); nothing when none or several match.
std::optional<TCustomer> FindCustomerByCodeOrName(const QString &text);

// Writes the five texts into the customer with c.id; true when a row changed.
// Another customer may have the same name already.
bool UpdateCustomer(const TCustomer &c);

// Deletes the customer with that id; true when a row was deleted.
bool DeleteCustomer(qint64 id);

// The customers for their window, newest first: "序号", "ID", "助记码",
// "客户名称", "联系人", "客户电话", "送货地址".
class TCustomerListModel : public TBaseDataModel
{
    Q_OBJECT
public:
    explicit TCustomerListModel(QObject *parent = nullptr);
};
