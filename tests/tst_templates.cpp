/*
 * Prints delivery notes through every shipped template and checks the results by running the
 * pdftotext, pdfinfo and pdftoppm tools on the PDFs. printsNotes stores a sample note and print
 * settings, prints both parts to PDF, and checks page counts, fields, paper size, the turned part
 * label and ink outside the margins. The other tests print with shipped settings, check long texts
 * against the cells that LayoutReport places, and lay out adaptive templates for 1 to 50 lines.
 * kTemplates holds each template's expected paper, margins and rows per page, and every data
 * function builds its rows from it.
 */
#include "TestEnv.h"

#include "common/Money.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryStore.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "report/Fr3Reader.h"
#include "report/ReportLayout.h"
#include "report/ReportText.h"
#include "report/ReportValues.h"
#include "store/ADOHelper.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The templates shipped in Data/Template, each printing real notes to PDF: no
// expression fails, every field lands in the text, the fixed-row tables break
// into pages of their row count, the pages have the template's paper, the part
// label stands at the right edge, and no ink falls outside the margins. With
// TAVRIN_TEMPLATE_PNG set to a folder, the PDFs and their pages as PNG files are
// also written there to look at.

namespace {

// Expected geometry of one shipped template; name must equal what ListTemplates reports and
// TemplateFile accepts.
struct TShippedTemplate
{
    const char *name;
    QSizeF paper;      // mm
    QMarginsF margins; // mm: left, top, right, bottom
    int rowsPerPage;   // FixedRowCount; 0 when the table follows the note
    // False for the template without a detail table, which printsNotes runs with 3 lines only.
    bool table;
};

// Paper sizes in mm, width by height; 93.1 × 3 = 279.3 and 139.7 × 2 = 279.4, so the third and
// half sizes split about the same sheet length of a 241 mm wide form.
const QSizeF kThird(241, 93.1), kHalf(241, 139.7), kA4(210, 297);
// Rows per page of 6, 10 and 20 give 5, 3 and 2 pages per part for the 25-line case.
const TShippedTemplate kTemplates[] = {
    {"三等分（固定行数）", kThird, {10, 5, 10, 5}, 6, true},
    {"三等分（自适应行数）", kThird, {10, 5, 10, 5}, 0, true},
    {"二等分（固定行数）", kHalf, {10, 6, 10, 5}, 10, true},
    {"二等分（自适应行数）", kHalf, {10, 6, 10, 5}, 0, true},
    {"A4纸张（固定行数）", kA4, {10, 10, 10, 10}, 20, true},
    {"A4纸张（自适应行数）", kA4, {10, 10, 10, 10}, 0, true},
    {"三等分无明细", kThird, {10, 5, 10, 5}, 0, false},
};

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 120 000 ms; a timeout or non-zero exit is only logged, and whatever the tool
    // wrote is still returned, so a failure shows up in the checks that read it.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Text without any blanks (pdftotext puts them where the layout has gaps).
QString squeezed(QString text)
{
    // Static, so the pattern is compiled once; with Unicode properties, \s also matches the
    // ideographic space in the foot text.
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(blanks);
}

// The pages' texts, one per page.
QStringList pageTexts(const QString &pdf)
{
    QStringList pages = QString::fromUtf8(run("pdftotext", {pdf, "-"})).split('\f');
    // pdftotext ends each page with a form feed, so splitting leaves a blank last piece, dropped
    // here; a piece with any text is kept.
    if (!pages.isEmpty() && squeezed(pages.last()).isEmpty())
        pages.removeLast();
    return pages;
}

const QString kTitle = QStringLiteral("华南五金建材商行送货单");
const QString kCustomer = QStringLiteral("广州市天河区明德装饰工程部");
const QStringList kFoot = {QStringLiteral("货物当面点清，签收后如有短缺恕不负责。"),
                           QStringLiteral("地址：广州市白云区石井大道88号　电话：020-86001234")};
const QStringList kProducts = {QStringLiteral("镀锌角钢 50×5"), QStringLiteral("PPR热水管 Φ25"),
                               QStringLiteral("不锈钢合页 4寸"), QStringLiteral("十字沉头螺钉 M4×30"),
                               QStringLiteral("防水密封胶 300ml")};

// Line i of a note: a product with a code that names the line (HW101, HW102, …).
QString productOf(int i)
{
    // i = 1 gives the second product and code HW101; products repeat every five lines but codes
    // never do, so counting a code counts one line.
    return QStringLiteral("%1 HW%2").arg(kProducts[i % kProducts.size()]).arg(100 + i);
}

TDeliveryNote sampleNote(const QString &no, int lineCount)
{
    TDeliveryNote n;
    n.DeliveryNO = no;
    n.DeliveryDate = QDateTime(QDate(2026, 3, 18), QTime(10, 30));
    n.CustomerName = kCustomer;
    n.CustomerRealName = QStringLiteral("陈志强");
    n.CustomerPhone = QStringLiteral("13800138000");
    n.CustomerAddress = QStringLiteral("广州市天河区体育西路191号中石化大厦B座");
    n.Remark = QStringLiteral("请于周五前回传签收单");
    n.CreateRealName = QStringLiteral("李小梅");
    n.Director = QStringLiteral("王建国");
    n.Storage = QStringLiteral("赵仓");
    n.Accounting = QStringLiteral("孙会计");
    for (int i = 1; i <= lineCount; ++i) {
        TDeliveryLine line;
        line.Product = productOf(i);
        line.ProUnit = i % 3 == 0 ? QStringLiteral("米") : QStringLiteral("个");
        // Quantity is 2.50 when i % 4 == 2, otherwise a whole number from 1 to 7, e.g. i = 1 gives
        // 2.00.
        line.Num = TDecimal::fromHundredths(i % 4 == 2 ? 250 : (i % 7 + 1) * 100);
        // Price in hundredths is 12.50 + 1.48 × i, plus 1234.00 on the first line, so i = 1 gives
        // 1247.98 and a subtotal of 2 × 1247.98 = 2495.96.
        line.Price =
            TDecimal::fromHundredths(1250 + 148 * i + (i == 1 ? 123400 : 0)); // even: 2.5 × price stays exact
        line.SubTotal = *line.Num.times(line.Price);
        line.Remark = i == 2 ? QStringLiteral("加急") : QString();
        n.TotalMoney += line.SubTotal;
        n.Lines.append(line);
    }
    // The total in Chinese capital money words, which every template prints and printsNotes
    // counts.
    n.TotalMoneyBig = MoneyToChinese(n.TotalMoney);
    return n;
}

// A wide logo and a square standing for a QR code, so that the pictures' places show.
void writePictures(const QString &logoPath, const QString &qrPath)
{
    // A 360 × 120 px logo: a circle and two bars, easy to spot on a page raster.
    QImage logo(360, 120, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setPen(QPen(Qt::darkBlue, 8));
    p.setBrush(QColor(70, 110, 180));
    p.drawEllipse(10, 10, 100, 100);
    p.fillRect(130, 30, 220, 22, Qt::darkBlue);
    p.fillRect(130, 68, 160, 22, QColor(70, 110, 180));
    p.end();
    QVERIFY(logo.save(logoPath));

    // A 250 × 250 px grid of 25 × 25 cells of 10 px, darkened by a fixed arithmetic pattern.
    QImage qr(250, 250, QImage::Format_RGB32);
    qr.fill(Qt::white);
    p.begin(&qr);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if ((x * 7 + y * 13 + x * y) % 5 < 2)
                p.fillRect(x * 10, y * 10, 10, 10, Qt::black);
    // Each of three corners gets a QR-style finder mark: a 70 px black square, a 50 px white one
    // inside, and a 30 px black core.
    for (const QPoint corner : {QPoint(0, 0), QPoint(180, 0), QPoint(0, 180)}) {
        p.fillRect(QRect(corner, QSize(70, 70)), Qt::black);
        p.fillRect(QRect(corner + QPoint(10, 10), QSize(50, 50)), Qt::white);
        p.fillRect(QRect(corner + QPoint(20, 20), QSize(30, 30)), Qt::black);
    }
    p.end();
    QVERIFY(qr.save(qrPath));
}

// The page sizes pdfinfo gives, in points.
QList<QSizeF> pageSizes(const QString &pdf, int pages)
{
    // Asking for pages 1 to pages makes pdfinfo print one size line per page; the pattern takes
    // width and height in points from each.
    const QString info = QString::fromUtf8(run("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf}));
    static const QRegularExpression re(QStringLiteral(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"));
    QList<QSizeF> sizes;
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

// The box (mm from the page's top-left corner) around the words of page 1 that hold `text`.
QRectF wordsBox(const QString &pdf, const QString &text)
{
    const QString html = QString::fromUtf8(run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}));
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // Points to millimetres: 25.4 mm per inch over 72 pt per inch, about 0.353.
    const double mm = 25.4 / 72.0;
    QRectF box;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // All words containing the text are merged into one box; with no match the box stays null
        // and isValid() is false.
        if (m.captured(5).contains(text))
            box |= QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                          QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
    }
    return box;
}

// Every word of the PDF with its page and box (mm from the page's top-left corner).
QList<QPair<int, QPair<QString, QRectF>>> allWords(const QString &pdf)
{
    const QString html = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
    // Unlike wordsBox, negative coordinates are accepted, so a word pushed past the page's left or
    // top edge is still found and fails the cell check.
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re"));
    const double mm = 25.4 / 72.0;
    QList<QPair<int, QPair<QString, QRectF>>> words;
    int page = 0;
    // The -bbox output closes each page with </page>, so the chunk index counts pages from 1; the
    // piece after the last tag holds no words.
    for (const QString &chunk : html.split(QStringLiteral("</page>"))) {
        ++page;
        for (auto it = re.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            words.append({page,
                          {m.captured(5),
                           QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                                  QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm))}});
        }
    }
    return words;
}

} // namespace

class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsNotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<bool>("table");
        // Each template with 3 and 25 lines, except the one without a table, which gets only 3.
        for (const TShippedTemplate &t : kTemplates) {
            for (int lines : {3, 25}) {
                if (!t.table && lines != 3)
                    continue;
                QTest::addRow("%s, %d lines", t.name, lines)
                    << QString::fromUtf8(t.name) << lines << t.paper << t.margins << t.rowsPerPage << t.table;
            }
        }
    }

    void printsNotes()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(QSizeF, paper);
        QFETCH(QMarginsF, margins);
        QFETCH(int, rowsPerPage);
        QFETCH(bool, table);

        TTestEnv env;
        // On failure the message lists the templates actually found.
        QVERIFY2(ListTemplates().contains(name), qPrintable(ListTemplates().join(", ")));
        TReport report;
        QVERIFY(LoadFr3(TemplateFile(name), report));
        // Both picture objects must exist and hold no embedded image.
        for (const char *picture : {"PicLogo", "picQRCode"}) {
            const TReportObject *o = FindReportObject(report, picture);
            QVERIFY2(o && o->kind == TObjectKind::Picture && o->picture.isNull(), picture);
        }
        // The part label is a memo turned 90 degrees; the checks below expect it to run down the
        // right edge.
        const TReportObject *lian = FindReportObject(report, "mmLian");
        QVERIFY(lian && lian->kind == TObjectKind::Memo && lian->rotation == 90);

        const TDeliveryNote note = sampleNote(QStringLiteral("SH20260318-0007"), lines);
        QVERIFY(AddDeliveryNote(note));
        writePictures(env.home() + "/logo.png", env.home() + "/qr.png");
        // Settings row 1 gets a title, a two-line foot joined by CRLF, and paths to the pictures
        // just drawn.
        QVERIFY(
            UpdateSql("UPDATE tb_PrintSetting SET DeliveryTitle = ?, BottomRemark = ?, Logo = ?, QRCode = ? "
                      "WHERE id = 1",
                      {kTitle, kFoot.join("\r\n"), env.home() + "/logo.png", env.home() + "/qr.png"}));
        // With this ini value set, the checks below expect the PDF to hold two parts.
        IniWriteString("Main", "isLian2", "1");

        const QString pdf = env.home() + "/note.pdf";
        QString message;
        // Success alone is not enough: message must also stay empty.
        QVERIFY2(PrintDeliveryToPdf(note.DeliveryNO, name, pdf, &message), qPrintable(message));
        QVERIFY2(message.isEmpty(), qPrintable(message)); // no expression failed
        const QString look = qEnvironmentVariable("TAVRIN_TEMPLATE_PNG");
        if (!look.isEmpty()) {
            QDir().mkpath(look);
            // Copies are named template-lines in the chosen folder, and pdftoppm adds a page
            // number to that base for each PNG.
            const QString base = QStringLiteral("%1/%2-%3").arg(look, name).arg(lines);
            QFile::remove(base + ".pdf");
            QFile::copy(pdf, base + ".pdf");
            run("pdftoppm", {"-png", "-r", "80", pdf, base});
        }

        // Pages: both parts alike, each page a whole form with its part's label.
        const QStringList pages = pageTexts(pdf);
        // Both parts print the same pages one after the other, so the count is even and page i
        // belongs to part i / perPart.
        QCOMPARE(pages.size() % 2, 0);
        const int perPart = int(pages.size()) / 2;
        // Fixed rows give the ceiling of lines over rows, e.g. 25 lines at 6 rows: (25 + 5) / 6 =
        // 5 pages per part, and 3 lines give 1.
        if (rowsPerPage > 0)
            QCOMPARE(perPart, (lines + rowsPerPage - 1) / rowsPerPage);
        else if (table && lines > 20)
            QVERIFY2(perPart >= 2, "a long note flows onto further pages");
        else
            QCOMPARE(perPart, 1);
        // Stub copy and customer copy labels: a page must show its own part's label and not the
        // other's.
        const QStringList labels = {"①存根联", "②客户联"};
        for (int i = 0; i < pages.size(); ++i) {
            const QString page = squeezed(pages[i]);
            const int part = i / perPart;
            // Every page repeats the header and foot fields and its own page count within the
            // part, e.g. the second of five pages reads page 2 of 5.
            for (const QString &expected :
                 {kTitle, kCustomer, squeezed(kFoot[0]), squeezed(kFoot[1]), note.DeliveryNO,
                  QStringLiteral("2026-03-18"),
                  QStringLiteral("第%1页/共%2页").arg(i % perPart + 1).arg(perPart)})
                QVERIFY2(page.contains(expected),
                         qPrintable(QString("page %1 lacks %2").arg(i + 1).arg(expected)));
            QVERIFY2(page.contains(labels[part]) && !page.contains(labels[1 - part]), qPrintable(page));
        }

        // The totals close each part; every line prints exactly once per part.
        const QString all = squeezed(pages.join(QString()));
        // The Chinese total prints once per part, on that part's last page: pages[perPart - 1] and
        // the final page.
        QCOMPARE(all.count(note.TotalMoneyBig), 2);
        QVERIFY(squeezed(pages[perPart - 1]).contains(note.TotalMoneyBig));
        QVERIFY(squeezed(pages.last()).contains(note.TotalMoneyBig));
        // The numeric total appears after the yen sign.
        QVERIFY2(all.contains("￥" + note.TotalMoney.text()), qPrintable(all));
        for (const QString &field :
             {note.CustomerRealName, note.CustomerPhone, note.CustomerAddress, note.Remark,
              note.CreateRealName, note.Director, note.Storage, note.Accounting})
            QVERIFY2(all.contains(field), qPrintable(field));
        if (table) {
            // Each code from HW101 on must occur exactly twice, once per part, so no line is lost
            // or repeated at a page break; the full last product name shows it is not cut short.
            for (int i = 1; i <= lines; ++i)
                QCOMPARE(all.count(QStringLiteral("HW%1").arg(100 + i)), 2);
            QVERIFY(all.contains(squeezed(productOf(lines))));
        }

        // Every page has the template's paper.
        const QList<QSizeF> sizes = pageSizes(pdf, int(pages.size()));
        QCOMPARE(sizes.size(), pages.size());
        // Millimetres to points, e.g. 241 mm × 72 / 25.4 ≈ 683.1 pt; one point of slack covers
        // rounding.
        const QSizeF pt = paper * 72.0 / 25.4;
        for (const QSizeF &s : sizes)
            QVERIFY2(qAbs(s.width() - pt.width()) <= 1 && qAbs(s.height() - pt.height()) <= 1,
                     qPrintable(QString("%1 x %2 pt").arg(s.width()).arg(s.height())));

        // The part label runs down the right edge, inside the margin.
        const QRectF label = wordsBox(pdf, QStringLiteral("存根"));
        QVERIFY2(label.isValid(), "part label not found");
        // edge is the right margin line: on a 241 mm sheet with a 10 mm margin it is 231 mm, so
        // the label must lie between 222 and 231.5 mm.
        const double edge = paper.width() - margins.right();
        QVERIFY2(label.left() > edge - 9 && label.right() < edge + 0.5,
                 qPrintable(QString("label at %1…%2 mm").arg(label.left()).arg(label.right())));
        // Turned text makes a box taller than wide; more than twice as tall rules out a label
        // printed across.
        QVERIFY2(label.height() > 2 * label.width(), "the label runs across, not down");

        // No ink outside the margins (nothing runs off the form), on any page.
        const QString raster = env.home() + "/ink";
        // Rasterised at 50 dpi in gray, one PNG per page named after raster; the name filter finds
        // them sorted by name.
        run("pdftoppm", {"-r", "50", "-gray", "-png", pdf, raster});
        const QStringList images = QDir(env.home()).entryList({"ink*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(images.size(), pages.size());
        for (const QString &file : images) {
            const QImage image = QImage(env.home() + "/" + file).convertToFormat(QImage::Format_Grayscale8);
            // Pixels per mm come from the image width, about 1.97 at 50 dpi; the allowed area is
            // the margin box grown by 1 mm on each side.
            const double perMm = image.width() / paper.width();
            const QRect inside(
                QPoint(int((margins.left() - 1) * perMm), int((margins.top() - 1) * perMm)),
                QPoint(int((edge + 1) * perMm), int((paper.height() - margins.bottom() + 1) * perMm)));
            // Any pixel outside that area with a gray value below 200 counts as ink and fails,
            // naming its place in mm.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (!inside.contains(x, y) && qGray(image.pixel(x, y)) < 200)
                        QFAIL(qPrintable(
                            QString("%1: ink at %2, %3 mm").arg(file).arg(x / perMm).arg(y / perMm)));
        }
    }

    // A fresh data folder: no title, no foot text, no pictures; a note without lines.
    void printsWithShippedSettings()
    {
        TTestEnv env;
        // No lines, no remark, and print settings as shipped.
        TDeliveryNote note = sampleNote(QStringLiteral("N1"), 0);
        note.Remark.clear();
        QVERIFY(AddDeliveryNote(note));
        // No ini value is set here, and every template must print this note on one page without
        // any expression failure.
        for (const TShippedTemplate &t : kTemplates) {
            const QString name = QString::fromUtf8(t.name);
            const QString pdf = env.home() + "/" + name + ".pdf";
            QString message;
            QVERIFY2(PrintDeliveryToPdf(note.DeliveryNO, name, pdf, &message), qPrintable(message));
            QVERIFY2(message.isEmpty(), qPrintable(name + "：" + message));
            const QStringList pages = pageTexts(pdf);
            QCOMPARE(pages.size(), 1);
            QVERIFY2(squeezed(pages[0]).contains(QStringLiteral("送货单")),
                     qPrintable(name)); // the title's stand-in
            QVERIFY2(squeezed(pages[0]).contains(kCustomer), qPrintable(name));
        }
    }

    // A 77-character product name, a long remark and a price of 1 234 567 890.12:
    // every word of every page stays inside a cell of the template.
    void longTextsStayInTheirCells_data()
    {
        QTest::addColumn<QString>("name");
        for (const TShippedTemplate &t : kTemplates)
            QTest::newRow(t.name) << QString::fromUtf8(t.name);
    }
    void longTextsStayInTheirCells()
    {
        QFETCH(QString, name);
        TTestEnv env;
        TDeliveryNote note = sampleNote(QStringLiteral("SH20260318-0099"), 3);
        TDeliveryLine &line = note.Lines[0];
        line.Product = QStringLiteral(
            "加厚型不锈钢304材质六角头全螺纹螺栓配平垫弹垫螺母套装 M12×150mm 工业级 GB/T 5783-2016 "
            "钢结构厂房幕墙龙骨与设备基础固定专用件");
        // The count confirms the name really is 77 characters long.
        QCOMPARE(line.Product.size(), 77);
        line.Remark = QStringLiteral("客户要求周五上午十点前送到工地东门，联系现场负责人后卸货");
        line.Num = 100_cents;
        line.Price = 123456789012_cents; // 1 234 567 890.12
        line.SubTotal = 123456789012_cents;
        note.TotalMoney = 0_cents;
        for (const TDeliveryLine &l : note.Lines)
            note.TotalMoney += l.SubTotal;
        note.TotalMoneyBig = MoneyToChinese(note.TotalMoney);
        note.CustomerAddress =
            QStringLiteral("广州市天河区体育西路191号中石化大厦B座三十二楼3201室（请走货梯）");
        QVERIFY(AddDeliveryNote(note));

        // Preparing and printing in two steps keeps print, whose report and parts feed the layout
        // below.
        TDeliveryPrint print;
        QString message;
        QVERIFY2(PrepareDeliveryPrint(note.DeliveryNO, name, print, &message), qPrintable(message));
        const QString pdf = env.home() + "/long.pdf";
        QVERIFY2(PrintToPdf(print, pdf, &message), qPrintable(message));
        const QString look = qEnvironmentVariable("TAVRIN_TEMPLATE_PNG");
        if (!look.isEmpty())
            run("pdftoppm", {"-png", "-r", "80", pdf, QStringLiteral("%1/%2-long").arg(look, name)});

        // The cells of each page, as laid out.
        TLayoutOptions options;
        // The memo text height, the same option totalsNeverStandAlone uses.
        options.textHeight = MemoTextHeightMm;
        // Across a text turned on its side lies the font's full height, which may
        // be wider than the cell: there only the centre counts.
        QList<QList<QPair<QRectF, bool>>> cells;
        // Pages of all parts in order; the page count check below ties this list to the PDF's
        // pages.
        for (const TReportData &part : print.parts) {
            for (const TLayoutPage &page : LayoutReport(print.report, part, options).pages) {
                QList<QPair<QRectF, bool>> rects;
                for (const TPlacedBand &placed : page.bands)
                    for (qsizetype i = 0; i < placed.band->objects.size(); ++i) {
                        const TReportObject &o = placed.band->objects[i];
                        if (o.kind != TObjectKind::Memo)
                            continue;
                        // objectHeights may hold fewer entries than the band's objects; then the
                        // template height converted by kMmPerPixel is used.
                        const double height = i < placed.objectHeights.size() ? placed.objectHeights[i]
                                                                              : o.height * kMmPerPixel;
                        // Each memo's cell in mm, from the band's place plus the object's offset;
                        // the flag marks a rotation of 90 or 270.
                        rects.append({QRectF(placed.x + o.left * kMmPerPixel, placed.y + o.top * kMmPerPixel,
                                             o.width * kMmPerPixel, height),
                                      o.rotation % 180 != 0});
                    }
                cells << rects;
            }
        }
        const QList<QPair<int, QPair<QString, QRectF>>> words = allWords(pdf);
        QCOMPARE(pageTexts(pdf).size(), cells.size());
        QString printed;
        for (const auto &[page, word] : words) {
            printed += word.first;
            bool inside = false;
            // cells.value gives an empty list past the end, so a word on an unexpected page fails.
            // A word is inside when its centre lies in a cell and, unless the cell is turned, its
            // ends stay within 0.1 mm of the cell's sides.
            for (const auto &[cell, turned] : cells.value(page - 1))
                inside = inside || (cell.contains(word.second.center()) &&
                                    (turned || (word.second.left() >= cell.left() - 0.1 &&
                                                word.second.right() <= cell.right() + 0.1)));
            QVERIFY2(inside, qPrintable(QStringLiteral("page %1: %2 at %3…%4 mm, %5 mm down")
                                            .arg(page)
                                            .arg(word.first)
                                            .arg(word.second.left())
                                            .arg(word.second.right())
                                            .arg(word.second.center().y())));
        }
        // Money always whole; the name at least begun, in full where the row grows.
        if (name != QStringLiteral("三等分无明细")) {
            // The template without details prints no lines, so only the total is checked for it;
            // words are joined without spaces, so the price must come through as these digits in
            // order.
            QVERIFY2(printed.contains("1234567890.12"), qPrintable(printed));
            QVERIFY(printed.contains(QStringLiteral("加厚型不锈钢")));
            // Adaptive templates grow the row, so the end of the name must print too.
            if (name.contains(QStringLiteral("自适应")))
                QVERIFY(printed.contains(QStringLiteral("5783-2016")) &&
                        printed.contains(QStringLiteral("专用件")));
        }
        QVERIFY2(printed.contains(note.TotalMoney.text()), qPrintable(printed));
    }

    // The adaptive templates never leave the totals alone on a sheet, for any
    // number of lines a note can have; some names are long enough to wrap.
    void totalsNeverStandAlone_data()
    {
        // Only the adaptive templates with a table, three rows.
        QTest::addColumn<QString>("name");
        for (const TShippedTemplate &t : kTemplates)
            if (t.table && t.rowsPerPage == 0)
                QTest::newRow(t.name) << QString::fromUtf8(t.name);
    }
    void totalsNeverStandAlone()
    {
        QFETCH(QString, name);
        TTestEnv env;
        TLayoutOptions options;
        options.textHeight = MemoTextHeightMm;
        // Every count from 1 to 50, each stored as its own note in the same database.
        for (int lines = 1; lines <= 50; ++lines) {
            TDeliveryNote note = sampleNote(QStringLiteral("K%1").arg(lines), lines);
            for (int i = 0; i < lines; i += 7)
                note.Lines[i].Product +=
                    QStringLiteral(" 加长型号说明文字，足以在单元格中折成两行显示的产品名称");
            QVERIFY(AddDeliveryNote(note));
            TDeliveryPrint print;
            QString message;
            QVERIFY2(PrepareDeliveryPrint(note.DeliveryNO, name, print, &message), qPrintable(message));
            // Only the first part is laid out, and it must finish without an error.
            const TReportLayout layout = LayoutReport(print.report, print.parts[0], options);
            QVERIFY(layout.firstError.isEmpty());
            const TLayoutPage &last = layout.pages.last();
            // The last page must hold the footer band and at least one non-blank master-data band,
            // so the totals never sit on a page of their own.
            bool rows = false, totals = false;
            int printedRows = 0;
            // The rows over all pages must add up to the line count, so each line is placed
            // exactly once.
            for (const TLayoutPage &page : layout.pages)
                for (const auto &list : page.rowsOnPage)
                    printedRows += int(list.size());
            for (const TPlacedBand &placed : last.bands) {
                rows = rows || (placed.band->kind == TBandKind::MasterData && !placed.blank);
                totals = totals || placed.band->kind == TBandKind::Footer;
            }
            QVERIFY2(totals, qPrintable(QStringLiteral("%1 lines: no totals on the last page").arg(lines)));
            QVERIFY2(rows, qPrintable(QStringLiteral("%1 lines: the totals stand alone on page %2")
                                          .arg(lines)
                                          .arg(layout.pages.size())));
            QCOMPARE(printedRows, lines);
        }
    }
};

// Full application object, since the test paints onto images and prints to PDF.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
