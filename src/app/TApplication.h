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
