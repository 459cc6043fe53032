#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryStore.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "store/ADOHelper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// A small template: the customer in the page header, one memo per line, the part label.
const char *kTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.0.7">
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="241" PaperHeight="93.1" PaperSize="256" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxPageHeader Name="PageHeader1" Height="30" Top="20" Width="873">
      <TfrxMemoView Name="mmHead" Left="0" Top="0" Width="400" Height="22" Text="客户：[d.&#34;mCustomerName&#34;]"/>
      <TfrxMemoView Name="mmLian" Left="800" Top="0" Width="60" Height="22" Text="联"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="22" Top="80" Width="873" DataSetName="d" RowCount="0">
      <TfrxMemoView Name="mmLine" Left="0" Top="0" Width="500" Height="22" Text="[d.&#34;dIndex&#34;] [d.&#34;dProduct&#34;] [d.&#34;dSubTotal&#34; #n%2.2f]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

void writeTemplate(const QString &name)
{
    QFile f(TemplateFile(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kTemplate);
}

void addNote(const QString &no, const QList<TDeliveryLine> &lines)
{
    TDeliveryNote n;
    n.DeliveryNO = no;
    n.DeliveryDate = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    n.CustomerName = "甲公司";
    n.Lines = lines;
    QVERIFY(AddDeliveryNote(n));
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noteDataSet()
    {
        TTestEnv env;
        addNote("N3",
                {{"甲", "个", 100, 100, 100, ""}, {"乙", "", 200, 50, 100, ""}, {"丙", "", 100, 1, 1, ""}});
        addNote("N0", {});
        bool ok = false;
        const auto rows = NoteDataRows("N3", &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].value("dIndex").toInt(), 2);
        QCOMPARE(rows[1].value("dProduct").toString(), QString("乙"));
        QCOMPARE(rows[1].value("dNum").toDouble(), 2.0);
        QCOMPARE(rows[2].value("mCustomerName").toString(), QString("甲公司"));
        QCOMPARE(rows[0].value("mDeliveryDate").toDateTime(), QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        QCOMPARE(rows[0].value("dMoney4").toString(), QString("￥"));
        QCOMPARE(rows[0].value("dMoney3").toString(), QString("1"));

        const auto empty = NoteDataRows("N0");
        QCOMPARE(empty.size(), 1);
        QVERIFY(empty[0].value("dProduct").isNull());
        QCOMPARE(empty[0].value("mDeliveryNO").toString(), QString("N0"));

        const QVariantMap s = PrintSettingRow();
        QCOMPARE(s.value("id").toInt(), 1);
        QVERIFY(s.contains("BottomRemark"));
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("settings"); // key=value
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("portrait");
        QTest::newRow("defaults") << QStringList{} << QStringList{"① 存根联"} << 1 << true;
        QTest::newRow("two parts") << QStringList{"isLian2=1", "isLian3=0", "PrintCopies=3"}
                                   << QStringList{"① 存根联", "② 客户联"} << 3 << true;
        QTest::newRow("three parts, own labels")
            << QStringList{"isLian2=-1", "isLian3=1", "Lian1=A", "Lian2=B", "Lian3=C", "isPortrait=0"}
            << QStringList{"A", "B", "C"} << 1 << false;
        QTest::newRow("copies not a number")
            << QStringList{"PrintCopies=2.5"} << QStringList{"① 存根联"} << 1 << true;
        QTest::newRow("third without second")
            << QStringList{"isLian3=1"} << QStringList{"① 存根联", "③ 财务联"} << 1 << true;
    }
    void options()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, labels);
        QFETCH(int, copies);
        QFETCH(bool, portrait);
        TTestEnv env(false);
        for (const QString &kv : settings)
            IniWriteString("Main", kv.section('=', 0, 0), kv.section('=', 1));
        const TPrintOptions o = ReadPrintOptions();
        QCOMPARE(o.partLabels, labels);
        QCOMPARE(o.copies, copies);
        QCOMPARE(o.isPortrait, portrait);
    }

    void preparedPrintHasOnePartPerLabel()
    {
        TTestEnv env;
        writeTemplate("测试");
        addNote("A1", {{"螺丝", "个", 100, 1250, 1250, ""}});
        IniWriteString("Main", "isLian2", "1");
        QVERIFY(UpdateSql("UPDATE tb_PrintSetting SET Logo = ? WHERE id = 1", {env.home() + "/gone.png"}));
        TDeliveryPrint print;
        QString message;
        QVERIFY2(PrepareDeliveryPrint("A1", "测试", print, &message), qPrintable(message));
        QCOMPARE(print.parts.size(), 2);
        QCOMPARE(print.parts[1].texts.value("mmLian"), QString("② 客户联"));
        QVERIFY(print.parts[0].pictures.isEmpty()); // the logo file is gone: no picture, no message
        // A template page keeps its paper unless the setting turns it (as a printer does).
        const TReportPage &page = print.report.pages.last();
        QVERIFY(!page.landscape);
        QCOMPARE(page.paperWidth, 241.0);
        TReport turned = print.report;
        ApplyOrientation(turned, false);
        QVERIFY(turned.pages.last().landscape);
        QCOMPARE(turned.pages.last().paperWidth, 93.1);
        QCOMPARE(turned.pages.last().paperHeight, 241.0);
        ApplyOrientation(turned, false);
        QCOMPARE(turned.pages.last().paperWidth, 93.1);

        const QString pdf = env.home() + "/a1.pdf";
        QVERIFY2(PrintDeliveryToPdf("A1", "测试", pdf, &message), qPrintable(message));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("甲公司") && text.contains("1 螺丝 12.50"), qPrintable(text));
        QVERIFY2(text.contains("存根联") && text.contains("客户联"), qPrintable(text));
    }

    void refusals()
    {
        TTestEnv env;
        writeTemplate("测试");
        TDeliveryPrint print;
        QString message;
        QVERIFY(!PrepareDeliveryPrint("NONE", "测试", print, &message));
        QVERIFY(message.contains("NONE"));
        addNote("A1", {});
        QVERIFY(!PrepareDeliveryPrint("A1", "缺少", print, &message));
        QVERIFY(message.contains("缺少.fr3"));
    }

    void templateListing()
    {
        TTestEnv env(false);
        const QString dir = AppPaths::templateDir();
        for (const QString &f : QDir(dir).entryList(QDir::Files))
            QFile::remove(dir + "/" + f);
        for (const char *name : {"b.fr3", "a.fr3", "UP.FR3", ".hidden.fr3", "x.fr3y.fr3", "notes.txt"}) {
            QFile f(dir + "/" + QString::fromUtf8(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir).mkdir("folder.fr3"));
        QCOMPARE(ListTemplates(), (QStringList{".hidden", "a", "b", "xy.fr3"}));
        QVERIFY(!QFile::exists(TemplateFile("xy.fr3")));

        IniWriteInteger("Main", "DeliveryTemplateIndex", 2);
        QCOMPARE(ChosenTemplateName(), QString("b"));
        IniWriteInteger("Main", "DeliveryTemplateIndex", 9);
        QCOMPARE(ChosenTemplateName(), QString(".hidden"));
    }

    void commandLine()
    {
        TTestEnv env;
        writeTemplate("测试");
        addNote("A1", {{"螺丝", "个", 100, 1250, 1250, ""}});
        CloseDatabase();
        const QString pdf = env.home() + "/out.pdf";
        QProcess run;
        run.start(TAVRIN_PRINT_EXE, {"--note", "A1", "--template", "测试", "--out", pdf});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(pdfText(pdf).contains("螺丝"));

        run.start(TAVRIN_PRINT_EXE, {"--note", "B2", "--template", "测试", "--out", pdf + "2"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("送货单 B2 已不存在"));
        QVERIFY(!QFile::exists(pdf + "2"));
    }
};

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
