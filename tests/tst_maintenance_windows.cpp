/*
 * Drives the maintenance windows as a user would, through clicks, typed text and keys. These are
 * the backup window, the restore window, the restore-from-backup window and the remote connection
 * settings. The tests check the windows' status labels, the files written and the data left
 * behind. Clock::setFixed pins the time to kMoment so that status labels and backup file names
 * compare exactly, and Clock::advance moves it between backups so that their names differ and sort
 * by age. env.prompts takes the place of message boxes: it records every prompt and answers
 * questions and file choosers from its confirmAnswers and fileAnswers queues, and a click with no
 * file answer queued acts as a cancel. The fixtures TBackupsOfEveryKind and TRestoreFixture build
 * the backups and data several tests share.
 */
#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/InstanceLock.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/DeliveryNote.h"
#include "delivery/DeliveryStore.h"
#include "delivery/ProductPickerModel.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/Scramble.h"
#include "maintenance/ufrmDatabaseBackup.h"
#include "maintenance/ufrmDatabaseRestore.h"
#include "maintenance/ufrmRestoreFromBackup.h"
#include "maintenance/ufrmSqlServer.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// This is the time every test starts from. It shows in labels as 14:07:09 and in backup names as
// Data_2024_03_05_14：07：09.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));
// This is the exact question a restore must ask before any data changes, with \r as its line
// breaks.
const QString kConfirm = QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复！\r\r"
                                        "选【是】执行操作，选【否】取消操作");

// The names in tb_Director mark the state of the data: a restore is judged by which names remain,
// in ID order.
void addName(const QString &name)
{
    QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {name}));
}
QStringList currentNames()
{
    return GetFirstColumn("SELECT Name FROM tb_Director ORDER BY ID");
}

// A missing control stops the whole run with qFatal, so no later step can use a null pointer.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void click(QWidget *window, const char *button)
{
    QTest::mouseClick(child<QAbstractButton>(window, button), Qt::LeftButton);
}

// Types any text, one key press per character (keyClicks takes only ASCII).
void typeText(QWidget *edit, const QString &text)
{
    // Key_unknown with a text makes the edit insert any character, Chinese and full-width ones
    // included, as typed input rather than through setText.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString message(QWidget *window)
{
    // Every window tested here reports in a label named lblMsg.
    return child<QLabel>(window, "lblMsg")->text();
}

// Runs the event loop until the program ends; a guard ends a loop that would run on.
int runUntilTheProgramEnds()
{
    // After 60 s the guard exits the loop with 1, so a program that never ends fails its exit-code
    // check instead of hanging the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    return QApplication::exec();
}

// The number of notes in a database file, and its integrity check.
int notesIn(const QString &path, QString *integrity)
{
    // The result stays -1 when the file cannot be opened or the count fails. integrity is left
    // untouched if the check does not run.
    int notes = -1;
    {
        // The connection is a separate one named peek and is opened read-only, so the file is read
        // apart from the program's connection and is not changed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next())
                *integrity = q.value(0).toString();
            if (q.exec("SELECT COUNT(*) FROM tb_DeliveryMain") && q.next())
                notes = q.value(0).toInt();
        }
        // db goes out of scope before removeDatabase, because Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return notes;
}

// 300 notes over the last hours and 300 products named "螺丝 M…".
void fillNotesAndProducts()
{
    // One transaction holds all 600 inserts, and the rows are stored only on commit.
    TTransaction write;
    for (int i = 0; i < 300; ++i) {
        // Each i gives a padded number, for example i = 7 gives No0007 and CP007. Dates step back
        // a minute per note, so No0000 is dated kMoment and No0299 is 299 minutes earlier.
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                          "VALUES (?, ?, ?, ?)",
                          {QString("No%1").arg(i, 4, 10, QChar('0')),
                           StoredDateText(kMoment.addSecs(-60 * i)), QString("客户%1").arg(i), 10.5}));
        QVERIFY(
            InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES (?, ?, ?, ?)",
                      {QString("CP%1").arg(i, 3, 10, QChar('0')), QString("螺丝 M%1").arg(i), "个", 1.5}));
    }
    QVERIFY(write.commit());
}

// The list on "全部单据" and the picker searched for "螺丝" show every row, and a
// reader stopped half-way keeps a statement open on the program's connection,
// which then cannot run VACUUM itself.
void holdStatementsOpen(TfrmMain &main, const QString &home, QSqlQuery &reader)
{
    QCOMPARE(main.list->cbbListFilter->currentText(), QString("全部单据"));
    QCOMPARE(main.list->model->totalCount(), 300);
    // The last of the 300 rows holds No0000, the note dated kMoment.
    QCOMPARE(main.list->model->deliveryNOAt(299), QString("No0000"));
    auto *picker = qobject_cast<TProductPickerModel *>(child<QTableView>(&main, "sgSelectProduct")->model());
    QVERIFY(picker);
    QVERIFY(picker->search("螺丝"));
    QCOMPARE(picker->rowCount(), 300);
    // reader belongs to the caller, so the statement stays open after this returns. It has read
    // one of 300 rows and is left unfinished.
    reader = QSqlQuery(Database());
    QVERIFY(reader.exec("SELECT Name FROM tb_Product") && reader.next());
    QSqlQuery direct(Database());
    // With that statement open, VACUUM INTO on the same connection fails. The backups that follow
    // in the caller must still succeed.
    QVERIFY(!direct.exec("VACUUM INTO '" + home + "/direct.bak'"));
}

// Waits until the list has read what each file holds.
void waitUntilRead(TBackupList *list)
{
    // The spy is made before isReading is asked, so a signal emitted in between is not missed. If
    // reading has already ended, there is nothing to wait for.
    QSignalSpy read(list, &TBackupList::summariesRead);
    if (list->isReading())
        QVERIFY(read.wait(60000));
}

// A row of a backup list as shown: file, kind, notes, newest number, its date.
QStringList rowTexts(TBackupList *list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->item(row, column)->text();
    return texts;
}

// Backups of every kind, newest first: the data kept before a restore, one
// made on closing that a crash left unreadable, one by hand and an old one
// from before kinds were named.
struct TBackupsOfEveryKind
{
    TTestEnv env;
    QString folder;
    QString beforeRestore, damaged, byHand, old;

    // Builds four files a minute apart, each named by Clock::now. old at 14:07:09 holds A001 and
    // A002, and byHand at 14:08:09 adds A003. damaged at 14:09:09 is 4096 bytes of x under an
    // on-exit name. beforeRestore at 14:10:09 adds A004.
    TBackupsOfEveryKind()
    {
        Clock::setFixed(kMoment);
        folder = env.home() + "/bak";
        IniWriteString("Main", "DatabaseBackupPath", folder);
        SetBackupFolder(folder);
        StoreOneLineNote("A001", QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30)));
        StoreOneLineNote("A002", QDateTime(QDate(2024, 3, 4), QTime(16, 45)));
        // With no kind given, the name has no suffix, and the list shows the kind as 备份.
        BackupDatabase(folder, &old);
        Clock::advance(60);
        // A003 is stored after A002 but dated earlier. The list still shows A003 as byHand's
        // newest note, so newest means last stored, not latest date.
        StoreOneLineNote("A003", QDateTime(QDate(2024, 3, 2), QTime(8, 5))); // stored last, dated earlier
        BackupDatabase(folder, &byHand, nullptr, TBackupKind::ByHand);
        Clock::advance(60);
        // This is no real backup. The file only takes the name an on-exit backup would have at
        // this time.
        damaged = folder + '/' + BackupFileName(Clock::now(), TBackupKind::OnExit);
        QFile file(damaged);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(4096, 'x'));
        file.close();
        Clock::advance(60);
        StoreOneLineNote("A004", QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        BackupDatabase(folder, &beforeRestore, nullptr, TBackupKind::BeforeRestore);
    }
};

// An administrator or an ordinary user is logged in, with a backup of the data
// as it was ("甲") and the data changed since ("乙").
struct TRestoreFixture
{
    TTestEnv env;
    QString backup;
    std::unique_ptr<TfrmDatabaseRestore> window;

    // power becomes the user's Power, which decides whether a restore is allowed. The backup holds
    // only 甲, and 乙 is added after it, so currentNames tells which state the data is in. The
    // one-second advance makes later labels read 14:07:10.
    explicit TRestoreFixture(const QString &power)
    {
        ClearCurrentUser();
        SetCurrentUser({"u", "用户", power});
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        addName("甲");
        BackupDatabase(BackupFolder(), &backup);
        addName("乙");
        Clock::advance(1);
        window = std::make_unique<TfrmDatabaseRestore>();
        window->show();
    }
    ~TRestoreFixture() { ClearCurrentUser(); }

    void typePath(const QString &path)
    {
        // The box is cleared and then filled key by key, so the window reacts as it does to a user
        // typing.
        QLineEdit *edit = child<QLineEdit>(window.get(), "edtPath");
        edit->clear();
        typeText(edit, path);
    }
};

} // namespace

class TestMaintenanceWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The backup runs in a thread of its own; the label says how it went, with
    // the reason when it failed. Two in one second get names of their own.
    void backupWindowReportsInItsStatusLabel()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        SetBackupFolder(folder);
        TfrmDatabaseBackup window;
        window.show();
        QCOMPARE(window.windowTitle(), QString("备份数据"));
        QCOMPARE(child<QLineEdit>(&window, "edtPath")->text(), folder);
        QCOMPARE(message(&window), QString("提示"));
        // One entry is recorded per finished backup. Argument 0 is the success flag and argument 1
        // the reason.
        QSignalSpy finished(&window, &TfrmDatabaseBackup::backupFinished);

        click(&window, "btnBackup");
        // The backup runs in its own thread, so the test waits for the signal instead of checking
        // at once.
        QVERIFY(finished.wait(60000));
        QCOMPARE(message(&window), QString("提示：备份数据成功 14:07:09"));
        // The file name separates hour, minute and second with full-width colons (：), not ASCII
        // ones.
        QVERIFY(QFileInfo::exists(folder + "/Data_2024_03_05_14：07：09_手动.bak"));
        click(&window, "btnBackup"); // same second: a name of its own
        QVERIFY(finished.wait(60000));
        QCOMPARE(message(&window), QString("提示：备份数据成功 14:07:09"));
        // The fixed clock gives the second backup the same second, and _2 keeps it from
        // overwriting the first.
        QVERIFY(QFileInfo::exists(folder + "/Data_2024_03_05_14：07：09_手动_2.bak"));

        QFile blocker(env.home() + "/blocked"); // even root cannot make a folder there
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SetBackupFolder(blocker.fileName());
        click(&window, "btnBackup");
        QVERIFY(finished.wait(60000));
        // The failure text names the obstacle and its path in native separators, after the time.
        QCOMPARE(message(&window), "提示：备份数据失败 14:07:09  备份目录的位置上已有一个同名文件：" +
                                       QDir::toNativeSeparators(blocker.fileName()));
        // A signal comes for each backup, success or failure, which makes three in all, and the
        // last one reports false.
        QCOMPARE(finished.size(), 3);
        QCOMPARE(finished[2][0].toBool(), false);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // The main window runs the backup on exit without showing the window; the
    // window itself shows nothing but its label (the main window tells the user).
    void closingBackupIsSilent()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/missing/bak");
        TfrmDatabaseBackup window;
        QSignalSpy finished(&window, &TfrmDatabaseBackup::backupFinished);
        // btnBackupClick is called directly on a window never shown, as the main window does on
        // exit.
        window.btnBackupClick();
        QVERIFY(finished.wait(60000));
        QVERIFY(!window.isVisible());
        // The folder's parent is missing, and the backup reports this instead of making it.
        QVERIFY(message(&window).startsWith("提示：备份数据失败 14:07:09  备份目录的上级目录不存在："));
        // The signal carries the reason alone, without the label's prefix and time.
        QCOMPARE(finished[0][1].toString(),
                 "备份目录的上级目录不存在：" + QDir::toNativeSeparators(env.home() + "/missing"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void backupFolderIsChosenWithTheFolderChooser()
    {
        TTestEnv env;
        const QString before = env.home() + "/before";
        SetBackupFolder(before);
        TfrmDatabaseBackup window;
        window.show();

        // No answer is queued, so the chooser counts as cancelled: neither the folder nor the ini
        // setting changes.
        click(&window, "imgSelect"); // cancelled
        QCOMPARE(BackupFolder(), before);
        QCOMPARE(IniReadString("Main", "DatabaseBackupPath", "unset"), QString("unset"));

        const QString chosen = env.home() + "/chosen";
        env.prompts.fileAnswers.enqueue(chosen);
        click(&window, "imgSelect");
        QCOMPARE(BackupFolder(), chosen);
        QCOMPARE(child<QLineEdit>(&window, "edtPath")->text(), chosen);
        QCOMPARE(IniReadString("Main", "DatabaseBackupPath", "unset"), chosen);
        // Reading the setting back from the ini gives the chosen folder again.
        LoadBackupFolderSetting();
        QCOMPARE(BackupFolder(), chosen);
    }

    void openingAMissingBackupFolder()
    {
        TTestEnv env;
        SetBackupFolder(env.home() + "/never");
        TfrmDatabaseBackup backup;
        click(&backup, "btnOpen");
        TfrmDatabaseRestore restore;
        click(&restore, "btnOpen");
        // Both windows report the missing folder, but through different kinds of prompt: Plain
        // from the backup window and Hint from the restore window.
        QCOMPARE(env.prompts.shown.size(), 2);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Plain);
        QCOMPARE(env.prompts.shown[1].kind, TMsgKind::Hint);
        QCOMPARE(env.prompts.texts(), QStringList(2, "尚未备份，目录不存在！"));
    }

    void escapeHides_data()
    {
        // kind picks the window: 0 for backup, 1 for restore and 2 for remote connection, whose
        // field is edDataSource rather than edtPath.
        QTest::addColumn<int>("kind");
        QTest::newRow("backup") << 0;
        QTest::newRow("restore") << 1;
        QTest::newRow("remote connection") << 2;
    }
    void escapeHides()
    {
        QFETCH(int, kind);
        TTestEnv env;
        SetBackupFolder(env.home() + "/bak");
        std::unique_ptr<QWidget> window;
        if (kind == 0)
            window = std::make_unique<TfrmDatabaseBackup>();
        else if (kind == 1)
            window = std::make_unique<TfrmDatabaseRestore>();
        else
            window = std::make_unique<TfrmSqlServer>();
        window->show();
        // Waiting until the window is exposed makes sure the key press reaches a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(child<QLineEdit>(window.get(), kind == 2 ? "edDataSource" : "edtPath"),
                        Qt::Key_Escape);
        // Esc only hides the window, and the same object shows again.
        QVERIFY(!window->isVisible());
        window->show(); // kept, shown again
        QVERIFY(window->isVisible());
    }

    void labelsNameTheirFields()
    {
        TTestEnv env;
        TfrmDatabaseBackup backup;
        TfrmDatabaseRestore restore;
        TfrmSqlServer remote;
        for (QWidget *w : {static_cast<QWidget *>(&backup), static_cast<QWidget *>(&restore)})
            QCOMPARE(child<QLabel>(w, "lbl2")->buddy(), child<QWidget>(w, "edtPath"));
        const QList<QPair<const char *, const char *>> pairs = {{"Label1", "edDataSource"},
                                                                {"lbl1", "edtPort"},
                                                                {"Label4", "edDatabase"},
                                                                {"Label2", "edUserID"},
                                                                {"Label3", "edPassword"}};
        for (const auto &[label, field] : pairs)
            QCOMPARE(child<QLabel>(&remote, label)->buddy(), child<QWidget>(&remote, field));
    }

    void ordinaryUserIsRefusedWithoutQuestion()
    {
        TRestoreFixture f("普通用户");
        f.typePath(f.backup);
        click(f.window.get(), "btnRestore");
        // The refusal comes before the question, so no prompt appears and both names remain. The
        // time is 14:07:10 because the fixture moved the clock one second.
        QCOMPARE(message(f.window.get()), QString("提示：只有管理员才能还原数据 14:07:10"));
        QVERIFY(f.env.prompts.shown.isEmpty());
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
    }

    void administratorAnsweringNoSeesNothing()
    {
        TRestoreFixture f("管理员");
        f.typePath(f.backup);
        // The answer No stops everything, and the label stays at its idle text.
        f.env.prompts.confirmAnswers.enqueue(false);
        click(f.window.get(), "btnRestore");
        QCOMPARE(f.env.prompts.shown.size(), 1);
        QCOMPARE(f.env.prompts.shown[0].kind, TMsgKind::Confirm);
        QCOMPARE(f.env.prompts.shown[0].text, kConfirm);
        QCOMPARE(message(f.window.get()), QString("提示"));
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
    }

    void restoreNeedsAnExistingFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("no such file") << "/nowhere/Data.bak";
        // Each path is refused after Yes: an empty one, one of only blanks, a missing file and a
        // folder.
        QTest::newRow("a folder") << "/";
    }
    void restoreNeedsAnExistingFile()
    {
        QFETCH(QString, typed);
        TRestoreFixture f("管理员");
        f.typePath(typed);
        f.env.prompts.confirmAnswers.enqueue(true);
        click(f.window.get(), "btnRestore");
        QCOMPARE(message(f.window.get()), QString("提示：请选择备份文件进行还原 14:07:10"));
        QCOMPARE(f.env.prompts.shown.size(), 1); // the question only
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
    }

    void typedPathIsRestored()
    {
        TRestoreFixture f("管理员");
        QVERIFY(!f.backup.isEmpty());
        QSignalSpy restored(f.window.get(), &TfrmDatabaseRestore::restored);
        QSignalSpy finished(f.window.get(), &TfrmDatabaseRestore::restoreFinished);
        // The blanks around the typed path are trimmed before the file is looked up.
        f.typePath("  " + f.backup + "  ");
        f.env.prompts.confirmAnswers.enqueue(true);
        click(f.window.get(), "btnRestore");
        // The click returns while the restore is still running, and it finishes in the background.
        QVERIFY(f.window->isRestoring());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished[0][0].toBool(), true);
        // Two prompts appear: the question, then the hint that the program must be run again.
        QCOMPARE(f.env.prompts.shown.size(), 2);
        QCOMPARE(f.env.prompts.shown[1].kind, TMsgKind::Hint);
        QCOMPARE(f.env.prompts.shown[1].text, QString("提示：还原数据成功，请重新运行程序！"));
        QCOMPARE(restored.count(), 1);
        // The test opens the database again before reading it, and only 甲, from the backup, is
        // left.
        QVERIFY(OpenDatabase());
        QCOMPARE(currentNames(), QStringList{"甲"});
    }

    // Restoring from the main window's menu ends the program: the event loop
    // returns and the main window is gone. (A guard ends a loop that would run on.)
    void restoreEndsTheProgram()
    {
        TTestEnv env;
        // Registering the windows lets the menu action and ExistingWindow find the restore window
        // by its class name.
        RegisterProgramWindows();
        SetCurrentUser({"admin", "管理者", "管理员"});
        Clock::setFixed(kMoment);
        IniWriteString("Main", "DatabaseBackupPath", env.home() + "/bak");
        QString backup;
        QVERIFY(BackupDatabase(env.home() + "/bak", &backup));
        Clock::advance(1);
        TfrmMain main;
        main.show();
        main.findChild<QAction *>("mniRestoreDatabase")->trigger();
        auto *restore = qobject_cast<TfrmDatabaseRestore *>(ExistingWindow("TfrmDatabaseRestore"));
        QVERIFY(restore && restore->isVisible());
        restore->edtPath->setText(backup);
        env.prompts.confirmAnswers.enqueue(true);

        // The click is queued so that it runs inside the event loop started below, which the
        // restore is expected to end.
        QTimer::singleShot(0, restore->btnRestore, &QPushButton::click);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(60000);
        // exec returns 0 when the restore ends the program, and 1 when the guard stops a loop that
        // runs on.
        const int exitCode = QApplication::exec();
        guard.stop();
        // The user is cleared before the checks, so a failing QCOMPARE does not leave a user
        // logged in.
        ClearCurrentUser();
        QCOMPARE(env.prompts.texts().last(), QString("提示：还原数据成功，请重新运行程序！"));
        QCOMPARE(exitCode, 0);
        QVERIFY(!main.isVisible());
        QVERIFY(!restore->isVisible());
    }

    void chosenFileThatIsNoDatabaseIsRefused()
    {
        TRestoreFixture f("管理员");
        QSignalSpy restored(f.window.get(), &TfrmDatabaseRestore::restored);
        const QString garbage = f.env.home() + "/notes.bak";
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
        file.close();
        // The chooser answers with the junk file, and it goes into edtPath without being checked.
        f.env.prompts.fileAnswers.enqueue(garbage);
        click(f.window.get(), "imgSelect");
        QCOMPARE(child<QLineEdit>(f.window.get(), "edtPath")->text(), garbage);
        click(f.window.get(), "imgSelect"); // cancelled: the path stays
        QCOMPARE(child<QLineEdit>(f.window.get(), "edtPath")->text(), garbage);

        f.env.prompts.confirmAnswers.enqueue(true);
        QSignalSpy finished(f.window.get(), &TfrmDatabaseRestore::restoreFinished);
        // The file is examined only after Yes. The failure comes as an Error prompt, the window
        // stays open, restored is never emitted and the data is unchanged.
        click(f.window.get(), "btnRestore");
        QVERIFY(finished.wait(60000));
        QCOMPARE(message(f.window.get()), QString("提示：还原数据失败！"));
        QCOMPARE(f.env.prompts.shown.size(), 2);
        QCOMPARE(f.env.prompts.shown[1].kind, TMsgKind::Error);
        QCOMPARE(f.env.prompts.shown[1].text,
                 QString("所选文件不是本程序的数据库：不是数据库文件，或文件已损坏"));
        QCOMPARE(restored.count(), 0);
        QVERIFY(f.window->isVisible());
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
    }

    // Backups never depend on what the windows hold open: from the menu, on
    // exit, and the one a restore makes first, each is written, passes the
    // integrity check and holds the 300 notes; the restored data has them too.
    void backupsIgnoreWhatTheWindowsHoldOpen()
    {
        TTestEnv env;
        RegisterProgramWindows();
        SetCurrentUser({"admin", "管理者", "管理员"});
        Clock::setFixed(kMoment);
        const QString folder = env.home() + "/bak";
        IniWriteString("Main", "DatabaseBackupPath", folder);
        // The data is filled before any window opens, so the list and the picker load all 300
        // rows.
        fillNotesAndProducts();
        {
            TfrmMain main;
            main.show();
            QSqlQuery reader;
            // The reader stays open for the whole block, through the menu backup and the closing
            // backup.
            holdStatementsOpen(main, env.home(), reader);

            main.findChild<QAction *>("mniBackupDatabase")->trigger();
            auto *backup = qobject_cast<TfrmDatabaseBackup *>(ExistingWindow("TfrmDatabaseBackup"));
            QVERIFY(backup && backup->isVisible());
            QSignalSpy finished(backup, &TfrmDatabaseBackup::backupFinished);
            click(backup, "btnBackup");
            QVERIFY(finished.wait(60000));
            QCOMPARE(message(backup), QString("提示：备份数据成功 14:07:09"));

            QSignalSpy closed(&main, &TfrmMain::closingBackupFinished);
            // The close is queued to run inside the loop. The main window makes its closing
            // backup, and the program ends with 0.
            QTimer::singleShot(0, &main, &QWidget::close);
            QCOMPARE(runUntilTheProgramEnds(), 0);
            QCOMPARE(closed.size(), 1);
            // The closing backup reports true even with statements held open.
            QCOMPARE(closed[0][0].toBool(), true);
        }
        // The clock never moved, so the manual and on-exit backups share 14:07:09 and differ only
        // by their kind suffix.
        const QString manual = folder + "/Data_2024_03_05_14：07：09_手动.bak";
        const QString onExit = folder + "/Data_2024_03_05_14：07：09_自动.bak";

        // The clock moves a minute so the backup a restore makes first is named 14:08:09.
        Clock::advance(60);
        {
            TfrmMain main;
            main.show();
            QSqlQuery reader;
            holdStatementsOpen(main, env.home(), reader);
            main.findChild<QAction *>("mniRestoreDatabase")->trigger();
            auto *restore = qobject_cast<TfrmDatabaseRestore *>(ExistingWindow("TfrmDatabaseRestore"));
            QVERIFY(restore && restore->isVisible());
            // The restore uses the on-exit backup, which holds the 300 notes.
            restore->edtPath->setText(onExit);
            env.prompts.confirmAnswers.enqueue(true);
            QTimer::singleShot(0, restore->btnRestore, &QPushButton::click);
            QCOMPARE(runUntilTheProgramEnds(), 0);
            QCOMPARE(env.prompts.texts().last(), QString("提示：还原数据成功，请重新运行程序！"));
        }
        ClearCurrentUser();
        const QString beforeRestore = folder + "/Data_2024_03_05_14：08：09_还原前.bak";
        // There are three files only: the restore ends the program without making another closing
        // backup.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
        // Each file is counted and checked through its own read-only connection.
        for (const QString &path : {manual, onExit, beforeRestore}) {
            QString integrity;
            QCOMPARE(notesIn(path, &integrity), 300);
            QCOMPARE(integrity, QString("ok"));
        }
        // The restored data, opened again, holds all 300 notes and all 300 products.
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 300);
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Product").toInt(), 300);
    }

    // Both lists show each backup's kind, notes and newest note, read from the
    // file; one that cannot be read says so and cannot be chosen; the first
    // choice is the newest ordinary backup that can be, never the data kept
    // before a restore.
    void backupListsShowWhatEachFileHolds_data()
    {
        QTest::addColumn<bool>("atLogin");
        // atLogin picks the window: false for the restore window, true for the restore-from-backup
        // window given a reason text.
        QTest::newRow("还原数据") << false;
        QTest::newRow("从备份还原") << true;
    }
    void backupListsShowWhatEachFileHolds()
    {
        QFETCH(bool, atLogin);
        TBackupsOfEveryKind f;
        std::unique_ptr<QDialog> window;
        if (atLogin)
            window = std::make_unique<TfrmRestoreFromBackup>("数据库无法打开");
        else
            window = std::make_unique<TfrmDatabaseRestore>();
        window->show();
        auto *list = child<TBackupList>(window.get(), "lstBackups");
        // The summaries are read in the background, so the rows are checked only once reading is
        // done.
        waitUntilRead(list);

        // The four rows are newest first by the time in the name: beforeRestore, damaged, byHand,
        // old.
        QCOMPARE(list->count(), 4);
        QCOMPARE(rowTexts(list, 0), (QStringList{"Data_2024_03_05_14：10：09_还原前.bak", "还原前的备份", "4",
                                                 "A004", "2024-03-05 10:00"}));
        // Every column read from the damaged file says 无法读取, and the reason is in the tooltip of
        // its first cell.
        QCOMPARE(rowTexts(list, 1), (QStringList{"Data_2024_03_05_14：09：09_自动.bak", "关闭时自动备份",
                                                 "无法读取", "无法读取", "无法读取"}));
        QCOMPARE(rowTexts(list, 2), (QStringList{"Data_2024_03_05_14：08：09_手动.bak", "手动备份", "3",
                                                 "A003", "2024-03-02 08:05"}));
        QCOMPARE(rowTexts(list, 3),
                 (QStringList{"Data_2024_03_05_14：07：09.bak", "备份", "2", "A002", "2024-03-04 16:45"}));
        QVERIFY(list->item(1, 0)->toolTip().contains("不是数据库文件，或文件已损坏"));

        // The damaged file was the first choice until it was read.
        QCOMPARE(list->chosenFile(), f.byHand);
        // The restore window shows the choice in edtPath, and the login window gives it through
        // chosenFile.
        if (!atLogin)
            QCOMPARE(child<QLineEdit>(window.get(), "edtPath")->text(), f.byHand);
        else
            QCOMPARE(static_cast<TfrmRestoreFromBackup *>(window.get())->chosenFile(), f.byHand);

        // The user may choose the data kept before a restore, not the damaged file.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0, 0)).center());
        // A click chooses beforeRestore, which is never the first choice but may be picked by the
        // user.
        QCOMPARE(list->chosenFile(), f.beforeRestore);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1, 0)).center());
        // A click on the unreadable row keeps the earlier choice.
        QCOMPARE(list->chosenFile(), f.beforeRestore);
        if (!atLogin)
            QCOMPARE(child<QLineEdit>(window.get(), "edtPath")->text(), f.beforeRestore);

        // Nothing is cut off, and the window fits a small screen.
        QVERIFY(window->width() <= 1024 && window->height() <= 768);
        // The header fits the viewport, and each text is narrower than its column.
        QVERIFY(list->horizontalHeader()->length() <= list->viewport()->width());
        for (int row = 0; row < list->count(); ++row)
            for (int column = 0; column < list->columnCount(); ++column)
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->item(row, column)->text()) <
                             list->columnWidth(column),
                         qPrintable(list->item(row, column)->text()));
    }

    // The data kept before a restore is never the first choice, even the newest.
    void firstChoiceIsNeverTheDataKeptBeforeARestore_data()
    {
        QTest::addColumn<QStringList>("kinds"); // of the files, oldest first
        QTest::addColumn<int>("chosen");        // index of the first choice in kinds; -1 none
        // Here the choice is index 0, the on-exit backup, though the before-restore one is newer.
        // In the third row the newest, on closing, is chosen. In the last row nothing is chosen.
        QTest::newRow("a restore after a closing") << QStringList{"closing", "before"} << 0;
        QTest::newRow("two restores after a backup by hand") << QStringList{"hand", "before", "before"} << 0;
        QTest::newRow("the newest is on closing") << QStringList{"before", "plain", "closing"} << 2;
        QTest::newRow("only data kept before restores") << QStringList{"before", "before"} << -1;
    }
    void firstChoiceIsNeverTheDataKeptBeforeARestore()
    {
        QFETCH(QStringList, kinds);
        QFETCH(int, chosen);
        TTestEnv env;
        Clock::setFixed(kMoment);
        SetBackupFolder(env.home() + "/bak");
        const QMap<QString, TBackupKind> named = {{"plain", TBackupKind::Plain},
                                                  {"closing", TBackupKind::OnExit},
                                                  {"hand", TBackupKind::ByHand},
                                                  {"before", TBackupKind::BeforeRestore}};
        QStringList paths;
        // Each kind gets one backup, a minute apart, so the names are distinct and their order
        // matches kinds.
        for (const QString &kind : kinds) {
            QString path;
            QVERIFY(BackupDatabase(BackupFolder(), &path, nullptr, named[kind]));
            paths << path;
            Clock::advance(60);
        }
        TfrmDatabaseRestore window;
        window.show();
        waitUntilRead(window.lstBackups);
        // -1 expects no choice at all: both chosenFile and edtPath are empty.
        const QString expected = chosen < 0 ? QString() : paths[chosen];
        QCOMPARE(window.lstBackups->chosenFile(), expected);
        QCOMPARE(window.edtPath->text(), expected);
    }

    // A path typed or taken from the file chooser chooses its row when listed;
    // a path already in the box stays when the window is shown again.
    void typedPathChoosesItsRow()
    {
        TBackupsOfEveryKind f;
        TfrmDatabaseRestore window;
        window.show();
        waitUntilRead(window.lstBackups);
        QCOMPARE(window.lstBackups->chosenFile(), f.byHand);

        window.edtPath->clear();
        typeText(window.edtPath, " " + f.old);
        // The typed path is matched to old's row after its leading blank is trimmed.
        QCOMPARE(window.lstBackups->chosenFile(), f.old);
        QCOMPARE(window.edtPath->text(), " " + f.old); // the typing is not taken over
        typeText(window.edtPath, "x");
        // One more character makes a path no row has, so nothing is chosen.
        QCOMPARE(window.lstBackups->chosenFile(), QString());

        // A file taken from the chooser fills the box and chooses its row, even the data kept
        // before a restore.
        f.env.prompts.fileAnswers.enqueue(f.beforeRestore);
        click(&window, "imgSelect");
        QCOMPARE(window.edtPath->text(), f.beforeRestore);
        QCOMPARE(window.lstBackups->chosenFile(), f.beforeRestore);

        window.hide();
        Clock::advance(60);
        QString newer;
        // This newer on-exit backup appears while the window is hidden, and showing the window
        // again reads the folder anew, giving five rows. The path already in the box keeps its row
        // chosen instead of the new first choice.
        QVERIFY(BackupDatabase(f.folder, &newer, nullptr, TBackupKind::OnExit));
        window.show();
        waitUntilRead(window.lstBackups);
        QCOMPARE(window.lstBackups->count(), 5);
        QCOMPARE(window.edtPath->text(), f.beforeRestore);
        QCOMPARE(window.lstBackups->chosenFile(), f.beforeRestore);
    }

    // While another running copy holds the data folder, the window refuses and says why.
    void restoreWindowRefusedWhileAnotherCopyRuns()
    {
        const QString flock = QStandardPaths::findExecutable("flock");
        if (flock.isEmpty())
            QSKIP("flock(1) is not installed");
        TRestoreFixture f("管理员");
        QProcess otherCopy;
        // flock holds the lock file while the shell runs. sh prints locked once the lock is held,
        // and cat keeps it running until its input closes.
        otherCopy.start(flock, {AppPaths::lockFile(), "sh", "-c", "echo locked; cat"});
        QVERIFY(otherCopy.waitForStarted());
        // Waiting for that output makes sure the lock is held before the restore is tried.
        QVERIFY(otherCopy.waitForReadyRead());
        QSignalSpy finished(f.window.get(), &TfrmDatabaseRestore::restoreFinished);
        f.typePath(f.backup);
        f.env.prompts.confirmAnswers.enqueue(true);
        click(f.window.get(), "btnRestore");
        QCOMPARE(finished.size(), 1); // refused before any work began
        QCOMPARE(message(f.window.get()), QString("提示：还原数据失败！"));
        QCOMPARE(f.env.prompts.shown.size(), 2);
        // The message names the data folder in native separators.
        QCOMPARE(f.env.prompts.shown[1].text, "本程序的另一个副本正在使用这些数据，请先关闭它：" +
                                                  QDir::toNativeSeparators(AppPaths::dataDir()));
        QCOMPARE(currentNames(), (QStringList{"甲", "乙"}));
        // Closing cat's input ends the shell and releases the lock.
        otherCopy.closeWriteChannel();
        QVERIFY(otherCopy.waitForFinished());
    }

    void remoteSettingsSaveAndShow()
    {
        TTestEnv env;
        Clock::setFixed(kMoment);
        {
            TfrmSqlServer window;
            window.show();
            QVERIFY(env.prompts.shown.isEmpty()); // nothing saved yet is no error
            QCOMPARE(child<QLineEdit>(&window, "edPassword")->text(), QString());
            QCOMPARE(child<QLineEdit>(&window, "edPassword")->echoMode(), QLineEdit::Password);
            // keyClicks is used for ASCII text, and typeText for the Chinese database name.
            QTest::keyClicks(child<QLineEdit>(&window, "edDataSource"), "db.example");
            QTest::keyClicks(child<QLineEdit>(&window, "edtPort"), "1433");
            typeText(child<QLineEdit>(&window, "edDatabase"), "送货单");
            QTest::keyClicks(child<QLineEdit>(&window, "edUserID"), "sa");
            QTest::keyClicks(child<QLineEdit>(&window, "edPassword"), "p@ss");
            QTest::keyClick(child<QLineEdit>(&window, "edPassword"), Qt::Key_Return); // the default button
            QCOMPARE(message(&window), QString("保存成功 14:07:09"));
        }

        const QString stored = IniReadString("SqlServer", "Password", "");
        // The ini holds p@ss only in scrambled form, 10 characters long, and DecryptString with
        // ScrambleKey gives it back.
        QCOMPARE(stored.size(), 10);
        QCOMPARE(DecryptString(stored, ScrambleKey()), QString("p@ss"));
        QCOMPARE(IniReadString("SqlServer", "UserID", ""), QString("sa"));
        // Only the owner may read or write the config file, and group and others get nothing,
        // execute included.
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther |
                            QFile::ExeGroup | QFile::ExeOther;
        QCOMPARE(QFile::permissions(AppPaths::configFile()) & (ownerOnly | others), ownerOnly);

        TfrmSqlServer window;
        window.show();
        QCOMPARE(child<QLineEdit>(&window, "edDataSource")->text(), QString("db.example"));
        QCOMPARE(child<QLineEdit>(&window, "edtPort")->text(), QString("1433"));
        QCOMPARE(child<QLineEdit>(&window, "edDatabase")->text(), QString("送货单"));
        QCOMPARE(child<QLineEdit>(&window, "edPassword")->text(), QString("p@ss"));

        // Saving again keeps the file the owner's alone.
        child<QLineEdit>(&window, "edPassword")->clear();
        // Saving with an empty password box keeps the owner-only permissions, and the empty
        // password loads without any error.
        click(&window, "btnSave");
        QCOMPARE(QFile::permissions(AppPaths::configFile()) & (ownerOnly | others), ownerOnly);
        window.hide();
        window.show();
        QCOMPARE(child<QLineEdit>(&window, "edPassword")->text(), QString());
        QVERIFY(env.prompts.shown.isEmpty()); // a saved empty password is no error

        // A password edited by hand into nonsense: the report, an empty box, the rest shown.
        QVERIFY(IniWriteString("SqlServer", "Password", "nonsense"));
        window.hide();
        window.show();
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.startsWith("函数名：DecryptString\r"));
        QCOMPARE(child<QLineEdit>(&window, "edPassword")->text(), QString());
        QCOMPARE(child<QLineEdit>(&window, "edDataSource")->text(), QString("db.example"));
    }

    void remoteTestProbesTheLocalDatabase_data()
    {
        // open is passed to TTestEnv, and the result follows the local database whatever is typed
        // as data source.
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("shown");
        QTest::newRow("database open") << true << "连接成功 14:07:09";
        QTest::newRow("database missing") << false << "连接失败 14:07:09";
    }
    void remoteTestProbesTheLocalDatabase()
    {
        QFETCH(bool, open);
        QFETCH(QString, shown);
        TTestEnv env(open);
        Clock::setFixed(kMoment);
        TfrmSqlServer window;
        window.show();
        QTest::keyClicks(child<QLineEdit>(&window, "edDataSource"), "nonsense");
        click(&window, "btnTest");
        QCOMPARE(message(&window), shown);
        // The button is enabled again after the test, whether or not it succeeded.
        QVERIFY(child<QPushButton>(&window, "btnTest")->isEnabled());
    }

    void customTextsApplyExceptToRemoteWindow()
    {
        TTestEnv env;
        QFile language(LanguageFile("Test"));
        QVERIFY(language.open(QIODevice::WriteOnly));
        // The [Translations] section maps each Chinese text to the text to show.
        language.write("[Translations]\n备份=Back up\n还原=Restore\n测试=Try\n远程连接=Remote\n");
        language.close();
        SetCurrentLanguageName("Test");
        SetBackupFolder(env.home() + "/bak");

        TfrmDatabaseBackup backup;
        QCOMPARE(child<QPushButton>(&backup, "btnBackup")->text(), QString("备份")); // applied when shown
        backup.show();
        QCOMPARE(child<QPushButton>(&backup, "btnBackup")->text(), QString("Back up"));
        TfrmDatabaseRestore restore;
        // The restore window already has its translated text before it is shown, unlike the backup
        // window.
        QCOMPARE(child<QPushButton>(&restore, "btnRestore")->text(), QString("Restore"));
        TfrmSqlServer remote;
        remote.show();
        // The remote connection window keeps its own texts, title included, even once shown.
        QCOMPARE(child<QPushButton>(&remote, "btnTest")->text(), QString("测试"));
        QCOMPARE(remote.windowTitle(), QString("远程连接"));
    }
};

QTEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenance_windows.moc"
