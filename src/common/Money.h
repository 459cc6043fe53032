#pragma once

#include "common/Decimal.h"

#include <QString>
#include <QStringList>

// Texts of amounts: two decimals, a point, no grouping, a leading minus when
// negative; the amount in Chinese capital figures; the digit columns of the
// printed forms.

// Two-decimal text of a stored number, rounded half away from zero on the
// decimal the double was written as (any size).
QString MoneyText(double amount);

// The amount in Chinese capital figures: every digit with its place, from the
// highest digit down to 分; "负" in front of amounts below zero.
QString MoneyToChinese(double amount);
QString MoneyToChinese(TDecimal amount);

// The character at a position counted from the right end of a two-decimal text
// (1 = last), "￥" one place beyond the first character, else empty.
QString MoneyDigitAt(const QString &text, int position);

// The nine digit columns of a line amount, Money1 (分) first, Money9 last.
QStringList MoneyDigitColumns(const QString &amountText);

// Whether the nine digit columns hold the amount's two-decimal text whole (up
// to 9999999.99; the sign of a negative amount takes a column of its own).
bool FitsDigitBoxes(const QString &amountText);
