#include "report/Fr3Reader.h"

#include "common/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Numeric and the five named entities; a lone "&" stays as it is.
QString decodeEntities(const QString &text)
{
    if (!text.contains('&'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // An entity is short: look for its ";" only a few characters on.
        qsizetype end = -1;
        for (qsizetype j = i + 1; j < text.size() && j - i <= 12 && end < 0; ++j)
            if (text[j] == ';')
                end = j;
        if (end < 0) {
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
        if (!ok || code > 0x10FFFF) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = end;
    }
    return out;
}

// Scans the bytes into a tree of elements with decoded attributes.
class Scanner
{
public:
    Scanner(const QByteArray &bytes, bool legacy) : m_bytes(bytes), m_legacy(legacy) {}

    bool scan(TReportElement &root, QString *error)
    {
        const auto failed = [&](const QString &message) {
            if (error)
                *error = message;
            return false;
        };
        QList<TReportElement *> stack;
        TReportElement document;
        stack.append(&document);
        qsizetype i = 0;
        const qsizetype n = m_bytes.size();
        while (i < n) {
            const qsizetype open = m_bytes.indexOf('<', i);
            const QByteArray between = m_bytes.mid(i, (open < 0 ? n : open) - i);
            if (!between.trimmed().isEmpty() && stack.size() > 1)
                stack.last()->text += decodeEntities(decode(between.trimmed(), false));
            if (open < 0)
                break;
            if (m_bytes.mid(open, 4) == "<!--") {
                const qsizetype end = m_bytes.indexOf("-->", open + 4);
                i = end < 0 ? n : end + 3;
            } else if (m_bytes.mid(open, 9) == "<![CDATA[") {
                const qsizetype end = m_bytes.indexOf("]]>", open + 9);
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
                    QString::fromUtf8(m_bytes.mid(open + 2, (end < 0 ? n : end) - open - 2).trimmed());
                // Close up to the matching element; a stray closing tag is ignored.
                for (qsizetype k = stack.size() - 1; k > 0; --k) {
                    if (stack[k]->tag == tag) {
                        stack.resize(k);
                        break;
                    }
                }
                i = end < 0 ? n : end + 1;
            } else {
                TReportElement element;
                bool selfClosing = false;
                i = readTag(open + 1, element, selfClosing);
                if (element.tag.isEmpty())
                    continue;
                m_items += 1 + element.attributes.size();
                if (m_items > kMaxTemplateItems)
                    return failed(QStringLiteral("模板中的元素和属性太多（超过 %1 个），不是有效的报表模板")
                                      .arg(kMaxTemplateItems));
                if (stack.size() > kMaxTemplateDepth) // the document itself is the first entry
                    return failed(QStringLiteral("模板的元素嵌套超过 %1 层，不是有效的报表模板")
                                      .arg(kMaxTemplateDepth));
                TReportElement *parent = stack.last();
                parent->children.append(element);
                if (!selfClosing)
                    stack.append(&parent->children.last());
            }
        }
        if (document.children.isEmpty())
            return failed(QStringLiteral("文件中没有报表"));
        root = document.children.first();
        return true;
    }

private:
    QString decode(const QByteArray &raw, bool textAttribute) const
    {
        if (!m_legacy || (textAttribute && IsValidUtf8(raw)))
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
        element.tag = QString::fromUtf8(m_bytes.mid(nameStart, i - nameStart));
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
                continue;
            }
            const qsizetype attrStart = i;
            while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '=' && m_bytes[i] != '>' &&
                   m_bytes[i] != '/')
                ++i;
            const QString name = QString::fromUtf8(m_bytes.mid(attrStart, i - attrStart));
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
                element.attributes.append({name, decodeEntities(decode(raw, name == QLatin1String("Text") ||
                                                                                name.startsWith("Memo.")))});
        }
        return n;
    }

    const QByteArray &m_bytes;
    bool m_legacy;
    qsizetype m_items = 0;
};

TReportObject objectOf(const TReportElement &e)
{
    TReportObject object;
    object.tag = e.tag;
    object.attributes = e.attributes;
    object.children = e.children;
    return object;
}

TReportBand bandOf(const TReportElement &e)
{
    TReportBand band;
    band.tag = e.tag;
    band.attributes = e.attributes;
    for (const TReportElement &child : e.children)
        band.objects.append(objectOf(child));
    return band;
}

// Objects are views (TfrxMemoView, TfrxBarCodeView …), subreports and tables;
// everything else inside a page is a band.
bool isObjectTag(const QString &tag)
{
    return ObjectKindOfTag(tag) != TObjectKind::Other || tag.endsWith(QLatin1String("View")) ||
           tag.endsWith(QLatin1String("Object")) || tag == QLatin1String("TfrxSubreport");
}

TReportPage pageOf(const TReportElement &e)
{
    TReportPage page;
    page.tag = e.tag;
    page.attributes = e.attributes;
    const bool reportPage = e.tag == QLatin1String("TfrxReportPage");
    for (const TReportElement &child : e.children) {
        if (reportPage && isObjectTag(child.tag))
            page.objects.append(objectOf(child));
        else
            page.bands.append(bandOf(child));
    }
    return page;
}

} // namespace

QString DecodeGbk(const QByteArray &bytes)
{
    return DecodeGb18030(bytes);
}

namespace {

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The bytes of a template as a tree of elements.
bool readElements(const QByteArray &input, TReportElement &root, QString *error)
{
    if (input.size() > kMaxTemplateBytes)
        return failWith(
            error,
            QStringLiteral("模板文件太大（%1 字节），最多 %2 字节").arg(input.size()).arg(kMaxTemplateBytes));
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype start = bytes.indexOf('<');
    // Files with a declaration but no standalone= are the older form, with the
    // attributes other than the memo text in the Windows code page; an older file
    // that is valid UTF-8 throughout was written in UTF-8.
    bool legacy = false;
    if (!IsValidUtf8(bytes)) {
        legacy = true;
        if (start >= 0 && bytes.mid(start, 5) == "<?xml") {
            const qsizetype end = bytes.indexOf("?>", start);
            legacy = !bytes.mid(start, (end < 0 ? bytes.size() : end) - start).contains("standalone");
        }
    }
    return Scanner(bytes, legacy).scan(root, error);
}

bool isInherited(const TReportElement &root)
{
    return root.tag.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
}

// What an element of an inherited report stands for in its parent: the component
// of the same name, a data set or variable entry of the same name, or else the
// first element of the same tag.
QString keyOf(const TReportElement &e)
{
    for (const char *name : {"Name", "DataSetName", "DataSet"}) {
        const QString value = AttributeValue(e.attributes, QLatin1String(name));
        if (!value.isEmpty())
            return QLatin1String(name) + '=' + value;
    }
    return QStringLiteral("tag=") + e.tag;
}

// Lays an inherited report's changes over its parent: attributes replace the
// parent's, elements the parent has are merged, new ones added.
void mergeInto(TReportElement &base, const TReportElement &changes, int depth = 0)
{
    QHash<QString, qsizetype> attributeAt;
    for (qsizetype i = 0; i < base.attributes.size(); ++i)
        attributeAt.insert(base.attributes[i].name, i);
    for (const TReportAttribute &a : changes.attributes) {
        if (const auto it = attributeAt.constFind(a.name); it != attributeAt.constEnd()) {
            base.attributes[*it].value = a.value;
        } else {
            attributeAt.insert(a.name, base.attributes.size());
            base.attributes.append(a);
        }
    }
    if (!changes.text.isEmpty())
        base.text = changes.text;
    QHash<QString, qsizetype> first; // the first element of the base under each key
    for (qsizetype i = base.children.size() - 1; i >= 0; --i)
        first.insert(keyOf(base.children[i]), i);
    for (const TReportElement &child : changes.children) {
        const QString key = keyOf(child);
        const auto it = first.constFind(key);
        TReportElement *match = nullptr;
        if (it != first.constEnd()) {
            TReportElement &candidate = base.children[*it];
            if (candidate.tag == child.tag || isInherited(child) || key.startsWith(QLatin1String("Name=")))
                match = &candidate;
        }
        if (match && depth < kMaxTemplateDepth)
            mergeInto(*match, child, depth + 1);
        else
            base.children.append(child);
    }
}

constexpr int kMaxInheritance = 8;

// Resolves an <inherited> root from the parent file beside it.
bool resolveInheritance(TReportElement &root, const QString &folder, int level, QString *error)
{
    if (!isInherited(root))
        return true;
    QString parentName = AttributeValue(root.attributes, QStringLiteral("ParentReport")).trimmed();
    parentName = parentName.mid(qMax(parentName.lastIndexOf('/'), parentName.lastIndexOf('\\')) + 1);
    if (parentName.isEmpty())
        return failWith(error, QStringLiteral("这是继承的模板，但没有写明父模板（ParentReport）"));
    if (folder.isEmpty())
        return failWith(error,
                        QStringLiteral("这是继承自 %1 的模板，只能从模板文件所在的目录读取").arg(parentName));
    if (level >= kMaxInheritance)
        return failWith(error, QStringLiteral("模板的继承超过 %1 层（%2），不是有效的报表模板")
                                   .arg(kMaxInheritance)
                                   .arg(parentName));
    const QString parentPath = QDir(folder).filePath(parentName);
    QFile file(parentPath);
    if (!file.exists())
        return failWith(error, QStringLiteral("这个模板继承自 %1，但模板旁边没有这个文件（%2）")
                                   .arg(parentName, QDir::toNativeSeparators(parentPath)));
    if (file.size() > kMaxTemplateBytes || !file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("无法读取父模板 %1").arg(QDir::toNativeSeparators(parentPath)));
    TReportElement parent;
    QString parentError;
    if (!readElements(file.readAll(), parent, &parentError) ||
        !resolveInheritance(parent, folder, level + 1, &parentError))
        return failWith(error, QStringLiteral("父模板 %1：%2").arg(parentName, parentError));
    TReportElement changes = root;
    changes.attributes.removeIf(
        [](const TReportAttribute &a) { return a.name == QLatin1String("ParentReport"); });
    mergeInto(parent, changes);
    root = parent;
    return true;
}

bool readReport(const QByteArray &input, const QString &folder, TReport &report, QString *error)
{
    TReportElement root;
    if (!readElements(input, root, error) || !resolveInheritance(root, folder, 0, error))
        return false;
    if (root.tag != QLatin1String("TfrxReport"))
        return failWith(error, QStringLiteral("不是报表模板（根元素为 %1）").arg(root.tag));
    TReport result;
    result.tag = root.tag;
    result.attributes = root.attributes;
    for (const TReportElement &child : root.children)
        result.pages.append(pageOf(child));
    LoadReportProperties(result);
    if (!CheckReportLimits(result, error))
        return false;
    report = result;
    return true;
}

} // namespace

bool ReadFr3(const QByteArray &input, TReport &report, QString *error)
{
    return readReport(input, QString(), report, error);
}

bool LoadFr3(const QString &path, TReport &report, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开模板文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxTemplateBytes) {
        if (error)
            *error = QStringLiteral("模板文件太大（%1 字节），最多 %2 字节")
                         .arg(file.size())
                         .arg(kMaxTemplateBytes);
        return false;
    }
    return readReport(file.readAll(), QFileInfo(path).absolutePath(), report, error);
}
