#include "app/TApplication.h"

#include "store/Messages.h"

#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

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

bool InstallQtTranslation(const QString &languageName)
{
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (languageName.compare(QStringLiteral("English"), Qt::CaseInsensitive) == 0)
        return false;

    auto *translator = new QTranslator(QCoreApplication::instance());
    // Qt's installed translations, or a copy beside the program where Qt is shipped with it.
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            installed = translator;
            return true;
        }
    }
    delete translator;
    return false;
}
