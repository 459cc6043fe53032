/*
 * Gives the template designer what it needs from the print job. It finds the number of the newest
 * stored note with one SQL query and uses that note's rows both for the field list and for
 * checking memo texts. When no note is stored, it uses sample rows instead. To preview a design
 * that is not saved, it writes the design to a temporary template file and prepares it through the
 * same calls that prepare a saved template.
 */
#include "printing/DesignerData.h"

#include "printing/PrintData.h"
#include "report/Fr3Writer.h"
#include "report/ReportDesign.h"
#include "report/ReportExpression.h"
#include "report/ReportSampleData.h"
#include "store/ADOHelper.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The fields of "d" in the order the print job names them.
const QStringList &noteFields()
{
    // Built once, on the first call, and then returned by reference on every later call.
    static const QStringList fields = [] {
        QStringList f = {"mDeliveryNO",    "mDeliveryDate",    "mCustomerName", "mCustomerRealName",
                         "mCustomerPhone", "mCustomerAddress", "mTotalMoney",   "mTotalMoneyBig",
                         "mRemark",        "mCreateRealName",  "mDirector",     "mStorage",
                         "mAccounting",    "dIndex",           "dProduct",      "dProUnit",
                         "dNum",           "dPrice",           "dSubTotal",     "dRemark"};
        // Counts down, so dMoney9 comes first and dMoney1 last. They follow the twenty named
        // fields, which gives 29 entries in all.
        for (int place = 9; place >= 1; --place)
            f << QStringLiteral("dMoney%1").arg(place);
        return f;
    }();
    return fields;
}

const QStringList &settingFields()
{
    // The columns of the "s" data set, in the order the field list shows them.
    static const QStringList fields = {"id", "Logo", "QRCode", "DeliveryTitle", "BottomRemark"};
    return fields;
}

// Known fields first in their order, then whatever else the rows hold.
QStringList fieldsOf(const QStringList &known, const QVariantMap &row)
{
    // An empty row keeps every known field, so the list still names them all when no note is
    // stored. A row that has data keeps only the known fields it contains. Example: known {a, b}
    // with row {b, x} gives {b, x}. The extra keys follow in the map's key order.
    QStringList fields;
    for (const QString &f : known)
        if (row.isEmpty() || row.contains(f))
            fields << f;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (!fields.contains(it.key()))
            fields << it.key();
    return fields;
}

// Returns false so a caller can write return fail(...) in one step. A null message is allowed.
bool fail(QString *message, const QString &text)
{
    if (message)
        *message = text;
    return false;
}

// The design written to a temporary template that the print job reads as it
// reads a saved one: what the preview shows is what saving would keep.
bool prepareThroughFile(const TReport &report, TDeliveryPrint &print, QString *message)
{
    // The directory and the design.fr3 inside it are removed when dir goes out of scope at return.
    // The file is only used by the calls made inside this function.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(message, QStringLiteral("无法建立临时目录：") + dir.errorString());
    const QString file = dir.filePath(QStringLiteral("design.fr3"));
    QString error;
    if (!SaveFr3(file, report, &error))
        return fail(message, error);
    // With no stored note, sample data drives the print. Otherwise the newest note does.
    const QString number = NewestDeliveryNO();
    const bool ok = number.isEmpty() ? PrepareSamplePrint(file, print, message)
                                     : PrepareDeliveryPrint(number, file, print, message);
    // Cleared so the prepared print carries no template name for a design that exists only in a
    // file deleted on return.
    print.templateName.clear();
    return ok;
}

} // namespace

QString NewestDeliveryNO()
{
    QSqlQuery query =
        GetQuery(QStringLiteral("SELECT DeliveryNO FROM tb_DeliveryMain ORDER BY ID DESC LIMIT 1"));
    // A failed query and an empty table both give an empty string, which callers treat as "no note
    // stored".
    return query.isActive() && query.next() ? query.value(0).toString() : QString();
}

bool PrepareDesignPrint(const TReport &report, TDeliveryPrint &print, QString *message)
{
    return prepareThroughFile(report, print, message);
}

bool PrepareAlignmentTestPrint(const TReport &report, TDeliveryPrint &print, QString *message)
{
    // Built from scratch and assigned only at the end, so nothing from the print the caller passed
    // in survives.
    TDeliveryPrint result;
    result.report = AlignmentTestReport(report);
    result.deliveryNO = QStringLiteral("对齐测试");
    result.options = ReadPrintOptions();
    ApplyOrientation(result.report, result.options.isPortrait);
    TReportData part;
    // A single part whose mmLian text is the first part label. value(0) gives an empty string when
    // no labels are configured.
    part.texts.insert(QStringLiteral("mmLian"), result.options.partLabels.value(0));
    result.parts.append(part);
    if (message)
        message->clear();
    print = result;
    return true;
}

QList<TDesignFieldGroup> DesignFieldList()
{
    QList<TDesignFieldGroup> groups;
    const QString number = NewestDeliveryNO();
    // With no stored note, rows.value(0) is an empty map. fieldsOf then keeps every known field,
    // and each hint is empty.
    const QList<QVariantMap> rows = number.isEmpty() ? QList<QVariantMap>() : NoteDataRows(number);
    const QVariantMap setting = PrintSettingRow();
    // Each field is shown as set.field and inserted as [set."field"]. Its hint is the current
    // value as text, or empty when the value is missing or null.
    const auto dataSet = [](const QString &set, const QString &title, const QStringList &fields,
                            const QVariantMap &row) {
        TDesignFieldGroup group{title, {}};
        for (const QString &f : fields) {
            const QVariant value = row.value(f);
            group.fields.append({set + '.' + f, QStringLiteral("[%1.\"%2\"]").arg(set, f),
                                 value.isValid() && !value.isNull() ? value.toString() : QString()});
        }
        return group;
    };
    groups << dataSet(QStringLiteral("d"), QStringLiteral("送货单（d）"),
                      fieldsOf(noteFields(), rows.value(0)), rows.value(0));
    groups << dataSet(QStringLiteral("s"), QStringLiteral("打印设置（s）"),
                      fieldsOf(settingFields(), setting), setting);

    TDesignFieldGroup system{QStringLiteral("系统变量"), {}};
    system.fields = {{"Page#", "[Page#]", QStringLiteral("页码")},
                     {"TotalPages#", "[TotalPages#]", QStringLiteral("总页数")},
                     {"Line#", "[Line#]", QStringLiteral("数据行的序号")},
                     {"Date", "[Date]", QStringLiteral("今天的日期")},
                     {"Time", "[Time]", QStringLiteral("现在的时间")},
                     {"Now", "[Now]", QStringLiteral("现在的日期和时间")}};
    groups << system;

    TDesignFieldGroup functions{QStringLiteral("函数"), {}};
    functions.fields = {
        {"IIF", "[IIF(<d.\"mRemark\"> = '', '无', <d.\"mRemark\">)]",
         QStringLiteral("条件成立取第一个值，否则取第二个")},
        {"FormatFloat", "[FormatFloat('0.00', <d.\"dNum\">)]", QStringLiteral("按格式写数字")},
        {"FormatDateTime", "[FormatDateTime('yyyy-mm-dd', <d.\"mDeliveryDate\">)]",
         QStringLiteral("按格式写日期")},
        {"Copy", "[Copy(<d.\"dProduct\">, 1, 10)]", QStringLiteral("取一段文字")},
        {"Trim", "[Trim(<d.\"dRemark\">)]", QStringLiteral("去掉两端空格")},
        {"UpperCase", "[UpperCase(<d.\"dProduct\">)]", QStringLiteral("大写")},
        {"LowerCase", "[LowerCase(<d.\"dProduct\">)]", QStringLiteral("小写")},
        {"Length", "[Length(<d.\"dProduct\">)]", QStringLiteral("文字的长度")},
        {"Pos", "[Pos('-', <d.\"dProduct\">)]", QStringLiteral("文字的位置")},
        {"IntToStr", "[IntToStr(<d.\"dIndex\">)]", QStringLiteral("整数转文字")},
        {"FloatToStr", "[FloatToStr(<d.\"dNum\">)]", QStringLiteral("数字转文字")},
        {"StrToFloat", "[StrToFloat('1.5')]", QStringLiteral("文字转数字")},
        {"StrToInt", "[StrToInt('2')]", QStringLiteral("文字转整数")},
        {"Round", "[Round(<d.\"dNum\">)]", QStringLiteral("四舍五入")},
        {"Trunc", "[Trunc(<d.\"dNum\">)]", QStringLiteral("取整")},
        {"Abs", "[Abs(<d.\"dSubTotal\">)]", QStringLiteral("绝对值")},
        {"DateToStr", "[DateToStr(<d.\"mDeliveryDate\">)]", QStringLiteral("日期转文字")},
        {"TimeToStr", "[TimeToStr(<d.\"mDeliveryDate\">)]", QStringLiteral("时间转文字")},
        {"DateTimeToStr", "[DateTimeToStr(<d.\"mDeliveryDate\">)]", QStringLiteral("日期时间转文字")},
        {"SUM", "[SUM(<d.\"dSubTotal\">, MasterData1)]", QStringLiteral("数据带各行的合计")},
        {"AVG", "[AVG(<d.\"dPrice\">, MasterData1)]", QStringLiteral("数据带各行的平均值")},
        {"MIN", "[MIN(<d.\"dPrice\">, MasterData1)]", QStringLiteral("数据带各行的最小值")},
        {"MAX", "[MAX(<d.\"dPrice\">, MasterData1)]", QStringLiteral("数据带各行的最大值")},
        {"COUNT", "[COUNT(MasterData1)]", QStringLiteral("数据带的行数")}};
    groups << functions;
    return groups;
}

TReportData DesignCheckData()
{
    TReportData data;
    const QString number = NewestDeliveryNO();
    if (!number.isEmpty()) {
        data.dataSets.insert(QStringLiteral("d"), NoteDataRows(number));
    } else {
        // Sample values as the engine gives them, for every field of the print job.
        TReport sample = NewDesignReport();
        TReportObject memo;
        memo.kind = TObjectKind::Memo;
        for (const QString &f : noteFields())
            memo.text += QStringLiteral("[d.\"%1\"]").arg(f);
        TReportBand band;
        band.kind = TBandKind::MasterData;
        band.dataSetName = QStringLiteral("d");
        band.objects.append(memo);
        sample.pages.first().bands.append(band);
        data.dataSets.insert(QStringLiteral("d"),
                             SampleReportData(sample, 1).dataSets.value(QStringLiteral("d")));
    }
    const QVariantMap setting = PrintSettingRow();
    // "s" holds the one settings row, or no row when the settings row is empty.
    data.dataSets.insert(QStringLiteral("s"),
                         setting.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap>{setting});
    return data;
}

QString CheckMemoText(const TReport &report, const QString &text, const TReportData &data)
{
    TExpressionScope scope;
    scope.data = &data;
    scope.variables = ReportVariables(report);
    scope.now = QDateTime::currentDateTime();
    // Resolves a band name used by an aggregate such as SUM(..., MasterData1), ignoring case. It
    // reports the band's data set and every row index of that set, 0 to n-1. The first matching
    // band across all pages wins. A data set missing from data gives no rows, and an unknown band
    // name returns false.
    scope.bandRows = [&report, &data](const QString &name, QString *dataSet, QList<int> *rows) {
        for (const TReportPage &page : report.pages)
            for (const TReportBand &band : page.bands)
                if (band.name.compare(name, Qt::CaseInsensitive) == 0) {
                    *dataSet = band.dataSetName;
                    rows->clear();
                    const QList<QVariantMap> *set = FindDataSet(data, band.dataSetName);
                    for (int i = 0; set && i < set->size(); ++i)
                        rows->append(i);
                    return true;
                }
        return false;
    };
    QString error;
    // The expanded text is discarded. Only the first error matters, and an empty error means the
    // text expands.
    ExpandText(text, scope, TDisplayKind::Text, QString(), &error);
    return error;
}
