/*
 * Turns doubles and date-times into text under pattern strings. Numbers first become a Digits pair
 * of decimal digit strings, taken by digitsOf at fifteen significant digits with the sign dropped.
 * The rounded function then rounds half away from zero on those digits rather than on the binary
 * double. DecimalText, PlainNumberText, FormatFloat and FormatPrintf all build on this and add the
 * minus sign themselves, leaving it off when the rounded digits are all zero. FormatFloat handles
 * sectioned '0'/'#' patterns, and FormatPrintf handles printf-like conversions. FormatDateTime
 * walks a pattern of letter runs and takes month names, day names and one am/pm form from a
 * Chinese locale.
 */
#include "report/ReportFormat.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// |value| as integer digits and fraction digits, rounded at fifteen significant digits.
struct Digits
{
    // The default "0" with an empty fraction is what zero and non-finite values produce.
    QString integer = QStringLiteral("0");
    QString fraction;
};

Digits digitsOf(double value)
{
    Digits d;
    if (!std::isfinite(value) || value == 0)
        return d;
    // 'e' with 14 decimals gives fifteen significant digits. Example: 1234.5 gives
    // "1.23450000000000e+03", so the mantissa is "123450000000000" and point is 4. The integer is
    // then "1234" and the fraction "50000000000", which trims to "5".
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±XX
    const qsizetype at = e.indexOf('e');
    QString mantissa = e.left(at);
    mantissa.remove('.');
    const int point = e.mid(at + 1).toInt() + 1; // digits before the decimal point
    // Values below 1 get leading fraction zeros. Example: 0.05 has exponent -2, so point is -1,
    // and the fraction "0" + mantissa trims to "05".
    if (point <= 0) {
        d.fraction = QString(-point, '0') + mantissa;
    } else if (point >= mantissa.size()) {
        d.integer = mantissa + QString(point - mantissa.size(), '0');
    } else {
        d.integer = mantissa.left(point);
        d.fraction = mantissa.mid(point);
    }
    while (d.fraction.endsWith('0'))
        d.fraction.chop(1);
    return d;
}

// Adds one to a decimal digit string with carry, and grows it when every digit carries: "199"
// gives "200", and "99" gives "100".
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return '1' + digits;
}

// Rounded half away from zero to `decimals` places.
Digits rounded(const Digits &d, int decimals)
{
    // Padding to decimals + 1 digits makes fraction[decimals] the first dropped digit, which alone
    // decides the rounding. Example: 2.345 to 2 places makes all "234"; the next digit is '5', so
    // all becomes "235", giving integer "2" and fraction "35". A carry can lengthen all: 9.996
    // gives "1000", which splits into "10" and "00".
    const QString fraction = d.fraction.leftJustified(decimals + 1, '0');
    QString all = d.integer + fraction.left(decimals);
    if (fraction[decimals] >= '5')
        all = incremented(all);
    Digits r;
    r.integer = all.left(all.size() - decimals);
    r.fraction = all.right(decimals);
    while (r.integer.size() > 1 && r.integer.startsWith('0'))
        r.integer.remove(0, 1);
    if (r.integer.isEmpty())
        r.integer = QStringLiteral("0");
    return r;
}

// Callers use this to suppress the minus sign when a negative value rounds to zero.
bool isZero(const Digits &d)
{
    for (QChar c : d.integer + d.fraction)
        if (c != '0')
            return false;
    return true;
}

// Puts a comma before each group of three digits counted from the right: "1234567" gives
// "1,234,567".
QString grouped(const QString &integer)
{
    QString out;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += ',';
        out += integer[i];
    }
    return out;
}

// Splits at ';' outside quotes and keeps the quote characters, so formatSection still sees the
// literals. Example: "0.00;(0.00);'-'" gives three sections. An unclosed quote takes in the rest
// of the pattern.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// In one pass it sorts the characters into quoted literals and '0'/'#' placeholders. The first '.'
// is the point when placeholders precede it or one follows it, and any ',' among the integer
// placeholders turns on grouping wherever it stands. Other text is prefix before the first
// placeholder and suffix after the last one.
QString formatSection(const QString &section, const Digits &value, bool withMinus)
{
    QString prefix, suffix;
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool grouping = false, point = false, placeholders = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == '\'' || c == '"') {
            const qsizetype end = section.indexOf(c, i + 1);
            const QString literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            (placeholders ? suffix : prefix) += literal;
            i = end < 0 ? section.size() : end;
        } else if (c == '0' || c == '#') {
            placeholders = true;
            suffix.clear(); // literals between placeholders are dropped
            if (!point)
                intZeros += c == '0';
            else
                (c == '0' ? fracZeros : fracHashes) += 1;
        } else if (c == '.' && !point &&
                   (placeholders ||
                    (i + 1 < section.size() && (section[i + 1] == '0' || section[i + 1] == '#')))) {
            point = true;
            placeholders = true;
            suffix.clear();
        } else if (c == ',' && placeholders && !point) {
            grouping = true;
        } else {
            (placeholders ? suffix : prefix) += c;
        }
    }
    // A section without placeholders prints only its text; for example, the zero section "'-'"
    // prints "-".
    if (!placeholders)
        return prefix;

    // Example: "#,##0.0#" with 1234.567 rounds to two places, "57", and prints "1,234.57". With
    // 1234.5 the fraction "50" is chopped down to the one '0' place, so it prints "1,234.5".
    Digits r = rounded(value, fracZeros + fracHashes);
    while (r.fraction.size() > fracZeros && r.fraction.endsWith('0'))
        r.fraction.chop(1);
    QString integer = r.integer;
    // With no '0' integer placeholder, a zero integer part is left out: "#.00" with 0.5 gives
    // ".50".
    if (integer == QLatin1String("0") && intZeros == 0)
        integer.clear();
    if (integer.size() < intZeros)
        integer = integer.rightJustified(intZeros, '0');
    if (grouping)
        integer = grouped(integer);
    QString text = integer;
    if (!r.fraction.isEmpty())
        text += '.' + r.fraction;
    // The minus sign is placed before the prefix.
    return (withMinus ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

// Counts the placeholders directly after the first '.'; FormatFloat uses the count only to test
// whether the value rounds to zero under the first section.
int fractionPlaces(const QString &section)
{
    const qsizetype point = section.indexOf('.');
    if (point < 0)
        return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < section.size() && (section[i] == '0' || section[i] == '#'); ++i)
        ++places;
    return places;
}

const QLocale &chinese()
{
    // Month names, day names and the "ampm" text come from this locale.
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

} // namespace

QString DecimalText(double value, int decimals)
{
    // Example: -2.345 at 2 places gives "-2.35", while -0.004 gives "0.00" with no minus because
    // the rounded digits are all zero.
    decimals = qBound(0, decimals, 30);
    const Digits r = rounded(digitsOf(value), decimals);
    QString text = r.integer;
    if (decimals > 0)
        text += '.' + r.fraction;
    return (value < 0 && !isZero(r) ? QStringLiteral("-") : QString()) + text;
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // From 1e15 upward the text uses 'g' with fifteen digits and an upper-case exponent. Below
    // that, fifteen-digit rounding hides binary noise: 0.1 + 0.2 prints "0.3".
    if (std::fabs(value) >= 1e15)
        return QString::number(value, 'g', 15).toUpper();
    const Digits d = digitsOf(value);
    QString text = d.integer;
    if (!d.fraction.isEmpty())
        text += '.' + d.fraction;
    return (value < 0 && !isZero(d) ? QStringLiteral("-") : QString()) + text;
}

QString FormatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return PlainNumberText(value);
    const QStringList sections = splitSections(pattern);
    const Digits magnitude = digitsOf(value);
    const bool negative = value < 0;

    // Which section is used depends on the first section's rounding. A value rounding to zero
    // takes the third section if it is present and not empty. A negative non-zero value takes the
    // second section under the same condition, and otherwise the first section gets a minus.
    // Sections receive the magnitude, so "(0.00)" turns -1.5 into "(1.50)".
    const bool zeroAtFirst = isZero(rounded(magnitude, fractionPlaces(sections[0])));
    if (zeroAtFirst && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(sections[2], magnitude, false);
    if (negative && !zeroAtFirst && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(sections[1], magnitude, false);
    return formatSection(sections[0], magnitude, negative && !zeroAtFirst);
}

QString FormatDateTime(const QString &pattern, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    // A marker anywhere in the pattern switches every hour code to the 1–12 range.
    bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                      pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                      pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    // A run of one letter; no code takes more than six letters but the year, so
    // other runs are counted no further (a long run is then read in pieces, each
    // looked at once).
    auto run = [&](qsizetype i) {
        const QChar letter = pattern[i].toLower();
        const qsizetype limit = letter == 'y' ? pattern.size() : 8;
        qsizetype n = 1;
        while (i + n < pattern.size() && n < limit && pattern[i + n].toLower() == letter)
            ++n;
        return n;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    // Hours 0 and 12 give 12, and 13 gives 1.
    const int hour = twelveHour ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();

    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar l = c.toLower();
        const qsizetype n = run(i);
        // Quoted text is copied as it stands; an unclosed quote runs to the end of the pattern.
        if (c == '\'' || c == '"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // The markers are matched before letter runs; otherwise their 'm' would be read as a month
        // code.
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (pattern.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? chinese().amText() : chinese().pmText();
            i += 4;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            i += 3;
            continue;
        }
        qsizetype used = n;
        if (l == 'y') {
            // One or two letters give a two-digit year (2024 gives "24"); longer runs give the
            // full year padded to four digits.
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, '0');
            afterHour = false;
        } else if (l == 'm') {
            used = qMin<qsizetype>(n, 4);
            // After an hour code, one or two m's are minutes, because literals such as ':' do not
            // reset afterHour: "hh:mm" prints minutes. A run longer than four is read in pieces,
            // and three or four letters give month names.
            if (afterHour && used <= 2)
                out += used == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (used == 1)
                out += QString::number(date.month());
            else if (used == 2)
                out += two(date.month());
            else
                out +=
                    chinese().monthName(date.month(), used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            afterHour = false;
        } else if (l == 'd') {
            // One or two letters give the day of the month and three or four the weekday name.
            // Five give an ISO date and six a date with Chinese unit characters.
            used = qMin<qsizetype>(n, 6);
            if (used == 1)
                out += QString::number(date.day());
            else if (used == 2)
                out += two(date.day());
            else if (used <= 4)
                out += chinese().dayName(date.dayOfWeek(),
                                         used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else if (used == 5)
                out += date.toString(QStringLiteral("yyyy-MM-dd"));
            else
                out += date.toString(QStringLiteral("yyyy'年'M'月'd'日'"));
            afterHour = false;
        } else if (l == 'h' || l == 'n' || l == 's') {
            used = qMin<qsizetype>(n, 2);
            const int v = l == 'h' ? hour : l == 'n' ? time.minute() : time.second();
            out += used == 1 ? QString::number(v) : two(v);
            afterHour = l == 'h';
        } else if (l == 'z') {
            used = qMin<qsizetype>(n, 3);
            out += used == 3 ? QString::number(time.msec()).rightJustified(3, '0')
                             : QString::number(time.msec());
        } else if (l == 'c') {
            // Each 'c' is taken alone, so "cc" prints the full timestamp twice.
            used = 1;
            out += value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        } else if (l == 't') {
            used = qMin<qsizetype>(n, 2);
            // Prints in 24-hour form even when the pattern has an am/pm marker.
            out += time.toString(used == 1 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
        } else {
            used = 1;
            out += c;
        }
        i += used;
    }
    return out;
}

// Copies the text and turns "%%" into '%'. Each conversion reads an optional '-', a width, an
// optional precision and a type letter of either case. It returns nullopt for a conversion cut off
// at the end, an unknown type, an oversized width or precision (that case alone sets *error), or a
// format with no conversion at all.
std::optional<QString> FormatPrintf(const QString &format, double value, QString *error)
{
    // Digits of a width or precision; past the limit only whether it was exceeded counts.
    const auto number = [&format](qsizetype &j) {
        int n = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            // Clamping to kMaxFormatWidth + 1 keeps a long digit run from overflowing int while
            // still exceeding the limit.
            n = qMin(n * 10 + (format[j].unicode() - '0'), kMaxFormatWidth + 1);
            ++j;
        }
        return n;
    };
    QString out;
    bool any = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool left = false;
        if (j < format.size() && format[j] == '-') {
            left = true;
            ++j;
        }
        const int w = number(j);
        bool hasPrecision = false;
        int prec = 0;
        if (j < format.size() && format[j] == '.') {
            hasPrecision = true;
            ++j;
            prec = number(j);
        }
        if (j >= format.size())
            return std::nullopt;
        if (w > kMaxFormatWidth || prec > kMaxFormatWidth) {
            if (error)
                *error =
                    QStringLiteral("显示格式“%1”的宽度或精度太大：最多 %2")
                        .arg(format.mid(i, qMin<qsizetype>(j - i + 1, 40)), QString::number(kMaxFormatWidth));
            return std::nullopt;
        }
        const QChar type = format[j].toLower();
        QString text;
        if (type == 'f') {
            // The precision defaults to 2. Example: "%2.2f" with 3.14159 gives "3.14", already
            // wider than 2, so there is no padding.
            text = DecimalText(value, hasPrecision ? prec : 2);
        } else if (type == 'n' || type == 'm') {
            // The sign is taken from the signed value's rounded text, so -0.001 gets no minus. 'm'
            // places ¥ after the sign: "%m" with -1234.5 gives "-¥1,234.50".
            QString plain = DecimalText(std::fabs(value), hasPrecision ? prec : 2);
            const qsizetype dot = plain.indexOf('.');
            plain = grouped(dot < 0 ? plain : plain.left(dot)) + (dot < 0 ? QString() : plain.mid(dot));
            const bool negative = DecimalText(value, hasPrecision ? prec : 2).startsWith('-');
            text = (negative ? QStringLiteral("-") : QString()) +
                   (type == 'm' ? QStringLiteral("¥") : QString()) + plain;
        } else if (type == 'd' || type == 'u') {
            text = DecimalText(value, 0);
            // The precision counts the sign: "%.3d" gives "005" for 5 and "-05" for -5.
            if (hasPrecision && text.size() < prec) {
                const bool negative = text.startsWith('-');
                text = (negative ? QStringLiteral("-") : QString()) +
                       text.mid(negative ? 1 : 0).rightJustified(prec - (negative ? 1 : 0), '0');
            }
        } else if (type == 'e') {
            // The precision counts significant digits, so "%.3e" leaves two digits after the
            // point.
            text = QString::number(value, 'E', hasPrecision ? qMax(0, prec - 1) : 14);
        } else if (type == 'g') {
            text = hasPrecision ? QString::number(value, 'g', qMax(1, prec)) : PlainNumberText(value);
        } else if (type == 'x') {
            text = QString::number(qint64(std::llround(value)), 16).toUpper();
        } else if (type == 's') {
            text = PlainNumberText(value);
            // The plain number text is cut to the precision's count of characters.
            if (hasPrecision)
                text = text.left(prec);
        } else {
            return std::nullopt;
        }
        // Padding uses spaces to the width, on the right when '-' was given.
        if (text.size() < w)
            text = left ? text.leftJustified(w, ' ') : text.rightJustified(w, ' ');
        out += text;
        any = true;
        // Setting i to the type letter makes the loop's increment resume just past it.
        i = j;
    }
    if (!any)
        return std::nullopt;
    return out;
}
