#include "common/Decimal.h"

#include "common/DecimalText.h"

#include <cmath>
#include <cstdlib>

namespace {

std::optional<TDecimal> decimalOf(const TDecimalText &d)
{
    QString digits = RoundedSignedText(d);
    if (digits.size() > 21) // "-92233720368547758.08", the smallest there is
        return std::nullopt;
    digits.remove('.');
    bool ok = false;
    const qint64 hundredths = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return TDecimal::fromHundredths(hundredths);
}

} // namespace

std::optional<TDecimal> TDecimal::fromText(const QString &text)
{
    const auto d = ParseDecimalText(text);
    if (!d)
        return std::nullopt;
    return decimalOf(*d);
}

TDecimal TDecimal::fromDouble(double value)
{
    // Most stored values are whole hundredths already: take them directly.
    if (std::isfinite(value) && std::fabs(value) < 1e13) {
        const double scaled = std::round(value * 100);
        if (scaled / 100 == value)
            return fromHundredths(static_cast<qint64>(scaled));
    }
    return decimalOf(DecimalTextOfDouble(value)).value_or(TDecimal());
}

QString TDecimal::text() const
{
    const bool negative = m_hundredths < 0;
    // Work on the unsigned magnitude so that the smallest qint64 has one too.
    const quint64 magnitude =
        negative ? 0 - static_cast<quint64>(m_hundredths) : static_cast<quint64>(m_hundredths);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + '.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar('0'));
}

QString TDecimal::shortText() const
{
    QString t = text();
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.'))
        t.chop(1);
    return t;
}

double TDecimal::toDouble() const
{
    // Below 2^53 the division is exact input to one correctly rounded step, the
    // same double as reading the two-decimal text.
    constexpr qint64 kExact = qint64(1) << 53;
    if (m_hundredths > -kExact && m_hundredths < kExact)
        return static_cast<double>(m_hundredths) / 100.0;
    return text().toDouble();
}

std::optional<TDecimal> TDecimal::times(TDecimal factor) const
{
    // Hundredths × hundredths are ten-thousandths; one rounding back to hundredths.
    // Below 3·10^9 hundredths each the product fits 64 bits; larger factors go
    // through the digit texts, which have no size limit.
    constexpr qint64 kSmall = 3'000'000'000;
    const auto small = [](qint64 v) { return v > -kSmall && v < kSmall; };
    if (!small(m_hundredths) || !small(factor.m_hundredths))
        return ProductOfTexts(text(), factor.text());
    const qint64 product = m_hundredths * factor.m_hundredths;
    const qint64 rounded = (std::abs(product) + 50) / 100;
    return fromHundredths(product < 0 ? -rounded : rounded);
}

std::optional<TDecimal> ProductOfTexts(const QString &quantity, const QString &price)
{
    const auto q = ParseDecimalText(quantity);
    const auto p = ParseDecimalText(price);
    if (!q || !p)
        return std::nullopt;
    return decimalOf(ExactProduct(*q, *p));
}
