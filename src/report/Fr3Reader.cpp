/*
 * Reads report template files into a TReport. The bytes are size-checked, stripped of a UTF-8
 * byte-order mark and classed as UTF-8 or legacy, and then Scanner builds a strict element tree
 * with decoded attributes. A root tagged inherited is merged over its parent file, found in the
 * same folder and resolved recursively, before the tree is split into pages, bands and objects and
 * passed to LoadReportProperties and CheckReportLimits. Every failure returns false with a message
 * through the optional error pointer, and the caller's TReport is assigned only on success.
 */
#include "report/Fr3Reader.h"

#include "common/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Only the four XML whitespace bytes count; other control bytes are content.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Numeric and the five named entities; a lone "&" stays as it is.
QString decodeEntities(const QString &text)
{
    // Text without "&" is returned unchanged, without building a copy.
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
        // The ";" must come within 12 characters after the "&". "&#x1F600;" fits, while a longer
        // run is kept literally.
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
        // toUInt fails on an empty or non-numeric name, so "&#;" or "&#xZZ;" leaves ok false and
        // the text is kept literally.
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
        // Unknown names and code points above the Unicode range keep the "&" and continue scanning
        // from the next character.
        if (!ok || code > 0x10FFFF) {
            out += text[i];
            continue;
        }
        // fromUcs4 yields a surrogate pair above 0xFFFF; setting i to end makes the loop's ++i
        // resume after the ";".
        out += QString::fromUcs4(&code, 1);
        i = end;
    }
    return out;
}

// Scans the bytes into a tree of elements with decoded attributes. The bytes
// must be well-formed to their end: every tag and quoted value finished, every
// element closed by its own end tag, one root element. A file cut short (a copy
// that stopped, a full disk) is refused with the line where it breaks, so that
// half a template is never printed or saved back as a whole one. Entities stay
// lenient: a lone "&" is read as itself.
class Scanner
{
public:
    // Only a reference to the bytes is kept, so they must outlive the scan; readElements creates
    // the Scanner as a temporary over its own copy.
    Scanner(const QByteArray &bytes, bool legacy) : m_bytes(bytes), m_legacy(legacy) {}

    // The stack holds pointers to the open elements, with a dummy document at the bottom, so a
    // stack size of 1 means "outside the root". Each pointer addresses the last child of its
    // parent, and a list grows only while its owner is on top of the stack. Appending can
    // therefore move only closed siblings, never a stacked element.
    bool scan(TReportElement &root, QString *error)
    {
        m_error = error;
        QList<TReportElement *> stack;
        QList<qsizetype> opened; // where each open element starts, for messages
        TReportElement document;
        stack.append(&document);
        qsizetype strayText = -1; // the first text outside the root element
        qsizetype i = 0;
        const qsizetype n = m_bytes.size();
        while (i < n) {
            const qsizetype open = m_bytes.indexOf('<', i);
            // Bytes up to the next "<" are text. Whitespace-only runs are ignored, and text inside
            // an element is trimmed, entity-decoded and appended. Text outside the root only
            // records its first offset, and it is reported after the structural checks.
            const QByteArray between = m_bytes.mid(i, (open < 0 ? n : open) - i);
            if (!between.trimmed().isEmpty()) {
                if (stack.size() > 1)
                    stack.last()->text += decodeEntities(decode(between.trimmed(), false));
                else if (strayText < 0)
                    strayText = i + firstNonSpace(between);
            }
            if (open < 0)
                break;
            // Comments are dropped whole. CDATA content is appended untrimmed and without entity
            // decoding.
            if (m_bytes.mid(open, 4) == "<!--") {
                const qsizetype end = m_bytes.indexOf("-->", open + 4);
                if (end < 0)
                    return failAt(open, QStringLiteral("注释没有结束"));
                i = end + 3;
            } else if (m_bytes.mid(open, 9) == "<![CDATA[") {
                const qsizetype end = m_bytes.indexOf("]]>", open + 9);
                if (end < 0)
                    return failAt(open, QStringLiteral("CDATA 段没有结束"));
                if (stack.size() > 1)
                    stack.last()->text += decode(m_bytes.mid(open + 9, end - open - 9), false);
                else if (strayText < 0)
                    strayText = open;
                i = end + 3;
            } else if (m_bytes.mid(open, 2) == "<?" || m_bytes.mid(open, 2) == "<!") {
                const qsizetype end = m_bytes.indexOf('>', open);
                if (end < 0)
                    return failAt(open, QStringLiteral("声明没有结束"));
                i = end + 1;
            } else if (m_bytes.mid(open, 2) == "</") {
                const qsizetype end = m_bytes.indexOf('>', open);
                if (end < 0)
                    return failAt(open, QStringLiteral("文件在结束标记中间结束，模板不完整"));
                const QString tag = QString::fromUtf8(m_bytes.mid(open + 2, end - open - 2).trimmed());
                if (stack.size() == 1)
                    return failAt(open, QStringLiteral("结束标记 </%1> 没有对应的开始标记").arg(tag));
                // Closing tags must name the innermost open element exactly; the message cites the
                // line where that element opened.
                if (stack.last()->tag != tag)
                    return failAt(open, QStringLiteral("结束标记 </%1> 与第 %2 行的开始标记 <%3> 不匹配")
                                            .arg(tag)
                                            .arg(lineAt(opened.last()))
                                            .arg(stack.last()->tag));
                stack.removeLast();
                opened.removeLast();
                i = end + 1;
            } else {
                TReportElement element;
                bool selfClosing = false;
                i = readTag(open, element, selfClosing);
                if (i < 0)
                    return false;
                // Once the root is closed, any further start tag is a second root and is refused.
                if (stack.size() == 1 && !document.children.isEmpty())
                    return failAt(open, QStringLiteral("根元素 <%1> 之后还有元素 <%2>")
                                            .arg(document.children.first().tag, element.tag));
                // The count covers the whole file, one per element plus one per attribute; an
                // element with three attributes adds 4.
                m_items += 1 + element.attributes.size();
                if (m_items > kMaxTemplateItems)
                    return fail(QStringLiteral("模板中的元素和属性太多（超过 %1 个），不是有效的报表模板")
                                    .arg(kMaxTemplateItems));
                // The stack includes the document, so an element added when the stack size is L
                // sits at nesting level L. The check lets levels up to kMaxTemplateDepth through.
                if (stack.size() > kMaxTemplateDepth) // the document itself is the first entry
                    return fail(QStringLiteral("模板的元素嵌套超过 %1 层，不是有效的报表模板")
                                    .arg(kMaxTemplateDepth));
                TReportElement *parent = stack.last();
                parent->children.append(element);
                // Self-closing elements are never pushed, so no end tag is expected for them.
                if (!selfClosing) {
                    stack.append(&parent->children.last());
                    opened.append(open);
                }
            }
        }
        // The end checks run in order: no root at all, an element left open, then stray text.
        if (document.children.isEmpty())
            return fail(QStringLiteral("文件中没有报表"));
        if (stack.size() > 1)
            return failAt(endOfContent(),
                          QStringLiteral("文件在元素 <%1>（第 %2 行开始）中间结束，模板不完整")
                              .arg(stack.last()->tag)
                              .arg(lineAt(opened.last())));
        if (strayText >= 0)
            return failAt(strayText, QStringLiteral("根元素之外有文字"));
        root = document.children.first();
        return true;
    }

private:
    bool fail(const QString &message) const
    {
        if (m_error)
            *m_error = message;
        return false;
    }

    // The message with the line it points at, as an editor counts lines.
    bool failAt(qsizetype at, const QString &message) const
    {
        return fail(message + QStringLiteral("，第 %1 行").arg(lineAt(at)));
    }

    qsizetype lineAt(qsizetype at) const { return 1 + m_bytes.left(at).count('\n'); }

    // Where the last non-blank byte ends: the line a cut-off file stops on.
    qsizetype endOfContent() const
    {
        // Trailing whitespace is skipped, so a truncated file reports the line with its last real
        // content.
        qsizetype end = m_bytes.size();
        while (end > 0 && isSpace(m_bytes[end - 1]))
            --end;
        return end;
    }

    static qsizetype firstNonSpace(const QByteArray &bytes)
    {
        qsizetype k = 0;
        while (k < bytes.size() && isSpace(bytes[k]))
            ++k;
        return k;
    }

    // Non-legacy files are all UTF-8. In a legacy file, only Text and Memo.* attribute values that
    // are valid UTF-8 are read as UTF-8; everything else, element text included, goes through
    // DecodeGbk.
    QString decode(const QByteArray &raw, bool textAttribute) const
    {
        if (!m_legacy || (textAttribute && IsValidUtf8(raw)))
            return QString::fromUtf8(raw);
        return DecodeGbk(raw);
    }

    // Reads "<name attr="value" …>" or "…/>" from the "<" at `open`; the position
    // after it, or -1 (with the message) when the tag is not well-formed.
    qsizetype readTag(qsizetype open, TReportElement &element, bool &selfClosing)
    {
        // The name ends at whitespace, ">", "/" or "<", so "<>" or "< a" gives an empty name and
        // an error.
        const qsizetype n = m_bytes.size();
        qsizetype i = open + 1;
        while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '>' && m_bytes[i] != '/' && m_bytes[i] != '<')
            ++i;
        element.tag = QString::fromUtf8(m_bytes.mid(open + 1, i - open - 1));
        if (element.tag.isEmpty())
            return tagError(open, QStringLiteral("“<”后面没有元素名"));
        while (i < n) {
            while (i < n && isSpace(m_bytes[i]))
                ++i;
            if (i >= n)
                break;
            if (m_bytes[i] == '>')
                return i + 1;
            // A "/" must be followed directly by ">"; "/" at the very end of the bytes counts as
            // truncation.
            if (m_bytes[i] == '/') {
                if (i + 1 >= n)
                    break;
                if (m_bytes[i + 1] != '>')
                    return tagError(i, QStringLiteral("元素 <%1> 的标记中有多余的“/”").arg(element.tag));
                selfClosing = true;
                return i + 2;
            }
            if (m_bytes[i] == '<')
                return tagError(i, QStringLiteral("元素 <%1> 的标记没有写完").arg(element.tag));
            const qsizetype attrStart = i;
            while (i < n && !isSpace(m_bytes[i]) && m_bytes[i] != '=' && m_bytes[i] != '>' &&
                   m_bytes[i] != '/' && m_bytes[i] != '<')
                ++i;
            const QString name = QString::fromUtf8(m_bytes.mid(attrStart, i - attrStart));
            while (i < n && isSpace(m_bytes[i]))
                ++i;
            if (i >= n)
                break;
            if (m_bytes[i] != '=')
                return tagError(attrStart,
                                QStringLiteral("元素 <%1> 的属性 %2 没有值").arg(element.tag, name));
            ++i;
            while (i < n && isSpace(m_bytes[i]))
                ++i;
            if (i >= n)
                break;
            // Values may use either quote and end at the next matching quote, with no escaping; a
            // ">" inside a value is content.
            if (m_bytes[i] != '"' && m_bytes[i] != '\'')
                return tagError(attrStart,
                                QStringLiteral("元素 <%1> 的属性 %2 的值没有加引号").arg(element.tag, name));
            const char quote = m_bytes[i];
            const qsizetype end = m_bytes.indexOf(quote, i + 1);
            if (end < 0)
                break;
            const QByteArray raw = m_bytes.mid(i + 1, end - i - 1);
            i = end + 1;
            // Characters are decoded first and entities second, so a decoded entity can never be
            // taken for part of a multibyte sequence.
            element.attributes.append({name, decodeEntities(decode(raw, name == QLatin1String("Text") ||
                                                                            name.startsWith("Memo.")))});
        }
        // Reached whenever the bytes run out inside the tag; the error points at the tag's "<".
        return tagError(open, QStringLiteral("文件在元素 <%1> 的标记中间结束，模板不完整").arg(element.tag));
    }

    // Records the message and returns -1, which scan turns into false.
    qsizetype tagError(qsizetype at, const QString &message) const
    {
        failAt(at, message);
        return -1;
    }

    const QByteArray &m_bytes;
    bool m_legacy;
    qsizetype m_items = 0;
    QString *m_error = nullptr;
};

// An object keeps its children as plain elements, with no further classification.
TReportObject objectOf(const TReportElement &e)
{
    TReportObject object;
    object.tag = e.tag;
    object.attributes = e.attributes;
    object.children = e.children;
    return object;
}

// Every child of a band becomes an object, whatever its tag.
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
    // A tag counts as an object if ObjectKindOfTag knows it or its name ends in View or Object.
    return ObjectKindOfTag(tag) != TObjectKind::Other || tag.endsWith(QLatin1String("View")) ||
           tag.endsWith(QLatin1String("Object")) || tag == QLatin1String("TfrxSubreport");
}

// Children are split into objects and bands only in a TfrxReportPage; in any other page tag every
// child becomes a band.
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

// GB18030 is a superset of GBK, so decoding with it covers GBK bytes.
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
    // The size is checked before the bytes are copied.
    if (input.size() > kMaxTemplateBytes)
        return failWith(
            error,
            QStringLiteral("模板文件太大（%1 字节），最多 %2 字节").arg(input.size()).arg(kMaxTemplateBytes));
    QByteArray bytes = input;
    // The byte-order mark is removed before the search for "<" and the UTF-8 check, so it affects
    // neither.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const qsizetype start = bytes.indexOf('<');
    // Files with a declaration but no standalone= are the older form, with the
    // attributes other than the memo text in the Windows code page; an older file
    // that is valid UTF-8 throughout was written in UTF-8.
    bool legacy = false;
    // Valid UTF-8 is never legacy. Invalid bytes are legacy unless an XML declaration appears at
    // the first "<" and contains "standalone" before its "?>", or before the end of the bytes if
    // "?>" is missing; bytes with no declaration are legacy.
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
    // The tag comparison ignores case, so "Inherited" also counts.
    return root.tag.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
}

// What an element of an inherited report stands for in its parent: the component
// of the same name, a data set or variable entry of the same name, or else the
// first element of the same tag.
QString keyOf(const TReportElement &e)
{
    // The first non-empty attribute wins, checked in this order: Name, DataSetName, DataSet.
    // Name="Memo1" gives the key "Name=Memo1", and an element with none of them gets "tag=" plus
    // its tag.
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
    // New names are recorded as they are appended, so a repeated name later in the changes
    // overwrites the value just added instead of adding it twice.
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
    // Empty changed text leaves the base text as it is; text can be replaced but not cleared.
    if (!changes.text.isEmpty())
        base.text = changes.text;
    QHash<QString, qsizetype> first; // the first element of the base under each key
    // Walking backwards, each insert overwrites later indexes, leaving the smallest index under
    // each key.
    for (qsizetype i = base.children.size() - 1; i >= 0; --i)
        first.insert(keyOf(base.children[i]), i);
    for (const TReportElement &child : changes.children) {
        const QString key = keyOf(child);
        const auto it = first.constFind(key);
        TReportElement *match = nullptr;
        if (it != first.constEnd()) {
            TReportElement &candidate = base.children[*it];
            // A key match is merged only if the tags agree, the change is itself inherited, or the
            // key is a Name. A DataSetName match under a different tag is appended as a new
            // element.
            if (candidate.tag == child.tag || isInherited(child) || key.startsWith(QLatin1String("Name=")))
                match = &candidate;
        }
        // Past the depth limit a change is appended whole instead of merged. Appended elements are
        // not added to first, so several changes with one key all merge into the same base
        // element.
        if (match && depth < kMaxTemplateDepth)
            mergeInto(*match, child, depth + 1);
        else
            base.children.append(child);
    }
}

// At most this many parent files are read in one chain, which also stops a file that inherits from
// itself.
constexpr int kMaxInheritance = 8;

// Resolves an <inherited> root from the parent file beside it.
bool resolveInheritance(TReportElement &root, const QString &folder, int level, QString *error)
{
    if (!isInherited(root))
        return true;
    QString parentName = AttributeValue(root.attributes, QStringLiteral("ParentReport")).trimmed();
    // Any directory part is stripped, so the parent is always looked for beside the child;
    // "C:\rep\base.fr3" becomes "base.fr3".
    parentName = parentName.mid(qMax(parentName.lastIndexOf('/'), parentName.lastIndexOf('\\')) + 1);
    if (parentName.isEmpty())
        return failWith(error, QStringLiteral("这是继承的模板，但没有写明父模板（ParentReport）"));
    // Without a folder there is nowhere to look for the parent, so bytes read by ReadFr3 cannot be
    // inherited templates.
    if (folder.isEmpty())
        return failWith(error,
                        QStringLiteral("这是继承自 %1 的模板，只能从模板文件所在的目录读取").arg(parentName));
    // level is 0 for the file itself and grows by one for each parent read.
    if (level >= kMaxInheritance)
        return failWith(error, QStringLiteral("模板的继承超过 %1 层（%2），不是有效的报表模板")
                                   .arg(kMaxInheritance)
                                   .arg(parentName));
    const QString parentPath = QDir(folder).filePath(parentName);
    QFile file(parentPath);
    if (!file.exists())
        return failWith(error, QStringLiteral("这个模板继承自 %1，但模板旁边没有这个文件（%2）")
                                   .arg(parentName, QDir::toNativeSeparators(parentPath)));
    // An oversized parent is refused before anything is read.
    if (file.size() > kMaxTemplateBytes || !file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("无法读取父模板 %1").arg(QDir::toNativeSeparators(parentPath)));
    TReportElement parent;
    QString parentError;
    // The parent's own inheritance is resolved first, so the grandparent's layout lies beneath
    // both sets of changes.
    if (!readElements(file.readAll(), parent, &parentError) ||
        !resolveInheritance(parent, folder, level + 1, &parentError))
        return failWith(error, QStringLiteral("父模板 %1：%2").arg(parentName, parentError));
    // ParentReport is removed so it is not copied into the merged tree. The root tag is not copied
    // either, because mergeInto keeps the parent's tag, which the TfrxReport check then sees.
    TReportElement changes = root;
    changes.attributes.removeIf(
        [](const TReportAttribute &a) { return a.name == QLatin1String("ParentReport"); });
    mergeInto(parent, changes);
    root = parent;
    return true;
}

// Works on a local TReport and assigns report only after every check passes, so a failure leaves
// the caller's report untouched.
bool readReport(const QByteArray &input, const QString &folder, TReport &report, QString *error)
{
    TReportElement root;
    if (!readElements(input, root, error) || !resolveInheritance(root, folder, 0, error))
        return false;
    // The tag is checked after inheritance is resolved, so an inherited file passes when its
    // parent chain ends in a TfrxReport.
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

// Passes no folder, so an inherited template is refused here.
bool ReadFr3(const QByteArray &input, TReport &report, QString *error)
{
    return readReport(input, QString(), report, error);
}

// The folder of the file is passed on so that a parent template can be found beside it.
bool LoadFr3(const QString &path, TReport &report, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开模板文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    // The size is checked from the file before readAll, and readElements checks the bytes again.
    if (file.size() > kMaxTemplateBytes) {
        if (error)
            *error = QStringLiteral("模板文件太大（%1 字节），最多 %2 字节")
                         .arg(file.size())
                         .arg(kMaxTemplateBytes);
        return false;
    }
    return readReport(file.readAll(), QFileInfo(path).absolutePath(), report, error);
}
