#include "common/Money.h"

#include "common/DecimalText.h"

#include <cmath>

namespace {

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

QString MoneyText(double amount)
{
    // Amounts beyond the decimal type's range still get their digits.
    if (std::isfinite(amount) && std::fabs(amount) < 9e16)
        return TDecimal::fromDouble(amount).text();
    return RoundedSignedText(DecimalTextOfDouble(amount));
}

namespace {

QString chineseOf(TDecimalText d)
{
    const bool negative = d.negative;
    d.negative = false;
    const QString text = RoundedMagnitude(d);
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

} // namespace

QString MoneyToChinese(double amount)
{
    // "负" for every amount below zero, even one that rounds to zero.
    TDecimalText d = DecimalTextOfDouble(amount);
    d.negative = std::isfinite(amount) && amount < 0;
    return chineseOf(d);
}

QString MoneyToChinese(TDecimal amount)
{
    return chineseOf(*ParseDecimalText(amount.text()));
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

bool FitsDigitBoxes(const QString &amountText)
{
    // Money9 is the tenth character from the right, the point included.
    return amountText.size() <= 10;
}
