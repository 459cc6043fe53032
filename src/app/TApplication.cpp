#include "app/TApplication.h"

#include "TavrinVersion.h"
#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "config/InstanceLock.h"
#include "maintenance/DatabaseBackup.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "users/Login.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tavrin"));
    setOrganizationName(QStringLiteral("Tavrin"));
    setApplicationVersion(QStringLiteral(TAVRIN_VERSION_TEXT));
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

bool PrepareDataFolder(TInstanceLock &lock)
{
    const QString folder = AppPaths::dataDir();
    QDir().mkpath(folder);
    if (lock.tryLock() == TInstanceLock::TResult::HeldElsewhere) {
        MsgHint(QStringLiteral("程序已在运行：") + QDir::toNativeSeparators(folder));
        return false;
    }
    AppPaths::removeTemporaryFiles(folder);
    AppPaths::seedShippedFiles();
    // Said once, here: the reads of settings fail quietly all the run.
    if (const QString problem = ConfigFileProblem(); !problem.isEmpty())
        MsgError(problem);
    // A backup under way in another copy may share the backup folder: only old parts go.
    LoadBackupFolderSetting();
    AppPaths::removeTemporaryFiles(BackupFolder(), 24 * 3600);
    // A database that cannot be opened is the login's to report.
    if (OpenDatabase() && DatabaseIsReadOnly())
        MsgError(ReadOnlyDatabaseText());
    return true;
}
