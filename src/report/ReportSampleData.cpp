#include "report/ReportSampleData.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

class FieldCollector
{
public:
    // Keys keep their first trimmed spelling; lookups go through key so differently cased mentions
    // merge.
    QMap<QString, QStringList> fields; // data set (as first written) → field names, in order met

    void dataSet(const QString &name)
    {
        // Blank names are ignored, and a set already present under any casing is not added again.
        if (!name.trimmed().isEmpty() && key(name).isEmpty())
            fields.insert(name.trimmed(), {});
    }

    // Field references in a text: <set."field">, set."field" and <set.field>.
    void scan(const QString &text)
    {
        // The quoted form allows any characters but a quote in the field, e.g. Orders."Unit
        // Price"; the angled form needs an identifier, e.g. <Orders.Qty>.
        static const QRegularExpression quoted(
            QStringLiteral(R"re(([\p{L}_][\p{L}\p{N}_]*)\s*\.\s*"([^"]+)")re"));
        static const QRegularExpression angled(
            QStringLiteral(R"re(<\s*([\p{L}_][\p{L}\p{N}_]*)\.([\p{L}_][\p{L}\p{N}_]*)\s*>)re"));
        for (const QRegularExpression *re : {&quoted, &angled})
            for (auto it = re->globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                field(m.captured(1), m.captured(2));
            }
    }

    void field(const QString &set, const QString &name)
    {
        dataSet(set);
        // Names captured by the patterns are never blank, so dataSet has just registered the set
        // and key finds it.
        QStringList &list = fields[key(set)];
        if (!list.contains(name, Qt::CaseInsensitive))
            list.append(name);
    }

private:
    // Linear case-insensitive search; an empty string means the name is not collected yet.
    QString key(const QString &name) const
    {
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            if (it.key().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return it.key();
        return {};
    }
};

// True when any word occurs anywhere in the name, ignoring case.
bool nameHas(const QString &name, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (name.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// The first matching rule wins: TotalPrice matches price before total and gives 13.5 for row 1,
// and any name ending in id, like Paid, gives a row number.
QVariant sampleValue(const QString &field, int row)
{
    if (nameHas(field, {"date", "time", "日期", "时间"}))
        return QDateTime(QDate(2024, 1, 15).addDays(row), QTime(9, 30));
    if (field.endsWith(QLatin1String("index"), Qt::CaseInsensitive) ||
        field.endsWith(QLatin1String("id"), Qt::CaseInsensitive) || nameHas(field, {"序号"}))
        return row + 1;
    if (nameHas(field, {"num", "qty", "quantity", "count", "数量"}))
        return 10.0 * (row + 1);
    if (nameHas(field, {"price", "单价"}))
        return 12.5 + row;
    if (nameHas(field, {"money", "total", "amount", "sum", "金额", "合计", "subtotal", "cost"}))
        return 125.0 * (row + 1);
    return QStringLiteral("%1 %2").arg(field).arg(row + 1);
}

} // namespace

TReportData SampleReportData(const TReport &report, int rows)
{
    FieldCollector c;
    for (const TReportPage &page : report.pages) {
        // Items on these pages carry their values in attributes: data set names on one, variable
        // expressions on the other.
        if (page.tag == QLatin1String("Datasets"))
            for (const TReportBand &item : page.bands)
                c.dataSet(AttributeValue(item.attributes, QStringLiteral("DataSetName")));
        if (page.tag == QLatin1String("Variables"))
            for (const TReportBand &item : page.bands)
                c.scan(AttributeValue(item.attributes, QStringLiteral("Value")));
        const auto object = [&c](const TReportObject &o) {
            c.scan(o.text);
            c.scan(o.fileLink);
            // A data field with a named set registers only the set, not the field.
            if (!o.dataField.isEmpty() && !o.dataSetName.isEmpty())
                c.dataSet(o.dataSetName); // a picture field stays empty: no picture to show
        };
        for (const TReportBand &band : page.bands) {
            if (IsDataBand(band.kind))
                c.dataSet(band.dataSetName);
            c.scan(band.condition);
            for (const TReportObject &o : band.objects)
                object(o);
        }
        for (const TReportObject &o : page.objects)
            object(o);
    }
    TReportData data;
    for (auto it = c.fields.constBegin(); it != c.fields.constEnd(); ++it) {
        QList<QVariantMap> list;
        // A rows value of zero or less leaves each set with no rows.
        for (int row = 0; row < rows; ++row) {
            QVariantMap values;
            for (const QString &field : it.value())
                values.insert(field, sampleValue(field, row));
            list.append(values);
        }
        data.dataSets.insert(it.key(), list);
    }
    return data;
}
