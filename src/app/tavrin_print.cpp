// tavrin-print: writes a stored delivery note through a print template to a PDF,
// with the parts of the print settings — for archiving or mailing notes. With
// --sample-data it writes a template filled with sample values instead, so that
// a template from elsewhere can be checked in one command: what the template
// holds and the engine does not print is listed on the error output. With
// --from/--to (and --customer) it writes every matching note: one PDF each into
// --out-dir, or all of them into the one --out file.

#include "config/AppPaths.h"
#include "delivery/DeliveryStore.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "report/ReportWarnings.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "store/ServerSettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Database messages go to the error output instead of a box.
class TConsoleReport : public TRecordingPrompts
{
public:
    bool message(TMsgKind kind, const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << QString(text).replace('\r', '\n') << Qt::endl;
        return TRecordingPrompts::message(kind, caption, text);
    }
};

int fail(const QString &text)
{
    QTextStream(stderr) << "tavrin-print: " << text << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The same names as the program, so that both find the same per-user data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a stored delivery note to a PDF file."));
    parser.addHelpOption();
    const QCommandLineOption note(QStringLiteral("note"), QStringLiteral("The delivery number."),
                                  QStringLiteral("NO"));
    const QCommandLineOption templ(
        QStringLiteral("template"),
        QStringLiteral("Template name or .fr3 file (default: the template chosen in the program)."),
        QStringLiteral("NAME|FILE"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PDF file to write."),
                                 QStringLiteral("FILE.pdf"));
    const QCommandLineOption sample(
        QStringLiteral("sample-data"),
        QStringLiteral("Fill the template with sample values instead of a stored note."));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Every note dated on or after this day (yyyy-MM-dd)."),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Every note dated on or before this day (yyyy-MM-dd)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption customer(QStringLiteral("customer"),
                                      QStringLiteral("Only the notes of this customer (with --from/--to)."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption outDir(
        QStringLiteral("out-dir"),
        QStringLiteral("Write one PDF per note, named by its number, into this folder."),
        QStringLiteral("FOLDER"));
    parser.addOptions({note, templ, out, sample, from, to, customer, outDir});
    parser.process(app);
    const bool sampleData = parser.isSet(sample);
    const bool range = parser.isSet(from) || parser.isSet(to) || parser.isSet(customer);
    const bool oneSource = int(parser.isSet(note)) + int(sampleData) + int(range) == 1;
    const bool oneTarget = int(parser.isSet(out)) + int(parser.isSet(outDir)) == 1;
    if (!oneSource || !oneTarget || (parser.isSet(outDir) && !range))
        return fail(
            QStringLiteral("usage: tavrin-print (--note NO | --sample-data) [--template NAME|FILE] --out "
                           "FILE.pdf\n"
                           "       tavrin-print [--from DATE] [--to DATE] [--customer NAME] "
                           "[--template NAME|FILE] (--out FILE.pdf | --out-dir FOLDER)"));
    TDeliveryQuery query;
    for (const auto &[option, date] : {std::pair{&from, &query.from}, std::pair{&to, &query.to}}) {
        if (!parser.isSet(*option))
            continue;
        *date = QDate::fromString(parser.value(*option), QStringLiteral("yyyy-MM-dd"));
        if (!date->isValid())
            return fail(QStringLiteral("not a date (yyyy-MM-dd): ") + parser.value(*option));
    }
    query.customer = parser.value(customer);

    TConsoleReport report;
    InstallPromptHandler(&report);
    AppPaths::seedShippedFiles();
    // Sample data needs no database, only the settings (part label, chosen template).
    // The reason, in either mode: a server that cannot be reached, a missing
    // driver, a damaged file (named: the server mode uses none).
    if (!sampleData && !OpenDatabase()) {
        const QString where = ServerModeEnabled() ? QString()
                                                  : QStringLiteral("（") +
                                                        QDir::toNativeSeparators(AppPaths::databaseFile()) +
                                                        QStringLiteral("）");
        return fail(QStringLiteral("数据库无法打开：") + DatabaseOpenError() + where);
    }

    const QString templateName = parser.isSet(templ) ? parser.value(templ) : ChosenTemplateName();
    QString message;
    QStringList warnings;
    bool ok = false;
    if (sampleData) {
        TDeliveryPrint print;
        ok = PrepareSamplePrint(templateName, print, &message) &&
             PrintToPdf(print, parser.value(out), &message, &warnings);
    } else if (range) {
        const QStringList nos = FindDeliveryNOs(query);
        if (nos.isEmpty()) {
            message = QStringLiteral("no note matches");
        } else if (parser.isSet(outDir)) {
            QStringList written;
            ok = QDir().mkpath(parser.value(outDir)) &&
                 PrintDeliveriesToPdfFolder(nos, templateName, parser.value(outDir), &written, &message);
            if (!ok && message.isEmpty())
                message = QStringLiteral("cannot create the folder ") + parser.value(outDir);
            for (const QString &file : written)
                QTextStream(stdout) << file << Qt::endl;
        } else {
            TDeliveryPrint print;
            ok = PrepareDeliveryPrints(nos, templateName, print, &message) &&
                 PrintToPdf(print, parser.value(out), &message, &warnings);
        }
        CloseDatabase();
    } else {
        ok = PrintDeliveryToPdf(parser.value(note), templateName, parser.value(out), &message, &warnings);
        CloseDatabase();
    }
    InstallPromptHandler(nullptr);
    if (!ok)
        return fail(message);
    if (!warnings.isEmpty())
        QTextStream(stderr) << "tavrin-print: warning: " << WarningSummary(warnings) << Qt::endl;
    return 0;
}
