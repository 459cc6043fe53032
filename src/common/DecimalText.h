#pragma once

#include <QString>
#include <optional>

// Decimal numbers as digit texts, for rounding and multiplying exactly whatever
// their size: the decimal type and the money texts are built on them, and the
// delivery numbers count on with IncrementDigits.

struct TDecimalText
{
    bool negative = false;
    QString integer;  // no leading zeros beyond one
    QString fraction; // any length
};

// Accepts blanks around [sign] digits [. digits] [e|E [sign] digits]; at least one digit.
std::optional<TDecimalText> ParseDecimalText(const QString &text);

// The shortest decimal text that reads back as the same double: what the user
// typed. Zero for values that are not finite.
TDecimalText DecimalTextOfDouble(double value);

// The magnitude rounded half away from zero to two decimals, as digits with a point.
QString RoundedMagnitude(const TDecimalText &d);

// RoundedMagnitude with a leading minus when negative and not rounded to zero.
QString RoundedSignedText(const TDecimalText &d);

// The exact product of two decimals.
TDecimalText ExactProduct(const TDecimalText &a, const TDecimalText &b);

// Adds one to a text of decimal digits, keeping its width unless it runs over
// ("0099" → "0100", "999" → "1000"). No size limit.
QString IncrementDigits(QString digits);
