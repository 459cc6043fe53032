/*
 * Tests keyboard handling, window placement and list-column widths of the main window and several
 * dialogs on a simulated 1024 × 768 screen. The custom main fixes that screen through an
 * offscreen-platform config before QApplication starts, and initTestCase checks its size and
 * registers the program's windows. Around each case an administrator is logged in and out again.
 * The tests press keys on whatever widget has focus, then count stored notes, visible previews,
 * prompts recorded by TTestEnv and modal dialogs caught by TModalWatcher.
 */
#include "TestEnv.h"
#include "WidgetLookup.h"

#include "app/TApplication.h"
#include "app/ufrmMain.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/DeliveryStore.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ufrmDatabaseBackup.h"
#include "printing/ufrmPreview.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// One line in the editor's grid, so that the note is one that can be stored.
void typeOneLine(QWidget *editor)
{
    // Writes into columns 1, 3 and 4 of row 0. The grid must already have items in those cells, or
    // item() returns null.
    auto *grid = Child<QTableWidget>(editor, "sgAdd");
    grid->item(0, 1)->setText(QStringLiteral("螺丝"));
    grid->item(0, 3)->setText(QStringLiteral("2"));
    grid->item(0, 4)->setText(QStringLiteral("1.50"));
}

int storedNotes()
{
    // Counts stored delivery notes directly in the table, independent of any view.
    return GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain"), {}).toInt();
}

// The window shown and active, so that keys go where the focus is.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Presses the key where the focus is, as the keyboard does.
void pressOnFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // focusWidget is null when nothing in the application has focus, and the key would then go
    // nowhere; the test fails instead.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

// Records the modal dialog that opens while it is alive (and closes it), so a
// print dialog does not wait for a user.
class TModalWatcher : public QObject
{
public:
    // The timer fires only while the event loop runs, for example inside a modal dialog's own exec
    // loop. That is when the dialog is recorded and closed, which lets the blocked call return.
    TModalWatcher()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Records the object name before closing, so a test compares names rather than
                // pointers to closed widgets.
                seen << modal->objectName();
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList seen;

private:
    // Owned by the watcher; polling ends when the watcher goes out of scope.
    QTimer m_timer;
};

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Must run before any _data function reads RegisteredWindowClasses, and QtTest calls
        // initTestCase before them.
        RegisterProgramWindows();
        // The smallest screen the program is made for (set up in main below).
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));
    }
    // Runs before every data row, so each case starts logged in as an administrator.
    void init() { SetCurrentUser({"admin", "管理者", "管理员"}); }
    void cleanup() { ClearCurrentUser(); }

    // The editor's own rule turns Enter into "新增并打印" unless another button
    // has the focus; that button is then pressed, not left alone.
    void enterOnAFocusedEditorButtonPressesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Notes expected in the table afterwards: 1 when the focused button stores the note, 0
        // when it only clears.
        QTest::addColumn<int>("notes");
        QTest::newRow("新增, Return") << "btnOnlyAdd" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // The keypad's Enter arrives as Qt::Key_Enter with KeypadModifier and must act like
        // Return.
        QTest::newRow("新增, keypad Enter")
            << "btnOnlyAdd" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        // Space is a button's ordinary activation key and must keep working.
        QTest::newRow("新增, Space") << "btnOnlyAdd" << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("清空, Return") << "btnClean" << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
        QTest::newRow("清空, Space") << "btnClean" << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
    }
    void enterOnAFocusedEditorButtonPressesIt()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, notes);
        TTestEnv env;
        TfrmMain main;
        showActive(&main);
        auto *customer = Child<QComboBox>(main.editor, "cbbCustomerName");
        // A customer plus one filled line make a note that can be stored, so the store buttons
        // have something to save.
        customer->setEditText("甲公司");
        typeOneLine(main.editor);
        auto *target = main.editor->findChild<QPushButton *>(button);
        QVERIFY(target);
        target->setFocus();
        // Confirms the button really holds focus, since pressOnFocus sends the key to the focus
        // widget.
        QCOMPARE(QApplication::focusWidget(), target);
        const bool clearing = button == QLatin1String("btnClean");
        if (clearing)
            env.prompts.confirmAnswers.enqueue(true); // typed lines are cleared only when the user says so
        // The cast restores the modifier flags that the data table stored as int.
        pressOnFocus(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(storedNotes(), notes);
        QCOMPARE(customer->currentText(), QString()); // stored and cleared, or cleared
        QVERIFY(VisiblePreviews().isEmpty());         // not "新增并打印"
        // Only the clear button asks a question, and exactly one.
        QCOMPARE(env.prompts.shown.size(), clearing ? 1 : 0);
    }

    // Dialogs whose buttons are no auto-default ones, and tool buttons.
    void enterOnAFocusedButtonOfADialogPressesIt()
    {
        TTestEnv env;
        // The configured folder differs from the one picked later, so the path box visibly
        // changes.
        const QString folder = env.home() + "/backups";
        SetBackupFolder(env.home() + "/elsewhere");
        TfrmDatabaseBackup window;
        showActive(&window);

        window.imgSelect->setFocus();
        // The queued answer stands in for the user's choice when the focused select button opens
        // the folder prompt.
        env.prompts.fileAnswers.enqueue(folder);
        pressOnFocus(Qt::Key_Return);
        QCOMPARE(window.edtPath->text(), folder);

        window.btnBackup->setFocus();
        // The spy is connected before the key press, so the finish signal cannot arrive
        // unobserved.
        QSignalSpy finished(&window,
                            &TfrmDatabaseBackup::backupFinished); // the backup runs in the background
        pressOnFocus(Qt::Key_Enter, Qt::KeypadModifier);
        // Waits up to 60 s while the event loop runs.
        QVERIFY(finished.wait(60000));
        QVERIFY2(window.lblMsg->text().startsWith("提示：备份数据成功 "), qPrintable(window.lblMsg->text()));
        // Exactly one backup file lands in the chosen folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);

        window.btnClose->setFocus();
        pressOnFocus(Qt::Key_Return);
        QVERIFY(!window.isVisible());
    }

    // In the list tab Enter presses "打印" from the list and the boxes; not from
    // another button, nor while a combo list is open.
    void enterInTheListTabPressesPrint_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("inOpenList");
        QTest::addColumn<bool>("printDialog");
        QTest::addColumn<bool>("preview");
        QTest::newRow("list") << "sgList" << false << true << false;
        QTest::newRow("filter box") << "cbbListFilter" << false << true << false;
        QTest::newRow("template box") << "cbbTemplate" << false << true << false;
        QTest::newRow("open filter list") << "cbbListFilter" << true << false << false;
        // With the preview button focused, Enter opens a preview and no print dialog.
        QTest::newRow("预览 focused") << "btnPreview" << false << false << true;
    }
    void enterInTheListTabPressesPrint()
    {
        QFETCH(QString, focus);
        QFETCH(bool, inOpenList);
        QFETCH(bool, printDialog);
        QFETCH(bool, preview);
        TTestEnv env;
        TDeliveryNote note;
        note.DeliveryNO = "K1";
        note.DeliveryDate = QDateTime::currentDateTime();
        // One stored note, which the list selects by itself when the tab opens.
        QVERIFY(AddDeliveryNote(note));
        TfrmMain main;
        showActive(&main);
        main.pgc1->setCurrentWidget(main.tsHistory);
        QCOMPARE(main.list->currentDeliveryNO(), QString("K1"));
        auto *target = main.list->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();

        // Created after focus is set and before the key, so only a dialog opened by the key is
        // caught.
        TModalWatcher watcher;
        if (inOpenList) {
            auto *box = qobject_cast<QComboBox *>(target);
            box->showPopup();
            // The popup opens asynchronously, so QTRY polls until its view is shown.
            QTRY_VERIFY(box->view()->isVisible());
            QTest::keyClick(box->view(), Qt::Key_Down);
            QTest::keyClick(box->view(), Qt::Key_Return);
            // Index 1 shows that Down and Return were used by the open list to change the choice,
            // instead of printing.
            QCOMPARE(box->currentIndex(), 1); // the list took the key
        } else {
            pressOnFocus(Qt::Key_Return);
        }
        // The print dialog is identified by its object name and must appear exactly once, or not
        // at all.
        QCOMPARE(watcher.seen, printDialog ? QStringList{"printDialog"} : QStringList());
        QCOMPARE(VisiblePreviews().size(), preview ? 1 : 0);
        // None of these paths asks the user anything.
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void listWidthsOutliveARefill_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("refill") << 0;
        QTest::newRow("filter change") << 1;
        QTest::newRow("a note saved") << 2;
    }
    void listWidthsOutliveARefill()
    {
        QFETCH(int, how);
        TTestEnv env;
        TfrmMain main;
        main.show();
        QTableView *grid = Child<QTableView>(main.list, "sgList");
        // Every column starts at the model's default width.
        const QList<int> &initial = TDeliveryListModel::columnWidths();
        for (int i = 0; i < initial.size(); ++i)
            QCOMPARE(grid->columnWidth(i), initial[i]);
        grid->horizontalHeader()->resizeSection(4, 321); // as the user drags the border
        grid->horizontalHeader()->resizeSection(9, 44);
        switch (how) {
        case 0:
            main.list->BindDeliveryList();
            break;
        case 1:
            Child<QComboBox>(main.list, "cbbListFilter")->setCurrentIndex(2);
            break;
        case 2:
            Child<QComboBox>(main.editor, "cbbCustomerName")->setEditText("乙公司");
            typeOneLine(main.editor);
            Child<QPushButton>(main.editor, "btnOnlyAdd")->click();
            // A successful save refills the list, which now holds that single note.
            QCOMPARE(main.list->model->rowCount(), 1);
            break;
        }
        QCOMPARE(grid->columnWidth(4), 321);
        QCOMPARE(grid->columnWidth(9), 44);
        // An untouched column keeps its default width through the refill.
        QCOMPARE(grid->columnWidth(1), initial[1]);
    }

    // Each window opens centred over the main window, inside the screen, and
    // every one fits a 1024 × 768 screen.
    void windowsOpenCentredOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("className");
        // One data row for each registered window class.
        for (const QString &name : RegisteredWindowClasses())
            QTest::newRow(qPrintable(name)) << name;
    }
    void windowsOpenCentredOverTheMainWindow()
    {
        QFETCH(QString, className);
        TTestEnv env;
        TfrmMain main;
        showActive(&main);
        // The window is opened as the user would, with the main window as its owner.
        QWidget *window = ShowWindowNamed(className, &main);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        QVERIFY2(freeArea().contains(frame), qPrintable(QString("%1 at %2,%3 %4×%5")
                                                            .arg(className)
                                                            .arg(frame.x())
                                                            .arg(frame.y())
                                                            .arg(frame.width())
                                                            .arg(frame.height())));
        // Centred, unless the screen's edge pushed it in on that side.
        const QPoint offCentre = frame.center() - main.frameGeometry().center();
        const QRect area = freeArea();
        // A window that would stick out is moved inside the screen, so a centre offset is allowed
        // on a side where the window touches the screen's edge.
        const bool xPushed = frame.left() == area.left() || frame.right() == area.right();
        const bool yPushed = frame.top() == area.top() || frame.bottom() == area.bottom();
        // Two pixels cover rounding: with odd sizes the centres may differ by 1.
        QVERIFY2((qAbs(offCentre.x()) <= 2 || xPushed) && (qAbs(offCentre.y()) <= 2 || yPushed),
                 qPrintable(QString("%1 is %2,%3 off").arg(className).arg(offCentre.x()).arg(offCentre.y())));
        const QSize room = freeArea().size();
        // boundedTo leaves a size unchanged only if it already fits, so each equality means that
        // size fits the screen in both width and height.
        QVERIFY2(window->minimumSizeHint().boundedTo(room) == window->minimumSizeHint() &&
                     window->minimumSize().boundedTo(room) == window->minimumSize(),
                 qPrintable(className));

        // A window moved by the user opens there again.
        window->move(window->pos() + QPoint(-40, 30));
        // The first call's pointer is reused below, so the check passes only if the same widget is
        // shown again at its moved place.
        const QPoint moved = window->pos();
        window->close();
        ShowWindowNamed(className, &main);
        QCOMPARE(window->pos(), moved);
    }

    void mainWindowFitsTheScreen()
    {
        TTestEnv env;
        TfrmMain main;
        showActive(&main);
        const QRect frame = main.frameGeometry();
        QVERIFY(freeArea().contains(frame));
        // Centred on the screen, as far as its frame can be known before the window
        // was ever shown (within a title bar's height).
        const QPoint offCentre = frame.center() - freeArea().center();
        // The allowance is one title bar's height, taken from the window's own style.
        const int titleBar = main.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &main);
        QVERIFY2(qAbs(offCentre.x()) <= titleBar && qAbs(offCentre.y()) <= titleBar,
                 qPrintable(QString("%1,%2 off").arg(offCentre.x()).arg(offCentre.y())));
        // The smallest layout must fit the screen too, not only the opening size.
        const QSize hint = main.minimumSizeHint();
        QVERIFY2(hint.width() <= freeArea().width() && hint.height() <= freeArea().height(),
                 qPrintable(QString("%1×%2").arg(hint.width()).arg(hint.height())));
    }

    // The preview asks for more than the screen has: it is made smaller.
    void previewFitsTheScreen()
    {
        TTestEnv env;
        TDeliveryNote note;
        note.DeliveryNO = "K2";
        note.DeliveryDate = QDateTime::currentDateTime();
        QVERIFY(AddDeliveryNote(note));
        TfrmMain main;
        showActive(&main);
        // Opens a preview of the stored note instead of printing it, and returns its window.
        QWidget *preview = main.list->printNote("K2", true);
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QVERIFY(freeArea().contains(preview->frameGeometry()));
    }

    void standardDialogsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << "确定"
                            << "OK";
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "取消"
                                << "Cancel";
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "是(&Y)"
                             << "&Yes";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "否(&N)"
                            << "&No";
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << "保存"
                              << "Save";
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << "打开"
                              << "Open";
    }
    void standardDialogsSpeakTheInterfaceLanguage()
    {
        QFETCH(int, button);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // A fresh box is built on each call, so its text follows whichever translation is
        // currently installed.
        const auto text = [button] {
            const auto which = QDialogButtonBox::StandardButton(button);
            QDialogButtonBox box(which);
            return box.button(which)->text();
        };
        // Reports whether Qt's own Chinese translation could be loaded.
        const bool loaded = InstallQtTranslation("简体中文");
        if (!loaded) {
            QCOMPARE(text(), english); // no translation installed: English, and the program goes on
            QSKIP("Qt's Chinese translation (qt6-translations-l10n) is not installed");
        }
        QCOMPARE(text(), chinese);
        // Asking for English loads nothing and returns false, yet it must remove the Chinese
        // translation, as the next check shows.
        QVERIFY(!InstallQtTranslation("English"));
        QCOMPARE(text(), english);
    }
};

// A 1024 × 768 offscreen screen, unless another platform was asked for.
int main(int argc, char *argv[])
{
    // The directory, and the config file in it, must outlive QApplication, which reads the file
    // when the platform starts.
    QTemporaryDir configDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // The config is written only when no platform or the offscreen one was requested; any other
    // platform keeps its own screens.
    if (platform.isEmpty() || platform == "offscreen") {
        QFile config(configDir.filePath("screen.json"));
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
        config.close();
        // Appends the configfile option to the offscreen platform name so that it reads the
        // one-screen layout.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    }
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps pixel sizes the same on every machine, which the placement checks
    // depend on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowKeys test;
    // Records the source directory, which QFINDTESTDATA uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_keys.moc"
