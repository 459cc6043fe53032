/*
 * Builds small report templates in code, then lays them out with LayoutReport or renders them to
 * PDF with RenderReportToPdf, and checks the output against what poppler reads back from the
 * files. Helpers turn millimetres into the template's pixel units through kMmPerPixel. They run
 * pdftotext and pdftoppm as child processes and reduce their output to word boxes and ink
 * rectangles, in millimetres from the page's top-left corner. Files named through pdfPath and
 * raster go into one temporary directory owned by the test object. A later test that reuses a name
 * overwrites the earlier file. initTestCase runs first and skips the whole class when either
 * poppler tool is missing.
 */
#include "report/PdfTextMap.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ReportValues.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Laying bands out into pages and painting them into real PDF files, checked
// with poppler: text boxes from pdftotext -bbox, ink from pdftoppm at 254 dpi
// (one pixel is 0.1 mm).
class TestReportRender : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // One word as pdftotext reports it, its box already converted from points to millimetres.
    struct Word
    {
        // The characters exactly as captured between the word tags; no markup entity is decoded
        // here.
        QString text;
        QRectF mm; // from the page's top-left corner
    };
    // One page of pdftotext's bounding-box output: the page size and its words in the order the
    // output lists them.
    struct PdfPage
    {
        QSizeF pt; // page size in points
        // Filled in output order, which is what text() joins.
        QList<Word> words;
        // Joins the words with single spaces, so tests can search for phrases across word breaks.
        // For example, the words "共7行" and "合计2.80" give "共7行 合计2.80".
        QString text() const
        {
            QStringList all;
            for (const Word &w : words)
                all << w.text;
            return all.join(' ');
        }
    };

    // 72 points per inch and 25.4 mm per inch: 72 pt gives 25.4 mm, and 595 pt gives about 209.9
    // mm.
    static double mmOfPt(double pt) { return pt * 25.4 / 72.0; }

    // Waits up to two minutes and returns whatever reached standard output. A failed start, a
    // timeout or a non-zero exit only logs a warning with stderr. The caller still gets the
    // possibly empty output, and its own checks then fail.
    static QByteArray run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            qWarning() << program << arguments << process.readAllStandardError();
        return process.readAllStandardOutput();
    }

    static QList<PdfPage> pdfPages(const QString &pdf)
    {
        // The "-" argument sends the bounding-box document to standard output instead of a file.
        const QString html = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
        QList<PdfPage> pages;
        // Static, so the patterns are compiled once. They accept only unsigned decimal numbers,
        // and the attributes must appear in this order.
        static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
        static const QRegularExpression wordRe(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        // Splitting on the closing page tag gives one chunk per page plus a trailing chunk without
        // a page tag; the match check below drops that chunk.
        for (const QString &chunk : html.split("</page>")) {
            const auto page = pageRe.match(chunk);
            if (!page.hasMatch())
                continue;
            PdfPage p;
            // Kept in points; callers convert with mmOfPt when they compare against template
            // sizes.
            p.pt = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
            for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
                const auto w = it.next();
                // pdftotext counts y down from the top, so these corners already match the
                // top-left origin that Word::mm promises.
                const QPointF from(mmOfPt(w.captured(1).toDouble()), mmOfPt(w.captured(2).toDouble()));
                const QPointF to(mmOfPt(w.captured(3).toDouble()), mmOfPt(w.captured(4).toDouble()));
                p.words.append({w.captured(5), QRectF(from, to)});
            }
            pages.append(p);
        }
        return pages;
    }

    // The page as an image at 254 dpi: pixel (x, y) covers x/10 … (x+1)/10 mm.
    QImage raster(const QString &pdf, int page)
    {
        // Every call writes the same base name, so each raster replaces the previous one. The
        // image is loaded before this returns, so that is harmless.
        const QString base = m_dir.filePath(QStringLiteral("raster"));
        // -f and -l with the same number render a single page, counted from 1. -singlefile stops
        // pdftoppm from adding a page suffix, so the file is exactly base + ".png".
        run("pdftoppm", {"-r", "254", "-f", QString::number(page), "-l", QString::number(page), "-singlefile",
                         "-png", pdf, base});
        // If pdftoppm failed, this yields a null image; inkMm then finds nothing and linesDown
        // returns an empty list. RGB32 gives plain QRgb values for the match predicates.
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }

    // A pixel counts as ink when its grey level is below 160 out of 255, so pale anti-aliased
    // fringes lighter than that are ignored.
    static bool dark(QRgb p) { return qGray(p) < 160; }

    // Bounding box in mm of the pixels inside `areaMm` that match.
    static QRectF inkMm(const QImage &image, const QRectF &areaMm, bool (*match)(QRgb) = dark)
    {
        // Millimetres become pixels by multiplying by ten and truncating: 20.53 mm becomes pixel
        // 205. Intersecting with the image keeps an area that runs past the page to existing
        // pixels only.
        const QRect area = QRect(QPoint(int(areaMm.left() * 10), int(areaMm.top() * 10)),
                                 QPoint(int(areaMm.right() * 10), int(areaMm.bottom() * 10)))
                               .intersected(image.rect());
        // Sentinels: right stays -1 exactly when no pixel matched.
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (match(image.pixel(x, y))) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        // No match gives a null QRectF; callers compare it with QRectF() or test isNull().
        if (right < 0)
            return {};
        // The +1 makes the far edges exclusive. A single matching pixel at (200, 300) gives
        // 20.0…20.1 mm across and 30.0…30.1 mm down.
        return QRectF(QPointF(left / 10.0, top / 10.0), QPointF((right + 1) / 10.0, (bottom + 1) / 10.0));
    }

    // Runs of dark pixels down the column at xMm: one per horizontal line crossed.
    static QList<double> linesDown(const QImage &image, double xMm, double fromMm, double toMm)
    {
        // Records the top of each dark run. Three dark pixels starting at y = 180 give one entry,
        // 18.0 mm.
        QList<double> lines;
        bool inLine = false;
        const int x = int(xMm * 10);
        // Stops at toMm or at the image's last row, whichever comes first. Only y is bounded; the
        // column x is used as given.
        for (int y = int(fromMm * 10); y < int(toMm * 10) && y < image.height(); ++y) {
            const bool d = dark(image.pixel(x, y));
            if (d && !inLine)
                lines.append(y / 10.0);
            // Remembers whether the previous pixel was dark, so a rule several pixels thick is
            // counted once.
            inLine = d;
        }
        return lines;
    }

    // Positions and sizes are given in millimetres and stored in template units by dividing by
    // kMmPerPixel. frame is written straight into frame.sides, and 0 leaves the memo without a
    // frame.
    static TReportObject memo(const QString &name, double leftMm, double topMm, double widthMm,
                              double heightMm, const QString &text, int frame = 0)
    {
        TReportObject o;
        o.kind = TObjectKind::Memo;
        o.name = name;
        o.left = leftMm / kMmPerPixel;
        o.top = topMm / kMmPerPixel;
        o.width = widthMm / kMmPerPixel;
        o.height = heightMm / kMmPerPixel;
        o.text = text;
        o.frame.sides = frame;
        return o;
    }
    // Every band gets a width of 200 mm. Only MasterData bands are bound to data set "d", the set
    // rows() fills.
    static TReportBand band(TBandKind kind, const QString &name, double topMm, double heightMm)
    {
        TReportBand b;
        b.kind = kind;
        b.name = name;
        b.top = topMm / kMmPerPixel;
        b.height = heightMm / kMmPerPixel;
        b.width = 200 / kMmPerPixel;
        if (kind == TBandKind::MasterData)
            b.dataSetName = "d";
        return b;
    }
    // Paper sizes and margins are stored in millimetres without conversion, unlike band and object
    // geometry. One margin value applies to all four sides.
    static TReportPage paper(double width, double height, double margin = 10)
    {
        TReportPage page;
        page.isReportPage = true;
        page.paperWidth = width;
        page.paperHeight = height;
        page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = margin;
        return page;
    }
    // A report with exactly one page.
    static TReport reportOf(const TReportPage &page)
    {
        TReport report;
        report.pages.append(page);
        return report;
    }
    // Row i (from 1) has dSubTotal 0.1 × i. So seven rows sum to 2.8, rows 1–5 to 1.5, and rows
    // 6–7 to 1.3.
    static TReportData rows(int count)
    {
        TReportData data;
        // Creates set "d" even when count is 0, so the band finds an empty set rather than a
        // missing one.
        data.dataSets["d"];
        for (int i = 1; i <= count; ++i)
            data.dataSets["d"].append(QVariantMap{{"dIndex", i},
                                                  {"dProduct", QString("row%1").arg(i)},
                                                  {"dSubTotal", 0.1 * i},
                                                  {"mCustomerName", "王五"}});
        return data;
    }

    // A ruled table on a 100 × 100 mm page: header, rows of 8 mm (framed cells),
    // footer with totals, page footer with the page's total.
    static TReport tableReport(int fixedRows)
    {
        // Band tops of 10, 20, 30 and 50 mm only set the order. fixedRows 0 leaves the data band
        // free, so rows are not padded to a count.
        TReportPage page = paper(100, 100);
        TReportBand header = band(TBandKind::Header, "Header1", 10, 8);
        header.objects << memo("mmHeadCell", 0, 0, 60, 8, "品名");
        TReportBand data = band(TBandKind::MasterData, "MasterData1", 20, 8);
        data.fixedRowCount = fixedRows;
        // Framed with value 15 and right-aligned. These framed cells are what linesDown reads as
        // horizontal rules.
        TReportObject cell = memo("mmCell", 0, 0, 60, 8, "[d.\"dProduct\"]", 15);
        cell.hAlign = THAlign::Right;
        data.objects << cell;
        TReportBand footer = band(TBandKind::Footer, "Footer1", 30, 8);
        // COUNT and SUM both name MasterData1. #n0.00 formats the sum with two decimals, giving
        // "2.80" rather than "2.8".
        footer.objects << memo("mmTotal", 0, 0, 80, 8,
                               "共[COUNT(MasterData1)]行 合计[SUM(<d.\"dSubTotal\">, MasterData1) #n0.00]");
        // Same SUM expression as the footer's, but in a page footer. fixedRowsPrintRuledAndTotals
        // expects it to total only the rows on its own page.
        TReportBand pageFooter = band(TBandKind::PageFooter, "PageFooter1", 50, 8);
        pageFooter.objects << memo("mmPageTotal", 0, 0, 80, 8,
                                   "小计[SUM(<d.\"dSubTotal\">, MasterData1) #n0.00]");
        page.bands << pageFooter << footer << data << header; // Top decides the order, not the list
        return reportOf(page);
    }

    // Files share one directory, so data rows that reuse a name overwrite each other's PDFs.
    QString pdfPath(const QString &name) const { return m_dir.filePath(name + ".pdf"); }

private Q_SLOTS:
    void initTestCase()
    {
        // If this fails, no test can write files. The QSKIP below, issued from initTestCase, skips
        // every test in the class.
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("poppler-utils are not installed");
    }

    // Each row gives a paper size, a landscape flag and a printer offset in millimetres. The
    // offset is expected to move every printed position by that amount.
    void memoLandsWhereTheTemplatePutsIt_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("offsetX");
        QTest::addColumn<double>("offsetY");
        QTest::newRow("A4") << 210.0 << 297.0 << false << 0.0 << 0.0;
        QTest::newRow("continuous 241 x 93.1") << 241.0 << 93.1 << false << 0.0 << 0.0;
        // With landscape set, the PDF is still expected to be 297 wide by 210 tall, the sizes as
        // written here.
        QTest::newRow("A4 landscape") << 297.0 << 210.0 << true << 0.0 << 0.0;
        QTest::newRow("printer offset") << 241.0 << 139.7 << false << 2.5 << -1.5;
    }
    void memoLandsWhereTheTemplatePutsIt()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, landscape);
        QFETCH(double, offsetX);
        QFETCH(double, offsetY);
        // Margins 12 / 8 mm, a 5 mm title, then the data band holding the memo:
        // 12 + 18 = 30 mm across, 8 + 5 + 7 = 20 mm down.
        TReportPage page = paper(width, height);
        page.landscape = landscape;
        page.leftMargin = 12;
        page.topMargin = 8;
        // The title has no objects but still takes its 5 mm ahead of the data band.
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 5);
        TReportBand data = band(TBandKind::MasterData, "MasterData1", 20, 15);
        TReportObject box = memo("mmBox", 18, 7, 40, 8, "[d.\"dProduct\"]送货单", 15);
        // Zero gaps put the text at the frame's corner. The alignment test shows the default gaps
        // of 0.53 mm across and 0.26 mm down.
        box.gapX = box.gapY = 0;
        data.objects << box;
        page.bands << title << data;

        TRenderOptions options;
        options.offsetX = offsetX;
        options.offsetY = offsetY;
        // The data tag names the file, so each row writes its own PDF, for example "A4.pdf".
        const QString pdf = pdfPath(QTest::currentDataTag());
        // One data part holding one row, so the memo prints once.
        const TRenderResult result = RenderReportToPdf(reportOf(page), {rows(1)}, pdf, options);
        QVERIFY2(result.ok(), qPrintable(result.failure));
        QCOMPARE(result.pageCount, 1);
        // An empty firstError means no expression in the report failed.
        QCOMPARE(result.firstError, QString());

        const QList<PdfPage> pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        // The paper as the template gives it (PDF sizes are whole points).
        QVERIFY2(qAbs(mmOfPt(pages[0].pt.width()) - width) < 0.36,
                 qPrintable(QString::number(pages[0].pt.width())));
        QVERIFY(qAbs(mmOfPt(pages[0].pt.height()) - height) < 0.36);

        // The frame's outer edge: half a line width (0.13 mm) outside the box.
        const QRectF ink = inkMm(raster(pdf, 1), QRectF(0, 0, width, height));
        // Expected corners: 30 + offsetX across and 20 + offsetY down, with the far corner at 70
        // and 28 (box 40 × 8). The 0.3 mm allowance is three pixels, covering the 0.13 mm half
        // line and raster rounding.
        QVERIFY2(qAbs(ink.left() - (30 + offsetX)) <= 0.3, qPrintable(QString::number(ink.left())));
        QVERIFY2(qAbs(ink.top() - (20 + offsetY)) <= 0.3, qPrintable(QString::number(ink.top())));
        QVERIFY(qAbs(ink.right() - (70 + offsetX)) <= 0.3);
        QVERIFY(qAbs(ink.bottom() - (28 + offsetY)) <= 0.3);

        // The text starts at the box's corner (no gaps), Chinese included.
        QCOMPARE(pages[0].words.size(), 1);
        QCOMPARE(pages[0].words[0].text, QString("row1送货单"));
        QVERIFY2(qAbs(pages[0].words[0].mm.left() - (30 + offsetX)) <= 0.3,
                 qPrintable(QString::number(pages[0].words[0].mm.left())));
        QVERIFY2(qAbs(pages[0].words[0].mm.top() - (20 + offsetY)) <= 0.3,
                 qPrintable(QString::number(pages[0].words[0].mm.top())));
    }

    // Turning a 241 × 93.1 mm page swaps its paper: the PDF comes out 93.1 mm wide and 241 mm
    // tall. ReportPageLayout then reports Landscape in FullPageMode.
    void turningAPageSwapsItsPaper()
    {
        TReportPage page = paper(241, 93.1);
        SetPageOrientation(page, true);
        const QString pdf = pdfPath("turned");
        // A page with no bands and an empty data part still renders one page.
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        const QList<PdfPage> pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(qAbs(mmOfPt(pages[0].pt.width()) - 93.1) < 0.36);
        QVERIFY(qAbs(mmOfPt(pages[0].pt.height()) - 241) < 0.36);
        QCOMPARE(ReportPageLayout(page).orientation(), QPageLayout::Landscape);
        QCOMPARE(ReportPageLayout(page).mode(), QPageLayout::FullPageMode);
    }

    // titleBeforeHeader decides whether the report title or the page header opens page 1.
    // printOnFirstPage false drops the page header from page 1. In every row, Child1 follows each
    // MasterData1, and the invisible summary never appears.
    void bandOrder_data()
    {
        QTest::addColumn<bool>("titleBeforeHeader");
        QTest::addColumn<bool>("headerOnFirstPage");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("title first") << true << true
                                     << QStringList{"ReportTitle1",   "PageHeader1", "Header1", "MasterData1",
                                                    "Child1",         "MasterData1", "Child1",  "Footer1",
                                                    "ReportSummary1", "PageFooter1"};
        QTest::newRow("page header first")
            << false << true
            << QStringList{"PageHeader1", "ReportTitle1", "Header1", "MasterData1",    "Child1",
                           "MasterData1", "Child1",       "Footer1", "ReportSummary1", "PageFooter1"};
        QTest::newRow("no page header on page 1")
            << true << false
            << QStringList{"ReportTitle1", "Header1", "MasterData1",    "Child1",     "MasterData1",
                           "Child1",       "Footer1", "ReportSummary1", "PageFooter1"};
    }
    void bandOrder()
    {
        QFETCH(bool, titleBeforeHeader);
        QFETCH(bool, headerOnFirstPage);
        QFETCH(QStringList, expected);
        TReportPage page = paper(210, 297);
        page.titleBeforeHeader = titleBeforeHeader;
        TReportBand pageHeader = band(TBandKind::PageHeader, "PageHeader1", 30, 5);
        pageHeader.printOnFirstPage = headerOnFirstPage;
        TReportBand data = band(TBandKind::MasterData, "MasterData1", 60, 5);
        // The child is linked to its data band by name, not by position in the list.
        data.child = "Child1";
        // The lowest top of all and visible = false: its absence from every expected list shows
        // that hidden bands are not placed.
        TReportBand hidden = band(TBandKind::ReportSummary, "Hidden", 1, 5);
        hidden.visible = false;
        // Listed out of order: the kinds and Top decide.
        page.bands << band(TBandKind::PageFooter, "PageFooter1", 0, 5)
                   << band(TBandKind::Child, "Child1", 70, 3) << hidden
                   << band(TBandKind::ReportSummary, "ReportSummary1", 90, 5)
                   << band(TBandKind::Footer, "Footer1", 80, 5) << data
                   << band(TBandKind::Header, "Header1", 50, 5) << pageHeader
                   << band(TBandKind::ReportTitle, "ReportTitle1", 40, 5);
        const TReport report = reportOf(page);
        // Layout only, no rendering; two rows make MasterData1 and Child1 appear twice.
        const TReportLayout layout = LayoutReport(report, rows(2));
        QCOMPARE(layout.pages.size(), 1);
        QStringList names;
        for (const TPlacedBand &placed : layout.pages[0].bands)
            names << placed.band->name;
        QCOMPARE(names, expected);
        // The child follows its row and stands on the same data row.
        QCOMPARE(layout.pages[0].bands[names.indexOf("Child1")].rows.value("d"), 0);
        QCOMPARE(layout.pages[0].bands[names.lastIndexOf("Child1")].rows.value("d"), 1);
    }

    void layout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<bool>("reprint");
        // Per page: how many data rows and how many empty rows.
        QTest::addColumn<QList<int>>("dataRows");
        QTest::addColumn<QList<int>>("blankRows");
        QTest::addColumn<QList<bool>>("headers");
        // 100 mm page, 10 mm margins, 8 mm page footer: 72 mm for header, rows and footer.
        QTest::newRow("fixed 5, 7 rows")
            << 7 << 5 << false << QList<int>{5, 2} << QList<int>{0, 3} << QList<bool>{true, true};
        QTest::newRow("fixed 5, exactly 10 rows")
            << 10 << 5 << false << QList<int>{5, 5} << QList<int>{0, 0} << QList<bool>{true, true};
        // With no rows but a fixed count, one page of five blank rows still prints, header and
        // footer included.
        QTest::newRow("fixed 5, no rows")
            << 0 << 5 << false << QList<int>{0} << QList<int>{5} << QList<bool>{true};
        QTest::newRow("fixed 3, 2 rows")
            << 2 << 3 << false << QList<int>{2} << QList<int>{1} << QList<bool>{true};
        // Header 8 + 7 rows of 8 = 64; the 8th row does not fit beside it.
        QTest::newRow("free, 12 rows, header once")
            << 12 << 0 << false << QList<int>{8, 4} << QList<int>{0, 0} << QList<bool>{true, false};
        QTest::newRow("free, 12 rows, header repeated")
            << 12 << 0 << true << QList<int>{8, 4} << QList<int>{0, 0} << QList<bool>{true, true};
        // Free and empty: one page with neither header nor footer, only the page footer.
        QTest::newRow("free, no rows")
            << 0 << 0 << false << QList<int>{0} << QList<int>{0} << QList<bool>{false};
    }
    void layout()
    {
        QFETCH(int, count);
        QFETCH(int, fixed);
        QFETCH(bool, reprint);
        QFETCH(QList<int>, dataRows);
        QFETCH(QList<int>, blankRows);
        QFETCH(QList<bool>, headers);
        TReport report = tableReport(fixed);
        TReportPage &page = report.pages[0];
        // reprintOnNewPage on the header decides whether page 2 gets the header again.
        for (TReportBand &b : page.bands)
            if (b.kind == TBandKind::Header)
                b.reprintOnNewPage = reprint;
        const TReportData data = rows(count);
        const TReportLayout layout = LayoutReport(report, data);
        QCOMPARE(layout.firstError, QString());
        QCOMPARE(layout.pages.size(), dataRows.size());

        int nextRow = 0;
        for (qsizetype p = 0; p < layout.pages.size(); ++p) {
            int dataCount = 0, blankCount = 0;
            bool header = false, footer = false, pageFooter = false;
            // Running top in millimetres, starting at the 10 mm top margin, where the first band
            // must sit.
            double y = 10;
            for (const TPlacedBand &placed : layout.pages[p].bands) {
                const TBandKind kind = placed.band->kind;
                if (kind == TBandKind::PageFooter) {
                    // The page footer sits on the bottom margin: 100 − 10 − 8 = 82 mm.
                    QCOMPARE(placed.y, 100 - 10 - 8.0);
                    pageFooter = true;
                    continue;
                }
                // Bands follow each other from the top margin and stay above the page footer.
                QVERIFY(qAbs(placed.y - y) < 1e-6);
                // The band height goes back to millimetres, so y is the next band's expected top.
                y += placed.band->height * kMmPerPixel;
                // Every band must end by 82 mm, the page footer's top.
                QVERIFY(y <= 82 + 1e-6);
                QCOMPARE(placed.x, 10.0);
                if (kind == TBandKind::Header) {
                    // A header may only come before any data or blank row on its page.
                    QVERIFY(dataCount == 0 && blankCount == 0);
                    header = true;
                } else if (kind == TBandKind::MasterData && placed.blank) {
                    // Blank rows stand on no data row, marked by -1.
                    QCOMPARE(placed.rows.value("d"), -1);
                    ++blankCount;
                } else if (kind == TBandKind::MasterData) {
                    // Blank rows come only after all of a page's data rows.
                    QCOMPARE(blankCount, 0);
                    QCOMPARE(placed.rows.value("d"), nextRow++); // every row once, in order
                    QCOMPARE(placed.line, nextRow);
                    ++dataCount;
                } else if (kind == TBandKind::Footer) {
                    footer = true;
                }
            }
            QCOMPARE(dataCount, dataRows[p]);
            QCOMPARE(blankCount, blankRows[p]);
            QCOMPARE(header, headers[p]);
            // The footer prints only on the last page, and only when there were rows or a fixed
            // count to pad; "free, no rows" has none.
            QCOMPARE(footer, p == layout.pages.size() - 1 && (count > 0 || fixed > 0));
            QVERIFY(pageFooter);
        }
        // Together with the in-order check above, every row was placed exactly once.
        QCOMPARE(nextRow, count);
    }

    // A layout that would run to more pages or bands than any note has stops,
    // saying so, instead of taking gigabytes.
    void layoutStopsAtItsLimits_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("objects"); // on each band
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("fixedRowCount");
        QTest::addColumn<double>("heightMm");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("placed");
        QTest::addColumn<QString>("error");
        // Each 200 mm row is taller than the page, so every row goes on its own page. Layout stops
        // at kMaxLayoutPages with the page-limit message.
        QTest::newRow("rows taller than the page")
            << 1 << 0 << kMaxBandRows << 0 << 200.0 << kMaxLayoutPages << kMaxLayoutPages << "超过 1000 页";
        // A huge RowCount is cut to kMaxBandRows without any error. Zero-height rows all fit on
        // one page.
        QTest::newRow("row count beyond the limit")
            << 1 << 0 << 2000000000 << 0 << 0.0 << 1 << kMaxBandRows << "";
        // Padding by fixedRowCount is cut the same way.
        QTest::newRow("padding beyond the limit")
            << 1 << 0 << 0 << 2000000000 << 0.0 << 1 << kMaxBandRows << "";
        // 50 bands of kMaxBandRows rows each stop once kMaxLayoutItems bands are placed, with the
        // bands-and-objects message.
        QTest::newRow("many bands of many rows")
            << 50 << 0 << kMaxBandRows << 0 << 0.0 << 1 << kMaxLayoutItems << "超过 200000 个数据带和对象";
        // Each row's band counts together with its 99 objects, 100 items per row. So
        // kMaxLayoutItems / 100 rows are placed.
        QTest::newRow("rows of many objects") << 1 << 99 << kMaxBandRows << 0 << 0.0 << 1
                                              << kMaxLayoutItems / 100 << "超过 200000 个数据带和对象";
    }
    void layoutStopsAtItsLimits()
    {
        QFETCH(int, bands);
        QFETCH(int, objects);
        QFETCH(int, rowCount);
        QFETCH(int, fixedRowCount);
        QFETCH(double, heightMm);
        QFETCH(int, pages);
        QFETCH(int, placed);
        QFETCH(QString, error);
        TReportPage page = paper(100, 100);
        for (int i = 0; i < bands; ++i) {
            // The band index doubles as the top in millimetres, which keeps the bands in list
            // order.
            TReportBand data = band(TBandKind::MasterData, QString("MasterData%1").arg(i), i, heightMm);
            data.dataSetName.clear(); // RowCount rows without a data set
            data.rowCount = rowCount;
            data.fixedRowCount = fixedRowCount;
            for (int o = 0; o < objects; ++o)
                data.objects << memo(QString("m%1").arg(o), 0, 0, 1, 1, "x");
            page.bands << data;
        }
        // Empty data: the rows come only from RowCount and FixedRowCount.
        const TReportLayout layout = LayoutReport(reportOf(page), TReportData());
        QCOMPARE(layout.pages.size(), pages);
        qsizetype count = 0;
        // Counts placed bands only; objects are not part of this count.
        for (const TLayoutPage &p : layout.pages)
            count += p.bands.size();
        QCOMPARE(count, placed);
        // An empty expected message means no error at all; otherwise the error must contain it.
        QVERIFY2(error.isEmpty() ? layout.firstError.isEmpty() : layout.firstError.contains(error),
                 qPrintable(layout.firstError));
    }

    void fixedRowsPrintRuledAndTotals()
    {
        const QString pdf = pdfPath("fixed");
        // Seven rows with a fixed count of 5: two pages, rows 1–5 then rows 6–7 plus three blank
        // rows.
        const TRenderResult result = RenderReportToPdf(tableReport(5), {rows(7)}, pdf);
        QVERIFY2(result.ok(), qPrintable(result.failure));
        QCOMPARE(result.firstError, QString());
        QCOMPARE(result.pageCount, 2);
        const QList<PdfPage> pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].text().contains("row5"));
        QVERIFY(!pages[0].text().contains("row6"));
        QVERIFY(pages[1].text().contains("row6"));
        QVERIFY(pages[1].text().contains("row7"));
        QVERIFY(!pages[1].text().contains("row1 "));
        // Totals: the footer over all rows, each page footer over its page's rows.
        QVERIFY2(pages[0].text().contains("小计1.50"), qPrintable(pages[0].text()));
        QVERIFY2(pages[1].text().contains("小计1.30"), qPrintable(pages[1].text()));
        QVERIFY2(pages[1].text().contains("共7行 合计2.80"), qPrintable(pages[1].text()));
        // The footer's total appears only on the last page.
        QVERIFY(!pages[0].text().contains("合计"));

        // Five ruled rows on both pages, the empty ones included: six lines from
        // 18 mm down in 8 mm steps, and nothing below the table.
        for (int p = 1; p <= 2; ++p) {
            // The column at 10.4 mm lies right of the cells' left rule (about 9.87…10.13 mm), so
            // only horizontal rules register. Adjacent cells share an edge, so each boundary
            // counts once.
            const QList<double> lines = linesDown(raster(pdf, p), 10.4, 12, 88);
            QCOMPARE(lines.size(), 6);
            for (int i = 0; i < 6; ++i)
                QVERIFY2(qAbs(lines[i] - (18 + 8 * i)) <= 0.3, qPrintable(QString::number(lines[i])));
        }
    }

    // expectedYCentre is a code as well as a value: a positive number is the expected ink centre,
    // -1 means top alignment and -2 means bottom alignment.
    void alignment_data()
    {
        QTest::addColumn<int>("hAlign");
        QTest::addColumn<int>("vAlign");
        QTest::addColumn<bool>("rightEdge"); // else left edge, or centre when hAlign is centre
        QTest::addColumn<double>("expectedX");
        QTest::addColumn<double>("expectedYCentre");
        // The box: 20 … 80 mm across, 20 … 40 mm down, gaps 0.53 / 0.26 mm.
        QTest::newRow("left top") << int(THAlign::Left) << int(TVAlign::Top) << false << 20.53 << -1.0;
        // Right edge: 80 − 0.53 = 79.47 mm.
        QTest::newRow("right top") << int(THAlign::Right) << int(TVAlign::Top) << true << 79.47 << -1.0;
        // Centre: (20 + 80) / 2 = 50 across and (20 + 40) / 2 = 30 down.
        QTest::newRow("centre centre")
            << int(THAlign::Center) << int(TVAlign::Center) << false << 50.0 << 30.0;
        QTest::newRow("left bottom") << int(THAlign::Left) << int(TVAlign::Bottom) << false << 20.53 << -2.0;
    }
    void alignment()
    {
        QFETCH(int, hAlign);
        QFETCH(int, vAlign);
        QFETCH(bool, rightEdge);
        QFETCH(double, expectedX);
        QFETCH(double, expectedYCentre);
        // With 10 mm margins, the memo at (10, 10) inside the title lands on the page at 20…80 by
        // 20…40 mm.
        TReportPage page = paper(100, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        TReportObject text = memo("mmText", 10, 10, 60, 20, "合计金额");
        text.hAlign = THAlign(hAlign);
        text.vAlign = TVAlign(vAlign);
        title.objects << text;
        page.bands << title;
        const QString pdf = pdfPath("align");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        const QList<Word> words = pdfPages(pdf).value(0).words;
        QCOMPARE(words.size(), 1);
        QCOMPARE(words[0].text, QString("合计金额"));
        const QRectF box = words[0].mm;
        // Picks the edge this row positions: the centre for centred text, otherwise the right or
        // left edge.
        const double x = THAlign(hAlign) == THAlign::Center ? box.center().x()
                         : rightEdge                        ? box.right()
                                                            : box.left();
        QVERIFY2(qAbs(x - expectedX) <= 0.3, qPrintable(QString::number(x)));
        // Vertically the glyphs' ink counts (text boxes include the font's line gap).
        const QRectF ink = inkMm(raster(pdf, 1), QRectF(20, 20, 60, 20));
        if (expectedYCentre > 0)
            QVERIFY2(qAbs(ink.center().y() - expectedYCentre) <= 0.5,
                     qPrintable(QString::number(ink.center().y())));
        else if (expectedYCentre == -1.0)
            QVERIFY2(ink.top() >= 20.2 && ink.top() <= 21.2, qPrintable(QString::number(ink.top())));
        else
            QVERIFY2(ink.bottom() <= 39.8 && ink.bottom() >= 38.5, qPrintable(QString::number(ink.bottom())));
    }

    // lines is the number of distinct text rows, and printed is every character pdftotext finds,
    // concatenated.
    void wordWrap_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<double>("height"); // mm
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("printed");
        QTest::newRow("wraps") << true << true << 20.0 << 3 << "甲乙丙丁戊己庚辛";
        QTest::newRow("one line, not clipped") << false << false << 20.0 << 1 << "甲乙丙丁戊己庚辛";
        // A clipped memo (the default) prints nothing beyond its box.
        QTest::newRow("one line, clipped") << false << true << 20.0 << 1 << "甲乙丙";
        // A 9 mm box fits two lines of three characters, so only six characters print.
        QTest::newRow("wraps, two lines high") << true << true << 9.0 << 2 << "甲乙丙丁戊己";
    }
    void wordWrap()
    {
        QFETCH(bool, wrap);
        QFETCH(bool, clipped);
        QFETCH(double, height);
        QFETCH(int, lines);
        QFETCH(QString, printed);
        TReportPage page = paper(100, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        // Eight characters of about 3.4 mm in a box 12 mm wide: three per line.
        TReportObject text = memo("mmText", 10, 5, 12, height, "甲乙丙丁戊己庚辛");
        text.wordWrap = wrap;
        text.clipped = clipped;
        title.objects << text;
        page.bands << title;
        const QString pdf = pdfPath("wrap");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        QSet<int> rowsOfText;
        QString all;
        // The memo at (10, 5) inside the title, on the page after the 10 mm margins.
        const QRectF box(20, 15, 12, height); // the memo on the page, inside its margins
        for (const Word &w : pdfPages(pdf).value(0).words) {
            // Rounding each word's top to whole millimetres puts words from one text line into one
            // set entry.
            rowsOfText.insert(qRound(w.mm.top()));
            all += w.text;
            // Across, the glyphs stay inside; down, the font's full ascent and
            // descent (pdftotext's box) reach a little beyond the line.
            if (clipped)
                QVERIFY2(w.mm.left() >= box.left() - 0.1 && w.mm.right() <= box.right() + 0.1 &&
                             box.contains(w.mm.center()),
                         qPrintable(QString("%1 at %2…%3, %4…%5 mm")
                                        .arg(w.text)
                                        .arg(w.mm.left())
                                        .arg(w.mm.right())
                                        .arg(w.mm.top())
                                        .arg(w.mm.bottom())));
        }
        QCOMPARE(all, printed);
        QCOMPARE(rowsOfText.size(), lines);
    }

    // Each expected rectangle is a 0.3 mm stroke centred on its side, reaching 0.15 mm past both
    // ends. The left side covers 19.85…20.15 across and 19.85…30.15 down.
    void frameSides_data()
    {
        QTest::addColumn<int>("sides");
        QTest::addColumn<QRectF>("expected"); // mm; the box is 20, 20, 40 × 10
        QTest::newRow("left") << int(FrameLeft) << QRectF(19.85, 19.85, 0.3, 10.3);
        QTest::newRow("right") << int(FrameRight) << QRectF(59.85, 19.85, 0.3, 10.3);
        QTest::newRow("top") << int(FrameTop) << QRectF(19.85, 19.85, 40.3, 0.3);
        QTest::newRow("bottom") << int(FrameBottom) << QRectF(19.85, 29.85, 40.3, 0.3);
        // No sides and no text leave the page with no ink at all.
        QTest::newRow("none") << 0 << QRectF();
    }
    void frameSides()
    {
        QFETCH(int, sides);
        QFETCH(QRectF, expected);
        TReportPage page = paper(100, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        // Empty text, so the frame is the only ink.
        title.objects << memo("mmBox", 10, 10, 40, 10, QString(), sides);
        page.bands << title;
        const QString pdf = pdfPath("frame");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        const QRectF ink = inkMm(raster(pdf, 1), QRectF(0, 0, 100, 60));
        if (expected.isNull()) {
            QVERIFY(ink.isNull());
            return;
        }
        QVERIFY2(
            qAbs(ink.left() - expected.left()) <= 0.2 && qAbs(ink.top() - expected.top()) <= 0.2 &&
                qAbs(ink.width() - expected.width()) <= 0.25 &&
                qAbs(ink.height() - expected.height()) <= 0.25,
            qPrintable(
                QString("%1,%2 %3x%4").arg(ink.left()).arg(ink.top()).arg(ink.width()).arg(ink.height())));
    }

    // variant serves both kinds: 1 means diagonal for a line, otherwise it is cast to TShapeKind.
    // A null emptyAt skips the interior check.
    void linesAndShapes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("variant"); // diagonal for lines, TShapeKind for shapes
        QTest::addColumn<QSizeF>("size"); // mm, placed at (20, 20)
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<QPointF>("emptyAt"); // a point inside the box left white
        const int line = int(TObjectKind::Line), shape = int(TObjectKind::Shape);
        // A zero-height line is drawn as a horizontal rule 0.3 mm thick, centred on 20 mm.
        QTest::newRow("horizontal line")
            << line << 0 << QSizeF(30, 0) << QRectF(20, 19.85, 30, 0.3) << QPointF();
        QTest::newRow("vertical line")
            << line << 0 << QSizeF(0, 15) << QRectF(19.85, 20, 0.3, 15) << QPointF();
        // The line at x = 45 mm runs from top-left to bottom-right, at y = 20 + 15 × 25 / 30 =
        // 32.5 mm. So (45, 22) stays white; a line from bottom-left to top-right would pass near y
        // = 22.5 there.
        QTest::newRow("diagonal line")
            << line << 1 << QSizeF(30, 15) << QRectF(20, 20, 30, 15) << QPointF(45, 22);
        // The centre point (35, 27.5) stays white, so the rectangle is drawn as an outline.
        QTest::newRow("rectangle") << shape << int(TShapeKind::Rectangle) << QSizeF(30, 15)
                                   << QRectF(19.85, 19.85, 30.3, 15.3) << QPointF(35, 27.5);
        // (21, 21) is inside the box but outside the ellipse, so it stays white.
        QTest::newRow("ellipse") << shape << int(TShapeKind::Ellipse) << QSizeF(30, 15)
                                 << QRectF(19.85, 19.85, 30.3, 15.3) << QPointF(21, 21);
    }
    void linesAndShapes()
    {
        QFETCH(int, kind);
        QFETCH(int, variant);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, expected);
        QFETCH(QPointF, emptyAt);
        TReportPage page = paper(100, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        TReportObject object;
        object.kind = TObjectKind(kind);
        object.name = "Drawn";
        // 10 mm inside the title band; on the page that is (20, 20) after the margins.
        object.left = object.top = 10 / kMmPerPixel;
        object.width = size.width() / kMmPerPixel;
        object.height = size.height() / kMmPerPixel;
        object.diagonal = variant == 1;
        object.shape = TShapeKind(variant);
        title.objects << object;
        page.bands << title;
        const QString pdf = pdfPath("drawn");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        const QImage image = raster(pdf, 1);
        const QRectF ink = inkMm(image, QRectF(0, 0, 100, 60));
        QVERIFY2(
            qAbs(ink.left() - expected.left()) <= 0.25 && qAbs(ink.top() - expected.top()) <= 0.25 &&
                qAbs(ink.width() - expected.width()) <= 0.3 && qAbs(ink.height() - expected.height()) <= 0.3,
            qPrintable(
                QString("%1,%2 %3x%4").arg(ink.left()).arg(ink.top()).arg(ink.width()).arg(ink.height())));
        if (!emptyAt.isNull())
            QVERIFY(!dark(image.pixel(int(emptyAt.x() * 10), int(emptyAt.y() * 10))));
    }

    void pdfTextReadsAsPrinted()
    {
        // Characters whose glyphs the CJK fonts share with radicals.
        QCOMPARE(IdeographForLookAlike(0x2F08), char32_t(0x4EBA)); // ⼈ → 人
        QCOMPARE(IdeographForLookAlike(0x2EDA), char32_t(0x9875)); // ⻚ → 页
        // Characters without a look-alike mapping come back unchanged.
        QCOMPARE(IdeographForLookAlike('A'), char32_t('A'));
        TReportPage page = paper(100, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        TReportObject sans = memo("mmSans", 0, 0, 90, 8, "客户 金额 人民币 小计 第1页 长门马 No.12");
        // Same text as the first memo. parentFont = false makes the memo use its own font, so both
        // fonts must extract to the same characters.
        TReportObject serif = memo("mmSerif", 0, 10, 90, 8, "客户 金额 人民币 小计 第1页 长门马 No.12");
        serif.parentFont = false;
        serif.font.name = "宋体";
        title.objects << sans << serif;
        page.bands << title;
        const QString pdf = pdfPath("text");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        QProcess process;
        process.start("pdftotext", {pdf, "-"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QString()); // the appended update reads cleanly
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QString("客户 金额 人民币 小计 第1页 长门马 No.12"));
        QCOMPARE(lines.value(1), QString("客户 金额 人民币 小计 第1页 长门马 No.12"));
    }

    void evaluationErrorPrintsEmpty()
    {
        TReportPage page = paper(100, 50);
        TReportBand data = band(TBandKind::MasterData, "MasterData1", 10, 10);
        // Foo fails to evaluate. Its bracketed expression prints as nothing, while the literal A
        // and B around it stay, giving "AB" on each row.
        data.objects << memo("mmBad", 0, 0, 40, 8, "A[Foo(<d.\"dIndex\">)]B")
                     << memo("mmGood", 45, 0, 40, 8, "[d.\"dProduct\"]");
        page.bands << data;
        const QString pdf = pdfPath("error");
        const TRenderResult result = RenderReportToPdf(reportOf(page), {rows(2)}, pdf);
        // An evaluation error does not fail the render; the error is reported through firstError
        // instead.
        QVERIFY(result.ok());
        QCOMPARE(result.pageCount, 1);
        // The error text starts with the memo's name and mentions the failing function.
        QVERIFY2(result.firstError.startsWith("mmBad") && result.firstError.contains("Foo"),
                 qPrintable(result.firstError));
        const QString text = pdfPages(pdf).value(0).text();
        // Two rows on one page, in row order: each row's bad memo, then its good one.
        QCOMPARE(text, QString("AB row1 AB row2"));
    }

    void failures()
    {
        // Nothing to print.
        TRenderResult result = RenderReportToPdf(TReport(), {TReportData()}, pdfPath("nothing"));
        // A report without pages fails, prints no page and leaves no file behind.
        QVERIFY(!result.ok());
        QCOMPARE(result.pageCount, 0);
        QVERIFY(!QFile::exists(pdfPath("nothing")));
        // A file that cannot be written.
        TReportPage page = paper(100, 50);
        // A target directory that does not exist makes the render fail.
        result = RenderReportToPdf(reportOf(page), {TReportData()}, "/nonexistent/dir/x.pdf");
        QVERIFY(!result.ok());
        // A data band naming a data set that is not there: printed without it, and said so.
        TReportBand data = band(TBandKind::MasterData, "MasterData1", 10, 10);
        data.dataSetName = "x";
        page.bands << data;
        result = RenderReportToPdf(reportOf(page), {rows(2)}, pdfPath("noset"));
        QVERIFY(result.ok());
        // The missing data set does not stop the render, but the error names it.
        QVERIFY(result.firstError.contains("x"));
    }

    // Three data parts rendered from one template into one PDF, one page per part. Each part
    // overrides the label memo's text, and only the second part overrides the logo's picture.
    void partsFollowEachOther()
    {
        TReportPage page = paper(120, 60);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 40);
        TReportObject logo;
        logo.kind = TObjectKind::Picture;
        logo.name = "PicLogo";
        logo.left = 5 / kMmPerPixel;
        logo.width = logo.height = 20 / kMmPerPixel;
        TReportObject lian = memo("mmLian", 90, 0, 6, 30, "第一联", 0);
        // Rotated 90 degrees inside a 6 × 30 mm box; the last part's check expects it to print
        // taller than wide.
        lian.rotation = 90;
        title.objects << logo << lian
                      << memo("mmPage", 30, 0, 50, 8,
                              "收货人[d.\"mCustomerName\"] 第[Page#]/[TotalPages#]张");
        page.bands << title;
        const TReport report = reportOf(page);

        QImage red(10, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QList<TReportData> parts;
        for (const QString &label : {QString("① 存根联"), QString("② 客户联"), QString("③ 财务联")}) {
            TReportData data = rows(1);
            // texts replace the memo's text by object name, here the label "mmLian".
            data.texts["mmLian"] = label;
            parts << data;
        }
        // Only the second part supplies a picture; the other parts leave the logo without one and
        // show no red.
        parts[1].pictures["PicLogo"] = red;
        const QString pdf = pdfPath("parts");
        const TRenderResult result = RenderReportToPdf(report, parts, pdf);
        QVERIFY(result.ok());
        QCOMPARE(result.pageCount, 3);
        const QList<PdfPage> pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 3);
        const QStringList labels = {"存根联", "客户联", "财务联"};
        for (int p = 0; p < 3; ++p) {
            // The circled number and the label are separate words; only the label is checked.
            QVERIFY2(pages[p].text().contains(labels[p]), qPrintable(pages[p].text()));
            // Each part counts its own pages.
            QVERIFY2(pages[p].text().contains("收货人王五 第1/1张"), qPrintable(pages[p].text()));
        }
        // The override picture fills the logo box on the second part only.
        auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
        // The logo on the page: 10 mm margin + 5 mm left = 15 across, 10 down, 20 mm square.
        const QRectF logoBox(15, 10, 20, 20);
        QCOMPARE(inkMm(raster(pdf, 1), logoBox, isRed), QRectF());
        const QRectF filled = inkMm(raster(pdf, 2), logoBox, isRed);
        QVERIFY(qAbs(filled.left() - 15) <= 0.2 && qAbs(filled.width() - 20) <= 0.3);
        // The vertical label: taller than wide, inside its box at the right.
        const QRectF label = inkMm(raster(pdf, 3), QRectF(99, 9, 8, 32));
        QVERIFY2(label.height() > 3 * label.width(),
                 qPrintable(QString("%1 x %2").arg(label.width()).arg(label.height())));
    }

    void picturesFit_data()
    {
        QTest::addColumn<bool>("stretched");
        QTest::addColumn<bool>("keepAspect");
        QTest::addColumn<bool>("center");
        QTest::addColumn<QRectF>("expected"); // mm, the box is at (10, 10), 40 × 30
        // The picture is 2:1, 76 × 38 pixels: 20 × 10 mm at 96 dpi.
        QTest::newRow("stretched") << true << false << false << QRectF(10, 10, 40, 30);
        // Keeping the aspect ratio, the full 40 mm width gives a 20 mm height, placed at the box
        // top.
        QTest::newRow("keep aspect") << true << true << false << QRectF(10, 10, 40, 20);
        // Centred, the 20 mm height sits (30 − 20) / 2 = 5 mm down: top 15.
        QTest::newRow("keep aspect centred") << true << true << true << QRectF(10, 15, 40, 20);
        // Natural size 20 × 10 centred in 40 × 30: 10 + 10 = 20 across and 10 + 10 = 20 down.
        QTest::newRow("natural size centred") << false << false << true << QRectF(20, 20, 20, 10);
        QTest::newRow("natural size at the corner") << false << false << false << QRectF(10, 10, 20, 10);
    }
    void picturesFit()
    {
        QFETCH(bool, stretched);
        QFETCH(bool, keepAspect);
        QFETCH(bool, center);
        QFETCH(QRectF, expected);
        // Zero margins, so object positions are page positions.
        TReportPage page = paper(60, 50, 0);
        TReportBand title = band(TBandKind::ReportTitle, "ReportTitle1", 0, 50);
        TReportObject picture;
        picture.kind = TObjectKind::Picture;
        picture.name = "Pic";
        picture.left = picture.top = 10 / kMmPerPixel;
        picture.width = 40 / kMmPerPixel;
        picture.height = 30 / kMmPerPixel;
        picture.stretched = stretched;
        picture.keepAspectRatio = keepAspect;
        picture.center = center;
        picture.picture = QImage(qRound(20 / kMmPerPixel), qRound(10 / kMmPerPixel), QImage::Format_RGB32);
        // Solid black, so every picture pixel counts as ink and the ink box is the drawn picture.
        picture.picture.fill(Qt::black);
        title.objects << picture;
        page.bands << title;
        const QString pdf = pdfPath("picture");
        QVERIFY(RenderReportToPdf(reportOf(page), {TReportData()}, pdf).ok());
        const QRectF ink = inkMm(raster(pdf, 1), QRectF(0, 0, 60, 50));
        QVERIFY2(
            qAbs(ink.left() - expected.left()) <= 0.2 && qAbs(ink.top() - expected.top()) <= 0.2 &&
                qAbs(ink.width() - expected.width()) <= 0.3 && qAbs(ink.height() - expected.height()) <= 0.3,
            qPrintable(
                QString("%1,%2 %3x%4").arg(ink.left()).arg(ink.top()).arg(ink.width()).arg(ink.height())));
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
