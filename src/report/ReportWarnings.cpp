/*
 * Walks a parsed template and lists, once each, the parts the report engine leaves unprinted, then
 * condenses such a list into one line. UnprintedContent checks the report's script and events,
 * then every page. Pages that are not report pages are reported unless they only hold data or
 * styles. On report pages, the events, column count, bands of unknown kind and the objects on
 * bands and on the page itself all go through one Collector, whose add keeps the first occurrence
 * of each text in order.
 */
#include "report/ReportWarnings.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// A script that does nothing: "begin end." and the like, in any script language.
bool emptyScript(QString script)
{
    // Comments are //-lines and {…} and (*…*) blocks; the (*…*) pattern is lazy, and
    // DotMatchesEverything lets it span lines.
    static const QRegularExpression words(QStringLiteral("\\b(begin|end)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comments(QStringLiteral("//[^\\n]*|\\{[^}]*\\}|\\(\\*.*?\\*\\)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression punctuation(QStringLiteral("[\\s.;{}()]"));
    // C-like scripts keep their body in braces; Pascal ones may comment with them.
    QString withoutWords = script.remove(words);
    // The first test strips begin/end and punctuation, braces included, which empties C-like
    // bodies such as "{ }". Since remove also changed script itself, the second test below works
    // on the word-free text.
    if (withoutWords.remove(punctuation).isEmpty())
        return true;
    // Catches text like "begin {note} end.": the first test leaves "note", while this one removes
    // the braced comment and finds nothing left.
    return script.remove(comments).remove(punctuation).isEmpty();
}

// Tags not in the table get the unknown-object name; both cross-tab tags share one name.
QString kindOfObject(const QString &tag)
{
    static const QHash<QString, QString> kinds = {{"TfrxBarCodeView", "条码"},
                                                  {"TfrxBarcode2DView", "二维码"},
                                                  {"TfrxChartView", "图表"},
                                                  {"TfrxCrossView", "交叉表"},
                                                  {"TfrxDBCrossView", "交叉表"},
                                                  {"TfrxRichView", "RTF 文本"},
                                                  {"TfrxCheckBoxView", "复选框"},
                                                  {"TfrxGradientView", "渐变"},
                                                  {"TfrxSubreport", "子报表"},
                                                  {"TfrxOLEView", "OLE 对象"},
                                                  {"TfrxMapView", "地图"},
                                                  {"TfrxTableObject", "表格"},
                                                  {"TfrxDMPMemoView", "针式打印文本"},
                                                  {"TfrxDMPLineView", "针式打印线条"},
                                                  {"TfrxDMPCommand", "打印机命令"}};
    return kinds.value(tag, QStringLiteral("未知对象"));
}

QString named(const QString &kind, const QString &name, const QString &tag)
{
    return name.isEmpty() ? QStringLiteral("%1（%2）").arg(kind, tag)
                          : QStringLiteral("%1 %2（%3）").arg(kind, name, tag);
}

class Collector
{
public:
    QStringList found;

    // The linear search keeps first-seen order, so an object with both a Highlight.Condition and
    // highlight children is listed once.
    void add(const QString &what)
    {
        if (!found.contains(what))
            found.append(what);
    }

    // Event handlers: script procedures named in On… attributes.
    void events(const QString &owner, const TReportAttributes &attributes)
    {
        // Only names with an uppercase third letter count, so "OnBeforePrint" is taken but "Once"
        // and a bare "On" are not; a blank value names no handler.
        for (const TReportAttribute &a : attributes)
            if (a.name.startsWith(QLatin1String("On")) && a.name.size() > 2 && a.name[2].isUpper() &&
                !a.value.trimmed().isEmpty())
                add(QStringLiteral("事件脚本 %1.%2（%3）").arg(owner, a.name, a.value.trimmed()));
    }

    void object(const TReportObject &object)
    {
        // Only objects of kind Other are named; known kinds still have their events and highlights
        // checked.
        if (object.kind == TObjectKind::Other)
            add(named(kindOfObject(object.tag), object.name, object.tag));
        events(object.name, object.attributes);
        if (!AttributeValue(object.attributes, QStringLiteral("Highlight.Condition")).trimmed().isEmpty())
            add(QStringLiteral("条件格式 %1").arg(object.name));
        for (const TReportElement &child : object.children)
            if (child.tag == QLatin1String("TfrxHighlight") || child.tag == QLatin1String("Highlights"))
                add(QStringLiteral("条件格式 %1").arg(object.name));
    }
};

} // namespace

QStringList UnprintedContent(const TReport &report)
{
    Collector c;
    const QString script = AttributeValue(report.attributes, QStringLiteral("ScriptText.Text"));
    if (!emptyScript(script))
        c.add(QStringLiteral("脚本（ScriptText）"));
    c.events(QStringLiteral("Report"), report.attributes);
    // Pages with these tags hold data or styles and raise no warning.
    static const QStringList quiet = {"TfrxDataPage", "Datasets", "Variables",
                                      "Styles",       "Style",    "TfrxStyles"};
    for (const TReportPage &page : report.pages) {
        if (!page.isReportPage) {
            if (page.tag == QLatin1String("TfrxDialogPage"))
                c.add(named(QStringLiteral("对话框页面"), AttributeValue(page.attributes, "Name"), page.tag));
            else if (!quiet.contains(page.tag))
                c.add(named(QStringLiteral("未知的报表内容"), AttributeValue(page.attributes, "Name"),
                            page.tag));
            continue;
        }
        c.events(page.name, page.attributes);
        // A Columns value that is not a number reads as 0 and raises nothing.
        if (AttributeValue(page.attributes, QStringLiteral("Columns")).toInt() > 1)
            c.add(QStringLiteral("页面分栏 %1").arg(page.name));
        for (const TReportBand &band : page.bands) {
            if (band.kind == TBandKind::Other)
                c.add(named(QStringLiteral("数据带"), band.name, band.tag));
            c.events(band.name, band.attributes);
            for (const TReportObject &object : band.objects)
                c.object(object);
        }
        for (const TReportObject &object : page.objects)
            c.object(object);
    }
    return c.found;
}

// With the default of 5 and seven warnings, the result is the first five joined by full-width
// semicolons, then a note of 2 more; an empty list gives an empty string.
QString WarningSummary(const QStringList &warnings, int shown)
{
    if (warnings.isEmpty())
        return {};
    QString text = warnings.mid(0, shown).join(QStringLiteral("；"));
    if (warnings.size() > shown)
        text += QStringLiteral("；另有 %1 项").arg(warnings.size() - shown);
    return text;
}
