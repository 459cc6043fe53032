// The settings file: any bytes read as a settings text, written back unchanged,
// and one value set, which must read back and leave every other line's bytes.

#include "FuzzTarget.h"

#include "config/IniHelper.h"

#include <QList>
#include <QStringList>

namespace {

// Lines with their line breaks, as the file holds them.
QList<QByteArray> rawLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        lines.append(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

QString singleLine(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput(data, size);
    if (bytes.size() > TIniFile::kMaxBytes)
        return 0;
    const auto [fileBytes, valueBytes] = FuzzSplit(bytes);

    TIniText text(fileBytes);
    FUZZ_CHECK(text.bytes() == fileBytes,
               QStringLiteral("a text read and not changed is written differently"));

    static const QStringList sections = {"Main", "SqlServer", "Translations", "main"};
    static const QStringList keys = {"DeliveryNOBeginNum", "Lian1", "Password", "Director", "WindowState"};
    for (const QString &section : sections) {
        (void)text.entries(section);
        for (const QString &key : keys)
            if (const auto value = text.value(section, key))
                (void)ParseIniInteger(*value);
    }

    // One write, of a key and section the program uses, with the rest as its value.
    const QString section = sections[qsizetype(size % 3)];
    const QString key = keys[qsizetype(size % keys.size())];
    const QString value = QString::fromUtf8(valueBytes);
    const qsizetype entriesBefore = text.entries(section).size();
    const bool existed = text.value(section, key).has_value();
    text.setValue(section, key, value);
    const QByteArray written = text.bytes();

    const TIniText reread(written);
    if (reread.encoding() == text.encoding()) {
        FUZZ_CHECK(reread.value(section, key) == std::optional<QString>(singleLine(value).trimmed()),
                   QStringLiteral("the value written does not read back"));
        FUZZ_CHECK(reread.entries(section).size() == entriesBefore + (existed ? 0 : 1),
                   QStringLiteral("a write changed the number of keys"));
    }

    // Every line but one (changed, or followed by new lines) keeps its bytes; the
    // last line may gain the line break that a line added after it needs.
    const QList<QByteArray> before = rawLines(fileBytes);
    const QList<QByteArray> after = rawLines(written);
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    FUZZ_CHECK(prefix + suffix >= before.size() - 1, QStringLiteral("a write changed more than one line"));
    if (prefix + suffix == before.size() - 1 && existed) {
        // The changed line still starts with its own bytes up to "=".
        const QByteArray &old = before[prefix];
        FUZZ_CHECK(old.contains('=') && after.size() == before.size() &&
                       after[prefix].startsWith(old.left(old.indexOf('=') + 1)),
                   QStringLiteral("the changed line lost its key bytes"));
    }
    return 0;
}
