// One PC of the concurrency test: opens the database its data folder names
// (TAVRIN_HOME) and saves notes as the editor does, each with the number shown
// and the running number advanced afterwards. Prints every message the store
// shows; the exit code is the number of saves that failed.
#include "config/AppPaths.h"
#include "delivery/DeliveryNote.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString who = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("PC");
    TRecordingPrompts prompts;
    InstallPromptHandler(&prompts);
    AppPaths::seedShippedFiles();
    if (!OpenDatabase()) {
        std::fprintf(stderr, "%s\n", qPrintable(DatabaseOpenError()));
        return 255;
    }
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        TDeliveryNote note;
        note.DeliveryNO = GetDeliveryNO();
        note.DeliveryDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        note.CustomerName = who;
        note.Remark = QString::number(i);
        QString error;
        if (!AddNewDeliveryNote(note, &error)) {
            ++failed;
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(error));
            continue;
        }
        IncDeliveryNOBeginNum();
    }
    for (const TRecordingPrompts::Shown &shown : prompts.shown)
        std::fprintf(stderr, "shown: %s\n", qPrintable(shown.text));
    CloseDatabase();
    return failed;
}
