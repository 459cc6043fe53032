#pragma once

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
