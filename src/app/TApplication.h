#pragma once

#include <QApplication>

// The application object. Its notify() is the program's general failure handler:
// a failure that no operation caught is shown with the program's title and the
// program goes on with the next event.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Qt's own texts (the buttons of message boxes, the file and print dialogs) in
// the interface language: Chinese, unless the interface is English, whose texts
// are Qt's own. Replaces what an earlier call loaded. False when nothing was
// loaded, for English or because Qt's translation is not installed; the standard
// dialogs then speak English and the program runs as ever.
bool InstallQtTranslation(const QString &languageName);

class TInstanceLock;

// What the program does before the login, in this order: makes the data folder
// and takes its lock for the whole run (TInstanceLock on AppPaths::lockFile());
// removes what an interrupted run left under a temporary name; copies the
// shipped files that are missing; says when Config.ini cannot be read; opens
// the database, and says at once when its file can only be read. False when another copy already runs on the
// folder: the user is told ("程序已在运行：…") and the program is to end. A lock file that cannot be made
// does not stop the program.
bool PrepareDataFolder(TInstanceLock &lock);
