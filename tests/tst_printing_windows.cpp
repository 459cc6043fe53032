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
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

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
        QCOMPARE(window.edtLogo->text(), env.home() + "/ologo.png");

        window.edtLogo->setText("typed by hand");
        window.imgSelectLogoClick(); // cancelled: the last chosen path comes back
        QCOMPARE(window.edtLogo->text(), env.home() + "/ologo.png");

        window.edtDeliveryTitle->setText(" 送 货 单 ");
        window.mmBottomRemark->setPlainText("地址：深圳\n电话：0755-1234");
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12)));
        window.btnSaveBase->click();
        QCOMPARE(window.windowTitle(), QString("打印设置 提示: 保存成功 10:11:12"));
        const QVariantMap row = PrintSettingRow();
        QCOMPARE(row.value("DeliveryTitle").toString(), QString("送 货 单"));
        QCOMPARE(row.value("BottomRemark").toString(), QString("地址：深圳\n电话：0755-1234"));
        QCOMPARE(row.value("Logo").toString(), env.home() + "/ologo.png");

        TfrmPrintSetting again;
        QCOMPARE(again.mmBottomRemark->toPlainText().split('\n').size(), 2);

        for (int i = 0; i < 5; ++i)
            window.tmrAutoHideMsgTimer();
        QCOMPARE(window.windowTitle(), QString("打印设置"));

        QVERIFY(ExecSql("DELETE FROM tb_PrintSetting"));
        window.btnSaveBase->click();
        QVERIFY(window.windowTitle().startsWith("打印设置 提示: 保存失败 "));
    }

    void partsAndCopies()
    {
        TTestEnv env;
        IniWriteBool("Main", "isPortrait", false);
        TfrmPrintSetting window;
        QVERIFY(window.rbtnLandscape->isChecked());
        QCOMPARE(window.edtLian1->text(), QString("①存根联"));
        QVERIFY(!window.edtLian2->isEnabled());
        window.chkLian2->click();
        QVERIFY(window.edtLian2->isEnabled());
        window.chkLian2->click();
        window.edtLian2->setText("客户留存");

        window.edtPrintCopies->setFocus();
        window.edtPrintCopies->end(false);
        QTest::keyClicks(window.edtPrintCopies, "a2");
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Backspace);
        QCOMPARE(window.edtPrintCopies->text(), QString("12"));
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Home);
        QTest::keyClick(window.edtPrintCopies, Qt::Key_Delete);
        QCOMPARE(window.edtPrintCopies->text(), QString("2"));

        window.btnSaveLian->click();
        QCOMPARE(IniReadString("Main", "isPortrait", ""), QString("0"));
        QCOMPARE(IniReadString("Main", "PrintCopies", ""), QString("2"));
        QCOMPARE(IniReadString("Main", "isLian2", ""), QString("0"));
        QCOMPARE(IniReadString("Main", "Lian2", ""), QString("客户留存"));
        QVERIFY(window.chkLian1->isChecked());
    }

    void templateWindowAndBox()
    {
        TTestEnv env;
        makeTemplates({"甲", "乙", "丙"});
        IniWriteInteger("Main", "DeliveryTemplateIndex", 1);
        SetCurrentUser({"admin", "admin", "管理员"});
        {
            TfrmMain main;
            main.show();
            QComboBox *box = main.list->cbbTemplate;
            QCOMPARE(box->count(), 3);
            QCOMPARE(box->currentText(), ListTemplates()[1]);
            makeTemplates({"甲", "乙", "丙", "丁"});
            main.findChild<QToolButton *>("imgRefreshTemplate")->click();
            QCOMPARE(box->count(), 4);
            QCOMPARE(box->currentIndex(), 0);
            QCOMPARE(IniReadInteger("Main", "DeliveryTemplateIndex", -1), 1); // a refresh is no choice
            box->setCurrentIndex(3);
            emit box->activated(3);
            QCOMPARE(IniReadInteger("Main", "DeliveryTemplateIndex", -1), 3);
        }
        IniWriteInteger("Main", "DeliveryTemplateIndex", 9);
        {
            TfrmMain main;
            main.show();
            QCOMPARE(main.list->cbbTemplate->currentIndex(), -1);
        }
        ClearCurrentUser();

        TfrmTemplate window;
        window.show();
        QCOMPARE(window.sg->rowCount(), 4);
        QCOMPARE(window.sg->item(0, 0)->text(), QString("1"));
        QCOMPARE(window.sg->horizontalHeaderItem(1)->text(), QString("模板名称"));
        makeTemplates({});
        window.btnRefresh->click();
        QCOMPARE(window.sg->rowCount(), 0);
    }

    void copiesAndPartsReachThePrinter()
    {
        TTestEnv env;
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
        printer.setOutputFormat(QPrinter::PdfFormat);
        SetUpPrinter(printer, print);
        QCOMPARE(printer.copyCount(), 3);
        QVERIFY(printer.collateCopies());
        QVERIFY(printer.fullPage());

        TfrmPreview preview(print);
        preview.show();
        QCOMPARE(preview.preview->pageCount(), 2); // one page per part
        QVERIFY(preview.lblError->text().isEmpty());
    }

    void previewOfAMissingNoteOrTemplateGivesAHint()
    {
        TTestEnv env;
        makeTemplates({"甲"});
        SetCurrentUser({"admin", "admin", "管理员"});
        TfrmMain main;
        main.show();
        QVERIFY(!main.list->printNote("NONE", true));
        main.list->btnPreview->click(); // no note listed
        QCOMPARE(env.prompts.shown.size(), 2);
        QVERIFY(env.prompts.shown[0].text.contains("NONE"));
        ClearCurrentUser();
    }
};

QTEST_MAIN(TestPrintingWindows)
#include "tst_printing_windows.moc"
