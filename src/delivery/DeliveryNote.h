#pragma once

#include "common/Money.h"
#include "common/StoredDate.h"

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
    TDecimal Num;
    TDecimal Price;
    TDecimal SubTotal;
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
    TDecimal TotalMoney;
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

// The amount of a line while the user types. Nothing when it is not to change:
// either text empty, or the price is a lone "-" being typed. A text that is not
// a number is an error (*error names it) and the amount is not changed either.
std::optional<QString> LineAmountText(const QString &quantity, const QString &price,
                                      QString *error = nullptr);

// What a quantity or price cell shows once left: the value rounded to
// hundredths (quantity in its shortest form, price with two decimals). A text
// that is not a number stays as typed, so that saving can name it.
QString NormalizedQuantityText(const QString &typed);
QString NormalizedPriceText(const QString &typed);

// The total of the amounts shown (empty cells skipped), as two-decimal text.
QString TotalAmountText(const QStringList &amounts);

// Whether nothing but blanks was typed into the row.
bool IsBlankRow(const TEditorRow &row);

// Takes every row that is not blank into a line, trimmed, in order, with its
// amount computed anew from quantity and price. A row with anything typed into
// it but no product name, no quantity or no price, or one that is not a number, stops with a
// message that names the row (rows count from 1) and what is wrong, and no
// lines: a delivered item must never drop out of a note unseen.
bool LinesFromEditorRows(const QList<TEditorRow> &rows, QList<TDeliveryLine> &lines, QString *error);

// The sum of the lines' amounts.
TDecimal TotalOfLines(const QList<TDeliveryLine> &lines);

// Why the note cannot be stored as a note (it has no line); empty when it can.
QString NoteProblem(const TDeliveryNote &note);

// The amounts of the note, line amounts and total, that the nine digit boxes of
// a printed form cannot hold whole (their highest digits would be missing),
// each described for a question to the user ("第 N 行的金额 …", "合计 …").
QStringList DigitBoxOverflows(const TDeliveryNote &note);
