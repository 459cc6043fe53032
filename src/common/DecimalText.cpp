/*
 * Parses, rounds and multiplies decimal numbers kept as digit strings, so no value is bound by
 * binary floating point or a fixed width. Parsing turns a typed text into sign, integer digits and
 * fraction digits with any exponent already applied to the point. That form feeds the two-decimal
 * rounding and the long multiplication, and IncrementDigits supplies the carry for rounding up.
 */
#include "common/DecimalText.h"

#include <QList>
#include <QLocale>
#include <cmath>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// Longer texts are no amount anyone types; they are refused rather than
// multiplied digit by digit.
constexpr qsizetype kMaxNumberText = 64;

void dropLeadingZeros(TDecimalText &d)
{
    // One digit is kept, so "000" becomes "0"; the empty check covers texts like ".5", whose
    // integer part is empty.
    while (d.integer.size() > 1 && d.integer.startsWith('0'))
        d.integer.remove(0, 1);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
}

// The digits without zeros at either end, and how many of them lie after the
// point (negative: that many zeros follow the digits).
QString significantDigits(const TDecimalText &d, qsizetype &fractionSize)
{
    const QString digits = d.integer + d.fraction;
    fractionSize = d.fraction.size();
    qsizetype end = digits.size();
    // end > 1 keeps at least one digit, so zero yields "0".
    while (end > 1 && digits[end - 1] == '0')
        --end;
    // Example: 1.2300 gives "12300" with 4 decimals, and trimming two zeros leaves "123" with 2;
    // 1200 gives "12" with -2, meaning two zeros follow.
    fractionSize -= digits.size() - end;
    qsizetype begin = 0;
    // Leading zeros are dropped without touching fractionSize, which counts from the right end.
    while (begin < end - 1 && digits[begin] == '0')
        ++begin;
    return digits.mid(begin, end - begin);
}

} // namespace

std::optional<TDecimalText> ParseDecimalText(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.size() > kMaxNumberText)
        return std::nullopt;
    TDecimalText d;
    qsizetype i = 0;
    // Only one sign is accepted; "+-1" then fails the final end check.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        d.negative = text[i++] == '-';
    while (i < text.size() && isAsciiDigit(text[i]))
        d.integer += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            d.fraction += text[i++];
    }
    if (d.integer.isEmpty() && d.fraction.isEmpty())
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            expNegative = text[i++] == '-';
        QString digits;
        while (i < text.size() && isAsciiDigit(text[i]))
            digits += text[i++];
        // At most four exponent digits, so the zero padding below stays under ten thousand
        // characters.
        if (digits.isEmpty() || digits.size() > 4)
            return std::nullopt;
        exponent = digits.toLong() * (expNegative ? -1 : 1);
    }
    if (i != text.size())
        return std::nullopt;

    // Shift the point by the exponent.
    QString all = d.integer + d.fraction;
    // Example: "1.25e-3" gives all "125" and point -2; two zeros are prepended, the integer
    // becomes "" and then "0", and the fraction is "00125". For "3e2", point 3 exceeds the size,
    // so the result is "300".
    qsizetype point = d.integer.size() + exponent;
    if (point < 0) {
        all = QString(-point, '0') + all;
        point = 0;
    } else if (point > all.size()) {
        all += QString(point - all.size(), '0');
    }
    d.integer = all.left(point);
    d.fraction = all.mid(point);
    dropLeadingZeros(d);
    return d;
}

TDecimalText DecimalTextOfDouble(double value)
{
    const TDecimalText zero{false, QStringLiteral("0"), QString()};
    if (!std::isfinite(value))
        return zero;
    // The shortest round-trip form gives 2.675 as "2.675", not its binary expansion; its 'g'
    // exponent is accepted by the parser.
    return ParseDecimalText(QString::number(value, 'g', QLocale::FloatingPointShortest)).value_or(zero);
}

QString RoundedMagnitude(const TDecimalText &d)
{
    // Only the third decimal decides, which is exact for half away from zero. Example: 1.005 gives
    // "100", and the third digit '5' makes it "101", which is "1.01".
    const QString fraction = d.fraction.leftJustified(3, '0');
    QString hundredths = d.integer + fraction.left(2);
    if (fraction[2] >= '5')
        hundredths = IncrementDigits(hundredths);
    if (hundredths.size() < 3)
        hundredths = hundredths.rightJustified(3, '0');
    return hundredths.left(hundredths.size() - 2) + '.' + hundredths.right(2);
}

QString RoundedSignedText(const TDecimalText &d)
{
    const QString magnitude = RoundedMagnitude(d);
    // A negative value that rounds to zero loses its sign: -0.004 gives "0.00".
    const bool zero = magnitude == QStringLiteral("0.00");
    return (d.negative && !zero ? QStringLiteral("-") : QString()) + magnitude;
}

TDecimalText ExactProduct(const TDecimalText &a, const TDecimalText &b)
{
    // Long multiplication on the significant digits; zeros at either end of a
    // factor (an exponent makes thousands) only shift the point.
    qsizetype aFraction = 0, bFraction = 0;
    const QString aDigits = significantDigits(a, aFraction);
    const QString bDigits = significantDigits(b, bFraction);
    // An n-digit by m-digit product has at most n+m digits; column i+j+1 leaves index 0 free for
    // the final carry.
    QList<int> product(aDigits.size() + bDigits.size(), 0);
    for (qsizetype i = aDigits.size() - 1; i >= 0; --i)
        for (qsizetype j = bDigits.size() - 1; j >= 0; --j)
            product[i + j + 1] += (aDigits[i].unicode() - '0') * (bDigits[j].unicode() - '0');
    // Carries are settled right to left after all column sums are added.
    for (qsizetype k = product.size() - 1; k > 0; --k) {
        product[k - 1] += product[k] / 10;
        product[k] %= 10;
    }
    QString digits;
    for (int v : product)
        digits += QChar('0' + v);
    qsizetype fractionSize = aFraction + bFraction;
    // A negative count means trimmed trailing zeros outweigh the decimals. Example: 1200 × 0.5 is
    // "12"(-2) × "5"(1), which gives "060" and -1; that becomes "0600", which is 600.
    if (fractionSize < 0) {
        digits += QString(-fractionSize, '0');
        fractionSize = 0;
    }
    // Left padding when there are more decimals than digits: 0.01 × 0.1 gives "01" with 3
    // decimals, padded to "001", which is 0.001.
    if (digits.size() < fractionSize)
        digits = digits.rightJustified(fractionSize, '0');
    TDecimalText result;
    result.negative = a.negative != b.negative;
    result.integer = digits.left(digits.size() - fractionSize);
    result.fraction = digits.right(fractionSize);
    dropLeadingZeros(result);
    return result;
}

QString IncrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = '0';
    }
    // For all nines, every digit has become 0 and a leading 1 widens the text.
    return '1' + digits;
}
