/*
 * Reads and edits settings files made of [sections] and key=value lines, and leaves every line it
 * does not change byte for byte as it was. TIniText splits the bytes into lines and keeps each one
 * both raw and decoded. It answers a lookup by finding the section header, then scanning the key
 * lines up to the next header; setValue rewrites or inserts exactly one line. TIniFile wraps a
 * path: every call reads the whole file through readBytes, which is capped at kMaxBytes, and
 * builds a fresh TIniText from it; write edits that text and replaces the file through
 * ReplaceFileContents. The Ini* functions apply this to the settings file. When that file exists
 * but cannot be read, they give fixed answers (empty text, -1, false) instead of the caller's
 * default.
 */
#include "config/IniHelper.h"

#include "common/AtomicFile.h"
#include "common/TextEncoding.h"
#include "config/AppPaths.h"
#include "config/LanguageHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace {

// "[name]" opens a section; the name is returned, or nothing for other lines.
std::optional<QString> sectionName(const QString &line)
{
    // Blanks around and inside the brackets are dropped, so "  [ Main ]" names "Main", and "[]"
    // names the empty section.
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith('[') && trimmed.endsWith(']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    // A line is tested only after trimming, so an indented ";" line is a comment too. A ";" after
    // a value stays part of that value.
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

// Splits "key=value" at the first "="; lines without one are skipped as garbage.
std::optional<QPair<QString, QString>> keyValue(const QString &line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf('=');
    // -1 means the line has no "=", and 0 means it starts with one; either way there is no key. A
    // key made only of blanks, as in " =x", passes this test and is caught by the empty check
    // below.
    if (eq <= 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // Only the first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c",
    // trimmed.
    return qMakePair(key, line.mid(eq + 1).trimmed());
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString singleLine(QString value)
{
    // "\r\n" is replaced first so that one Windows line break becomes one blank, not two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

// The line break at the end of a raw line: "\r\n", "\n", a lone "\r" or nothing.
QByteArray lineBreakOf(const QByteArray &raw)
{
    // "\r\n" must be tested before "\n", or the break would be taken as one byte and a stray "\r"
    // would stay in the decoded text.
    if (raw.endsWith("\r\n"))
        return "\r\n";
    if (raw.endsWith('\n'))
        return "\n";
    if (raw.endsWith('\r'))
        return "\r";
    return {};
}

// Like a read-only attribute: a file or folder with no write bit at all is not
// written to, even by a user (root) whom the system would let through.
bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Both conditions must hold: the system must allow the write, and at least one write bit must
    // be set.
    return info.isWritable() && (info.permissions() & writeBits);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// ---- TIniText ---------------------------------------------------------------

TIniText::TIniText(const QByteArray &input)
{
    QByteArray bytes = input;
    // A UTF-8 byte-order mark is set aside in m_bom and put back by bytes(). A file that has one
    // is always read as UTF-8, without the validity check.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = bytes.left(3);
        bytes.remove(0, 3);
    } else if (!IsValidUtf8(bytes)) {
        m_encoding = Encoding::Gbk;
    }
    qsizetype start = 0;
    bool crlf = false;
    // Lines are cut only after "\n". For example, "a\r\nb" gives the raw lines "a\r\n" and "b",
    // with the texts "a" and "b". A lone "\r" in the middle of a line stays inside its text.
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        Line line;
        line.raw = bytes.mid(start, end - start);
        const QByteArray lineBreak = lineBreakOf(line.raw);
        // A single "\r\n" anywhere in the file makes every line added later end in "\r\n";
        // otherwise added lines end in "\n".
        crlf = crlf || lineBreak == "\r\n";
        const QByteArray content = line.raw.left(line.raw.size() - lineBreak.size());
        line.text = m_encoding == Encoding::Gbk ? DecodeGb18030(content) : QString::fromUtf8(content);
        m_lines.append(line);
        start = end;
    }
    if (crlf)
        m_eol = "\r\n";
}

QByteArray TIniText::encode(const QString &text) const
{
    return m_encoding == Encoding::Gbk ? EncodeGb18030(text) : text.toUtf8();
}

qsizetype TIniText::findSection(const QString &section) const
{
    // The first header that matches wins. A later section with the same name is never read or
    // written.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i].text);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype TIniText::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && !sectionName(m_lines[i].text))
        ++i;
    return i;
}

std::optional<QString> TIniText::value(const QString &section, const QString &key) const
{
    // Lines before the first header belong to no section and are never found. A repeated key
    // answers with its first line.
    const qsizetype start = findSection(section);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const auto kv = keyValue(m_lines[i].text);
        if (kv && sameName(kv->first, key))
            return kv->second;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> TIniText::entries(const QString &section) const
{
    QList<QPair<QString, QString>> result;
    const qsizetype start = findSection(section);
    if (start < 0)
        return result;
    const qsizetype end = sectionEnd(start);
    // Comment lines and lines without a key are left out. Repeated keys all appear, in file order.
    for (qsizetype i = start + 1; i < end; ++i)
        if (const auto kv = keyValue(m_lines[i].text))
            result.append(*kv);
    return result;
}

void TIniText::setValue(const QString &section, const QString &key, const QString &rawValue)
{
    const QString value = singleLine(rawValue);
    // A new line goes in before `at`; a text that did not end with a line break
    // still does not after a line added at its end.
    const auto insertLine = [this](qsizetype at, const QString &text) {
        Line line;
        line.text = text;
        line.raw = encode(text);
        // For example, if "k=1" has no line break and "j=2" is added at the end, "k=1" gains m_eol
        // and "j=2" gets none. An empty text takes the other branch, so a new file becomes "[S]"
        // and "k=v", each ending in m_eol.
        if (at == m_lines.size() && !m_lines.isEmpty() && !m_lines.last().raw.endsWith('\n')) {
            // Only a "\n" ends a line: a lone "\r" at the end gets its "\n".
            QByteArray &last = m_lines.last().raw;
            last += last.endsWith('\r') ? QByteArray("\n") : m_eol;
        } else {
            line.raw += m_eol;
        }
        m_lines.insert(at, line);
    };

    const qsizetype start = findSection(section);
    if (start < 0) {
        // A blank line separates a new section from a last line that has content; no blank line is
        // added after a blank last line or to an empty text.
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            insertLine(m_lines.size(), QString());
        insertLine(m_lines.size(), '[' + section + ']');
        insertLine(m_lines.size(), key + '=' + value);
        return;
    }
    const qsizetype end = sectionEnd(start);
    // A new key goes right after the last non-blank line of its section, so blank lines before the
    // next header stay below it. In a section with no content it goes right after the header.
    qsizetype lastContent = start;
    for (qsizetype i = start + 1; i < end; ++i) {
        Line &line = m_lines[i];
        const auto kv = keyValue(line.text);
        if (kv && sameName(kv->first, key)) {
            // "=" is one byte in UTF-8 and GB18030 and never part of another
            // character, so the bytes up to it stay exactly as they were.
            const QByteArray lineBreak = lineBreakOf(line.raw);
            // The raw bytes up to and including "=" and the original line break are kept, but the
            // blanks after "=" are not. For example, "Name = a" set to "b" becomes "Name =b".
            line.raw = line.raw.left(line.raw.indexOf('=') + 1) + encode(value) + lineBreak;
            line.text = line.text.left(line.text.indexOf('=') + 1) + value;
            return;
        }
        if (!line.text.trimmed().isEmpty())
            lastContent = i;
    }
    insertLine(lastContent + 1, key + '=' + value);
}

QByteArray TIniText::bytes() const
{
    // The byte-order mark, if the file had one, comes first again.
    QByteArray out = m_bom;
    for (const Line &line : m_lines)
        out += line.raw;
    return out;
}

// ---- TIniFile ---------------------------------------------------------------

TIniFile::TIniFile(QString path, bool ownerOnly) : m_path(std::move(path)), m_ownerOnly(ownerOnly) {}

TIniFile::ReadState TIniFile::readBytes(QByteArray &bytes, QString *reason) const
{
    // *reason is written only on Failed, so the caller must pass a valid pointer. A file that does
    // not exist is reported as Missing, not as a failure.
    QFile file(m_path);
    if (!file.exists())
        return ReadState::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return ReadState::Failed;
    }
    const auto tooLarge = [&](qint64 size) {
        *reason = QStringLiteral("文件太大（%1 字节，最多 %2 字节）").arg(size).arg(kMaxBytes);
        return ReadState::Failed;
    };
    // The size is checked before reading, so an oversized file is never loaded. The limit is
    // 2,097,152 bytes, so a file of 2,097,153 bytes fails.
    if (file.size() > kMaxBytes)
        return tooLarge(file.size());
    bytes = file.readAll();
    if (bytes.size() > kMaxBytes) // grown since
        return tooLarge(bytes.size());
    // An error during readAll is caught here even when the size checks passed.
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return ReadState::Failed;
    }
    return ReadState::Ok;
}

TIniFile::ReadState TIniFile::read(TIniText &text, QString *error) const
{
    QByteArray bytes;
    QString reason;
    const ReadState state = readBytes(bytes, &reason);
    if (state == ReadState::Failed && error)
        *error = QStringLiteral("无法读取文件 %1：%2").arg(nativePath(m_path), reason);
    // On Missing or Failed the caller's text is left as it was. A caller passing an empty TIniText
    // therefore treats a missing file as empty.
    if (state == ReadState::Ok)
        text = TIniText(bytes);
    return state;
}

std::optional<QString> TIniFile::value(const QString &section, const QString &key, ReadState *state) const
{
    TIniText text;
    const ReadState readState = read(text);
    // The state is reported so callers can tell a file that cannot be read from a key that is
    // absent; both return nothing.
    if (state)
        *state = readState;
    if (readState != ReadState::Ok)
        return std::nullopt;
    return text.value(section, key);
}

QList<QPair<QString, QString>> TIniFile::entries(const QString &section) const
{
    TIniText text;
    if (read(text) != ReadState::Ok)
        return {};
    return text.entries(section);
}

bool TIniFile::write(const QString &section, const QString &key, const QString &value, QString *error) const
{
    const auto failed = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    TIniText text;
    const ReadState state = read(text, error);
    // A missing file is not an error here. Editing starts from an empty text, and the file is
    // created.
    if (state == ReadState::Failed)
        return false;
    // An existing file must itself be writable. For a missing file only the folder is checked.
    if (state == ReadState::Ok && !isWritable(m_path))
        return failed(QStringLiteral("文件 %1 是只读的").arg(nativePath(m_path)));
    // The folder must be writable because the new contents are written beside the file and renamed
    // over it.
    if (!isWritable(QFileInfo(m_path).absolutePath()))
        return failed(QStringLiteral("文件夹 %1 不可写").arg(nativePath(QFileInfo(m_path).absolutePath())));

    text.setValue(section, key, value);
    const QByteArray bytes = text.bytes();

    // The new text goes to a temporary file beside the old one (created readable
    // by its owner only) and is renamed over it: a reader sees the old file or the
    // new one, never half of one. No flush to disk of its own: after a crash the
    // file is at worst the previous one, and what is written here on every save
    // (the running number) is checked against the notes before it is used.
    QString replaceError;
    if (!ReplaceFileContents(m_path, bytes, &replaceError))
        return failed(QStringLiteral("无法写入文件 %1：%2").arg(nativePath(m_path), replaceError));
    // The permissions are read back after the rename, and the group and other bits are cleared
    // only when any of them is set.
    if (m_ownerOnly) {
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions permissions = QFile::permissions(m_path);
        if (permissions & others)
            QFile::setPermissions(m_path, permissions & ~others);
    }
    return true;
}

std::optional<int> ParseIniInteger(const QString &text)
{
    bool ok = false;
    int result = 0;
    // Hex needs at least one character after the prefix. "0x" alone falls through to the decimal
    // branch and is rejected at the "x".
    if (text.size() > 2 && (text.startsWith(QStringLiteral("0x")) || text.startsWith(QStringLiteral("0X")))) {
        const QString digits = text.mid(2);
        // toUInt would accept a sign or blanks after the prefix; the file's rule does not.
        for (QChar c : digits)
            if (!isxdigit(c.toLatin1()))
                return std::nullopt;
        // "0x1A" gives 26. A value too large for an unsigned int, such as "0x100000000", leaves ok
        // false and gives nothing.
        result = static_cast<int>(digits.toUInt(&ok, 16));
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Only ASCII digits are accepted, with one leading sign and only when something
            // follows it. "+5" gives 5, while "-" alone and "1 0" give nothing.
            if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == '-' || c == '+') && text.size() > 1))
                return std::nullopt;
        }
        // An empty text skips the loop, and toInt then fails, so "" gives nothing. A decimal
        // number out of int range fails the same way.
        result = text.toInt(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return result;
}

TIniFile ConfigFile()
{
    // The path is resolved anew on every call, so a changed data folder takes effect at once.
    return TIniFile(AppPaths::configFile(), true);
}

QString ConfigFileProblem()
{
    const TIniFile config = ConfigFile();
    QByteArray bytes;
    QString reason;
    // Only the bytes are read, not parsed. Ok and Missing both give the empty text.
    if (config.readBytes(bytes, &reason) != TIniFile::ReadState::Failed)
        return QString();
    // The message is passed through the current language file like other texts built at run time.
    return CustomText(
               QStringLiteral(
                   "无法读取设置文件 %1：%2\r\r程序将使用默认设置运行，在能够读取该文件之前不会保存送货单。"))
        .arg(nativePath(config.path()), reason);
}

QString IniReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    TIniFile::ReadState state;
    const auto value = ConfigFile().value(section, key, &state);
    // A file that cannot be read gives the empty text, not defaultValue.
    if (state == TIniFile::ReadState::Failed)
        return QString();
    return value.value_or(defaultValue);
}

int IniReadInteger(const QString &section, const QString &key, int defaultValue)
{
    TIniFile::ReadState state;
    const auto value = ConfigFile().value(section, key, &state);
    // A file that cannot be read gives -1, whatever the default is.
    if (state == TIniFile::ReadState::Failed)
        return -1;
    if (!value)
        return defaultValue;
    // A value that is not an integer under ParseIniInteger, such as "abc", gives defaultValue.
    return ParseIniInteger(*value).value_or(defaultValue);
}

bool IniReadBool(const QString &section, const QString &key, bool defaultValue)
{
    TIniFile::ReadState state;
    const auto value = ConfigFile().value(section, key, &state);
    if (state == TIniFile::ReadState::Failed)
        return false;
    if (!value)
        return defaultValue;
    // Any non-zero integer counts as true: "2" and "0x1" are true, "0x0" is false, and "yes" gives
    // defaultValue.
    return ParseIniInteger(*value).value_or(defaultValue ? 1 : 0) != 0;
}

bool IniWriteString(const QString &section, const QString &key, const QString &value)
{
    // No error text is collected; the caller learns only whether the write succeeded.
    return ConfigFile().write(section, key, value);
}

bool IniWriteInteger(const QString &section, const QString &key, int value)
{
    return IniWriteString(section, key, QString::number(value));
}

bool IniWriteBool(const QString &section, const QString &key, bool value)
{
    return IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
