#include "store/Scramble.h"

#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace {

const QString kErrorClass = QStringLiteral("TScrambleError");

void report(const QString &operation, const QString &message)
{
    MsgPlain(DbErrorReport(operation, kErrorClass, message));
}

// Every key character must fit in a byte, or a scrambled value could outgrow its
// two hex digits.
bool usableKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key)
        if (c.unicode() > 255)
            return false;
    return true;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The byte written by the two characters at index i, or -1.
int hexPair(const QString &text, qsizetype i)
{
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The scrambling keeps only codes 1 to 254. A password with any other character
// (Chinese, emoji, ÿ) is scrambled as its UTF-8 bytes, which all lie in that
// range, behind a marker that is not a hex digit; every other password keeps the
// old form, so files written before read the same.
const QChar kUtf8Marker = QLatin1Char('U');

bool fitsOldForm(const QString &plain)
{
    for (QChar c : plain)
        if (c.unicode() < 1 || c.unicode() > 254)
            return false;
    return true;
}

QString scramble(const QString &codes, const QString &key, int offset)
{
    QString result = hex2(offset);
    result.reserve(2 + 2 * codes.size());
    int previous = offset;
    qsizetype keyPos = 0;
    for (QChar c : codes) {
        int value = (c.unicode() + previous) % 255;
        keyPos = keyPos < key.size() ? keyPos + 1 : 1;
        value ^= key[keyPos - 1].unicode();
        result += hex2(value);
        previous = value;
    }
    return result;
}

// The bytes of text as characters with codes 0 to 255, and back.
QString bytesAsCodes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray codesAsBytes(const QString &codes)
{
    return codes.toLatin1();
}

} // namespace

QString EncryptString(const QString &plain, const QString &key)
{
    return EncryptString(plain, key, static_cast<int>(QRandomGenerator::global()->bounded(256)));
}

QString EncryptString(const QString &plain, const QString &key, int offset)
{
    if (!usableKey(key)) {
        report(QStringLiteral("EncryptString"), QStringLiteral("密钥为空或含有无效字符"));
        return QString();
    }
    if (plain.size() > kMaxPasswordLength) {
        report(QStringLiteral("EncryptString"),
               QStringLiteral("密码太长：%1 个字符，最多 %2 个").arg(plain.size()).arg(kMaxPasswordLength));
        return QString();
    }
    if (offset < 0 || offset > 255) {
        report(QStringLiteral("EncryptString"),
               QStringLiteral("偏移量超出 0 到 255：") + QString::number(offset));
        return QString();
    }
    // No form holds it, and no server takes it: the connection passes C strings.
    if (plain.contains(QChar(0))) {
        report(QStringLiteral("EncryptString"), QStringLiteral("密码不能含有空字符"));
        return QString();
    }
    if (fitsOldForm(plain))
        return scramble(plain, key, offset);
    return kUtf8Marker + scramble(bytesAsCodes(plain.toUtf8()), key, offset);
}

QString DecryptString(const QString &scrambled, const QString &key, bool *ok)
{
    if (ok)
        *ok = false;
    const auto fail = [&](const QString &message) {
        report(QStringLiteral("DecryptString"), message);
        return QString();
    };
    // Nothing stored yet, or a saved empty password.
    if (scrambled.isEmpty() || (scrambled.size() == 2 && hexPair(scrambled, 0) >= 0)) {
        if (ok)
            *ok = true;
        return QString();
    }
    if (!usableKey(key))
        return fail(QStringLiteral("密钥为空或含有无效字符"));
    const bool utf8 = scrambled.startsWith(kUtf8Marker);
    const QString digits = utf8 ? scrambled.mid(1) : scrambled;
    // A character takes up to four UTF-8 bytes.
    const qsizetype maxDigits = 2 + 2 * (utf8 ? 4 : 1) * kMaxPasswordLength;
    if (digits.size() > maxDigits)
        return fail(QStringLiteral("密文太长：%1 个字符，最多 %2 个").arg(digits.size()).arg(maxDigits));
    if (digits.size() < 4 || digits.size() % 2 != 0)
        return fail(QStringLiteral("密文长度无效：") + QString::number(scrambled.size()));

    int previous = hexPair(digits, 0);
    if (previous < 0)
        return fail(QStringLiteral("密文不是十六进制数字：") + digits.left(2));
    QString result;
    result.reserve(digits.size() / 2 - 1);
    qsizetype keyPos = 0;
    for (qsizetype i = 2; i < digits.size(); i += 2) {
        const int value = hexPair(digits, i);
        if (value < 0)
            return fail(QStringLiteral("密文不是十六进制数字：") + digits.mid(i, 2));
        keyPos = keyPos < key.size() ? keyPos + 1 : 1;
        int code = value ^ key[keyPos - 1].unicode();
        code = code <= previous ? code + 255 - previous : code - previous;
        result += QChar(static_cast<char16_t>(code));
        previous = value;
    }
    if (utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArray bytes = codesAsBytes(result);
        result = decoder(bytes);
        if (decoder.hasError() || result.toUtf8() != bytes)
            return fail(QStringLiteral("密文不是有效的 UTF-8 文字"));
    }
    if (ok)
        *ok = true;
    return result;
}

QString ScrambleKey()
{
    const QString builtIn = QStringLiteral("Tavrin2017Key");
    const QString key = IniReadString(QStringLiteral("SqlServer"), QStringLiteral("ScrambleKey"), builtIn);
    return key.isEmpty() ? builtIn : key;
}

bool RestrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
