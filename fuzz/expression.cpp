// Memo texts and display formats: any text expanded against a small note, and
// used as a number and date format.

#include "FuzzTarget.h"

#include "report/ReportExpression.h"
#include "report/ReportFormat.h"

namespace {

// Builds one data set, "d", of three rows; each row repeats the master fields next to its own line
// fields, with dIndex running 1 to 3 and dRemark an empty QVariant.
TReportData sampleNote()
{
    TReportData data;
    QList<QVariantMap> lines;
    for (int i = 1; i <= 3; ++i)
        lines.append({{"mDeliveryNO", "N0001"},
                      {"mDeliveryDate", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
                      {"mTotalMoney", 1234.5},
                      {"dIndex", i},
                      {"dProduct", QStringLiteral("螺丝 M%1").arg(i)},
                      {"dNum", 1.5 * i},
                      {"dPrice", 0.125},
                      {"dRemark", QVariant()}});
    data.dataSets.insert("d", lines);
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [textBytes, formatBytes] = FuzzSplit(FuzzInput(data, size));
    const QString text = QString::fromUtf8(textBytes);
    const QString format = QString::fromUtf8(formatBytes);

    // Static, so it is built once per process; scope.data points at it, so it has to outlive every
    // call.
    static const TReportData note = sampleNote();
    TExpressionScope scope;
    scope.data = &note;
    // The current row of "d" is 1, the middle one of the rows 0 to 2 that bandRows lists.
    scope.rows.insert("d", 1);
    scope.now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));
    scope.defaultBand = QStringLiteral("MasterData1");
    // Only a band named MasterData1, in any letter case, gets an answer: all three rows of "d".
    // Any other band gets false.
    scope.bandRows = [](const QString &band, QString *dataSet, QList<int> *rows) {
        if (band.compare(QLatin1String("MasterData1"), Qt::CaseInsensitive) != 0)
            return false;
        *dataSet = QStringLiteral("d");
        *rows = {0, 1, 2};
        return true;
    };

    QString error;
    (void)EvaluateExpression(text, scope, &error);
    // The same text and format are expanded once for each display kind. With a 10-character text
    // and a 5-character format, the limit is 64 × 15 + 4096 = 5056 characters.
    for (const TDisplayKind kind :
         {TDisplayKind::Text, TDisplayKind::Numeric, TDisplayKind::DateTime, TDisplayKind::Boolean}) {
        error.clear();
        const QString expanded = ExpandText(text, scope, kind, format, &error);
        // Nothing the text asks for makes the result much longer than the text and format.
        FUZZ_CHECK(expanded.size() <= 64 * (text.size() + format.size()) + 4096,
                   QStringLiteral("expanded to %1 characters").arg(expanded.size()));
    }

    // Zero, a negative amount with a half-cent and a very large value, each formatted with the
    // fuzzed text as the pattern.
    for (const double value : {0.0, -1234.565, 1e300}) {
        (void)FormatFloat(text, value);
        (void)FormatPrintf(text, value, &error);
        (void)FormatReportValue(value, TDisplayKind::Numeric, format);
    }
    (void)FormatDateTime(text, scope.now);
    return 0;
}
