// Report templates: any bytes through the reader; what it accepts is written,
// read back and written again (the two writings must agree), and laid out with
// a small note.

#include "FuzzTarget.h"

#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportLayout.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

TReportData sampleNote()
{
    TReportData data;
    QList<QVariantMap> lines;
    for (int i = 1; i <= 3; ++i)
        lines.append({{"mDeliveryNO", "N0001"},
                      {"mDeliveryDate", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
                      {"dIndex", i},
                      {"dProduct", QStringLiteral("螺丝 M%1").arg(i)},
                      {"dNum", 1.5 * i},
                      {"dPrice", 0.125},
                      {"dSubTotal", 0.19 * i}});
    data.dataSets.insert("d", lines);
    data.dataSets.insert("s", {{{"id", 1}, {"DeliveryTitle", QStringLiteral("送货单")}}});
    return data;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Image formats beyond the built-in ones are plugins, found through the application.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TReport report;
    QString error;
    if (!ReadFr3(FuzzInput(data, size), report, &error)) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("a refused template gives no reason"));
        return 0;
    }

    const QByteArray written = WriteFr3(report);
    TReport reread;
    FUZZ_CHECK(ReadFr3(written, reread, &error),
               QStringLiteral("a written template cannot be read: ") + error);
    const QByteArray rewritten = WriteFr3(reread);
    FUZZ_CHECK(written == rewritten, QString::fromUtf8(written.left(1000)) + QStringLiteral("\n----\n") +
                                         QString::fromUtf8(rewritten.left(1000)));

    static const TReportData note = sampleNote();
    const TReportLayout layout = LayoutReport(report, note);
    FUZZ_CHECK(layout.pages.size() <= kMaxLayoutPages + 1,
               QStringLiteral("a layout grew past its page limit"));
    return 0;
}
