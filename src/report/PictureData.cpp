/*
 * Turns the hex text of a stored picture into an image and back. DecodePictureData removes
 * whitespace, decodes the hex, drops the property-stream header and a class-name prefix when they
 * are present, then hands the rest to decodeGraphic. decodeGraphic finds where the image bytes
 * begin, and loadImage decodes them under a pixel limit. EncodePictureData writes the layout the
 * decoder takes apart: PNG bytes behind a length-prefixed class name, wrapped in the header with a
 * little-endian payload length, as upper-case hex.
 */
#include "report/PictureData.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);

// True when one of the recognised signatures starts at offset at; an offset past the end gives an
// empty head, which matches none.
bool startsWithImageMagic(const QByteArray &bytes, qsizetype at)
{
    const QByteArray head = bytes.mid(at, 8);
    return head.startsWith(kPng) || head.startsWith("BM") || head.startsWith("\xFF\xD8\xFF") ||
           head.startsWith("GIF8");
}

// A picture larger than this is no logo: it is not decoded (its header alone
// can ask for gigabytes).
constexpr qint64 kMaxPicturePixels = 25'000'000;

// The header size is checked before decoding, so an oversized image is refused before its pixels
// are allocated; the second check covers readers that report no size. Example: 5000 × 6000 =
// 30,000,000 pixels is over the limit, so the result is a null image.
QImage loadImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    if (qint64(image.width()) * image.height() > kMaxPicturePixels)
        return {};
    return image;
}

// The image bytes after the class name: PNG directly, others behind an int32 size.
QImage decodeGraphic(const QByteArray &graphic)
{
    if (startsWithImageMagic(graphic, 0))
        return loadImage(graphic);
    if (graphic.size() > 4 && startsWithImageMagic(graphic, 4)) {
        // The int32 is little-endian. When it is positive and fits the bytes after it, it cuts off
        // trailing data; otherwise everything after it is passed on. Example: a size of 100 with
        // 150 bytes following keeps the first 100.
        const qint32 size = qFromLittleEndian<qint32>(graphic.constData());
        const QByteArray data = graphic.mid(4);
        return loadImage(size > 0 && size <= data.size() ? data.left(size) : data);
    }
    // Last resort: a signature found within the first 64 bytes marks where the image begins;
    // failing that, the whole buffer goes to the reader to recognise.
    for (qsizetype at = 0; at < qMin<qsizetype>(graphic.size(), 64); ++at)
        if (startsWithImageMagic(graphic, at))
            return loadImage(graphic.mid(at));
    return loadImage(graphic);
}

} // namespace

QImage DecodePictureData(const QString &hex)
{
    QByteArray text = hex.toLatin1();
    text.replace(' ', "").replace('\r', "").replace('\n', "").replace('\t', "");
    const QByteArray bytes = QByteArray::fromHex(text);
    // Empty or undecodable text gives a null image.
    if (bytes.isEmpty())
        return {};

    QByteArray payload = bytes;
    // The header is byte 4, the four letters, then 0x0A, followed by a little-endian int32 at
    // offset 6; the payload starts at offset 10. A length of zero or less, or one longer than what
    // follows, is ignored and the rest is kept whole.
    if (bytes.size() > 10 && bytes[0] == 4 && bytes.mid(1, 4) == "Data" && bytes[5] == 0x0A) {
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + 6);
        payload = bytes.mid(10);
        if (length > 0 && length <= payload.size())
            payload = payload.left(length);
    }
    // A short string naming the graphic class: length byte, then letters.
    const int nameLength = quint8(payload.isEmpty() ? 0 : payload[0]);
    // A class name is accepted only if it has 1–63 characters, leaves bytes after it, starts with
    // T and holds only letters, digits and underscores. Otherwise the first byte belongs to the
    // image: a bare PNG starts with 0x89, which is 137 and too large to be read as a name length.
    if (nameLength > 0 && nameLength < 64 && payload.size() > nameLength + 1) {
        const QByteArray name = payload.mid(1, nameLength);
        bool plain = name.startsWith('T');
        for (char c : name)
            plain = plain &&
                    ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        if (plain)
            payload = payload.mid(1 + nameLength);
    }
    return decodeGraphic(payload);
}

QString EncodePictureData(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    const QByteArray className("TPngImage");
    QByteArray payload;
    // The name's length goes in one byte; for TPngImage that is 9.
    payload.append(char(className.size())).append(className).append(png);

    QByteArray stream;
    stream.append(char(4)).append("Data").append(char(0x0A));
    char length[4];
    // The length covers the class name and the PNG bytes. Example: a 1000-byte PNG gives 1 + 9 +
    // 1000 = 1010.
    qToLittleEndian<qint32>(qint32(payload.size()), length);
    stream.append(length, 4).append(payload);
    return QString::fromLatin1(stream.toHex().toUpper());
}
