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

// How the editor reads its customer box while the user types: the one customer
// whose code or name is the text (as FindCustomerByCodeOrName), whether it was
// the code that matched, and whether the text also begins a longer code, so that
// the next letter may still name another customer.
struct TTypedCustomer
{
    std::optional<TCustomer> customer;
    bool byCode = false;
    bool beginsLongerCode = false;
};
TTypedCustomer LookUpTypedCustomer(const QString &text);

// When giving customer id (0: a new one) this code would make two customers
// share it, the name of the one that has it already (letter case ignored);
// else empty. A shared code names neither customer when typed in the editor. A
// code the customer already has stays allowed, even where an older file or an
// import gave it to two.
QString CustomerCodeClash(qint64 id, const QString &code);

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
