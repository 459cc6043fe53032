/*
 * Rewrites the ToUnicode maps of a finished PDF so that copied or searched text gives CJK
 * ideographs rather than radicals and other look-alike code points that print with the same glyph.
 * lookAlikes builds a table once, from code points in 0x2E80–0x33FF to an ideograph in
 * 0x3400–0x9FFF with the same glyph index in the Noto CJK fonts found. FixPdfTextMapping finds
 * each uncompressed ToUnicode stream, reads it with parseCMap, swaps units through
 * IdeographForLookAlike and rewrites changed maps with writeCMap. The new objects are appended as
 * an incremental update with their own xref section and a trailer chained by /Prev, so the
 * original bytes stay as they are.
 */
#include "report/PdfTextMap.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

constexpr char32_t kLookAlikeFirst = 0x2E80; // CJK radicals, Kangxi radicals, strokes, kanbun …
constexpr char32_t kLookAlikeEnd = 0x3400;   // … up to the first ideographs

// Look-alike code point → ideograph with the same glyph in the CJK fonts we print with.
const QHash<char32_t, char32_t> &lookAlikes()
{
    // Built on the first call and then kept. If neither font resolves to a Noto family, the table
    // stays empty and every code point maps to itself.
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> result;
        QString ideographs;
        for (char32_t c = 0x3400; c < 0xA000; ++c)
            ideographs += QChar(char16_t(c));
        QString others;
        for (char32_t c = kLookAlikeFirst; c < kLookAlikeEnd; ++c)
            others += QChar(char16_t(c));
        for (const char *family : {"Noto Sans CJK SC", "Noto Serif CJK SC"}) {
            const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(family)));
            // QFont may fall back to another family when the named one is missing. Checking the
            // resolved family name keeps glyph matches to the fonts named here.
            if (!font.isValid() || !font.familyName().startsWith(QLatin1String("Noto")))
                continue;
            const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
            // Every code point here is a single UTF-16 unit, so a complete answer has one glyph
            // per character. A list of any other length would misalign glyph index and code point.
            if (glyphs.size() != ideographs.size())
                continue;
            QHash<quint32, char32_t> ideographOfGlyph;
            // Walking down from 0x9FFF lets a lower ideograph, inserted later, replace a higher
            // one that has the same glyph.
            for (qsizetype i = glyphs.size() - 1; i >= 0; --i) // the lowest ideograph wins
                if (glyphs[i] != 0)
                    ideographOfGlyph.insert(glyphs[i], 0x3400 + char32_t(i));
            const QList<quint32> otherGlyphs = font.glyphIndexesForString(others);
            for (qsizetype i = 0; i < otherGlyphs.size() && i < others.size(); ++i) {
                const auto it = ideographOfGlyph.constFind(otherGlyphs[i]);
                // Glyph 0 is the missing glyph, and matching on it would pair unrelated code
                // points.
                if (otherGlyphs[i] != 0 && it != ideographOfGlyph.constEnd())
                    result.insert(kLookAlikeFirst + char32_t(i), *it);
            }
        }
        return result;
    }();
    return table;
}

QByteArray hex4(uint value)
{
    // For example, 0x2F08 gives "2F08" and 0x41 gives "0041". Values above 0xFFFF come out longer
    // than four digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// Glyph → code points of a ToUnicode CMap as Qt writes it (bfrange lists and runs, bfchar).
bool parseCMap(const QByteArray &cmap, QMap<uint, QList<uint>> &map)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]|beginbfrange|endbfrange|"
                                                         "beginbfchar|endbfchar"));
    // Tokens outside bfrange and bfchar blocks, such as the codespacerange bounds, are skipped.
    // items collects the hex operands of the entry being read.
    enum { None, Range, Char } mode = None;
    QList<QString> items;
    bool inArray = false;
    QList<uint> array;
    const QString text = QString::fromLatin1(cmap);
    auto codes = [](const QString &hex) {
        QList<uint> units;
        // Splits hex into 16-bit units, so "4E2D0041" gives 0x4E2D and 0x0041. Trailing digits
        // short of four are dropped.
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            units.append(hex.mid(i, 4).toUInt(nullptr, 16));
        return units;
    };
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString t = m.captured(0);
        if (t == QLatin1String("beginbfrange")) {
            mode = Range;
        } else if (t == QLatin1String("beginbfchar")) {
            mode = Char;
        } else if (t.startsWith(QLatin1String("end"))) {
            mode = None;
            items.clear();
        } else if (mode == None) {
            continue;
        } else if (t == QLatin1String("[")) {
            inArray = true;
            array.clear();
        } else if (t == QLatin1String("]")) {
            inArray = false;
            // The array form is <first> <last> [<u> <u> …], so exactly two operands must come
            // before the array.
            if (items.size() != 2)
                return false;
            const uint first = items[0].toUInt(nullptr, 16), last = items[1].toUInt(nullptr, 16);
            // Glyphs past the array's length stay unmapped: <0010> <0014> with three units maps
            // only glyphs 0x10–0x12.
            for (uint g = first; g <= last && qsizetype(g - first) < array.size(); ++g)
                map[g] = {array[g - first]};
            items.clear();
        } else if (inArray) {
            const QList<uint> units = codes(m.captured(1));
            if (units.size() != 1)
                return false; // Qt writes one unit per glyph; anything else stays as it is
            array.append(units[0]);
        } else {
            items.append(m.captured(1));
            if (mode == Char && items.size() == 2) {
                map[items[0].toUInt(nullptr, 16)] = codes(items[1]);
                items.clear();
            } else if (mode == Range && items.size() == 3) {
                const uint first = items[0].toUInt(nullptr, 16), last = items[1].toUInt(nullptr, 16);
                const QList<uint> start = codes(items[2]);
                if (start.size() != 1)
                    return false;
                for (uint g = first; g <= last; ++g)
                    map[g] = {start[0] + (g - first)};
                items.clear();
            }
        }
    }
    return true;
}

QByteArray writeCMap(const QMap<uint, QList<uint>> &map)
{
    // A fixed header declaring a two-byte code space. Ranges are not rebuilt: every glyph is
    // written as its own bfchar entry.
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<QByteArray> entries;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QByteArray units;
        for (uint u : it.value())
            units += hex4(u);
        entries.append('<' + hex4(it.key()) + "> <" + units + ">\n");
    }
    // Entries go in blocks of at most 100, so 250 entries give blocks of 100, 100 and 50.
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const qsizetype n = qMin<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += entries[k];
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

QByteArray trailerValue(const QByteArray &trailer, const char *key)
{
    // Takes the value after the key's last occurrence, either a reference such as "3 0 R" or an
    // integer such as "57". Anything else yields an empty array.
    static const QRegularExpression any(QStringLiteral("^\\s*(\\d+ \\d+ R|\\d+)"));
    const qsizetype at = trailer.lastIndexOf(key);
    if (at < 0)
        return {};
    const auto m = any.match(QString::fromLatin1(trailer.mid(at + qsizetype(strlen(key)))));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

char32_t IdeographForLookAlike(char32_t codePoint)
{
    // Code points without an entry are returned unchanged.
    return lookAlikes().value(codePoint, codePoint);
}

bool FixPdfTextMapping(const QString &pdfPath, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(pdfPath);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in.errorString());
    QByteArray pdf = in.readAll();
    in.close();
    // The appended objects then begin on a line of their own, and their offsets are counted from
    // this length.
    if (!pdf.endsWith('\n'))
        pdf += '\n';

    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    QList<int> objects;
    // Only generation-0 references are collected, and each object number only once.
    for (auto it = toUnicode.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const int number = it.next().captured(1).toInt();
        if (!objects.contains(number))
            objects.append(number);
    }

    QByteArray update;
    QMap<int, qsizetype> offsets;
    for (int number : objects) {
        // The leading newline keeps object 12 from matching the tail of "112 0 obj". lastIndexOf
        // picks the latest definition when an earlier update redefined the object.
        const QByteArray head = '\n' + QByteArray::number(number) + " 0 obj";
        const qsizetype at = pdf.lastIndexOf(head);
        if (at < 0)
            continue;
        const qsizetype stream = pdf.indexOf("stream", at);
        const qsizetype end = pdf.indexOf("endstream", stream);
        if (stream < 0 || end < 0 || pdf.mid(at, stream - at).contains("/Filter"))
            continue; // compressed or damaged: leave it
        // The data begins after "stream" and its end-of-line, which may be CRLF, LF or CR.
        qsizetype start = stream + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf[start] == '\n' || pdf[start] == '\r')
            start += 1;
        QMap<uint, QList<uint>> map;
        if (!parseCMap(pdf.mid(start, end - start), map))
            continue;
        bool changed = false;
        for (auto it = map.begin(); it != map.end(); ++it) {
            for (uint &u : it.value()) {
                const char32_t ideograph = IdeographForLookAlike(u);
                // The check keeps each unit writable by hex4 as exactly four hex digits.
                if (ideograph != u && ideograph <= 0xFFFF) {
                    u = ideograph;
                    changed = true;
                }
            }
        }
        if (!changed)
            continue;
        const QByteArray cmap = writeCMap(map);
        // This is each new object's byte offset in the final file: the original bytes plus the
        // update bytes already appended.
        offsets.insert(number, pdf.size() + update.size());
        update += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                  " >>\nstream\n" + cmap + "endstream\nendobj\n";
    }
    if (offsets.isEmpty())
        return true;

    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < 0)
        return failed(QStringLiteral("PDF 文件没有 trailer"));
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    // The number after the last startxref is the offset of the previous xref section, which the
    // new trailer links to through /Prev.
    const QByteArray previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    const QByteArray size = trailerValue(trailer, "/Size");
    const QByteArray root = trailerValue(trailer, "/Root");
    // Without /Size, /Root or the previous offset, the update can't be chained, so the file is
    // left unchanged.
    if (size.isEmpty() || root.isEmpty() || previous.isEmpty())
        return failed(QStringLiteral("PDF 文件的 trailer 无法读取"));

    const qsizetype xrefAt = pdf.size() + update.size();
    QByteArray xref = "xref\n";
    for (auto it = offsets.constBegin(); it != offsets.constEnd(); ++it)
        xref += QByteArray::number(it.key()) + " 1\n" +
                QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    // /Size is reused as read, because the new objects only redefine numbers that already exist.
    xref += "trailer\n<< /Size " + size + " /Root " + root;
    if (const QByteArray info = trailerValue(trailer, "/Info"); !info.isEmpty())
        xref += " /Info " + info;
    xref += " /Prev " + previous + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";

    // The original bytes followed by the update replace the old file only when commit succeeds.
    QSaveFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf + update + xref) < 0 || !out.commit())
        return failed(out.errorString());
    return true;
}
