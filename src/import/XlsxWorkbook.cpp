/*
 * Reads an .xlsx package through minizip. It opens the zip, finds the main workbook part through
 * the package relationships, and reads the sheet order and the date1904 flag. It then resolves the
 * workbook's own relationships to pick the first worksheet, loads styles and shared strings, and
 * finally streams that worksheet into the TWorkbook. Each part passes through readPart, which
 * locates the entry and checks its declared size, packing ratio and encryption flag. readPart then
 * parses the entry through a size-limited TZipEntryDevice. Errors are thrown as TFailure from deep
 * inside the parsing lambdas and caught only in load. Styles and shared strings must be read
 * before the sheet, because readCell looks them up by index.
 */
#include "import/XlsxWorkbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <climits>
#include <unzip.h>

namespace {

// How much a part of the package may unpack to: a zip of a few megabytes can
// unpack to gigabytes of repeated bytes.
constexpr qint64 kSmallPartBytes = 8ll * 1024 * 1024;   // workbook, relationships
constexpr qint64 kTablePartBytes = 128ll * 1024 * 1024; // shared strings, styles
constexpr qint64 kSheetPartBytes = 256ll * 1024 * 1024; // the worksheet, read as it unpacks

// Far beyond what a list's workbook holds, short of what would take the reader
// minutes or gigabytes: a part may unpack to at most kMaxRatio times its
// packed size once it is larger than kRatioFloorBytes (a "zip bomb" unpacks a
// thousandfold), a package holds at most kMaxEntries files, the shared
// strings at most kMaxSharedStrings items.
constexpr qint64 kMaxRatio = 200;
constexpr qint64 kRatioFloorBytes = 8ll * 1024 * 1024;
constexpr quint64 kMaxEntries = 10000;
constexpr qsizetype kMaxSharedStrings = 1000000;

// Excel's own sheet limits: 1,048,576 rows and 16,384 columns (column XFD).
constexpr int kMaxSheetRow = 1048576;
constexpr int kMaxSheetColumn = 16384;

// Why a workbook could not be read, in the user's words.
struct TFailure
{
    // Thrown by value from any depth of parsing and caught only in TXlsxReader::load, which turns
    // it into *error.
    QString message;
};

// One part of the package, unpacked as it is read, refused past its limit.
class TZipEntryDevice : public QIODevice
{
public:
    // The device does not own the zip handle. limit is the number of bytes it lets through before
    // treating any further byte as an overrun.
    TZipEntryDevice(unzFile zip, qint64 limit) : m_zip(zip), m_limit(limit) {}
    ~TZipEntryDevice() override { close(); }

    // Opens whichever entry the zip is currently positioned on, so an unzLocateFile call must come
    // first. Unbuffered makes every read go straight to readData, so nothing beyond the caller's
    // request is unpacked ahead of time.
    bool openEntry()
    {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        m_entryOpen = true;
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // The destructor also calls this, so an entry is closed on every path, including when a parser
    // throws. The checksum result from unzCloseCurrentFile is kept for damaged().
    void close() override
    {
        if (m_entryOpen) {
            const int rc = unzCloseCurrentFile(m_zip);
            m_crcError = rc == UNZ_CRCERROR;
            m_entryOpen = false;
        }
        QIODevice::close();
    }

    bool isSequential() const override { return true; }
    bool overLimit() const { return m_overLimit; }
    bool damaged() const { return m_damaged || m_crcError; }

protected:
    // Hands out at most limit bytes in total. Once the limit is used up, it asks for one more
    // byte: if the entry still yields one, the part is over its limit and the read fails;
    // otherwise 0 means a clean end. For example, with limit 10 and 10 bytes read, a successful
    // 1-byte probe sets m_overLimit.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_entryOpen)
            return -1;
        const qint64 room = m_limit - m_read;
        if (room <= 0) {
            // One byte more than allowed tells a part that is too large.
            char probe = 0;
            if (unzReadCurrentFile(m_zip, &probe, 1) > 0) {
                m_overLimit = true;
                return -1;
            }
            return 0;
        }
        // unzReadCurrentFile takes an unsigned length and returns an int, so one call asks for at
        // most INT_MAX bytes.
        const auto chunk = static_cast<unsigned>(qMin<qint64>(qMin(maxSize, room), INT_MAX));
        const int n = unzReadCurrentFile(m_zip, data, chunk);
        if (n < 0) {
            m_damaged = true;
            return -1;
        }
        m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_entryOpen = false;
    bool m_overLimit = false;
    bool m_damaged = false;
    bool m_crcError = false;
};

// Only the local name is compared, so the element matches under any namespace prefix.
bool isElement(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return xml.name() == name;
}

// Excel writes characters XML cannot hold as _xHHHH_ ("_x000D_" for a carriage
// return, "_x005F_" for an underscore that would start such a code).
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression code(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = code.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Four hex digits always fit in a 16-bit code unit, so the conversion cannot overflow.
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

struct TRelationship
{
    QString type;
    QString target; // full name inside the package
};

class TXlsxReader : public TWorkbook
{
public:
    TXlsxReader(const QString &path, int keptColumns) : TWorkbook(keptColumns), m_path(path) {}
    ~TXlsxReader() override
    {
        if (m_zip)
            unzClose(m_zip);
    }

    bool load(QString *error);

private:
    // Reads one part with a parser over it; false when it is missing.
    template <typename Parse> bool readPart(const QString &name, qint64 limit, Parse parse);
    // damaged, refused and notAWorkbook all throw a TFailure whose message names the file, and
    // none of them returns.
    [[noreturn]] void damaged(const QString &detail) const;
    [[noreturn]] void refused(const QString &why) const;
    // The next token; a document type declaration, which no workbook carries
    // and whose entities could expand without end, is refused.
    void next(QXmlStreamReader &xml) const;
    // The text of the element just started, its children's included, refused
    // past the characters a cell can hold.
    QString elementText(QXmlStreamReader &xml, const QString &where) const;
    [[noreturn]] void notAWorkbook(const QString &why) const;

    QString officeDocument();
    QHash<QString, TRelationship> relationships(const QString &part);
    void readWorkbook(const QString &part, QStringList *sheetIds);
    void readStyles(const QString &part);
    void readSharedStrings(const QString &part);
    void readSheet(const QString &part);
    void readCell(QXmlStreamReader &xml, int row, int *column);
    QString stringItem(QXmlStreamReader &xml, QLatin1StringView end);

    Workbook::TMoment momentOfStyle(int style) const;

    QString m_path;
    unzFile m_zip = nullptr;
    bool m_epoch1904 = false;
    // Indexed by a cell's s attribute. It runs parallel to m_styleCodes, both filled in cellXfs
    // order by readStyles.
    QList<Workbook::TMoment> m_styleMoments; // by cellXfs index
    QStringList m_styleCodes;                // custom format codes by cellXfs index
    QStringList m_sharedStrings;
};

void TXlsxReader::damaged(const QString &detail) const
{
    throw TFailure{QStringLiteral("工作簿已损坏或不完整，无法读取：%1\n（%2）")
                       .arg(QDir::toNativeSeparators(m_path), detail)};
}

void TXlsxReader::refused(const QString &why) const
{
    throw TFailure{
        QStringLiteral("%1，不像是客户或产品清单，不予读取：%2").arg(why, QDir::toNativeSeparators(m_path))};
}

// The parsing loops here advance through this function, so a DTD is refused wherever it appears in
// a part.
void TXlsxReader::next(QXmlStreamReader &xml) const
{
    if (xml.readNext() == QXmlStreamReader::DTD)
        refused(QStringLiteral("工作簿中含有文档类型声明（DTD），Excel 保存的工作簿没有这种内容"));
}

// Starts at depth 1 because the element's start tag has already been read. It returns once the
// matching end tag is consumed, leaving the reader on that end tag. The length is checked after
// each token, so the text can pass the limit by one token before the refusal is thrown.
QString TXlsxReader::elementText(QXmlStreamReader &xml, const QString &where) const
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        next(xml);
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
        if (text.size() > Workbook::MaxCellChars)
            refused(QStringLiteral("%1超过 %2 个字符（Excel 单元格的上限）")
                        .arg(where)
                        .arg(Workbook::MaxCellChars));
    }
    return text;
}

void TXlsxReader::notAWorkbook(const QString &why) const
{
    throw TFailure{
        QStringLiteral("文件不是 Excel 工作簿（%1）：%2").arg(why, QDir::toNativeSeparators(m_path))};
}

// Returns false only when the part does not exist. Every other problem throws, so callers decide
// themselves whether a missing part matters.
template <typename Parse> bool TXlsxReader::readPart(const QString &name, qint64 limit, Parse parse)
{
    const QByteArray entry = name.toUtf8();
    // Names inside a package match without letter case.
    if (unzLocateFile(m_zip, entry.constData(), 2) != UNZ_OK)
        return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        damaged(QStringLiteral("无法读取 %1").arg(name));
    // Bit 0 of a zip entry's general-purpose flag marks the entry as encrypted.
    if (info.flag & 1)
        throw TFailure{QStringLiteral("工作簿设有密码，请先在 Excel 中取消密码再导入：") +
                       QDir::toNativeSeparators(m_path)};
    // The declared size comes from the zip directory. It is checked against the part's limit here
    // and then becomes the device's limit.
    const auto declared = static_cast<qint64>(info.uncompressed_size);
    if (declared > limit)
        throw TFailure{QStringLiteral("工作簿的 %1 解压后超过 %2 MB，不像是客户或产品清单：%3")
                           .arg(name)
                           .arg(limit / (1024 * 1024))
                           .arg(QDir::toNativeSeparators(m_path))};
    const auto packed = static_cast<qint64>(info.compressed_size);
    // Parts up to kRatioFloorBytes are never ratio-checked. For example, a part declared as 100 MB
    // but packed into 100 KB unpacks 1000 times larger and is refused, while a 5 MB part passes at
    // any ratio.
    if (declared > kRatioFloorBytes && declared > packed * kMaxRatio)
        refused(QStringLiteral("工作簿的 %1 解压后是压缩时的 %2 倍（像是“压缩炸弹”）")
                    .arg(name)
                    .arg(packed > 0 ? declared / packed : declared));
    // A part is read no further than its recorded size: one that goes on past
    // it is damaged, and the ratio above holds for what is really unpacked.
    TZipEntryDevice device(m_zip, declared);
    if (!device.openEntry())
        damaged(QStringLiteral("无法解压 %1").arg(name));
    QXmlStreamReader xml(&device);
    // If the parser throws, the device's destructor still closes the entry.
    parse(xml);
    const bool xmlError = xml.hasError();
    const QString xmlMessage = xml.errorString();
    // Reading on to the end lets the entry's checksum be tested.
    if (!xmlError) {
        // Drained only when the XML parsed cleanly. After an XML error the part is already judged
        // damaged.
        char rest[4096];
        while (device.read(rest, sizeof rest) > 0) {
        }
    }
    device.close();
    // Overrun is reported before checksum and XML errors. The XML error seen in that case comes
    // from the failed read, so this order gives the more telling message.
    if (device.overLimit())
        damaged(QStringLiteral("%1 解压后比记录的大小更长").arg(name));
    if (device.damaged())
        damaged(QStringLiteral("%1 解压出错").arg(name));
    if (xmlError)
        damaged(QStringLiteral("%1：%2").arg(name, xmlMessage));
    return true;
}

// The package's main part, named in its relationships ("xl/workbook.xml" as a rule).
QString TXlsxReader::officeDocument()
{
    // If several relationships have the officeDocument type, the last one iterated wins. The fixed
    // name is used only when the package relationships are missing or name no such part.
    QString found;
    const QHash<QString, TRelationship> rels = relationships(QString());
    for (const TRelationship &rel : rels) {
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            found = rel.target;
    }
    if (found.isEmpty() && unzLocateFile(m_zip, "xl/workbook.xml", 2) == UNZ_OK)
        found = QStringLiteral("xl/workbook.xml");
    return found;
}

// The relationships of a part (of the package itself for an empty name), their
// targets resolved to names inside the package.
QHash<QString, TRelationship> TXlsxReader::relationships(const QString &part)
{
    // For "xl/workbook.xml" the folder is "xl/" and the name becomes "xl/_rels/workbook.xml.rels".
    // For the empty name, slash is -1, so the result is "_rels/.rels".
    const qsizetype slash = part.lastIndexOf('/');
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    const QString relsName =
        folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, TRelationship> result;
    // A missing relationships part leaves the hash empty, because readPart's false result is
    // ignored here.
    readPart(relsName, kSmallPartBytes, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            next(xml);
            if (!xml.isStartElement() || !isElement(xml, QLatin1StringView("Relationship")))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            // External targets lie outside the package and cannot be read from it, so they are
            // skipped.
            if (a.value(QLatin1StringView("TargetMode")) == QLatin1StringView("External"))
                continue;
            QString target = QUrl::fromPercentEncoding(a.value(QLatin1StringView("Target")).toUtf8());
            // A target starting with "/" is taken from the package root; any other target is
            // relative to the part's folder. cleanPath resolves "..", so "../styles.xml" from
            // "xl/worksheets/" becomes "xl/styles.xml". A repeated Id replaces the earlier entry.
            target = target.startsWith('/') ? target.mid(1) : folder + target;
            result.insert(a.value(QLatin1StringView("Id")).toString(),
                          {a.value(QLatin1StringView("Type")).toString(), QDir::cleanPath(target)});
        }
    });
    return result;
}

void TXlsxReader::readWorkbook(const QString &part, QStringList *sheetIds)
{
    const bool found = readPart(part, kSmallPartBytes, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            next(xml);
            if (!xml.isStartElement())
                continue;
            if (isElement(xml, QLatin1StringView("workbookPr"))) {
                const auto v = xml.attributes().value(QLatin1StringView("date1904"));
                // Only "1" or "true" switches to the 1904 date system; a missing attribute means
                // 1900.
                m_epoch1904 = v == QLatin1StringView("1") || v == QLatin1StringView("true");
            } else if (isElement(xml, QLatin1StringView("sheet"))) {
                // Sheets in the order the workbook shows them; the relationship
                // id is the attribute "id" of the relationships namespace.
                QString id;
                // Any namespaced attribute named id counts. A sheet without one appends an empty
                // id, which later matches no relationship.
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    if (a.name() == QLatin1StringView("id") && !a.namespaceUri().isEmpty())
                        id = a.value().toString();
                }
                sheetIds->append(id);
            }
        }
    });
    if (!found)
        notAWorkbook(QStringLiteral("压缩包中没有工作簿"));
}

void TXlsxReader::readStyles(const QString &part)
{
    using Workbook::TMoment;
    // customFormats maps a numFmtId to its format code. cellFormats holds the numFmtId of each
    // cellXfs xf in order, so the list position equals a cell's style index.
    QHash<int, QString> customFormats;
    QList<int> cellFormats;
    readPart(part, kTablePartBytes, [&](QXmlStreamReader &xml) {
        // Used only as a flag. It makes xf elements count only between cellXfs tags, so the xf
        // elements of cellStyleXfs are ignored.
        int depthInCellXfs = 0;
        while (!xml.atEnd()) {
            next(xml);
            if (xml.isEndElement() && isElement(xml, QLatin1StringView("cellXfs")))
                depthInCellXfs = 0;
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (isElement(xml, QLatin1StringView("numFmt")))
                customFormats.insert(a.value(QLatin1StringView("numFmtId")).toInt(),
                                     a.value(QLatin1StringView("formatCode")).toString());
            else if (isElement(xml, QLatin1StringView("cellXfs")))
                depthInCellXfs = 1;
            else if (depthInCellXfs && isElement(xml, QLatin1StringView("xf")))
                cellFormats.append(a.value(QLatin1StringView("numFmtId")).toInt());
        }
    });

    // For a built-in format the stored code is empty, so PaddedText receives an empty code for
    // such styles.
    for (const int id : cellFormats) {
        const auto custom = customFormats.constFind(id);
        m_styleMoments.append(custom != customFormats.cend() ? Workbook::MomentOfFormat(*custom)
                                                             : Workbook::MomentOfBuiltInFormat(id));
        m_styleCodes.append(custom != customFormats.cend() ? *custom : QString());
    }
}

// The text of a string item (<si> or <is>): its <t> elements and the runs'
// <t> elements joined, the phonetic guide (<rPh>) left out.
QString TXlsxReader::stringItem(QXmlStreamReader &xml, QLatin1StringView end)
{
    // phonetic counts open rPh elements, so t elements inside a phonetic guide are skipped. The
    // loop ends at the end tag named by end, which makes the caller's start tag a precondition.
    // Escapes are decoded once, after all t texts are joined.
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        next(xml);
        if (xml.isStartElement()) {
            if (isElement(xml, QLatin1StringView("rPh")))
                ++phonetic;
            else if (isElement(xml, QLatin1StringView("t")) && !phonetic)
                text += elementText(xml, QStringLiteral("一条文字"));
            if (text.size() > Workbook::MaxCellChars)
                refused(QStringLiteral("一条文字超过 %1 个字符（Excel 单元格的上限）")
                            .arg(Workbook::MaxCellChars));
        } else if (xml.isEndElement()) {
            if (isElement(xml, QLatin1StringView("rPh")))
                --phonetic;
            else if (isElement(xml, end))
                break;
        }
    }
    return decodeEscapes(text);
}

void TXlsxReader::readSharedStrings(const QString &part)
{
    readPart(part, kTablePartBytes, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd()) {
            next(xml);
            if (xml.isStartElement() && isElement(xml, QLatin1StringView("si"))) {
                // Checked before appending, so at most kMaxSharedStrings items are ever kept, and
                // their list positions are the indices that cells refer to.
                if (m_sharedStrings.size() >= kMaxSharedStrings)
                    refused(QStringLiteral("工作簿的共享文字超过 %1 条").arg(kMaxSharedStrings));
                m_sharedStrings.append(stringItem(xml, QLatin1StringView("si")));
            }
        }
    });
}

Workbook::TMoment TXlsxReader::momentOfStyle(int style) const
{
    // Out-of-range styles, including every style when there was no styles part, map to
    // TMoment::None.
    return style >= 0 && style < m_styleMoments.size() ? m_styleMoments[style] : Workbook::TMoment::None;
}

// "B12" → column 2, row 12; false for anything else.
bool parseReference(QStringView ref, int *column, int *row)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxSheetColumn)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxSheetRow)
        return false;
    *column = c;
    *row = r;
    return true;
}

// Without an r attribute, the cell takes the column after the previous one in the row. With one,
// the reference sets both the column and the cell's row, overriding the row element's number.
void TXlsxReader::readCell(QXmlStreamReader &xml, int row, int *column)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView ref = a.value(QLatin1StringView("r"));
    int cellRow = row;
    if (ref.isEmpty())
        ++*column;
    else if (!parseReference(ref, column, &cellRow))
        damaged(QStringLiteral("单元格位置不对：%1").arg(ref.toString()));
    const QString type = a.value(QLatin1StringView("t")).toString();
    // A missing s attribute reads as style 0.
    const int style = a.value(QLatin1StringView("s")).toInt();

    QString value;
    bool hasValue = false;
    // Reads up to the cell's end tag: v holds a stored or cached value, is holds an inline string,
    // and a formula is skipped in favour of its cached value.
    while (!xml.atEnd()) {
        next(xml);
        if (xml.isEndElement() && isElement(xml, QLatin1StringView("c")))
            break;
        if (!xml.isStartElement())
            continue;
        if (isElement(xml, QLatin1StringView("v"))) {
            value = elementText(xml, QStringLiteral("单元格 %1 的文字").arg(ref.toString()));
            hasValue = true;
        } else if (isElement(xml, QLatin1StringView("is"))) {
            value = stringItem(xml, QLatin1StringView("is"));
            hasValue = true;
        } else if (isElement(xml, QLatin1StringView("f"))) {
            xml.skipCurrentElement(); // the formula; its last result is the <v>
        }
    }
    // A cell with neither v nor is stores nothing and does not count as a used row.
    if (!hasValue)
        return;
    if (cellRow > Workbook::MaxRows)
        throw TFailure{Workbook::TooManyRowsMessage(cellRow)};

    QString text;
    // The cell's value is an index into the shared strings, which must already be loaded. An index
    // outside them means the workbook is damaged.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= m_sharedStrings.size())
            damaged(QStringLiteral("单元格 %1 引用的文字不存在").arg(ref.toString()));
        text = m_sharedStrings[index];
    } else if (type == QLatin1String("inlineStr")) {
        // An inline string was already decoded by stringItem, so it is used as it stands.
        text = value;
    } else if (type == QLatin1String("str")) {
        // str is a formula's cached text result, still carrying any _xHHHH_ escapes.
        text = decodeEscapes(value);
    } else if (type == QLatin1String("b")) {
        // Only "1" gives TRUE; anything else gives FALSE.
        text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("e")) {
        text = value;
    } else if (type == QLatin1String("d")) {
        const QDateTime moment = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        // Text that is not an ISO date is kept as written. A moment at exactly midnight is shown
        // as a date only, otherwise as date and time.
        text = !moment.isValid()              ? value
               : moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("yyyy-MM-dd"))
                                              : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } else {
        // Numeric cells, with t="n" or no t at all, take one of three forms. A value that is not a
        // number is kept as written. A number whose custom format pads it gets the padded text.
        // Any other number goes through MomentText with the style's moment and the workbook's
        // epoch.
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        const QString code = style >= 0 && style < m_styleCodes.size() ? m_styleCodes[style] : QString();
        const std::optional<QString> padded = ok ? Workbook::PaddedText(number, code) : std::nullopt;
        text = !ok      ? value
               : padded ? *padded
                        : Workbook::MomentText(number, momentOfStyle(style), m_epoch1904);
    }
    setCell(cellRow, *column, text);
    noteUsedRow(cellRow);
}

// row and column carry over from element to element. A row without r follows the previous row, so
// one after r="5" becomes 6. column is reset for each row, so the first cell without r there lands
// in column 1.
void TXlsxReader::readSheet(const QString &part)
{
    const bool found = readPart(part, kSheetPartBytes, [&](QXmlStreamReader &xml) {
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            next(xml);
            if (!xml.isStartElement())
                continue;
            if (isElement(xml, QLatin1StringView("row"))) {
                const QStringView r = xml.attributes().value(QLatin1StringView("r"));
                bool ok = true;
                const int number = r.isEmpty() ? row + 1 : r.toInt(&ok);
                if (!ok || number < 1 || number > kMaxSheetRow)
                    damaged(QStringLiteral("行号不对：%1").arg(r.toString()));
                row = number;
                column = 0;
            } else if (isElement(xml, QLatin1StringView("c"))) {
                // A cell before any row element has no row to belong to, so the part is treated as
                // damaged.
                if (row == 0)
                    damaged(QStringLiteral("单元格不在任何行中"));
                readCell(xml, row, &column);
            }
        }
    });
    if (!found)
        damaged(QStringLiteral("缺少工作表 %1").arg(part));
}

// The order of steps matters: zip directory, entry count, main part, sheet order, workbook
// relationships, styles and shared strings, then the sheet. m_zip is closed by the destructor
// whether or not loading succeeds.
bool TXlsxReader::load(QString *error)
{
    try {
        m_zip = unzOpen64(QFile::encodeName(m_path).constData());
        if (!m_zip)
            damaged(QStringLiteral("压缩包的目录不完整"));
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(m_zip, &global) != UNZ_OK)
            damaged(QStringLiteral("压缩包的目录不完整"));
        // The entry count from the zip directory is checked before any part is unpacked.
        if (global.number_entry > kMaxEntries)
            refused(QStringLiteral("压缩包中有 %1 个文件，Excel 工作簿没有这么多").arg(global.number_entry));
        const QString workbook = officeDocument();
        if (workbook.isEmpty())
            notAWorkbook(QStringLiteral("压缩包中没有工作簿"));
        QStringList sheetIds;
        readWorkbook(workbook, &sheetIds);
        const QHash<QString, TRelationship> rels = relationships(workbook);
        // The first sheet of the workbook's order that is a worksheet (chart
        // sheets are not), whatever its file is called.
        QString sheet;
        // The first id in the workbook's sheet order whose relationship is a worksheet wins. Ids
        // with no relationship and non-worksheet sheets, such as chart sheets, are passed over.
        for (const QString &id : sheetIds) {
            const auto rel = rels.constFind(id);
            if (rel != rels.cend() && rel->type.endsWith(QLatin1String("/worksheet"))) {
                sheet = rel->target;
                break;
            }
        }
        if (sheet.isEmpty())
            throw TFailure{QStringLiteral("工作簿中没有工作表：") + QDir::toNativeSeparators(m_path)};
        // Both tables must be filled before readSheet, because readCell looks up m_styleCodes,
        // m_styleMoments and m_sharedStrings by index.
        for (const TRelationship &rel : rels) {
            if (rel.type.endsWith(QLatin1String("/styles")))
                readStyles(rel.target);
            else if (rel.type.endsWith(QLatin1String("/sharedStrings")))
                readSharedStrings(rel.target);
        }
        readSheet(sheet);
        // The shared strings are needed only while the sheet is read, so they are dropped once it
        // is done.
        m_sharedStrings.clear();
        return true;
    } catch (const TFailure &failure) {
        *error = failure.message;
        return false;
    }
}

} // namespace

std::unique_ptr<TWorkbook> OpenXlsx(const QString &path, int keptColumns, QString *error)
{
    auto reader = std::make_unique<TXlsxReader>(path, keptColumns);
    if (!reader->load(error))
        return nullptr;
    return reader;
}
