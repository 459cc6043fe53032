#pragma once

#include "delivery/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One product line of a delivery note. Quantity, price and amount are exact
// hundredths, as they are stored.
struct TDeliveryLine
{
    QString Product;
    QString ProUnit;
    TCents Num = 0;
    TCents Price = 0;
    TCents SubTotal = 0;
    QString Remark;
};

// A delivery note: its header and up to fifty lines.
struct TDeliveryNote
{
    static constexpr int MaxLines = 50;

    QString DeliveryNO;
    QDateTime DeliveryDate;
    QString CustomerName;
    QString CustomerRealName;
    QString CustomerPhone;
    QString CustomerAddress;
    TCents TotalMoney = 0;
    QString TotalMoneyBig;
    QString Remark;
    QString CreateRealName;
    QString Director;
    QString Storage;
    QString Accounting;
    QList<TDeliveryLine> Lines;
};

// The texts of one editor row: product, unit, quantity, price, amount, remark.
struct TEditorRow
{
    QString Product, ProUnit, Num, Price, SubTotal, Remark;
};

// The amount of a line while the user types: quantity × price rounded once to
// hundredths. Nothing when it is not to change: either text empty, or the price
// is a lone "-" being typed. A text that is not a number is an error (*error
// names it) and the amount is not changed either.
std::optional<QString> LineAmountText(const QString &quantity, const QString &price, QString *error = nullptr);

// The total of the amounts shown (empty cells skipped), as two-decimal text.
QString TotalAmountText(const QStringList &amounts);

// Takes the filled rows (those with an amount) into lines, trimmed, in order.
// A filled row whose quantity, price or amount is not a number stops with a
// message that names the row (rows count from 1) and no lines.
bool LinesFromEditorRows(const QList<TEditorRow> &rows, QList<TDeliveryLine> &lines, QString *error);

// Quantity as its shortest text (3, 2.5), price and amount with two decimals.
QString QuantityText(TCents num);

// "yyyy-MM-dd HH:mm:ss" as stored, and the list's form (time left out at midnight).
QString StoredDateText(const QDateTime &moment);
QDateTime DateFromStoredText(const QString &text);
QString ListDateText(const QDateTime &moment);
