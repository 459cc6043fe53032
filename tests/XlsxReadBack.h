/*
 * Opens a workbook as a zip archive, takes single XML parts out of it and parses them with
 * QXmlStreamReader. firstSheet resolves shared-string cells through sharedStrings. cellFormats and
 * boldStyle each read styles.xml again, and a cell's style is an index into both results. Each
 * call reopens the file, and a missing file or part gives empty results, not an error.
 */
#pragma once

// Reads the first sheet of a written workbook back, through minizip's unzip API
// and QXmlStreamReader: what a spreadsheet program would find in each cell.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

namespace XlsxReadBack {

struct Cell
{
    bool number = false; // a numeric cell (no type attribute), else a string
    QString value;       // the text, or the number as written
    int style = 0;       // index into cellXfs
};

// Returns the whole uncompressed part, read 8 KiB at a time; empty when the archive will not open
// or lacks the entry, and a read error ends the loop with what was read so far.
inline QByteArray entry(const QString &path, const char *name)
{
    QByteArray data;
    unzFile zip = unzOpen64(path.toLocal8Bit().constData());
    if (!zip)
        return data;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[8192];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// One entry per si element, in file order, so a shared-string index n is position n; rich text
// splits an item into several t runs, which are joined.
inline QStringList sharedStrings(const QString &path)
{
    QStringList strings;
    QXmlStreamReader xml(entry(path, "xl/sharedStrings.xml"));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// Cells of the first sheet by reference ("A1", "D12").
inline QMap<QString, Cell> firstSheet(const QString &path)
{
    const QStringList strings = sharedStrings(path);
    QMap<QString, Cell> cells;
    QXmlStreamReader xml(entry(path, "xl/worksheets/sheet1.xml"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        const QString ref = xml.attributes().value("r").toString();
        const QString type = xml.attributes().value("t").toString();
        Cell cell;
        cell.style = xml.attributes().value("s").toInt();
        // Only a missing type or "n" counts as numeric; "s", "str" and any other type count as
        // text.
        cell.number = type.isEmpty() || type == QLatin1String("n");
        // Reads up to the cell's own end tag; for a shared string the v holds an index, so "3"
        // becomes strings[3], and an index past the end gives an empty value.
        while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                const QString v = xml.readElementText();
                cell.value = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
            }
        }
        // A cell without v, such as one that only carries a style, is still stored with an empty
        // value.
        cells.insert(ref, cell);
    }
    return cells;
}

// The number format of each cellXfs entry ("General" when none), in order.
inline QStringList cellFormats(const QString &path)
{
    QMap<int, QString> custom;
    QStringList formats;
    QXmlStreamReader xml(entry(path, "xl/styles.xml"));
    bool inXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            custom.insert(xml.attributes().value("numFmtId").toInt(),
                          xml.attributes().value("formatCode").toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inXfs = false;
        else if (inXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value("numFmtId").toInt();
            // Built-in format 2 is "0.00" and is not listed among the numFmt entries, so it is
            // mapped here; any other id without a numFmt entry becomes "General".
            formats << (id == 2 ? QStringLiteral("0.00") : custom.value(id, QStringLiteral("General")));
        }
    }
    return formats;
}

// Whether the cellXfs entry uses a bold font.
inline bool boldStyle(const QString &path, int style)
{
    QList<bool> fontBold;
    QList<int> xfFont;
    QXmlStreamReader xml(entry(path, "xl/styles.xml"));
    bool inFonts = false, inXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("fonts"))
            inFonts = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("fonts"))
            inFonts = false;
        else if (inFonts && xml.isStartElement() && xml.name() == QLatin1String("font"))
            fontBold << false;
        else if (inFonts && xml.isStartElement() && xml.name() == QLatin1String("b"))
            fontBold.last() = true;
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inXfs = false;
        else if (inXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            xfFont << xml.attributes().value("fontId").toInt();
    }
    // Both lists are in document order: style picks an xf, whose fontId picks a font. A style past
    // the end gives false, and so does a fontId past fontBold, through value.
    return style < xfFont.size() && fontBold.value(xfFont[style]);
}

} // namespace XlsxReadBack
