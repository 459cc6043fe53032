/*
 * Turns a TReport into indented XML text and writes it to a file. WriteFr3 works on a copy that
 * StoreReportProperties gets first. It then writes the XML declaration and the fixed nesting of
 * report, pages, bands and objects, each level through writeElement with a callback that writes
 * the level below at one more depth. Below objects, writeGeneric recurses through elements of any
 * depth. Attribute values and element text pass through escaped(), and SaveFr3 writes the bytes
 * through QSaveFile so the file on disk changes only when commit succeeds.
 */
#include "printing/Fr3Writer.h"

#include <QSaveFile>
#include <functional>

namespace {

// Replaces each double quote, ampersand, angle bracket and control character below 0x20 by a
// decimal character reference: '<' (60) becomes "&#60;" and a tab (9) becomes "&#9;". Every other
// character is copied, and the result is UTF-8.
QByteArray escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '&' || u == '<' || u == '>' || u < 0x20)
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
    return out.toUtf8();
}

void writeAttributes(QByteArray &out, const TReportAttributes &attributes)
{
    // Each attribute is written as a space, the name as given, then the escaped value in double
    // quotes, in list order.
    for (const TReportAttribute &a : attributes)
        out += ' ' + a.name.toUtf8() + "=\"" + escaped(a.value) + '"';
}

// Indents two spaces per depth, so depth 2 gives four. hasChildren is passed beside the callback
// because the callback cannot be asked whether it would write anything.
void writeElement(QByteArray &out, int depth, const QString &tag, const TReportAttributes &attributes,
                  const QString &text, const std::function<void(int)> &children, bool hasChildren)
{
    const QByteArray indent(depth * 2, ' ');
    out += indent + '<' + tag.toUtf8();
    writeAttributes(out, attributes);
    // With neither text nor children, the element closes itself as a single self-closing tag.
    if (!hasChildren && text.isEmpty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    out += escaped(text);
    // Only with children do a newline and the indent come before the closing tag; text alone stays
    // on one line between both tags.
    if (hasChildren) {
        out += '\n';
        children(depth + 1);
        out += indent;
    }
    out += "</" + tag.toUtf8() + ">\n";
}

void writeGeneric(QByteArray &out, int depth, const TReportElement &e)
{
    writeElement(
        out, depth, e.tag, e.attributes, e.text,
        [&](int d) {
            for (const TReportElement &child : e.children)
                writeGeneric(out, d, child);
        },
        !e.children.isEmpty());
}

} // namespace

QByteArray WriteFr3(const TReport &input)
{
    // The caller's report stays untouched, whatever StoreReportProperties does to the report it is
    // given.
    TReport report = input;
    StoreReportProperties(report);

    QByteArray out("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    // The report, page, band and object levels pass an empty text, so they write only attributes
    // and children.
    writeElement(
        out, 0, report.tag, report.attributes, QString(),
        [&](int pageDepth) {
            for (const TReportPage &page : report.pages) {
                writeElement(
                    out, pageDepth, page.tag, page.attributes, QString(),
                    [&](int bandDepth) {
                        for (const TReportBand &band : page.bands) {
                            writeElement(
                                out, bandDepth, band.tag, band.attributes, QString(),
                                [&](int objectDepth) {
                                    for (const TReportObject &object : band.objects) {
                                        writeElement(
                                            out, objectDepth, object.tag, object.attributes, QString(),
                                            [&](int d) {
                                                for (const TReportElement &child : object.children)
                                                    writeGeneric(out, d, child);
                                            },
                                            !object.children.isEmpty());
                                    }
                                },
                                !band.objects.isEmpty());
                        }
                    },
                    !page.bands.isEmpty());
            }
        },
        !report.pages.isEmpty());
    return out;
}

bool SaveFr3(const QString &path, const TReport &report, QString *error)
{
    QSaveFile file(path);
    // The checks run left to right and stop at the first failure. Without commit, QSaveFile drops
    // what it wrote and the old file stays; *error, when given, gets the path and the file's error
    // string.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteFr3(report)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法保存模板文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}
