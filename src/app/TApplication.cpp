#include "app/TApplication.h"

#include "store/Messages.h"

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavrin"));
    setOrganizationName(QStringLiteral("Tavrin"));
    setApplicationVersion(QStringLiteral("V2017.5"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        MsgPlain(QString::fromUtf8(e.what()));
    } catch (...) {
        MsgPlain(QStringLiteral("未知错误"));
    }
    return false;
}
