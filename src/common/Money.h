#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Money, prices and quantities are kept as whole hundredths (cents) so that sums
// never drift. Text always has two decimals, a point, no grouping, a leading
// minus when negative; rounding is half away from zero on the decimal value as
// written, so 1.005 rounds to 1.01 although the double 1.005 lies just below it.

using TCents = qint64;

// Two-decimal text of a number.
QString MoneyText(double amount);
QString MoneyText(TCents cents);

// Rounds a decimal text ("12", "-0.125", "3.", ".5", "1e3") to hundredths.
// Nothing when the text is not a number or does not fit.
std::optional<TCents> CentsFromText(const QString &text);
TCents CentsFromDouble(double amount); // 0 for values that are not finite or do not fit
double CentsToDouble(TCents cents);

// quantity × price, both as typed, rounded once to hundredths (3 × 0.125 = 0.38).
std::optional<TCents> MultiplyToCents(const QString &quantity, const QString &price);

// The amount in Chinese capital figures: every digit with its place, from the
// highest digit down to 分; "负" in front of amounts below zero.
QString MoneyToChinese(double amount);

// The character at a position counted from the right end of a two-decimal text
// (1 = last), "￥" one place beyond the first character, else empty.
QString MoneyDigitAt(const QString &text, int position);

// Adds one to a text of decimal digits, keeping its width unless it runs over
// ("0099" → "0100", "999" → "1000"). No size limit.
QString IncrementDigits(QString digits);

// The nine digit columns of a line amount, Money1 (分) first, Money9 last.
QStringList MoneyDigitColumns(const QString &amountText);
