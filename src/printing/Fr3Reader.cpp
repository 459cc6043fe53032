/*
 * Turns FR3 template bytes into a TReport tree. ReadFr3 drops a UTF-8 byte order mark, decides
 * whether the file is in the older form, then runs a hand-written tag scanner that builds a tree
 * of elements with entity-decoded attributes and text. The root must be a TfrxReport element; its
 * children become pages, their children bands, and the bands' children objects, which keep any
 * deeper elements as scanned. In the older form, bytes go through DecodeGbk (iconv from GBK),
 * except Text attributes that already are valid UTF-8. LoadFr3 only reads the file and hands the
 * bytes to ReadFr3.
 */
#include "printing/Fr3Reader.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// Only these four bytes separate names and attributes; any other byte, control characters
// included, becomes part of a name.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes the whole buffer once, only to learn whether the decoder met a bad sequence; the decoded
// text is discarded.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// Numeric and the five named entities; a lone "&" stays as it is.
QString decodeEntities(const QString &text)
{
    // Without any '&' the text is returned as it is, and no copy is built.
    if (!text.contains('&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const qsizetype end = text.indexOf(';', i + 1);
        // An '&' with no later ';', or with the ';' more than 12 characters on, is kept as a plain
        // character. "&#x1F600;" has its ';' 8 characters on, so it is still tried.
        if (end < 0 || end - i > 12) {
            out += text[i];
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        char32_t code = 0;
        bool ok = false;
        if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
            code = name.mid(2).toUInt(&ok, 16);
        else if (name.startsWith('#'))
            code = name.mid(1).toUInt(&ok, 10);
        else if (name == QLatin1String("amp"))
            code = '&', ok = true;
        else if (name == QLatin1String("lt"))
            code = '<', ok = true;
        else if (name == QLatin1String("gt"))
            code = '>', ok = true;
        else if (name == QLatin1String("quot"))
            code = '"', ok = true;
        else if (name == QLatin1String("apos"))
            code = '\'', ok = true;
        // Unknown names, non-numbers and code points above U+10FFFF keep the '&' as text, and
        // scanning resumes at the next character, so "&foo;" comes out unchanged.
        if (!ok || code > 0x10FFFF) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        // Jumping to the ';' lets the loop's ++i continue after the entity; "&#65;" becomes "A".
        i = end;
    }
    return out;
}

// Scans the bytes into a tree of elements with decoded attributes.
class Scanner
{
public:
    // m_bytes is a reference, so the array must outlive the scanner; ReadFr3 builds and uses it
    // within one expression.
    Scanner(const QByteArray &bytes, bool legacy) : m_bytes(bytes), m_legacy(legacy) {}

    // One pass over the bytes with a stack of open elements whose bottom is a dummy document
    // element. Text between tags and CDATA only count once a real element is open, so anything
    // before the root element is dropped.
    bool scan(TReportElement &root, QString *error)
    {
        QList<TReportElement *> stack;
        TReportElement document;
        stack.append(&document);
        qsizetype i = 0;
        const qsizetype n = m_bytes.size();
        while (i < n) {
            const qsizetype open = m_bytes.indexOf('<', i);
            const QByteArray between = m_bytes.mid(i, (open < 0 ? n : open) - i);
            // Runs are trimmed before use, so whitespace around text is lost. The charset is
            // decoded before the entities, so an entity can never be mistaken for a multi-byte
            // character.
            if (!between.trimmed().isEmpty() && stack.size() > 1)
                stack.last()->text += decodeEntities(decode(between.trimmed(), false));
            if (open < 0)
                break;
            // Comments are skipped; an unterminated comment ends the scan.
            if (m_bytes.mid(open, 4) == "<!--") {
                const qsizetype end = m_bytes.indexOf("-->", open + 4);
                i = end < 0 ? n : end + 3;
            } else if (m_bytes.mid(open, 9) == "<![CDATA[") {
                const qsizetype end = m_bytes.indexOf("]]>", open + 9);
                // CDATA gets the charset conversion but no entity decoding, so "&amp;" inside it
                // stays as written.
                if (stack.size() > 1)
                    stack.last()->text +=
                        decode(m_bytes.mid(open + 9, (end < 0 ? n : end) - open - 9), false);
                i = end < 0 ? n : end + 3;
            } else if (m_bytes.mid(open, 2) == "<?" || m_bytes.mid(open, 2) == "<!") {
                const qsizetype end = m_bytes.indexOf('>', open);
                i = end < 0 ? n : end + 1;
            } else if (m_bytes.mid(open, 2) == "</") {
                const qsizetype end = m_bytes.indexOf('>', open);
                const QString tag =
                    QString::fromLatin1(m_bytes.mid(open + 2, (end < 0 ? n : end) - open - 2).trimmed());
                // Close up to the matching element; a stray closing tag is ignored.
                for (qsizetype k = stack.size() - 1; k > 0; --k) {
                    if (stack[k]->tag == tag) {
                        // resize drops the matching element and every one opened after it, so
                        // unclosed children are closed with it. k stops at 1, so the document
                        // element is never popped.
                        stack.resize(k);
                        break;
                    }
                }
                i = end < 0 ? n : end + 1;
            } else {
                TReportElement element;
                bool selfClosing = false;
                i = readTag(open + 1, element, selfClosing);
                // A '<' followed by whitespace or '>' gives an empty name; nothing is added, but i
                // has already moved past that tag.
                if (element.tag.isEmpty())
                    continue;
                TReportElement *parent = stack.last();
                // Children are only appended to the innermost open element. Its own entry sits in
                // a list that does not grow while it is open, so the stack's pointers stay valid.
                parent->children.append(element);
                if (!selfClosing)
                    stack.append(&parent->children.last());
            }
        }
        // With no element at all the scan fails; top-level elements after the first are ignored.
        if (document.children.isEmpty()) {
            if (error)
                *error = QStringLiteral("文件中没有报表");
            return false;
        }
        root = document.children.first();
        return true;
    }

private:
    // Files not in the older form are always read as UTF-8. In the older form, only a Text
    // attribute that is valid UTF-8 skips DecodeGbk; element text and every other attribute go
    // through it.
    QString decode(const QByteArray &raw, bool textAttribute) const
    {
        if (!m_legacy || (textAttribute && isValidUtf8(raw)))
            return QString::fromUtf8(raw);
        return DecodeGbk(raw);
    }

    // Reads "name attr="value" …" up to ">" or "/>"; returns the position after it.
    qsizetype readTag(qsizetype i, TReportElement &element, bool &selfClosing)
    {
        const qsizetype n = m_bytes.size();
        const qsizetype nameStart = i;
        while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '>' && m_bytes[i] != '/')
            ++i;
        element.tag = QString::fromLatin1(m_bytes.mid(nameStart, i - nameStart));
        while (i < n) {
            while (i < n && isSpace(m_bytes[i]))
                ++i;
            if (i >= n)
                break;
            if (m_bytes[i] == '>')
                return i + 1;
            if (m_bytes[i] == '/') {
                ++i;
                if (i < n && m_bytes[i] == '>') {
                    selfClosing = true;
                    return i + 1;
                }
                // A '/' not followed by '>' is skipped, so the loop always moves forward.
                continue;
            }
            const qsizetype attrStart = i;
            while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '=' && m_bytes[i] != '>' &&
                   m_bytes[i] != '/')
                ++i;
            const QString name = QString::fromLatin1(m_bytes.mid(attrStart, i - attrStart));
            while (i < n && isSpace(m_bytes[i]))
                ++i;
            QByteArray raw;
            if (i < n && m_bytes[i] == '=') {
                ++i;
                while (i < n && isSpace(m_bytes[i]))
                    ++i;
                if (i < n && (m_bytes[i] == '"' || m_bytes[i] == '\'')) {
                    const char quote = m_bytes[i];
                    const qsizetype end = m_bytes.indexOf(quote, i + 1);
                    raw = m_bytes.mid(i + 1, (end < 0 ? n : end) - i - 1);
                    i = end < 0 ? n : end + 1;
                } else {
                    const qsizetype valueStart = i;
                    while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '>')
                        ++i;
                    raw = m_bytes.mid(valueStart, i - valueStart);
                }
            }
            if (!name.isEmpty())
                element.attributes.append({name, decodeEntities(decode(raw, name == QLatin1String("Text")))});
        }
        // Running out of bytes without '>' returns n; the element is still added and left open,
        // and the scan loop ends.
        return n;
    }

    const QByteArray &m_bytes;
    bool m_legacy;
};

// Copies the element as it is; nested elements under an object are not turned into further report
// types.
TReportObject objectOf(const TReportElement &e)
{
    TReportObject object;
    object.tag = e.tag;
    object.attributes = e.attributes;
    object.children = e.children;
    return object;
}

// Every child of a band becomes an object, whatever its tag: the depth in the tree decides the
// kind.
TReportBand bandOf(const TReportElement &e)
{
    TReportBand band;
    band.tag = e.tag;
    band.attributes = e.attributes;
    for (const TReportElement &child : e.children)
        band.objects.append(objectOf(child));
    return band;
}

// Likewise every child of a page becomes a band.
TReportPage pageOf(const TReportElement &e)
{
    TReportPage page;
    page.tag = e.tag;
    page.attributes = e.attributes;
    for (const TReportElement &child : e.children)
        page.bands.append(bandOf(child));
    return page;
}

} // namespace

QString DecodeGbk(const QByteArray &bytes)
{
    // Pure ASCII reads the same in GBK, Latin-1 and UTF-8, so it bypasses iconv.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);

    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        cd = iconv_open("UTF-8", "CP936");
    // Without a GBK or CP936 converter, the bytes are read as Latin-1.
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray input = bytes;
    // Four output bytes per input byte plus 16 covers both converted text and three-byte
    // replacements; 10 input bytes get a 56-byte buffer.
    QByteArray output(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    // iconv stops at the first bad sequence. The loop writes U+FFFD, skips one byte, resets the
    // converter's state and tries again from there.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen: four bytes out per byte in
        // An invalid or cut-off sequence: one replacement character, skip a byte.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3)
            break;
        memcpy(out, replacement, 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    // Only the part iconv filled is kept: the buffer size minus what is left.
    return QString::fromUtf8(output.constData(), output.size() - qsizetype(outLeft));
}

bool ReadFr3(const QByteArray &input, TReport &report, QString *error)
{
    QByteArray bytes = input;
    // The byte order mark is removed before the first '<' is looked for, so it neither becomes
    // text nor hides the declaration.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype start = bytes.indexOf('<');
    // Files with a declaration but no standalone= are the older form.
    bool legacy = false;
    if (start >= 0 && bytes.mid(start, 5) == "<?xml") {
        const qsizetype end = bytes.indexOf("?>", start);
        // Only the declaration itself, up to "?>", is searched, so the word later in the body does
        // not count.
        legacy = !bytes.mid(start, (end < 0 ? bytes.size() : end) - start).contains("standalone");
    } else {
        // Without a declaration the form is guessed: bytes that are not valid UTF-8 are treated as
        // the older form.
        legacy = !isValidUtf8(bytes);
    }

    TReportElement root;
    if (!Scanner(bytes, legacy).scan(root, error))
        return false;
    // The scan accepts any root element; only TfrxReport counts as a report, and the error names
    // the root that was found.
    if (root.tag != QLatin1String("TfrxReport")) {
        if (error)
            *error = QStringLiteral("不是报表模板（根元素为 %1）").arg(root.tag);
        return false;
    }
    TReport result;
    result.tag = root.tag;
    result.attributes = root.attributes;
    for (const TReportElement &child : root.children)
        result.pages.append(pageOf(child));
    // LoadReportProperties works on the local copy. report is assigned only after every check has
    // passed, so on failure the caller's report is untouched.
    LoadReportProperties(result);
    report = result;
    return true;
}

bool LoadFr3(const QString &path, TReport &report, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开模板文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // Apart from a failure to open the file, all parsing and error text come from ReadFr3.
    return ReadFr3(file.readAll(), report, error);
}
