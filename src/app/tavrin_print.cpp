// tavrin-print: writes a stored delivery note through a print template to a PDF,
// with the parts of the print settings — for archiving or mailing notes.

#include "config/AppPaths.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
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
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a stored delivery note to a PDF file."));
    parser.addHelpOption();
    const QCommandLineOption note(QStringLiteral("note"), QStringLiteral("The delivery number."),
                                  QStringLiteral("NO"));
    const QCommandLineOption templ(QStringLiteral("template"),
                                   QStringLiteral("Template name (default: the one chosen in the program)."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PDF file to write."),
                                 QStringLiteral("FILE.pdf"));
    parser.addOptions({note, templ, out});
    parser.process(app);
    if (!parser.isSet(note) || !parser.isSet(out))
        return fail(QStringLiteral("usage: tavrin-print --note NO [--template NAME] --out FILE.pdf"));

    TConsoleReport report;
    InstallPromptHandler(&report);
    AppPaths::seedShippedFiles();
    if (!OpenDatabase())
        return fail(QStringLiteral("cannot open the database ") + AppPaths::databaseFile());

    const QString templateName = parser.isSet(templ) ? parser.value(templ) : ChosenTemplateName();
    QString message;
    const bool ok = PrintDeliveryToPdf(parser.value(note), templateName, parser.value(out), &message);
    CloseDatabase();
    InstallPromptHandler(nullptr);
    if (!ok)
        return fail(message);
    if (!message.isEmpty())
        QTextStream(stderr) << "tavrin-print: warning: " << message << Qt::endl;
    return 0;
}
