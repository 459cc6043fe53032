// tavrin-bench-data --out DIR [--notes N] [--lines N] [--products N] [--customers N] [--force]
//
// Makes DIR/Data/Data.db with years of delivery notes for the benchmarks, or
// reuses what an earlier run left there when it has the same sizes.

#include "GenerateData.h"

#include "store/Messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Exits with 2 when --out is missing, with 1 when BenchData::Ensure reports a failure (its error
// text goes to stderr), and with 0 otherwise.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-bench-data"));

    // The defaults come from a default-built TBenchDataSizes, so the help text shows the sizes
    // that an absent option leaves in place.
    const TBenchDataSizes defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a data folder with delivery notes, products and customers "
                       "for the benchmarks."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder that receives Data/."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption notes(QStringLiteral("notes"), QStringLiteral("Number of notes."),
                                   QStringLiteral("N"), QString::number(defaults.notes));
    const QCommandLineOption lines(QStringLiteral("lines"),
                                   QStringLiteral("Number of note lines (1 to 50 per note)."),
                                   QStringLiteral("N"), QString::number(defaults.lines));
    const QCommandLineOption products(QStringLiteral("products"), QStringLiteral("Number of products."),
                                      QStringLiteral("N"), QString::number(defaults.products));
    const QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("Number of customers."),
                                       QStringLiteral("N"), QString::number(defaults.customers));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Generate even when the data is there."));
    parser.addOptions({out, notes, lines, products, customers, force});
    // On --help or an unknown option, QCommandLineParser::process prints its text and ends the
    // program here.
    parser.process(app);
    if (!parser.isSet(out)) {
        std::fprintf(stderr, "tavrin-bench-data: --out DIR is required\n");
        return 2;
    }

    TBenchDataSizes sizes;
    // The sizes are not range-checked here. The line count is read as a 64-bit number while the
    // others are int.
    sizes.notes = parser.value(notes).toInt();
    sizes.lines = parser.value(lines).toLongLong();
    sizes.products = parser.value(products).toInt();
    sizes.customers = parser.value(customers).toInt();

    // Installed before Ensure runs, so any message raised while generating is recorded. Those
    // messages are printed afterwards, whether or not generation succeeded.
    TRecordingPrompts prompts; // a failure shows as text, never as a box
    InstallPromptHandler(&prompts);
    QString error;
    const bool ok = BenchData::Ensure(
        parser.value(out), sizes, parser.isSet(force),
        [](const QString &line) {
            // Each progress line is flushed at once, so it appears even when stdout is piped.
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        },
        &error);
    // Recorded messages never change the exit code. Only Ensure's result does.
    for (const QString &text : prompts.texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    if (!ok) {
        std::fprintf(stderr, "tavrin-bench-data: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
