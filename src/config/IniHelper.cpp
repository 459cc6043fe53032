#include "config/IniHelper.h"

#include "config/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

namespace {

struct IniText
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool bom = false;
    bool endsWithEol = true;
};

TIniFile::ReadState readIniText(const QString &path, IniText &text)
{
    QFile file(path);
    if (!file.exists())
        return TIniFile::ReadState::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return TIniFile::ReadState::Failed;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.bom = true;
        bytes.remove(0, 3);
    }
    const QString content = QString::fromUtf8(bytes);
    if (content.contains(QStringLiteral("\r\n")))
        text.eol = QStringLiteral("\r\n");
    text.endsWithEol = content.isEmpty() || content.endsWith('\n');
    text.lines = content.split('\n');
    if (text.endsWithEol)
        text.lines.removeLast();
    for (QString &line : text.lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return TIniFile::ReadState::Ok;
}

// "[name]" opens a section; the name is returned, or nothing for other lines.
std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// Splits "key=value" at the first "="; lines without one are skipped as garbage.
std::optional<QPair<QString, QString>> keyValue(const QString &line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return qMakePair(key, line.mid(eq + 1).trimmed());
}

// Like a read-only attribute: a file or folder with no write bit at all is not
// written to, even by a user (root) whom the system would let through.
bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & writeBits);
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index of the line that opens the section, or -1.
qsizetype findSection(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// One past the section's last line (the next section's line, or the end).
qsizetype sectionEnd(const QStringList &lines, qsizetype sectionLine)
{
    qsizetype i = sectionLine + 1;
    while (i < lines.size() && !sectionName(lines[i]))
        ++i;
    return i;
}

QString singleLine(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

} // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {}

std::optional<QString> TIniFile::value(const QString &section, const QString &key, ReadState *state) const
{
    IniText text;
    const ReadState readState = readIniText(m_path, text);
    if (state)
        *state = readState;
    if (readState != ReadState::Ok)
        return std::nullopt;
    const qsizetype start = findSection(text.lines, section);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(text.lines, start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const auto kv = keyValue(text.lines[i]);
        if (kv && sameName(kv->first, key))
            return kv->second;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> TIniFile::entries(const QString &section) const
{
    QList<QPair<QString, QString>> result;
    IniText text;
    if (readIniText(m_path, text) != ReadState::Ok)
        return result;
    const qsizetype start = findSection(text.lines, section);
    if (start < 0)
        return result;
    const qsizetype end = sectionEnd(text.lines, start);
    for (qsizetype i = start + 1; i < end; ++i)
        if (const auto kv = keyValue(text.lines[i]))
            result.append(*kv);
    return result;
}

bool TIniFile::write(const QString &section, const QString &key, const QString &value) const
{
    IniText text;
    const ReadState state = readIniText(m_path, text);
    if (state == ReadState::Failed)
        return false;
    if (state == ReadState::Ok && !isWritable(m_path))
        return false;
    if (!isWritable(QFileInfo(m_path).absolutePath()))
        return false;

    const QString newLine = key + '=' + singleLine(value);
    qsizetype start = findSection(text.lines, section);
    if (start < 0) {
        if (!text.lines.isEmpty() && !text.lines.last().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append('[' + section + ']');
        text.lines.append(newLine);
    } else {
        const qsizetype end = sectionEnd(text.lines, start);
        qsizetype lastContent = start;
        bool replaced = false;
        for (qsizetype i = start + 1; i < end && !replaced; ++i) {
            const auto kv = keyValue(text.lines[i]);
            if (kv && sameName(kv->first, key)) {
                const QString &line = text.lines[i];
                text.lines[i] = line.left(line.indexOf('=') + 1) + singleLine(value);
                replaced = true;
            }
            if (!text.lines[i].trimmed().isEmpty())
                lastContent = i;
        }
        if (!replaced)
            text.lines.insert(lastContent + 1, newLine);
    }

    QByteArray bytes;
    if (text.bom)
        bytes = "\xEF\xBB\xBF";
    bytes += text.lines.join(text.eol).toUtf8();
    if (text.endsWithEol && !text.lines.isEmpty())
        bytes += text.eol.toUtf8();

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

std::optional<int> ParseIniInteger(const QString &text)
{
    bool ok = false;
    int result = 0;
    if (text.size() > 2 && (text.startsWith(QStringLiteral("0x")) || text.startsWith(QStringLiteral("0X")))) {
        const QString digits = text.mid(2);
        // toUInt would accept a sign or blanks after the prefix; the file's rule does not.
        for (QChar c : digits)
            if (!isxdigit(c.toLatin1()))
                return std::nullopt;
        result = static_cast<int>(digits.toUInt(&ok, 16));
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == '-' || c == '+') && text.size() > 1))
                return std::nullopt;
        }
        result = text.toInt(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return result;
}

namespace {

TIniFile configFile() { return TIniFile(AppPaths::configFile()); }

} // namespace

QString IniReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    TIniFile::ReadState state;
    const auto value = configFile().value(section, key, &state);
    if (state == TIniFile::ReadState::Failed)
        return QString();
    return value.value_or(defaultValue);
}

int IniReadInteger(const QString &section, const QString &key, int defaultValue)
{
    TIniFile::ReadState state;
    const auto value = configFile().value(section, key, &state);
    if (state == TIniFile::ReadState::Failed)
        return -1;
    if (!value)
        return defaultValue;
    return ParseIniInteger(*value).value_or(defaultValue);
}

bool IniReadBool(const QString &section, const QString &key, bool defaultValue)
{
    TIniFile::ReadState state;
    const auto value = configFile().value(section, key, &state);
    if (state == TIniFile::ReadState::Failed)
        return false;
    if (!value)
        return defaultValue;
    return ParseIniInteger(*value).value_or(defaultValue ? 1 : 0) != 0;
}

bool IniWriteString(const QString &section, const QString &key, const QString &value)
{
    return configFile().write(section, key, value);
}

bool IniWriteInteger(const QString &section, const QString &key, int value)
{
    return IniWriteString(section, key, QString::number(value));
}

bool IniWriteBool(const QString &section, const QString &key, bool value)
{
    return IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
