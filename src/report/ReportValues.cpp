/*
 * Turns template attribute texts into numbers, integers, booleans, colours and sets, and writes
 * numbers, booleans and colours back as text. Every whole-number reader goes through parseWhole,
 * which takes hexadecimal after "$" or "0x", then plain decimal, and failing both a decimal number
 * rounded to the nearest whole. Colours are tried as names first and then as integers split into
 * red, green and blue bytes, the same byte order ReportColorText writes back.
 */
#include "report/ReportValues.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kTransparent = 0x1FFFFFFF; // clNone
constexpr qint64 kDefault = 0x20000000;     // clDefault

// Falls back to ParseReportNumber, so "12,0" gives 12 and "2.5" gives 3 (llround rounds halves
// away from zero); the 9e18 bound keeps the rounded value inside qint64.
std::optional<qint64> parseWhole(const QString &raw)
{
    QString text = raw.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith('$'))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok);
    if (ok)
        return value;
    if (const auto number = ParseReportNumber(text); number && std::fabs(*number) < 9e18)
        return qint64(std::llround(*number));
    return std::nullopt;
}

// The low byte is red, the next green, the third blue: 255 gives pure red and 16711680 pure blue,
// and bits above the third byte are ignored.
QColor bgr(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor systemColor(int index)
{
    switch (index) {
    case 5: // window
        return QColor(Qt::white);
    case 15: // button face
        return QColor(0xF0, 0xF0, 0xF0);
    case 16: // button shadow
        return QColor(0xA0, 0xA0, 0xA0);
    default: // window text, button text and the rest
        return QColor(Qt::black);
    }
}

const QHash<QString, QColor> &namedColors()
{
    static const QHash<QString, QColor> names = {
        {"clblack", QColor(0, 0, 0)},
        {"clwhite", QColor(255, 255, 255)},
        {"clred", QColor(255, 0, 0)},
        {"cllime", QColor(0, 255, 0)},
        {"clblue", QColor(0, 0, 255)},
        {"clgreen", QColor(0, 128, 0)},
        {"clnavy", QColor(0, 0, 128)},
        {"clmaroon", QColor(128, 0, 0)},
        {"clgray", QColor(128, 128, 128)},
        {"clsilver", QColor(192, 192, 192)},
        {"clyellow", QColor(255, 255, 0)},
        {"claqua", QColor(0, 255, 255)},
        {"clfuchsia", QColor(255, 0, 255)},
        {"clwindowtext", QColor(0, 0, 0)},
        {"clbtntext", QColor(0, 0, 0)},
        {"clwindow", QColor(255, 255, 255)},
        {"clbtnface", QColor(0xF0, 0xF0, 0xF0)},
    };
    return names;
}

} // namespace

// Only a comma is swapped for a point, so "1,5" reads as 1.5 but "1,234.5" becomes "1.234.5" and
// fails; infinities and NaN are refused.
std::optional<double> ParseReportNumber(const QString &raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseReportInteger(const QString &text)
{
    const auto value = parseWhole(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// Words are tried before numbers: "0" is false, "2" is true, and "0,6" rounds to 1 and so reads as
// true.
std::optional<bool> ParseReportBool(const QString &raw)
{
    const QString text = raw.trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("no"))
        return false;
    if (const auto value = parseWhole(text))
        return *value != 0;
    return std::nullopt;
}

std::optional<QColor> ParseReportColor(const QString &raw)
{
    const QString text = raw.trimmed();
    if (const auto it = namedColors().constFind(text.toLower()); it != namedColors().constEnd())
        return *it;
    if (text.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("clDefault"), Qt::CaseInsensitive) == 0)
        return QColor(Qt::transparent);
    auto value = parseWhole(text);
    if (!value)
        return std::nullopt;
    qint64 v = *value;
    // For example -16777211 masks back to 0xFF000005 and then reads as system colour 5.
    if (v < 0)
        v &= 0xFFFFFFFFLL; // the int32 forms of the system colours
    if (v == kTransparent || v == kDefault)
        return QColor(Qt::transparent);
    // Only bits 24 to 31 decide whether the value is a system colour; the low byte is its index.
    const qint64 high = (v >> 24) & 0xFF;
    if (high == 0x80 || high == 0xFF)
        return systemColor(int(v & 0xFF));
    return bgr(v);
}

// An integer is taken as the mask itself; otherwise each comma-separated name sets the bit of its
// case-insensitive match in names. With names ftLeft, ftRight, ftTop, "[ftLeft,ftTop]" gives 1|4 =
// 5. One unknown name fails the whole set, while "[]" gives 0.
std::optional<int> ParseReportSet(const QString &raw, const QStringList &names)
{
    QString text = raw.trimmed();
    if (const auto value = ParseReportInteger(text))
        return *value;
    if (text.startsWith('[') && text.endsWith(']'))
        text = text.mid(1, text.size() - 2);
    int bits = 0;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < names.size() && found < 0; ++i)
            if (names[i].compare(part.trimmed(), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            return std::nullopt;
        bits |= 1 << found;
    }
    return bits;
}

QString ReportNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Six fixed decimals, then trailing zeros and a bare point are chopped: 2.5 goes "2.500000" to
    // "2.5", and 3 goes to "3".
    QString text = QString::number(value, 'f', 6);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    // A tiny negative such as -1e-7 prints as "-0.000000" and is chopped down to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString ReportBoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ReportColorText(const QColor &color)
{
    // Any nonzero alpha is dropped; red, green and blue are packed in the order bgr unpacks them.
    if (!color.isValid() || color.alpha() == 0)
        return QString::number(kTransparent);
    const qint64 value = qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
    return QString::number(value);
}
