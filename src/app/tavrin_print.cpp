// tavrin-print: writes a stored delivery note through a print template to a PDF,
// with the parts of the print settings — for archiving or mailing notes. With
// --sample-data it writes a template filled with sample values instead, so that
// a template from elsewhere can be checked in one command: what the template
// holds and the engine does not print is listed on the error output.

#include "config/AppPaths.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "report/ReportWarnings.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <QCommandLineParser>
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
    parser.addOptions({note, templ, out, sample});
    parser.process(app);
    const bool sampleData = parser.isSet(sample);
    if ((!parser.isSet(note) && !sampleData) || !parser.isSet(out))
        return fail(QStringLiteral(
            "usage: tavrin-print (--note NO | --sample-data) [--template NAME|FILE] --out FILE.pdf"));

    TConsoleReport report;
    InstallPromptHandler(&report);
    AppPaths::seedShippedFiles();
    // Sample data needs no database, only the settings (part label, chosen template).
    if (!sampleData && !OpenDatabase())
        return fail(QStringLiteral("cannot open the database ") + AppPaths::databaseFile());

    const QString templateName = parser.isSet(templ) ? parser.value(templ) : ChosenTemplateName();
    QString message;
    QStringList warnings;
    bool ok = false;
    if (sampleData) {
        TDeliveryPrint print;
        ok = PrepareSamplePrint(templateName, print, &message) &&
             PrintToPdf(print, parser.value(out), &message, &warnings);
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
