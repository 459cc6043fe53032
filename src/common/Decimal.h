#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// An exact number of hundredths: amounts, unit prices and quantities, as they
// are stored, so that sums never drift. Reading a text rounds half away from
// zero on the decimal value as written, so 1.005 becomes 1.01 although the
// double 1.005 lies just below it.
class TDecimal
{
public:
    constexpr TDecimal() = default;
    static constexpr TDecimal fromHundredths(qint64 hundredths)
    {
        TDecimal d;
        d.m_hundredths = hundredths;
        return d;
    }
    // "12", "-0.125", "3.", ".5", "1e3", blanks around. Nothing when the text is
    // not a number or does not fit.
    static std::optional<TDecimal> fromText(const QString &text);
    // The decimal the double was written as ("2.675" for 2.675), rounded; zero
    // for values that are not finite or do not fit.
    static TDecimal fromDouble(double value);

    constexpr qint64 hundredths() const { return m_hundredths; }
    // Two decimals, a point, no grouping, a leading minus when negative.
    QString text() const;
    // Without trailing zeros: 3, 2.5, 0.13 (how a quantity is shown).
    QString shortText() const;
    // The nearest double, for REAL columns and charts.
    double toDouble() const;

    // The exact product rounded once, half away from zero (3 × 0.13 = 0.39,
    // 0.05 × 0.5 = 0.03). Nothing when it does not fit.
    std::optional<TDecimal> times(TDecimal factor) const;

    constexpr TDecimal operator+(TDecimal other) const
    {
        return fromHundredths(m_hundredths + other.m_hundredths);
    }
    constexpr TDecimal operator-(TDecimal other) const
    {
        return fromHundredths(m_hundredths - other.m_hundredths);
    }
    constexpr TDecimal &operator+=(TDecimal other)
    {
        m_hundredths += other.m_hundredths;
        return *this;
    }
    constexpr auto operator<=>(const TDecimal &) const = default;

private:
    qint64 m_hundredths = 0;
};

// quantity × price exactly as typed, rounded once to hundredths (3 × 0.125 =
// 0.38). Nothing when either is not a number or the product does not fit.
std::optional<TDecimal> ProductOfTexts(const QString &quantity, const QString &price);
