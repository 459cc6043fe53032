#include "report/Fr3Writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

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

// An element's text: the reader trims blanks around it, so blanks at either end
// are written as entities.
QByteArray escapedText(const QString &text)
{
    QByteArray out = escaped(text);
    qsizetype leading = 0;
    while (leading < out.size() && out[leading] == ' ')
        ++leading;
    if (leading == out.size())
        return QByteArray("&#32;").repeated(leading);
    qsizetype trailing = 0;
    while (out[out.size() - 1 - trailing] == ' ')
        ++trailing;
    return QByteArray("&#32;").repeated(leading) + out.mid(leading, out.size() - leading - trailing) +
           QByteArray("&#32;").repeated(trailing);
}

void writeAttributes(QByteArray &out, const TReportAttributes &attributes)
{
    for (const TReportAttribute &a : attributes)
        out += ' ' + a.name.toUtf8() + "=\"" + escaped(a.value) + '"';
}

// Indentation stops growing here, so that the output stays linear in the input
// however deep a file nests.
constexpr int kMaxIndent = 16;

QByteArray indentOf(int depth)
{
    return QByteArray(qMin(depth, kMaxIndent) * 2, ' ');
}

// Writes the start tag, the text and, when there is nothing inside, the end
// tag. True when children follow and the caller closes the element.
bool openElement(QByteArray &out, int depth, const QString &tag, const TReportAttributes &attributes,
                 const QString &text, bool hasChildren)
{
    out += indentOf(depth) + '<' + tag.toUtf8();
    writeAttributes(out, attributes);
    if (!hasChildren && text.isEmpty()) {
        out += "/>\n";
        return false;
    }
    out += '>';
    out += escapedText(text);
    if (!hasChildren) {
        out += "</" + tag.toUtf8() + ">\n";
        return false;
    }
    out += '\n';
    return true;
}

void closeElement(QByteArray &out, int depth, const QString &tag)
{
    out += indentOf(depth) + "</" + tag.toUtf8() + ">\n";
}

// Elements the engine keeps as read, with a stack of its own instead of
// recursion: the depth of a file does not reach the program's stack.
void writeGeneric(QByteArray &out, int depth, const TReportElement &root)
{
    struct Open
    {
        const TReportElement *element;
        qsizetype next;
        int depth;
    };
    QList<Open> open;
    if (openElement(out, depth, root.tag, root.attributes, root.text, !root.children.isEmpty()))
        open.append({&root, 0, depth});
    while (!open.isEmpty()) {
        const Open top = open.last();
        if (top.next < top.element->children.size()) {
            open.last().next += 1;
            const TReportElement &child = top.element->children[top.next];
            if (openElement(out, top.depth + 1, child.tag, child.attributes, child.text,
                            !child.children.isEmpty()))
                open.append({&child, 0, top.depth + 1});
        } else {
            closeElement(out, top.depth, top.element->tag);
            open.removeLast();
        }
    }
}

void writeObject(QByteArray &out, int depth, const TReportObject &object)
{
    if (!openElement(out, depth, object.tag, object.attributes, QString(), !object.children.isEmpty()))
        return;
    for (const TReportElement &child : object.children)
        writeGeneric(out, depth + 1, child);
    closeElement(out, depth, object.tag);
}

} // namespace

QByteArray WriteFr3(const TReport &input)
{
    TReport report = input;
    StoreReportProperties(report);

    QByteArray out("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    if (!openElement(out, 0, report.tag, report.attributes, QString(), !report.pages.isEmpty()))
        return out;
    for (const TReportPage &page : report.pages) {
        if (!openElement(out, 1, page.tag, page.attributes, QString(),
                         !page.bands.isEmpty() || !page.objects.isEmpty()))
            continue;
        for (const TReportBand &band : page.bands) {
            if (!openElement(out, 2, band.tag, band.attributes, QString(), !band.objects.isEmpty()))
                continue;
            for (const TReportObject &object : band.objects)
                writeObject(out, 3, object);
            closeElement(out, 2, band.tag);
        }
        for (const TReportObject &object : page.objects)
            writeObject(out, 2, object);
        closeElement(out, 1, page.tag);
    }
    closeElement(out, 0, report.tag);
    return out;
}

bool SaveFr3(const QString &path, const TReport &report, QString *error)
{
    // The new file is renamed over the old one, which a read-only file must not
    // allow: the file itself is asked first (opened, not changed).
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadWrite)) {
            if (error)
                *error = QStringLiteral("模板文件 %1 是只读的：%2").arg(path, existing.errorString());
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteFr3(report)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法保存模板文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}
