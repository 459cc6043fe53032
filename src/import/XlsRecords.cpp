/*
 * Opens an .xls file as an OLE2 compound file, takes its Workbook stream, and walks the BIFF8
 * records inside it. TCompoundFile reads the header, builds the sector allocation table, and
 * follows sector chains through the directory, the ordinary sectors or the mini stream to return
 * one named stream. TBiffReader first scans the workbook globals for the date epoch, the custom
 * number formats, the XF list and the first sheet's offset, and then reads that sheet. Results go
 * into TXlsRecords as flags for readable and encrypted, plus texts keyed by XlsCellKey with
 * 1-based row and column. These texts are the results of formulas and of numbers shown through
 * zero-padded formats.
 */
#include "import/XlsRecords.h"

#include "import/Workbook.h"

#include <QList>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

// Little-endian reads that answer nothing past the end.
struct TBytes
{
    const char *data = nullptr;
    qsizetype size = 0;

    // Written as n <= size - at so that a large at or n cannot overflow the sum. Reads that fail
    // this check return 0.
    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at <= size && n <= size - at; }
    quint16 u16(qsizetype at) const { return has(at, 2) ? qFromLittleEndian<quint16>(data + at) : 0; }
    quint32 u32(qsizetype at) const { return has(at, 4) ? qFromLittleEndian<quint32>(data + at) : 0; }
    double f64(qsizetype at) const
    {
        if (!has(at, 8))
            return 0;
        const quint64 bits = qFromLittleEndian<quint64>(data + at);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

// The streams of an OLE2 compound file: the sector allocation table, the
// directory, the mini stream for small streams.
class TCompoundFile
{
public:
    // Only a pointer into the caller's bytes is kept, so the QByteArray must outlive this object.
    explicit TCompoundFile(const QByteArray &file) : m_file{file.constData(), file.size()} {}

    // The named stream's bytes; nothing when the file is not a compound file or
    // the stream is missing or its chain is broken.
    std::optional<QByteArray> stream(const QString &name)
    {
        // The header is parsed on each call, so stream needs no separate setup before use.
        if (!readHeader())
            return std::nullopt;
        const std::optional<QByteArray> directory = chain(m_fat, m_firstDirSector, m_sectorSize, nullptr);
        if (!directory)
            return std::nullopt;
        const TBytes dir{directory->constData(), directory->size()};
        QByteArray miniStream;
        bool miniRead = false;
        // Directory entries are 128 bytes each. Only the first entry, when of type 5, supplies the
        // mini stream's start and size, and only entries of type 2 are matched by name.
        for (qsizetype at = 0; dir.has(at, 128); at += 128) {
            const int nameBytes = dir.u16(at + 0x40);
            const int type = static_cast<unsigned char>(dir.data[at + 0x42]);
            if (type == 5 && at == 0) {
                m_rootStart = dir.u32(at + 0x74);
                m_rootSize = dir.u32(at + 0x78);
            }
            // The name length is in bytes and counts the closing null, so nameBytes / 2 - 1
            // characters are compared.
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entry = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(directory->constData() + at), nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = dir.u32(at + 0x74);
            const quint32 size = dir.u32(at + 0x78);
            // Streams at or above the cutoff live in ordinary sectors. Smaller ones live in
            // 64-byte sectors inside the root's mini stream, which is read, with its table built,
            // only for the first small stream found.
            if (size >= m_miniCutoff)
                return chain(m_fat, start, m_sectorSize, &size);
            if (!miniRead) {
                miniRead = true;
                const std::optional<QByteArray> root = chain(m_fat, m_rootStart, m_sectorSize, &m_rootSize);
                const std::optional<QByteArray> miniFat = chain(m_fat, m_firstMiniFat, m_sectorSize, nullptr);
                if (!root || !miniFat)
                    return std::nullopt;
                miniStream = *root;
                m_miniFat = table(*miniFat);
            }
            return chain(m_miniFat, start, 64, &size, &miniStream);
        }
        return std::nullopt;
    }

private:
    static QList<quint32> table(const QByteArray &bytes)
    {
        QList<quint32> entries;
        entries.reserve(bytes.size() / 4);
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            entries.append(qFromLittleEndian<quint32>(bytes.constData() + at));
        return entries;
    }

    bool readHeader()
    {
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (!m_file.has(0, 512) || std::memcmp(m_file.data, magic, 8) != 0)
            return false;
        // The sector size is two to this power; only 512 and 4096 bytes are accepted.
        const int shift = m_file.u16(0x1E);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = 1 << shift;
        m_firstDirSector = m_file.u32(0x30);
        m_miniCutoff = m_file.u32(0x38);
        m_firstMiniFat = m_file.u32(0x3C);
        // The allocation table's sectors: 109 in the header, the rest in a
        // chain of DIFAT sectors, each ending with the next one's number.
        const qsizetype sectors = (m_file.size - m_sectorSize) / m_sectorSize;
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.append(m_file.u32(0x4C + 4 * i));
        quint32 difat = m_file.u32(0x44);
        // Each DIFAT hop must land inside the file, and the number of hops is capped by the sector
        // count so a looping chain ends.
        for (qsizetype hops = 0; difat < sectors && hops <= sectors; ++hops) {
            const qsizetype at = (qsizetype(difat) + 1) * m_sectorSize;
            // Each DIFAT sector holds sectorSize / 4 - 1 table sector numbers (127 for 512-byte
            // sectors), and its last four bytes name the next DIFAT sector.
            const int perSector = m_sectorSize / 4 - 1;
            for (int i = 0; i < perSector; ++i)
                fatSectors.append(m_file.u32(at + 4 * i));
            difat = m_file.u32(at + 4 * perSector);
        }
        QByteArray fat;
        for (const quint32 sector : fatSectors) {
            if (sector >= sectors)
                continue; // unused places hold FREESECT
            fat.append(m_file.data + (qsizetype(sector) + 1) * m_sectorSize, m_sectorSize);
        }
        m_fat = table(fat);
        return true;
    }

    // The bytes of a chain of sectors from start, cut to *size when given. A
    // chain that loops, leaves the table or the source, or ends early is broken.
    std::optional<QByteArray> chain(const QList<quint32> &fat, quint32 start, int sectorSize,
                                    const quint32 *size, const QByteArray *source = nullptr) const
    {
        // Without a source the chain reads file sectors, offset past the header. With a source it
        // reads sectors from offset 0 of that buffer.
        const TBytes from = source ? TBytes{source->constData(), source->size()} : m_file;
        const qsizetype base = source ? 0 : sectorSize;
        QByteArray out;
        quint32 sector = start;
        // More hops than the table has entries means the chain revisits a sector, so it is treated
        // as broken.
        for (qsizetype hops = 0; sector != kEndOfChain; ++hops) {
            // When no size is known, a free sector is taken as the end of the chain.
            if (sector == kFreeSector && !size)
                break;
            if (sector >= quint32(fat.size()) || hops > fat.size())
                return std::nullopt;
            const qsizetype at = base + qsizetype(sector) * sectorSize;
            if (!from.has(at, sectorSize))
                return std::nullopt;
            out.append(from.data + at, sectorSize);
            // With a size, reading stops as soon as enough bytes are gathered, so the last
            // sector's link is never followed.
            if (size && out.size() >= qsizetype(*size))
                break;
            sector = fat[sector];
        }
        if (size) {
            // A chain shorter than the given size is broken. Extra bytes in the last sector are
            // cut off.
            if (out.size() < qsizetype(*size))
                return std::nullopt;
            out.truncate(*size);
        }
        return out;
    }

    TBytes m_file;
    int m_sectorSize = 512;
    quint32 m_firstDirSector = kEndOfChain;
    quint32 m_miniCutoff = 4096;
    quint32 m_firstMiniFat = kEndOfChain;
    quint32 m_rootStart = kEndOfChain;
    quint32 m_rootSize = 0;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
};

enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kXf = 0x00E0,
    kNumber = 0x0203,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// A BIFF8 unicode string: a character count (one or two bytes), option flags,
// then the characters, one byte each or UTF-16; rich-text runs and phonetic
// data after them are skipped. A string may go on in the CONTINUE records
// after its own, each starting with fresh flags.
QString unicodeString(const QList<TBytes> &segments, qsizetype at, bool wideCount)
{
    if (segments.isEmpty())
        return QString();
    const TBytes &first = segments.first();
    // Example: a count of 3, flags 0 and the bytes "abc" give "abc", one byte per character.
    const quint32 count = wideCount ? first.u16(at) : quint8(first.has(at, 1) ? first.data[at] : 0);
    at += wideCount ? 2 : 1;
    if (!first.has(at, 1))
        return QString();
    quint8 flags = quint8(first.data[at++]);
    // The run count and phonetic size only move the start of the characters. The runs and phonetic
    // data that follow them are never read.
    if (flags & 0x08)
        at += 2; // the number of rich-text runs
    if (flags & 0x04)
        at += 4; // the size of the phonetic data
    QString text;
    int segment = 0;
    // The string stops at its count or when the segments run out, so a short record yields a
    // shorter string rather than an error.
    while (quint32(text.size()) < count && segment < segments.size()) {
        const TBytes &bytes = segments[segment];
        const bool wide = flags & 0x01;
        const int width = wide ? 2 : 1;
        while (quint32(text.size()) < count && bytes.has(at, width)) {
            text += wide ? QChar(bytes.u16(at)) : QChar(quint8(bytes.data[at]));
            at += width;
        }
        // Each CONTINUE segment starts with its own flags byte, so the character width may change
        // from one segment to the next.
        if (++segment < segments.size()) {
            const TBytes &next = segments[segment];
            if (!next.has(0, 1))
                break;
            flags = quint8(next.data[0]);
            at = 1;
        }
    }
    return text;
}

double rkValue(quint32 rk)
{
    double value;
    // When bit 1 is set, the upper 30 bits are a signed integer, taken with an arithmetic shift.
    // Otherwise they are the top bits of a double whose remaining bits are zero. Bit 0 divides the
    // result by 100, so (1234 << 2) | 3 gives 12.34.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    // Codes not listed above read "#N/A".
    default:
        return QStringLiteral("#N/A");
    }
}

class TBiffReader
{
public:
    explicit TBiffReader(const QByteArray &stream) : m_stream{stream.constData(), stream.size()} {}

    void read(TXlsRecords *out)
    {
        qsizetype sheetAt = -1;
        // The workbook globals: up to their EOF.
        qsizetype at = 0;
        // A stream that does not start with a BOF record leaves readable unset.
        if (type(at) != kBof)
            return;
        out->readable = true;
        // The scan stops at the globals' EOF or when fewer than four header bytes remain. next()
        // adds at least four bytes each step, so the scan always moves forward.
        for (; m_stream.has(at, 4); at = next(at)) {
            const quint16 kind = type(at);
            const TBytes body = record(at);
            if (kind == kEof)
                break;
            // FILEPASS means the rest of the stream is encrypted, so nothing further is read.
            if (kind == kFilePass) {
                out->encrypted = true;
                return;
            }
            if (kind == kDateMode)
                m_epoch1904 = body.u16(0) == 1;
            else if (kind == kFormat)
                m_formats.insert(body.u16(0), unicodeString(withContinues(at), 2, true));
            else if (kind == kXf)
                m_xfFormats.append(body.u16(2));
            else if (kind == kBoundSheet && sheetAt < 0)
                sheetAt = body.u32(0);
        }
        // The sheet is read only when it starts after the globals and begins with BOF; any other
        // offset is ignored.
        if (sheetAt > at && m_stream.has(sheetAt, 4) && type(sheetAt) == kBof)
            readSheet(sheetAt, out);
    }

private:
    quint16 type(qsizetype at) const { return m_stream.u16(at); }
    qsizetype next(qsizetype at) const { return at + 4 + m_stream.u16(at + 2); }
    TBytes record(qsizetype at) const
    {
        const qsizetype length = m_stream.u16(at + 2);
        // A record that claims more bytes than remain gives an empty body, and every read from it
        // returns 0.
        return m_stream.has(at + 4, length) ? TBytes{m_stream.data + at + 4, length} : TBytes{};
    }
    QList<TBytes> withContinues(qsizetype at) const
    {
        QList<TBytes> segments{record(at)};
        // At most 64 segments are gathered for one record.
        for (qsizetype c = next(at); m_stream.has(c, 4) && type(c) == kContinue && segments.size() < 64;
             c = next(c))
            segments.append(record(c));
        return segments;
    }

    // The number format of an XF record: its code, or a built-in number.
    QString formatCode(int xf, int *builtIn) const
    {
        // An XF index outside the list falls back to format 0. A number with no custom code yields
        // an empty code, with builtIn still set.
        const int id = xf >= 0 && xf < m_xfFormats.size() ? m_xfFormats[xf] : 0;
        *builtIn = id;
        return m_formats.value(id);
    }

    QString numberText(double value, int xf) const
    {
        int builtIn = 0;
        const QString code = formatCode(xf, &builtIn);
        // A zero-padded format takes precedence. Otherwise, an empty code means a built-in format,
        // looked up by number; a custom code is parsed to decide whether the value is a moment.
        if (const std::optional<QString> padded = Workbook::PaddedText(value, code))
            return *padded;
        const Workbook::TMoment moment =
            code.isEmpty() ? Workbook::MomentOfBuiltInFormat(builtIn) : Workbook::MomentOfFormat(code);
        return Workbook::MomentText(value, moment, m_epoch1904);
    }

    // Only the numbers a zero-padded format changes: FreeXL reads the others.
    void keepPadded(TXlsRecords *out, int row, int column, double value, int xf) const
    {
        int builtIn = 0;
        // Under any other format nothing is stored here. The 0-based BIFF row and column become
        // 1-based keys.
        if (const std::optional<QString> padded = Workbook::PaddedText(value, formatCode(xf, &builtIn)))
            out->texts.insert(XlsCellKey(row + 1, column + 1), *padded);
    }

    void readSheet(qsizetype at, TXlsRecords *out)
    {
        // The cell whose formula left a text: its STRING record follows.
        std::optional<quint64> pendingText;
        // The sheet ends at its own EOF or at the next BOF.
        for (at = next(at); m_stream.has(at, 4) && type(at) != kEof && type(at) != kBof; at = next(at)) {
            const TBytes body = record(at);
            const int row = body.u16(0);
            const int column = body.u16(2);
            const int xf = body.u16(4);
            // Cells on rows beyond MaxRows are skipped.
            if (row + 1 > Workbook::MaxRows)
                continue;
            switch (type(at)) {
            case kFormula: {
                if (!body.has(0, 20))
                    break;
                const quint64 key = XlsCellKey(row + 1, column + 1);
                // Each formula clears any earlier pending text, so a STRING record is used only
                // for the formula directly before it.
                pendingText.reset();
                // Unless these two bytes are 0xFFFF, the result field holds a number, shown
                // through the cell's format. Otherwise the byte at offset 6 selects a text,
                // boolean or error result, and any other kind stores an empty text.
                if (body.u16(12) != 0xFFFF) {
                    out->texts.insert(key, numberText(body.f64(6), xf));
                    break;
                }
                switch (quint8(body.data[6])) {
                case 0:
                    // The text itself arrives in the STRING record that follows.
                    pendingText = key;
                    break;
                case 1:
                    out->texts.insert(key, body.data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case 2:
                    out->texts.insert(key, errorText(quint8(body.data[8])));
                    break;
                default:
                    out->texts.insert(key, QString());
                    break;
                }
                break;
            }
            case kString:
                // A STRING record with no formula directly before it is ignored.
                if (pendingText)
                    out->texts.insert(*pendingText, unicodeString(withContinues(at), 0, true));
                pendingText.reset();
                break;
            case kNumber:
                if (body.has(0, 14))
                    keepPadded(out, row, column, body.f64(6), xf);
                break;
            case kRk:
                if (body.has(0, 10))
                    keepPadded(out, row, column, rkValue(body.u32(6)), xf);
                break;
            case kMulRk:
                // Column first, then six bytes (XF, RK) a cell, then the last column.
                for (qsizetype c = 4, col = column; body.has(c, 8); c += 6, ++col)
                    keepPadded(out, row, int(col), rkValue(body.u32(c + 2)), body.u16(c));
                break;
            default:
                break;
            }
        }
    }

    TBytes m_stream;
    bool m_epoch1904 = false;
    QHash<int, QString> m_formats; // custom formats by number
    QList<int> m_xfFormats;        // the format number of each XF record
};

} // namespace

TXlsRecords ReadXlsRecords(const QByteArray &file)
{
    TXlsRecords records;
    TCompoundFile compound(file);
    // The stream name is matched without regard to case.
    std::optional<QByteArray> stream = compound.stream(QStringLiteral("Workbook"));
    // Without a Workbook stream, the records come back exactly as constructed, untouched by the
    // reader.
    if (!stream)
        return records;
    TBiffReader(*stream).read(&records);
    return records;
}
