#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Number and date formatting as report templates write it (Delphi conventions).
// Numbers are rounded half away from zero on their decimal value at fifteen
// significant digits, so 1.005 gives "1.01" and sums of prices do not drift.

enum class TDisplayKind { Text, Numeric, DateTime, Boolean };

// The value with exactly `decimals` fraction digits ("-0.00" never appears).
QString DecimalText(double value, int decimals);

// Delphi FloatToStr: up to fifteen significant digits, no trailing zeros.
QString PlainNumberText(double value);

// Delphi FormatFloat: "0.00", "#,##0.00", "#.##", literal parts, sections "pos;neg;zero".
QString FormatFloat(const QString &pattern, double value);

// Delphi FormatDateTime: yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz
// am/pm, c, t, tt; m right after an hour means minutes; '…' and "…" are literal.
QString FormatDateTime(const QString &pattern, const QDateTime &value);

// Delphi Format with one argument: "%2.2f", "%d", "%n", "%m", "%e", "%g", "%x", "%s",
// with text around them. Nothing when the format holds no such conversion, or
// when a width or precision is above kMaxFormatWidth (then *error says so).
constexpr int kMaxFormatWidth = 255;
std::optional<QString> FormatPrintf(const QString &format, double value, QString *error = nullptr);
