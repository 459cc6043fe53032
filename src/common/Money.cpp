#include "common/Money.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// A decimal number as sign, integer digits and fraction digits, exactly as written.
struct DecimalText
{
    bool negative = false;
    QString integer;  // no leading zeros beyond one
    QString fraction; // any length
};

bool isAsciiDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// Longer texts are no amount anyone types; they are refused rather than
// multiplied digit by digit.
constexpr qsizetype kMaxNumberText = 64;

// Accepts [sign] digits [. digits] [e|E [sign] digits]; at least one digit.
std::optional<DecimalText> parseDecimal(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.size() > kMaxNumberText)
        return std::nullopt;
    DecimalText d;
    qsizetype i = 0;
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
        if (digits.isEmpty() || digits.size() > 4)
            return std::nullopt;
        exponent = digits.toLong() * (expNegative ? -1 : 1);
    }
    if (i != text.size())
        return std::nullopt;

    // Shift the point by the exponent.
    QString all = d.integer + d.fraction;
    qsizetype point = d.integer.size() + exponent;
    if (point < 0) {
        all = QString(-point, '0') + all;
        point = 0;
    } else if (point > all.size()) {
        all += QString(point - all.size(), '0');
    }
    d.integer = all.left(point);
    d.fraction = all.mid(point);
    while (d.integer.size() > 1 && d.integer.startsWith('0'))
        d.integer.remove(0, 1);
    if (d.integer.isEmpty())
        d.integer = QStringLiteral("0");
    return d;
}

// The magnitude rounded half away from zero to two decimals, as digits with a point.
QString roundedMagnitude(const DecimalText &d)
{
    QString fraction = d.fraction.leftJustified(3, '0');
    QString cents = d.integer + fraction.left(2);
    if (fraction[2] >= '5')
        cents = IncrementDigits(cents);
    if (cents.size() < 3)
        cents = cents.rightJustified(3, '0');
    return cents.left(cents.size() - 2) + '.' + cents.right(2);
}

QString signedText(const DecimalText &d)
{
    const QString magnitude = roundedMagnitude(d);
    const bool zero = magnitude == QStringLiteral("0.00");
    return (d.negative && !zero ? QStringLiteral("-") : QString()) + magnitude;
}

// The shortest decimal text that reads back as the same double: what the user typed.
DecimalText decimalOfDouble(double amount)
{
    if (!std::isfinite(amount))
        return DecimalText{false, QStringLiteral("0"), QString()};
    const QString shortest = QString::number(amount, 'g', QLocale::FloatingPointShortest);
    return parseDecimal(shortest).value_or(DecimalText{false, QStringLiteral("0"), QString()});
}

std::optional<TCents> centsOf(const DecimalText &d)
{
    const QString text = signedText(d);
    if (text.size() > 20)
        return std::nullopt;
    QString digits = text;
    digits.remove('.');
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The place character of a digit at this power of ten. The places repeat in
// groups of four (元/万/亿 then 拾 佰 仟); above 亿 the groups go on as 万, 亿, 万 …
QString placeOf(int power)
{
    if (power == -2)
        return QStringLiteral("分");
    if (power == -1)
        return QStringLiteral("角");
    const int inGroup = power % 4;
    if (inGroup == 1)
        return QStringLiteral("拾");
    if (inGroup == 2)
        return QStringLiteral("佰");
    if (inGroup == 3)
        return QStringLiteral("仟");
    const int group = power / 4;
    if (group == 0)
        return QStringLiteral("元");
    return group % 2 == 1 ? QStringLiteral("万") : QStringLiteral("亿");
}

} // namespace

QString IncrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = '0';
    }
    return '1' + digits;
}

QString MoneyText(double amount)
{
    // Most stored values are whole hundredths already: format them directly.
    if (std::isfinite(amount) && std::fabs(amount) < 1e13) {
        const double scaled = std::round(amount * 100);
        if (scaled / 100 == amount)
            return MoneyText(static_cast<TCents>(scaled));
    }
    return signedText(decimalOfDouble(amount));
}

QString MoneyText(TCents cents)
{
    const bool negative = cents < 0;
    // Work on the unsigned magnitude so that the smallest qint64 has one too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + '.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar('0'));
}

std::optional<TCents> CentsFromText(const QString &text)
{
    const auto d = parseDecimal(text);
    if (!d)
        return std::nullopt;
    return centsOf(*d);
}

TCents CentsFromDouble(double amount)
{
    return centsOf(decimalOfDouble(amount)).value_or(0);
}

double CentsToDouble(TCents cents)
{
    return MoneyText(cents).toDouble();
}

std::optional<TCents> MultiplyToCents(const QString &quantity, const QString &price)
{
    const auto q = parseDecimal(quantity);
    const auto p = parseDecimal(price);
    if (!q || !p)
        return std::nullopt;
    // Exact product of the two decimals in integer digits, then one rounding. Zeros
    // at either end of a factor (an exponent makes thousands) only shift the point.
    const auto significant = [](const DecimalText &d, qsizetype &fractionSize) {
        QString digits = d.integer + d.fraction;
        fractionSize = d.fraction.size();
        qsizetype end = digits.size();
        while (end > 1 && digits[end - 1] == '0')
            --end;
        fractionSize -= digits.size() - end;
        qsizetype begin = 0;
        while (begin < end - 1 && digits[begin] == '0')
            ++begin;
        return digits.mid(begin, end - begin);
    };
    qsizetype qFraction = 0, pFraction = 0;
    const QString qDigits = significant(*q, qFraction);
    const QString pDigits = significant(*p, pFraction);
    QList<int> product(qDigits.size() + pDigits.size(), 0);
    for (qsizetype i = qDigits.size() - 1; i >= 0; --i)
        for (qsizetype j = pDigits.size() - 1; j >= 0; --j)
            product[i + j + 1] += (qDigits[i].unicode() - '0') * (pDigits[j].unicode() - '0');
    for (qsizetype k = product.size() - 1; k > 0; --k) {
        product[k - 1] += product[k] / 10;
        product[k] %= 10;
    }
    QString digits;
    for (int v : product)
        digits += QChar('0' + v);
    // A negative fraction size is a number of zeros after the digits.
    qsizetype fractionSize = qFraction + pFraction;
    if (fractionSize < 0) {
        digits += QString(-fractionSize, '0');
        fractionSize = 0;
    }
    if (digits.size() < fractionSize)
        digits = digits.rightJustified(fractionSize, '0');
    DecimalText result;
    result.negative = q->negative != p->negative;
    result.integer = digits.left(digits.size() - fractionSize);
    result.fraction = digits.right(fractionSize);
    while (result.integer.size() > 1 && result.integer.startsWith('0'))
        result.integer.remove(0, 1);
    if (result.integer.isEmpty())
        result.integer = QStringLiteral("0");
    return centsOf(result);
}

QString MoneyToChinese(double amount)
{
    DecimalText d = decimalOfDouble(amount);
    const bool negative = std::isfinite(amount) && amount < 0;
    d.negative = false;
    const QString text = roundedMagnitude(d);
    QString result;
    int power = -2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == '.')
            continue;
        result.prepend(kDigits[text[i].unicode() - '0'] + placeOf(power));
        ++power;
    }
    if (negative)
        result.prepend(QStringLiteral("负"));
    return result;
}

QString MoneyDigitAt(const QString &text, int position)
{
    const qsizetype n = text.size();
    if (position >= 1 && position <= n)
        return text.mid(n - position, 1);
    if (position == n + 1)
        return QStringLiteral("￥");
    return QString();
}

QStringList MoneyDigitColumns(const QString &amountText)
{
    static const int positions[9] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
    QStringList columns;
    for (int p : positions)
        columns.append(MoneyDigitAt(amountText, p));
    return columns;
}
