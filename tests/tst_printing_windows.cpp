/*
 * Drives the print settings window, the template box on the main window, the template list window
 * and the print preview through their widgets. It checks what each of them writes to the settings
 * file and to the print-setting table. Each test creates its own TTestEnv before any window. File
 * dialogs are answered from env.prompts.fileAnswers, and shown messages are collected in
 * env.prompts.shown. Several data rows hold widget object names that are looked up with findChild,
 * so those strings must match the names the windows give their widgets.
 */
#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/DeliveryStore.h"
#include "printing/PrintData.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "printing/ufrmPreview.h"
#include "printing/ufrmPrintSetting.h"
#include "printing/ufrmTemplate.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The window shown and active, so that keys go where the focus is.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    // qWaitForWindowActive returns false if the window does not become active within its timeout,
    // and the QVERIFY then records a failure.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Removes every file from the template folder and creates one empty file per name through
// TemplateFile. The files stay empty because these tests only look at the names that get listed.
void makeTemplates(const QStringList &names)
{
    const QString dir = AppPaths::templateDir();
    for (const QString &f : QDir(dir).entryList(QDir::Files))
        QFile::remove(dir + "/" + f);
    for (const QString &name : names) {
        QFile f(TemplateFile(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

} // namespace

// Qt Test runs each private slot as one test. A slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestPrintingWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void picturesAndFootText()
    {
        TTestEnv env;
        TfrmPrintSetting window;
        QCOMPARE(window.edtDeliveryTitle->text(), QString()); // the stored row's empty title
        const QString quoted = env.home() + "/o'logo.png";
        env.prompts.fileAnswers.enqueue(quoted);
        window.imgSelectLogoClick();
        // The test expects the chosen path without its apostrophe, so o'logo.png comes back as
        // ologo.png.
        QCOMPARE(window.edtLogo->text(), env.home() + "/ologo.png");

        // Only one answer was queued, so the next click gets none. The hand-typed text is expected
        // to give way to the path chosen before.
        window.edtLogo->setText("typed by hand");
        window.imgSelectLogoClick(); // cancelled: the last chosen path comes back
        QCOMPARE(window.edtLogo->text(), env.home() + "/ologo.png");

        // Saving is expected to trim the outer spaces and keep the inner ones, so " 送 货 单 " is
        // stored as "送 货 单".
        window.edtDeliveryTitle->setText(" 送 货 单 ");
        window.mmBottomRemark->setPlainText("地址：深圳\n电话：0755-1234");
        // A fixed clock makes the time in the title after saving predictable, here 10:11:12.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12)));
        window.btnSaveBase->click();
        QCOMPARE(window.windowTitle(), QString("打印设置 提示: 保存成功 10:11:12"));
        const QVariantMap row = PrintSettingRow();
        QCOMPARE(row.value("DeliveryTitle").toString(), QString("送 货 单"));
        QCOMPARE(row.value("BottomRemark").toString(), QString("地址：深圳\n电话：0755-1234"));
        QCOMPARE(row.value("Logo").toString(), env.home() + "/ologo.png");

        // A second window loads the stored row again. The foot text must come back as two lines,
        // which shows the newline survived the round trip.
        TfrmPrintSetting again;
        QCOMPARE(again.mmBottomRemark->toPlainText().split('\n').size(), 2);

        // Five calls of the timer handler are expected to clear the message and leave only the
        // bare title.
        for (int i = 0; i < 5; ++i)
            window.tmrAutoHideMsgTimer();
        QCOMPARE(window.windowTitle(), QString("打印设置"));

        // With the settings row deleted, saving the base tab is expected to fail. The title then
        // reports the failure followed by the time.
        QVERIFY(ExecSql("DELETE FROM tb_PrintSetting"));
        window.btnSaveBase->click();
        QVERIFY(window.windowTitle().startsWith("打印设置 提示: 保存失败 "));
    }

    void partsAndCopies()
    {
        TTestEnv env;
        // isPortrait set to false in the settings file is expected to load as the landscape button
        // checked.
        IniWriteBool("Main", "isPortrait", false);
        TfrmPrintSetting window;
        QVERIFY(window.rbtnLandscape->isChecked());
        QCOMPARE(window.edtLian1->text(), QString("①存根联"));
        QVERIFY(!window.edtLian2->isEnabled());
        // Checking the second part enables its label box, and the second click unchecks it again.
        // The label is therefore saved while the part stays off, as isLian2 = 0 below shows.
        window.chkLian2->click();
        QVERIFY(window.edtLian2->isEnabled());
        window.chkLian2->click();
        window.edtLian2->setText("客户留存");

        // The cursor goes to the end so typed keys append. After a, 2 and Backspace the box is
        // expected to read 12.
        window.edtPrintCopies->setFocus();
        window.edtPrintCopies->end(false);
        QTest::keyClicks(window.edtPrintCopies, "a2");
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Backspace);
        QCOMPARE(window.edtPrintCopies->text(), QString("12"));
        // Home then Delete removes the first character, leaving 2 as the copies value saved below.
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Home);
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Delete);
        QCOMPARE(window.edtPrintCopies->text(), QString("2"));

        window.btnSaveLian->click();
        QCOMPARE(IniReadString("Main", "isPortrait", ""), QString("0"));
        QCOMPARE(IniReadString("Main", "PrintCopies", ""), QString("2"));
        QCOMPARE(IniReadString("Main", "isLian2", ""), QString("0"));
        QCOMPARE(IniReadString("Main", "Lian2", ""), QString("客户留存"));
        // The first part stays checked after saving.
        QVERIFY(window.chkLian1->isChecked());
    }

    // A part switched on in the settings file is shown on, so that saving keeps it on.
    void partsAreLoadedAndKeptBySaving_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("label");
        QTest::newRow("second part") << "isLian2"
                                     << "chkLian2"
                                     << "edtLian2";
        QTest::newRow("third part") << "isLian3"
                                    << "chkLian3"
                                    << "edtLian3";
    }
    void partsAreLoadedAndKeptBySaving()
    {
        QFETCH(QString, key);
        QFETCH(QString, check);
        QFETCH(QString, label);
        TTestEnv env;
        // The key is written before the window exists, so the check box and label state come from
        // loading, not from clicks.
        IniWriteBool("Main", key, true);
        TfrmPrintSetting window;
        // findChild matches object names, so each row's check and label strings must be the names
        // of widgets in the window.
        QVERIFY(window.findChild<QCheckBox *>(check)->isChecked());
        QVERIFY(window.findChild<QLineEdit *>(label)->isEnabled());
        window.btnSaveLian->click();
        QVERIFY(IniReadBool("Main", key, false));
    }

    // A chosen picture shows in its preview, and again when the window is next created.
    void chosenPictureIsShown_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("preview");
        QTest::newRow("logo") << "imgSelectLogoClick"
                              << "imgLogo";
        QTest::newRow("QR code") << "imgSelectQRCodeClick"
                                 << "imgQRCode";
    }
    void chosenPictureIsShown()
    {
        QFETCH(QString, choose);
        QFETCH(QString, preview);
        TTestEnv env;
        const QString file = env.home() + "/picture.png";
        // A 30 × 20 red image is saved in the test's home folder. The preview is expected to hold
        // a pixmap of exactly that size.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));

        TfrmPrintSetting window;
        // Before any choice the preview holds no pixmap.
        QVERIFY(window.findChild<QLabel *>(preview)->pixmap().isNull());
        env.prompts.fileAnswers.enqueue(file);
        // invokeMethod calls the method named in the data row and returns false if no invokable
        // method of that name exists.
        QVERIFY(QMetaObject::invokeMethod(&window, qPrintable(choose)));
        QCOMPARE(window.findChild<QLabel *>(preview)->pixmap().size(), QSize(30, 20));

        // Saving the base tab stores the path, and a new window is expected to load the picture
        // from it.
        window.btnSaveBase->click();
        TfrmPrintSetting again;
        QCOMPARE(again.findChild<QLabel *>(preview)->pixmap().size(), QSize(30, 20));
    }

    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focus");
        QTest::newRow("path box") << 0 << "edtLogo";
        QTest::newRow("foot text") << 0 << "mmBottomRemark";
        QTest::newRow("copies box") << 1 << "edtPrintCopies";
        QTest::newRow("orientation") << 1 << "rbtnLandscape";
    }
    void escapeClosesTheWindow()
    {
        QFETCH(int, tab);
        QFETCH(QString, focus);
        TTestEnv env;
        TfrmPrintSetting window;
        showActive(&window);
        // The tab holding the focus widget is shown first, because a widget on a hidden tab page
        // cannot take focus. Escape then goes to whichever widget actually has focus.
        window.findChild<QTabWidget *>()->setCurrentIndex(tab);
        window.findChild<QWidget *>(focus)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The window is expected to hide after Escape from any of these widgets, including the
        // multi-line foot text.
        QVERIFY(!window.isVisible());
    }

    // Enter in a box of the tab shown presses that tab's "保存"; in the foot text it makes a line.
    void enterSavesTheTabShown_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("baseSaved");
        QTest::addColumn<bool>("partsSaved");
        QTest::newRow("title box") << 0 << "edtDeliveryTitle" << true << false;
        QTest::newRow("logo path") << 0 << "edtLogo" << true << false;
        QTest::newRow("foot text") << 0 << "mmBottomRemark" << false << false;
        QTest::newRow("copies box") << 1 << "edtPrintCopies" << false << true;
        QTest::newRow("part check box") << 1 << "chkLian2" << false << true;
        QTest::newRow("offset box") << 1 << "edtOffsetX" << false << true;
    }
    void enterSavesTheTabShown()
    {
        QFETCH(int, tab);
        QFETCH(QString, focus);
        QFETCH(bool, baseSaved);
        QFETCH(bool, partsSaved);
        TTestEnv env;
        TfrmPrintSetting window;
        showActive(&window);
        // Both tabs get a changed value before Enter, so each row can tell which save ran: the
        // title lands in the database row and the copies in the settings file.
        window.edtDeliveryTitle->setText("新标题");
        window.edtPrintCopies->setText("7");
        window.findChild<QTabWidget *>()->setCurrentIndex(tab);
        window.findChild<QWidget *>(focus)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(PrintSettingRow().value("DeliveryTitle").toString() == "新标题", baseSaved);
        QCOMPARE(IniReadString("Main", "PrintCopies", "") == "7", partsSaved);
        // The title reports success when either save ran, and for the foot text, where neither
        // runs, it does not.
        QCOMPARE(window.windowTitle().contains("保存成功"), baseSaved || partsSaved);
        // In the foot text, Enter is expected to insert a line break instead of saving.
        if (focus == "mmBottomRemark")
            QVERIFY(window.mmBottomRemark->toPlainText().contains('\n'));
    }

    // However text comes into the copies box, only digits get in.
    void onlyDigitsReachTheCopiesBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Five ways of inserting text each get three rows. The box holds 1 beforehand, so refused
        // text leaves 1 and accepted digits append to give 123. The full-width digit ２ is expected
        // to be refused.
        for (const char *how : {"Ctrl+V", "Shift+Insert", "menu", "drop", "input method"}) {
            QTest::addRow("%s letters", how) << how << "a2"
                                             << "1";
            QTest::addRow("%s wide digit", how) << how << "２"
                                                << "1";
            QTest::addRow("%s digits", how) << how << "23"
                                            << "123";
        }
    }
    void onlyDigitsReachTheCopiesBox()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TTestEnv env;
        TfrmPrintSetting window;
        showActive(&window);
        window.findChild<QTabWidget *>()->setCurrentIndex(1);
        QLineEdit *box = window.edtPrintCopies;
        box->setFocus();
        // The cursor goes to the end so that accepted text appends after the 1 already there.
        box->end(false);
        // The clipboard feeds the two key paths and the menu paste. The drop and the input method
        // carry the text in their own events.
        QGuiApplication::clipboard()->setText(text);
        if (how == "Ctrl+V") {
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (how == "Shift+Insert") {
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "menu") {
            box->paste(); // what the context menu's paste does
        } else if (how == "drop") {
            QMimeData data;
            data.setText(text);
            // The point lies near the right edge, so the drop lands after the existing text.
            const QPoint end(box->width() - 2, box->height() / 2);
            QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            // A drag whose enter event is refused never gets a drop, so acceptance is checked
            // before the drop is sent.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &drop);
        } else {
            // An input method commit inserts its commit string without any key events.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
        }
        QCOMPARE(box->text(), expected);
    }

    void templateWindowAndBox()
    {
        TTestEnv env;
        // Three templates and a stored position of 1 are expected to select the second listed name
        // when the main window opens.
        makeTemplates({"甲", "乙", "丙"});
        IniWriteInteger("Main", "DeliveryTemplateIndex", 1);
        // The inner blocks destroy each main window before the next step. The user is cleared only
        // after both windows are gone.
        SetCurrentUser({"admin", "admin", "管理员"});
        {
            TfrmMain main;
            main.show();
            QComboBox *box = main.list->cbbTemplate;
            QCOMPARE(box->count(), 3);
            QCOMPARE(box->currentText(), ListTemplates()[1]);
            // The fourth template appears only after the refresh button. The refresh is expected
            // to reset the box to its first entry without writing the stored position.
            makeTemplates({"甲", "乙", "丙", "丁"});
            main.findChild<QToolButton *>("imgRefreshTemplate")->click();
            QCOMPARE(box->count(), 4);
            QCOMPARE(box->currentIndex(), 0);
            QCOMPARE(IniReadInteger("Main", "DeliveryTemplateIndex", -1), 1); // a refresh is no choice
            // setCurrentIndex does not emit activated, the signal of a user's choice, so it is
            // emitted by hand. The stored position then becomes 3.
            box->setCurrentIndex(3);
            emit box->activated(3);
            QCOMPARE(IniReadInteger("Main", "DeliveryTemplateIndex", -1), 3);
        }
        // A stored position of 9, beyond the four templates, is expected to leave the box with no
        // current entry.
        IniWriteInteger("Main", "DeliveryTemplateIndex", 9);
        {
            TfrmMain main;
            main.show();
            QCOMPARE(main.list->cbbTemplate->currentIndex(), -1);
        }
        ClearCurrentUser();

        // The template window lists the four files still in the folder, numbered from 1 in the
        // first column, with the name column headed 模板名称.
        TfrmTemplate window;
        window.show();
        QCOMPARE(window.sg->rowCount(), 4);
        QCOMPARE(window.sg->item(0, 0)->text(), QString("1"));
        QCOMPARE(window.sg->horizontalHeaderItem(1)->text(), QString("模板名称"));
        // After the folder is emptied, a refresh is expected to leave the grid with no rows.
        makeTemplates({});
        window.btnRefresh->click();
        QCOMPARE(window.sg->rowCount(), 0);
    }

    void copiesAndPartsReachThePrinter()
    {
        TTestEnv env;
        // Three copies with the second part on: the printer is expected to get three collated
        // copies on the full page, and the preview one page per part.
        IniWriteString("Main", "PrintCopies", "3");
        IniWriteString("Main", "isLian2", "1");
        TDeliveryNote note;
        note.DeliveryNO = "P1";
        note.DeliveryDate = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        QVERIFY(AddDeliveryNote(note));
        TDeliveryPrint print;
        QString message;
        QVERIFY2(PrepareDeliveryPrint("P1", ListTemplates().first(), print, &message), qPrintable(message));
        QPrinter printer(QPrinter::HighResolution);
        // PDF output lets SetUpPrinter be checked without a physical printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        SetUpPrinter(printer, print);
        QCOMPARE(printer.copyCount(), 3);
        QVERIFY(printer.collateCopies());
        QVERIFY(printer.fullPage());

        TfrmPreview preview(print);
        preview.show();
        QCOMPARE(preview.preview->pageCount(), 2); // one page per part
        // An empty error label means the preview rendered without a message.
        QVERIFY(preview.lblError->text().isEmpty());
    }

    void previewOfAMissingNoteOrTemplateGivesAHint()
    {
        TTestEnv env;
        makeTemplates({"甲"});
        SetCurrentUser({"admin", "admin", "管理员"});
        TfrmMain main;
        main.show();
        // printNote is expected to return false for a number that is not stored. The preview click
        // with nothing listed adds a second prompt, and the first prompt names the missing number.
        QVERIFY(!main.list->printNote("NONE", true));
        main.list->btnPreview->click(); // no note listed
        QCOMPARE(env.prompts.shown.size(), 2);
        QVERIFY(env.prompts.shown[0].text.contains("NONE"));
        ClearCurrentUser();
    }
};

// QTEST_MAIN defines main, which builds the application object and runs every test slot. The moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPrintingWindows)
#include "tst_printing_windows.moc"
