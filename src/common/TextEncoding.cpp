#include "common/TextEncoding.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// One conversion through iconv; bytes that do not convert become U+FFFD (or "?"
// when encoding), and the rest goes on.
class Converter
{
public:
    Converter(const char *to, const char *from, const char *fallbackFrom = nullptr,
              bool skipUtf8Characters = false)
        : m_skipUtf8Characters(skipUtf8Characters)
    {
        m_cd = iconv_open(to, from);
        if (m_cd == iconv_t(-1) && fallbackFrom)
            m_cd = iconv_open(to, fallbackFrom);
    }
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool ok() const { return m_cd != iconv_t(-1); }

    QByteArray convert(const QByteArray &input, const QByteArray &replacement)
    {
        // Four bytes out per byte in cover both directions; the replacement is at most three.
        QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        char *out = output.data();
        size_t outLeft = size_t(output.size());
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG || outLeft < size_t(replacement.size()))
                break; // cannot happen with the room above
            // An invalid or cut-off sequence: one replacement, skip one byte (or one
            // UTF-8 character when encoding).
            memcpy(out, replacement.constData(), size_t(replacement.size()));
            out += replacement.size();
            outLeft -= size_t(replacement.size());
            size_t skip = 1;
            if (m_skipUtf8Characters)
                while (skip < inLeft && (uchar(in[skip]) & 0xC0) == 0x80)
                    ++skip;
            in += skip;
            inLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        output.resize(output.size() - qsizetype(outLeft));
        return output;
    }

private:
    bool m_skipUtf8Characters = false;
    iconv_t m_cd = iconv_t(-1);
};

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool IsValidUtf8(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is taken as a string.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString DecodeGb18030(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    // Opening a conversion loads its tables; each thread keeps one open.
    thread_local Converter converter("UTF-8", "GB18030", "GBK");
    if (!converter.ok())
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(converter.convert(bytes, "\xEF\xBF\xBD"));
}

QByteArray EncodeGb18030(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8))
        return utf8;
    thread_local Converter converter("GB18030", "UTF-8", nullptr, true);
    if (!converter.ok())
        return utf8;
    return converter.convert(utf8, "?");
}
