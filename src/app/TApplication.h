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
