/*
 * Checks the print job from stored note to PDF: the data rows built from a note, the print options
 * read from the settings file, the prepared print with one part per label, the pictures painted
 * from the print settings, template listing and choice, and refusals with their messages. The
 * command-line printer at TAVRIN_PRINT_EXE is run as a child process for single notes, date
 * ranges, sample data, broken databases and cut templates. Its exit code, standard error and
 * output files are checked. PDFs are read back with pdftotext and pdftoppm, so both tools must be
 * on the path.
 */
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
#include <QRegularExpression>
#include <QStandardPaths>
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

// The logo box at 10, 10 mm (20 × 10 mm) and the QR-code box at 60, 10 mm
// (15 × 15 mm) on a page without margins.
const char *kPictureTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.0.7">
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50" PaperSize="256" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxPageHeader Name="PageHeader1" Height="113.386" Top="0" Width="377.953">
      <TfrxPictureView Name="PicLogo" Left="37.795" Top="37.795" Width="75.591" Height="37.795" Stretched="True"/>
      <TfrxPictureView Name="picQRCode" Left="226.772" Top="37.795" Width="56.693" Height="56.693" Stretched="True"/>
      <TfrxMemoView Name="mmLian" Left="300" Top="0" Width="70" Height="22" Text="联"/>
    </TfrxPageHeader>
    <TfrxMasterData Name="MasterData1" Height="22" Top="150" Width="377.953" DataSetName="d" RowCount="0">
      <TfrxMemoView Name="mmLine" Left="0" Top="0" Width="300" Height="22" Text="[d.&#34;dProduct&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Writes the content to the file TemplateFile gives for the name. The default is the small
// template above, and a shortened byte string makes a cut template.
void writeTemplate(const QString &name, const char *content = kTemplate)
{
    QFile f(TemplateFile(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void emptyTemplateFolder()
{
    const QString dir = AppPaths::templateDir();
    // Hidden files are removed too, because the listing test expects a name starting with a dot to
    // be listed.
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QVERIFY(QFile::remove(dir + "/" + f));
}

void writePicture(const QString &path, const QColor &colour, const QSize &size)
{
    // Fills the whole image with one colour, so any point inside a picture's box samples that
    // colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

// A page of the PDF at 127 dpi: five pixels to the millimetre.
QImage pageImage(const QString &pdf, int page)
{
    // The page number in the base name keeps pages apart. With -singlefile, pdftoppm writes
    // base.png without a page suffix of its own, which is the name read back.
    const QString base = pdf + QString::number(page);
    QProcess p;
    p.start("pdftoppm", {"-r", "127", "-f", QString::number(page), "-l", QString::number(page), "-singlefile",
                         "-png", pdf, base});
    p.waitForFinished(60000);
    // If pdftoppm is missing or fails, the file does not exist and the returned image is null,
    // which the caller checks.
    return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
}

// "red", "blue", "white" or "other" for the pixel at x, y mm.
QString colourAtMm(const QImage &image, double x, double y)
{
    // Millimetres become pixels by multiplying by five and truncating, so 67.5 mm is pixel 337.
    const QRgb p = image.pixel(int(x * 5), int(y * 5));
    // A channel above 200 counts as high and one below 60 as low. Anti-aliased edges or mixed
    // colours fall through to "other".
    const auto high = [](int v) { return v > 200; };
    const auto low = [](int v) { return v < 60; };
    if (high(qRed(p)) && low(qGreen(p)) && low(qBlue(p)))
        return "red";
    if (low(qRed(p)) && low(qGreen(p)) && high(qBlue(p)))
        return "blue";
    if (high(qRed(p)) && high(qGreen(p)) && high(qBlue(p)))
        return "white";
    return "other";
}

void addNote(const QString &no, const QList<TDeliveryLine> &lines)
{
    TDeliveryNote n;
    n.DeliveryNO = no;
    // Every note gets the same date and the customer 甲公司, which later checks look for in the data
    // rows and the PDF text.
    n.DeliveryDate = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    n.CustomerName = "甲公司";
    n.Lines = lines;
    QVERIFY(AddDeliveryNote(n));
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // -layout keeps a row's cells on one line, so "1 螺丝 12.50" can be searched as one string. The
    // dash sends the text to standard output.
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
        // The third field of each line, in cents, becomes dNum, so 200_cents is read back as 2.0.
        // dIndex counts from 1, so rows[1] has index 2. Header fields such as mCustomerName repeat
        // in every row.
        addNote("N3", {{"甲", "个", 100_cents, 100_cents, 100_cents, ""},
                       {"乙", "", 200_cents, 50_cents, 100_cents, ""},
                       {"丙", "", 100_cents, 1_cents, 1_cents, ""}});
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

        // A note without lines is expected to yield one row with its header fields set and its
        // line fields null, so a header still has data to print.
        const auto empty = NoteDataRows("N0");
        QCOMPARE(empty.size(), 1);
        QVERIFY(empty[0].value("dProduct").isNull());
        QCOMPARE(empty[0].value("mDeliveryNO").toString(), QString("N0"));

        // The print settings row is expected to be the one with id 1 and to have a BottomRemark
        // column.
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
        // With nothing set: one part with the default label, one copy, portrait.
        QTest::newRow("defaults") << QStringList{} << QStringList{"① 存根联"} << 1 << true;
        QTest::newRow("two parts") << QStringList{"isLian2=1", "isLian3=0", "PrintCopies=3"}
                                   << QStringList{"① 存根联", "② 客户联"} << 3 << true;
        // isLian2=-1 is expected to count as on, as the three labels show.
        QTest::newRow("three parts, own labels")
            << QStringList{"isLian2=-1", "isLian3=1", "Lian1=A", "Lian2=B", "Lian3=C", "isPortrait=0"}
            << QStringList{"A", "B", "C"} << 1 << false;
        // A copies value that is not a whole number is expected to fall back to 1.
        QTest::newRow("copies not a number")
            << QStringList{"PrintCopies=2.5"} << QStringList{"① 存根联"} << 1 << true;
        // The third part keeps its own numbered label when the second is off.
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
        addNote("A1", {{"螺丝", "个", 100_cents, 1250_cents, 1250_cents, ""}});
        IniWriteString("Main", "isLian2", "1");
        // The logo path points at a file that does not exist.
        QVERIFY(UpdateSql("UPDATE tb_PrintSetting SET Logo = ? WHERE id = 1", {env.home() + "/gone.png"}));
        TDeliveryPrint print;
        QString message;
        QVERIFY2(PrepareDeliveryPrint("A1", "测试", print, &message), qPrintable(message));
        // The second part is on, so there are two parts, and each part's mmLian text is its label.
        QCOMPARE(print.parts.size(), 2);
        QCOMPARE(print.parts[1].texts.value("mmLian"), QString("② 客户联"));
        QVERIFY(print.parts[0].pictures.isEmpty()); // the logo file is gone: no picture, no message
        // A template page keeps its paper unless the setting turns it (as a printer does).
        const TReportPage &page = print.report.pages.last();
        QVERIFY(!page.landscape);
        QCOMPARE(page.paperWidth, 241.0);
        // The template page is 241 × 93.1 mm and not marked landscape. Turning it swaps the sides
        // to 93.1 × 241 and sets the flag, and the second call is expected to change nothing.
        TReport turned = print.report;
        ApplyOrientation(turned, false);
        QVERIFY(turned.pages.last().landscape);
        QCOMPARE(turned.pages.last().paperWidth, 93.1);
        QCOMPARE(turned.pages.last().paperHeight, 241.0);
        ApplyOrientation(turned, false);
        QCOMPARE(turned.pages.last().paperWidth, 93.1);

        const QString pdf = env.home() + "/a1.pdf";
        // Printing to PDF is checked by its text: the customer from the header, the line as index,
        // product and amount with two decimals (1250 cents as 12.50), and both part labels.
        QVERIFY2(PrintDeliveryToPdf("A1", "测试", pdf, &message), qPrintable(message));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("甲公司") && text.contains("1 螺丝 12.50"), qPrintable(text));
        QVERIFY2(text.contains("存根联") && text.contains("客户联"), qPrintable(text));
    }

    // The logo and the QR code named in the print settings are painted into their
    // boxes on every part; a path whose file is gone leaves the box empty.
    void picturesOfThePrintSettings_data()
    {
        QTest::addColumn<QString>("logo"); // "red", "blue", "" (no path) or "gone"
        QTest::addColumn<QString>("qrCode");
        QTest::newRow("logo and QR code") << "red"
                                          << "blue";
        QTest::newRow("logo only") << "red"
                                   << "";
        QTest::newRow("QR code only") << ""
                                      << "blue";
        QTest::newRow("logo file deleted") << "gone"
                                           << "blue";
    }
    void picturesOfThePrintSettings()
    {
        QFETCH(QString, logo);
        QFETCH(QString, qrCode);
        TTestEnv env;
        writeTemplate("图片", kPictureTemplate);
        addNote("P1", {{"螺丝", "个", 100_cents, 100_cents, 100_cents, ""}});
        // With two parts there are two PDF pages, and both are checked.
        IniWriteString("Main", "isLian2", "1");
        // Each picture has its box's shape, so that it fills the box.
        auto pathOf = [&](const QString &kind, const QString &name, const QSize &size) {
            // An empty kind stores an empty path. The gone case stores a path but writes no file.
            if (kind.isEmpty())
                return QString();
            const QString path = env.home() + "/" + name + ".png";
            if (kind != "gone")
                writePicture(path, QColor(kind), size);
            return path;
        };
        // Both paths go into row 1 in one update; an empty path means no picture is set.
        QVERIFY(UpdateSql("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ? WHERE id = 1",
                          {pathOf(logo, "logo", QSize(80, 40)), pathOf(qrCode, "qr", QSize(40, 40))}));

        const QString pdf = env.home() + "/p1.pdf";
        QString message;
        QVERIFY2(PrintDeliveryToPdf("P1", "图片", pdf, &message), qPrintable(message));
        // Neither a missing file nor an empty path may show a prompt.
        QVERIFY(env.prompts.shown.isEmpty());
        // A box without a picture is expected to stay white.
        auto expected = [](const QString &kind) { return kind == "gone" || kind.isEmpty() ? "white" : kind; };
        for (int page = 1; page <= 2; ++page) {
            const QImage image = pageImage(pdf, page);
            QVERIFY(!image.isNull());
            // The template uses 3.7795 units to the millimetre. The logo box spans 10–30 mm across
            // and 10–20 mm down, centre 20, 15. The QR box, 56.693 wide from 226.772, spans 60–75
            // mm and 10–25 mm, centre 67.5, 17.5. 45 mm lies between them.
            QCOMPARE(colourAtMm(image, 20, 15), expected(logo));       // the logo box's centre
            QCOMPARE(colourAtMm(image, 67.5, 17.5), expected(qrCode)); // the QR-code box's centre
            QCOMPARE(colourAtMm(image, 45, 15), QString("white"));     // between the boxes
        }
    }

    // Without a template name the message tells why: no template in the folder,
    // or the stored position beyond the list (the box then shows no choice).
    void noTemplateNamed_data()
    {
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("storedIndex");
        QTest::addColumn<QString>("expected"); // %1: the template folder
        QTest::newRow("empty folder") << 0 << 0 << "没有可用的打印模板：模板目录 %1 中没有 .fr3 文件。";
        QTest::newRow("position beyond the list") << 2 << 2
                                                  << "没有选中打印模板：保存的模板位置（DeliveryTemplateIndex"
                                                     "=2）超出了模板列表，模板目录 %1 中只有 2 "
                                                     "个模板。请在“打印模板”中重新选择模板。";
        QTest::newRow("negative position") << 1 << -1
                                           << "没有选中打印模板：保存的模板位置（DeliveryTemplateIndex=-"
                                              "1）超出了模板列表，模板目录 %1 中只有 1 "
                                              "个模板。请在“打印模板”中重新选择模板。";
        QTest::newRow("list read before templates were added")
            << 2 << 1 << "没有选中打印模板：模板列表已过时，请刷新模板列表后在“打印模板”中选择模板。";
    }
    void noTemplateNamed()
    {
        QFETCH(int, templates);
        QFETCH(int, storedIndex);
        QFETCH(QString, expected);
        TTestEnv env;
        // The folder is emptied and filled with the given number of templates, so each message can
        // state exact counts. The expected text holds %1 for the folder path.
        emptyTemplateFolder();
        for (int i = 0; i < templates; ++i)
            writeTemplate(QString("模板%1").arg(i));
        IniWriteInteger("Main", "DeliveryTemplateIndex", storedIndex);
        addNote("A1", {});
        TDeliveryPrint print;
        QString message;
        // With no template name, the stored position decides. A refused print is expected to keep
        // no parts.
        QVERIFY(!PrepareDeliveryPrint("A1", QString(), print, &message));
        QCOMPARE(message, expected.arg(AppPaths::templateDir()));
        QVERIFY(print.parts.isEmpty());
    }

    void refusals()
    {
        TTestEnv env;
        writeTemplate("测试");
        TDeliveryPrint print;
        QString message;
        // An unknown note number is named in the message, and a missing template is named by its
        // .fr3 file.
        QVERIFY(!PrepareDeliveryPrint("NONE", "测试", print, &message));
        QVERIFY(message.contains("NONE"));
        addNote("A1", {});
        QVERIFY(!PrepareDeliveryPrint("A1", "缺少", print, &message));
        QVERIFY(message.contains("缺少.fr3"));
        // A template cut short: the preview and the printer get nothing to show.
        const QByteArray whole(kTemplate);
        writeTemplate("截断", whole.left(whole.indexOf("</TfrxPageHeader>")).constData());
        QVERIFY(!PrepareDeliveryPrint("A1", "截断", print, &message));
        QVERIFY2(message.startsWith("无法读取模板：") && message.endsWith("模板不完整，第 7 行"),
                 qPrintable(message));
    }

    void templateListing()
    {
        TTestEnv env(false);
        const QString dir = AppPaths::templateDir();
        emptyTemplateFolder();
        // The listing is expected to hold only lower-case .fr3 files, sorted, with the extension
        // removed. UP.FR3, notes.txt and the folder named folder.fr3 are left out, and .hidden.fr3
        // is kept.
        for (const char *name : {"b.fr3", "a.fr3", "UP.FR3", ".hidden.fr3", "x.fr3y.fr3", "notes.txt"}) {
            QFile f(dir + "/" + QString::fromUtf8(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir).mkdir("folder.fr3"));
        QCOMPARE(ListTemplates(), (QStringList{".hidden", "a", "b", "xy.fr3"}));
        // The list entry xy.fr3 is expected to have no file under the name TemplateFile builds
        // from it.
        QVERIFY(!QFile::exists(TemplateFile("xy.fr3")));

        // Positions count from 0 in the sorted list, so 2 picks b after .hidden and a.
        IniWriteInteger("Main", "DeliveryTemplateIndex", 2);
        QCOMPARE(ChosenTemplateName(), QString("b"));
        IniWriteInteger("Main", "DeliveryTemplateIndex", 9); // beyond the list: none chosen
        QCOMPARE(ChosenTemplateName(), QString());
    }

    void commandLine()
    {
        TTestEnv env;
        writeTemplate("测试");
        addNote("A1", {{"螺丝", "个", 100_cents, 1250_cents, 1250_cents, ""}});
        // The database is closed before the external program runs, since that program reads note
        // A1 from the same data.
        CloseDatabase();
        const QString pdf = env.home() + "/out.pdf";
        QProcess run;
        run.start(TAVRIN_PRINT_EXE, {"--note", "A1", "--template", "测试", "--out", pdf});
        QVERIFY(run.waitForFinished(60000));
        // A stored note gives exit code 0 and a PDF containing its product. A missing note gives
        // exit code 1, the message on standard error, and no file.
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(pdfText(pdf).contains("螺丝"));

        run.start(TAVRIN_PRINT_EXE, {"--note", "B2", "--template", "测试", "--out", pdf + "2"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("送货单 B2 已不存在"));
        QVERIFY(!QFile::exists(pdf + "2"));

        // Without --template the program's choice is taken; a stored position
        // beyond the list is reported, not replaced by another template.
        QVERIFY(IniWriteInteger("Main", "DeliveryTemplateIndex", int(ListTemplates().size())));
        run.start(TAVRIN_PRINT_EXE, {"--note", "A1", "--out", pdf + "3"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("超出了模板列表"));
        QVERIFY(!QFile::exists(pdf + "3"));
    }

    // A database that does not open: the reason, in either mode, and the file
    // where there is one.
    void commandLineSaysWhyTheDatabaseDidNotOpen_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged file") << false << "数据库无法打开：不是数据库文件，或文件已损坏（";
        QTest::newRow("server unreachable") << true << "数据库无法打开：无法连接数据库服务器：";
    }
    void commandLineSaysWhyTheDatabaseDidNotOpen()
    {
        QFETCH(bool, server);
        QFETCH(QString, reason);
        TTestEnv env(false);
        // Server mode points the data source at a path where no server runs. File mode writes text
        // that is not a database into the database file.
        if (server) {
            IniWriteString("SqlServer", "Enabled", "1");
            IniWriteString("SqlServer", "DataSource", env.home() + "/no-server-here");
        } else {
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is no database");
        }
        QProcess run;
        run.start(TAVRIN_PRINT_EXE, {"--note", "A1", "--out", env.home() + "/out.pdf"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        const QString said = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(said.contains(reason), qPrintable(said));
        // In server mode the message must not name Data.db; in file mode it may.
        QVERIFY(!said.contains("Data.db") || !server);
        QVERIFY(!QFile::exists(env.home() + "/out.pdf"));
    }

    // A template cut short prints nothing, neither a note nor sample data:
    // tavrin-print says why, with the line where the file breaks, and writes no PDF.
    void commandLineRefusesACutTemplate_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::newRow("note") << QStringList{"--note", "A1"};
        QTest::newRow("sample data") << QStringList{"--sample-data"};
    }
    void commandLineRefusesACutTemplate()
    {
        QFETCH(QStringList, source);
        TTestEnv env;
        const QByteArray whole(kTemplate);
        const QByteArray cut = whole.left(whole.indexOf("<TfrxMemoView Name=\"mmLine\"") + 24);
        writeTemplate("截断", cut.constData());
        // The note exists, so in the note row the cut template is the only reason to refuse.
        addNote("A1", {{"螺丝", "个", 100_cents, 1250_cents, 1250_cents, ""}});
        CloseDatabase();
        const QString pdf = env.home() + "/cut.pdf";
        QProcess run;
        run.start(TAVRIN_PRINT_EXE, source + QStringList{"--template", "截断", "--out", pdf});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        const QString error = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(error.contains("无法读取模板：" + TemplateFile("截断") +
                                "：文件在元素 <TfrxMemoView> 的标记中间结束，模板不完整，第 10 行"),
                 qPrintable(error));
        QVERIFY(!QFile::exists(pdf));
    }

    // Every note of a range of days (and a customer): one PDF each into a
    // folder, named by the number, or all of them in one file.
    void commandLineRange()
    {
        TTestEnv env;
        writeTemplate("测试");
        const QList<std::tuple<QString, QDate, QString, QString>> notes = {
            {"A1", QDate(2026, 12, 13), "甲公司", "螺丝"},
            {"A2", QDate(2026, 12, 14), "甲公司", "垫片"},
            {"B/3", QDate(2026, 12, 1), "乙公司", "钉子"}};
        // Three notes on different days for two customers. B/3 holds a slash, which a file name
        // cannot hold.
        for (const auto &[no, day, customer, product] : notes) {
            TDeliveryNote n;
            n.DeliveryNO = no;
            n.DeliveryDate = QDateTime(day, QTime(9, 0));
            n.CustomerName = customer;
            n.Lines = {{product, "个", 100_cents, 100_cents, 100_cents, ""}};
            QVERIFY(AddDeliveryNote(n));
        }
        CloseDatabase();
        const QString dir = env.home() + "/pdfs";
        QProcess run;
        // 12-10 to 12-31 takes A1 and A2 and leaves out B/3 of 12-01. --out-dir writes one file
        // per note, named by its number.
        run.start(TAVRIN_PRINT_EXE,
                  {"--from", "2026-12-10", "--to", "2026-12-31", "--template", "测试", "--out-dir", dir});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), (QStringList{"A1.pdf", "A2.pdf"}));
        QVERIFY(pdfText(dir + "/A2.pdf").contains("垫片"));

        const QString all = env.home() + "/all.pdf";
        // With only --from, all three notes are expected in the single file given by --out.
        run.start(TAVRIN_PRINT_EXE, {"--from", "2026-12-01", "--template", "测试", "--out", all});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        const QString text = pdfText(all);
        for (const char *product : {"螺丝", "垫片", "钉子"})
            QVERIFY2(text.contains(QString::fromUtf8(product)), qPrintable(text));

        // With only --to and a customer, B/3 is the one match, and its slash becomes an underscore
        // in the file name.
        run.start(TAVRIN_PRINT_EXE, {"--to", "2026-12-05", "--customer", "乙公司", "--template", "测试",
                                     "--out-dir", dir + "2"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QDir(dir + "2").entryList(QDir::Files), QStringList{"B_3.pdf"}); // no "/" in a file name

        // A date that is none, and a range with no note, say so.
        for (const QStringList &args : {QStringList{"--from", "2026-13-01", "--out", all + "2"},
                                        QStringList{"--from", "2030-01-01", "--out", all + "2"}}) {
            run.start(TAVRIN_PRINT_EXE, args);
            QVERIFY(run.waitForFinished(60000));
            QCOMPARE(run.exitCode(), 1);
            QVERIFY(!QFile::exists(all + "2"));
        }
    }

    // A template from another program in one command: given as a file, filled
    // with sample values, what it holds and the engine does not print listed
    // on the error output (the first five, then how many more).
    void commandLineSampleData()
    {
        TTestEnv env;
        // QFINDTESTDATA locates the file near the test source or binary, so the template is given
        // as a full path.
        const QString foreign = QFINDTESTDATA("data/report/foreign_invoice.fr3");
        const QString pdf = env.home() + "/sample.pdf";
        QProcess run;
        run.start(TAVRIN_PRINT_EXE, {"--sample-data", "--template", foreign, "--out", pdf});
        QVERIFY(run.waitForFinished(60000));
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        // The run is expected to succeed even though warnings were written.
        QCOMPARE(run.exitCode(), 0);
        const QString text = pdfText(pdf);
        for (const char *expected : {"INVOICE", "ItemName 1", "ItemName 3", "12.50", "40.50"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
        // Script, barcode, chart, cross-tab, rich text, dialog page, the variable.
        QVERIFY2(errors.contains("warning: 脚本（ScriptText）；条码 BarCode1（TfrxBarCodeView）"),
                 qPrintable(errors));
        // Seven unsupported items in all: five named, then 另有 2 项 for the rest.
        QVERIFY2(errors.contains("；另有 2 项"), qPrintable(errors));

        // A stored note through a template file outside the template folder.
        addNote("A1", {{"螺丝", "个", 100_cents, 1250_cents, 1250_cents, ""}});
        const QString file = env.home() + "/elsewhere.fr3";
        // A copy of the first listed template, placed outside the template folder and given by
        // full path.
        QVERIFY(QFile::copy(TemplateFile(ListTemplates().value(0)), file));
        CloseDatabase();
        run.start(TAVRIN_PRINT_EXE, {"--note", "A1", "--template", file, "--out", pdf + "2"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(pdfText(pdf + "2").contains("螺丝"));
        // Neither a note nor sample data: how to call it.
        run.start(TAVRIN_PRINT_EXE, {"--template", file, "--out", pdf + "3"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("--sample-data"));
    }

    // The same template lays out alike when other Latin fonts are installed
    // beside ours: here copies of DejaVu renamed Arial, Times New Roman,
    // Courier New and Tahoma.
    void layoutIgnoresOtherFonts_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::newRow("Latin and Chinese font names") << QFINDTESTDATA("data/report/latin_fonts.fr3");
        QTest::newRow("a shipped template") << QString();
    }
    void layoutIgnoresOtherFonts()
    {
        QFETCH(QString, templateFile);
        // The test needs fc-list and the DejaVu files at their usual path. Without them it is
        // skipped, not failed.
        if (QStandardPaths::findExecutable("fc-list").isEmpty())
            QSKIP("fontconfig tools are not installed");
        TTestEnv env;
        if (templateFile.isEmpty())
            templateFile = TemplateFile(QStringLiteral("三等分（固定行数）"));
        const QString dir = env.home() + "/fonts";
        QVERIFY(QDir().mkpath(dir + "/files"));
        QString renames;
        const QList<QPair<QString, QString>> fakes = {{"DejaVuSans.ttf", "Arial"},
                                                      {"DejaVuSerif.ttf", "Times New Roman"},
                                                      {"DejaVuSansMono.ttf", "Courier New"},
                                                      {"DejaVuSans-Bold.ttf", "Tahoma"}};
        for (const auto &[file, family] : fakes) {
            const QString from = "/usr/share/fonts/truetype/dejavu/" + file;
            if (!QFile::exists(from))
                QSKIP("DejaVu fonts are not installed");
            QVERIFY(QFile::copy(from, dir + "/files/" + file));
            // Each match runs at scan time and replaces the family name of one copied file, so
            // fontconfig lists the DejaVu copies under the Latin names.
            renames +=
                QStringLiteral("<match target=\"scan\"><test name=\"file\"><string>%1</string></test>"
                               "<edit name=\"family\" mode=\"assign_replace\"><string>%2</string></edit>"
                               "</match>\n")
                    .arg(dir + "/files/" + file, family);
        }
        QFile conf(dir + "/fonts.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The config includes the system one, adds the copied files' folder, and keeps the font
        // cache inside the test folder.
        conf.write(
            QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig>\n<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                           "<dir>%1/files</dir>\n<cachedir>%1/cache</cachedir>\n%2</fontconfig>\n")
                .arg(dir, renames)
                .toUtf8());
        conf.close();

        // Only the second run gets FONTCONFIG_FILE; the first uses the system setup.
        QProcessEnvironment withOthers = QProcessEnvironment::systemEnvironment();
        withOthers.insert("FONTCONFIG_FILE", conf.fileName());
        QProcess list;
        list.setProcessEnvironment(withOthers);
        list.start("fc-list", {":", "family"});
        QVERIFY(list.waitForFinished(60000));
        const QString families = QString::fromUtf8(list.readAllStandardOutput());
        // All four renamed families must be listed, or the comparison below would not involve
        // them.
        for (const auto &fake : fakes)
            QVERIFY2(families.contains(fake.second), qPrintable(families)); // the impostors are there

        QStringList boxes;
        for (const bool others : {false, true}) {
            const QString pdf = env.home() + (others ? "/others.pdf" : "/ours.pdf");
            QProcess run;
            if (others)
                run.setProcessEnvironment(withOthers);
            run.start(TAVRIN_PRINT_EXE, {"--sample-data", "--template", templateFile, "--out", pdf});
            QVERIFY(run.waitForFinished(60000));
            QCOMPARE(run.exitCode(), 0);
            QProcess text;
            // -bbox writes each word with its box coordinates. Removing the meta tags leaves only
            // the words and boxes to compare.
            text.start("pdftotext", {"-bbox", pdf, "-"});
            QVERIFY(text.waitForFinished(60000));
            QString html = QString::fromUtf8(text.readAllStandardOutput());
            html.remove(QRegularExpression("<meta[^>]*>"));
            QVERIFY(html.contains("<word"));
            boxes << html;
        }
        // The word boxes must be identical between the run without and the run with the renamed
        // fonts.
        QCOMPARE(boxes[1], boxes[0]);
    }
};

// QTEST_MAIN defines main, which runs every test slot. The moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
