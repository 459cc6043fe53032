#include "report/Fr3Reader.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ReportText.h"
#include "report/ReportValues.h"
#include "report/ReportWarnings.h"

#include <QBuffer>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

// What templates from other programs hold, one small template per feature,
// printed to PDF and read back with poppler (words and their boxes from
// pdftotext -bbox, colours from pdftoppm). The templates' pages have no
// margins: 37.795 template pixels are 10 mm from the paper's corner.

namespace {

struct Word
{
    QString text;
    QRectF mm;
    int page = 0;
};

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return process.readAllStandardOutput();
}

// Every word of the PDF, page by page, top to bottom, left to right.
QList<Word> wordsOf(const QString &pdf)
{
    const QString html = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
    static const QRegularExpression wordRe(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re");
    const double mm = 25.4 / 72.0;
    QList<Word> words;
    int page = 0;
    for (const QString &chunk : html.split("</page>")) {
        ++page;
        QList<Word> onPage;
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            onPage.append({m.captured(5),
                           QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                                  QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm)),
                           page});
        }
        std::stable_sort(onPage.begin(), onPage.end(), [](const Word &a, const Word &b) {
            return qRound(a.mm.center().y()) != qRound(b.mm.center().y())
                       ? a.mm.center().y() < b.mm.center().y()
                       : a.mm.left() < b.mm.left();
        });
        words += onPage;
    }
    return words;
}

QStringList textsOf(const QList<Word> &words)
{
    QStringList texts;
    for (const Word &w : words)
        texts << w.text;
    return texts;
}

const Word *find(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// A fixture of tests/data/report/features, with %1, %2 … filled in.
QByteArray fixture(const QString &name, const QStringList &arguments = {})
{
    QFile file(QFINDTESTDATA("data/report/features/" + name + ".fr3"));
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "no fixture" << name;
    QString text = QString::fromUtf8(file.readAll());
    for (const QString &argument : arguments)
        text = text.arg(argument);
    return text.toUtf8();
}

QVariantMap row(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

QImage solid(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestReportFeatures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_count = 0;

    // Reads the template, prints it with `data` and returns the PDF's path.
    QString render(const QByteArray &xml, const TReportData &data = {}, TRenderResult *result = nullptr)
    {
        TReport report;
        QString error;
        if (!ReadFr3(xml, report, &error))
            qWarning() << "template refused:" << error;
        const QString pdf = m_dir.filePath(QStringLiteral("r%1.pdf").arg(++m_count));
        const TRenderResult r = RenderReportToPdf(report, {data}, pdf);
        if (!r.ok())
            qWarning() << "not rendered:" << r.failure;
        if (result)
            *result = r;
        return pdf;
    }

    // The page as an image at 127 dpi (5 pixels per mm).
    QImage raster(const QString &pdf)
    {
        const QString base = m_dir.filePath(QStringLiteral("raster%1").arg(m_count));
        run("pdftoppm", {"-r", "127", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, base});
        return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        QVERIFY2(MissingReportFonts().isEmpty(),
                 qPrintable("fonts missing (scripts/install-deps.sh installs them): " +
                            MissingReportFonts().join(", ")));
    }

    // Each template font prints Latin text with one metric font and Chinese
    // with one Noto CJK face, whatever else is installed.
    void fontTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("chinese");
        const QString sans = "Liberation Sans", serif = "Liberation Serif", mono = "Liberation Mono";
        const QString cjkSans = "Noto Sans CJK SC", cjkSerif = "Noto Serif CJK SC";
        QTest::newRow("Arial") << "Arial" << sans << cjkSans;
        QTest::newRow("Tahoma") << "Tahoma" << sans << cjkSans;
        QTest::newRow("Verdana, other case") << "  verdana " << sans << cjkSans;
        QTest::newRow("Times New Roman") << "Times New Roman" << serif << cjkSerif;
        QTest::newRow("Courier New") << "Courier New" << mono << cjkSans;
        QTest::newRow("宋体") << "宋体" << serif << cjkSerif;
        QTest::newRow("新宋体") << "新宋体" << serif << cjkSerif;
        QTest::newRow("SimSun") << "SimSun" << serif << cjkSerif;
        QTest::newRow("楷体_GB2312") << "楷体_GB2312" << serif << cjkSerif;
        QTest::newRow("黑体") << "黑体" << sans << cjkSans;
        QTest::newRow("微软雅黑") << "微软雅黑" << sans << cjkSans;
        QTest::newRow("SimHei") << "SimHei" << sans << cjkSans;
        QTest::newRow("幼圆") << "幼圆" << sans << cjkSans;
        QTest::newRow("a font nobody knows") << "Wingdings Fancy" << sans << cjkSans;
        // Installed fonts of other names do not count: DejaVu is there, and not used.
        QTest::newRow("an installed other font") << "DejaVu Sans" << sans << cjkSans;
    }
    void fontTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, latin);
        QFETCH(QString, chinese);
        QCOMPARE(ReportFontFamilies(name), (TFontFamilies{latin, chinese}));
        // What the text is actually set in.
        TReportFont font;
        font.name = name;
        QTextLayout layout(QStringLiteral("Ab1汉字"), ReportQFont(font));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList used;
        for (const QGlyphRun &glyphs : layout.glyphRuns())
            used << glyphs.rawFont().familyName();
        used.removeDuplicates();
        used.sort();
        QStringList expected{latin, chinese};
        expected.sort();
        QCOMPARE(used, expected);
    }

    // A text too long for its box: clipped, shrunk to fit, or shrunk to the
    // smallest readable size and then clipped.
    void shrinkToFit_data()
    {
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("smaller");
        const QString ten = QStringLiteral("一二三四五六七八九十");
        const QString forty = ten.repeated(4);
        QTest::newRow("clipped") << false << ten << QStringLiteral("一二三四五六七") << false;
        QTest::newRow("shrunk") << true << ten << ten << true;
        QTest::newRow("fits as it is")
            << true << QStringLiteral("一二三") << QStringLiteral("一二三") << false;
        // Forty at 9 pixels do not fit 30 mm: as many as fit at that size.
        QTest::newRow("shrunk, then clipped") << true << forty << forty.left(12) << true;
    }
    void shrinkToFit()
    {
        QFETCH(bool, shrink);
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QFETCH(bool, smaller);
        // A 30 mm box for the text, a reference at the template's size below it.
        const QByteArray xml = fixture("shrink", {shrink ? "True" : "False", text});
        const QList<Word> words = wordsOf(render(xml));
        const Word *name = find(words, printed);
        QVERIFY2(name, qPrintable(textsOf(words).join(' ')));
        QVERIFY2(name->mm.left() >= 10 - 0.05 && name->mm.right() <= 40 + 0.05,
                 qPrintable(QString("%1 … %2 mm").arg(name->mm.left()).arg(name->mm.right())));
        const Word *reference = find(words, QStringLiteral("参照"));
        QVERIFY(reference);
        if (smaller)
            QVERIFY(name->mm.height() < reference->mm.height() * 0.95);
        else
            QCOMPARE(qRound(name->mm.height() * 10), qRound(reference->mm.height() * 10));
        // Never below the readable minimum.
        QVERIFY(name->mm.height() >= reference->mm.height() * kMinShrinkFontPixels / 14 - 0.05);
    }

    // A stretched band grows with a long text, its framed cells with it; the
    // next row starts below.
    void stretchedRows_data()
    {
        QTest::addColumn<bool>("stretched");
        QTest::newRow("stretched") << true;
        QTest::newRow("fixed height") << false;
    }
    void stretchedRows()
    {
        QFETCH(bool, stretched);
        const QByteArray xml = fixture("stretch", {stretched ? "True" : "False"});
        TReportData data;
        data.dataSets["d"] = {
            row({{"name", "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥"}, {"unit", "第一行"}}),
            row({{"name", "短名"}, {"unit", "第二行"}})};
        const QList<Word> words = wordsOf(render(xml, data));
        const Word *second = find(words, QStringLiteral("短名"));
        const Word *firstUnit = find(words, QStringLiteral("第一行"));
        QVERIFY(second && firstUnit);
        QString firstName;
        for (const Word &w : words)
            if (w.mm.center().y() < second->mm.top())
                firstName += w.text == QStringLiteral("第一行") ? QString() : w.text;
        if (stretched) {
            // Three lines of the name (a row 6 mm high holds one), the unit centred beside them.
            QCOMPARE(firstName, QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥"));
            QVERIFY2(second->mm.top() > 12, qPrintable(QString::number(second->mm.top())));
            QVERIFY(firstUnit->mm.center().y() > 5);
        } else {
            QVERIFY(firstName.size() < 10); // the first line only, the rest clipped
            QVERIFY2(second->mm.top() > 5 && second->mm.top() < 7,
                     qPrintable(QString::number(second->mm.top())));
        }
    }

    // Group heads where the condition changes, totals per group and in all.
    void groups()
    {
        const QByteArray xml = fixture("groups");
        TReportData data;
        data.dataSets["d"] = {
            row({{"cat", "A"}, {"item", "a1"}, {"n", 1}}), row({{"cat", "A"}, {"item", "a2"}, {"n", 2}}),
            row({{"cat", "B"}, {"item", "b1"}, {"n", 5}}), row({{"cat", "C"}, {"item", "c1"}, {"n", 0.25}}),
            row({{"cat", "C"}, {"item", "c2"}, {"n", 0.5}})};
        TRenderResult result;
        const QList<Word> words = wordsOf(render(xml, data, &result));
        QVERIFY2(result.warnings.isEmpty(), qPrintable(result.warnings.join('\n')));
        QCOMPARE(textsOf(words), (QStringList{"组A", "共2", "a1", "1", "a2",       "2",       "小计3",
                                              "组B", "共1", "b1", "3", "小计5",    "组C",     "共2",
                                              "c1",  "4",   "c2", "5", "小计0.75", "合计8.75"}));
    }

    // Detail rows under their master row, from a data set linked to it; the
    // detail footer sums the rows of its master. A master row without detail
    // prints only when the band says so.
    void masterDetail_data()
    {
        QTest::addColumn<bool>("printIfDetailEmpty");
        QTest::addColumn<QStringList>("texts");
        const QStringList common = {"单1",   "螺丝", "x2",   "螺母", "x3",
                                    "件数5", "单2",  "垫片", "x10",  "件数10"};
        QTest::newRow("rows without detail left out") << false << (common + QStringList{"完"});
        QTest::newRow("rows without detail printed") << true << (common + QStringList{"单3", "完"});
    }
    void masterDetail()
    {
        QFETCH(bool, printIfDetailEmpty);
        QFETCH(QStringList, texts);
        const QByteArray xml = fixture("master_detail", {printIfDetailEmpty ? "True" : "False"});
        TReportData data;
        data.dataSets["orders"] = {row({{"no", 1}}), row({{"no", 2}}), row({{"no", 3}})};
        data.dataSets["items"] = {row({{"order", 1}, {"name", "螺丝"}, {"qty", 2}}),
                                  row({{"order", 2}, {"name", "垫片"}, {"qty", 10}}),
                                  row({{"order", 1}, {"name", "螺母"}, {"qty", 3}})};
        data.links["items"] = {"orders", {"no"}, {"order"}};
        const QList<Word> words = wordsOf(render(xml, data));
        QCOMPARE(textsOf(words), texts);
    }

    // Three levels: the parts of each item of each order, the detail's header
    // above each master row's details, a count per item.
    void subdetail()
    {
        TReportData data;
        data.dataSets["orders"] = {row({{"no", 1}}), row({{"no", 2}})};
        data.dataSets["items"] = {row({{"order", 1}, {"id", "a"}, {"name", "门"}}),
                                  row({{"order", 2}, {"id", "b"}, {"name", "窗"}})};
        data.dataSets["parts"] = {row({{"item", "a"}, {"part", "合页"}}),
                                  row({{"item", "b"}, {"part", "把手"}}),
                                  row({{"item", "a"}, {"part", "门锁"}})};
        data.links["items"] = {"orders", {"no"}, {"order"}};
        data.links["parts"] = {"items", {"id"}, {"item"}};
        const QList<Word> words = wordsOf(render(fixture("subdetail"), data));
        QCOMPARE(textsOf(words), (QStringList{"单1", "明细", "门", "-合页", "-门锁", "共2件", "单2", "明细",
                                              "窗", "-把手", "共1件"}));
    }

    // An object placed on the page itself prints on every page, at its place.
    void pageObjects()
    {
        const QByteArray xml = fixture("page_objects");
        const QString pdf = render(xml);
        const QList<Word> words = wordsOf(pdf);
        QList<int> pages;
        for (const Word &w : words) {
            if (w.text != QStringLiteral("页面对象"))
                continue;
            pages << w.page;
            QVERIFY2(qAbs(w.mm.left() - 60.5) < 0.5 && w.mm.top() < 2.5,
                     qPrintable(QString("%1, %2 mm").arg(w.mm.left()).arg(w.mm.top())));
        }
        QCOMPARE(pages, (QList<int>{1, 2})); // five rows of 20 mm: two pages
        // The writer keeps it on the page.
        TReport report;
        QVERIFY(ReadFr3(xml, report));
        QCOMPARE(report.pages[0].objects.size(), 1);
        QVERIFY(FindReportObject(report, "mmStamp"));
    }

    // Older templates keep a memo's text in Memo.Text.
    void memoTextAttribute()
    {
        const QByteArray xml = fixture("memo_text");
        QCOMPARE(textsOf(wordsOf(render(xml))), QStringList{"旧式2"});
    }

    // Background fills: Color, Fill.BackColor, a gradient's start colour; a
    // band's own fill.
    void fills_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Color") << QByteArray("Color=\"255\"") << QColor(255, 0, 0);
        QTest::newRow("Fill.BackColor") << QByteArray("Fill.BackColor=\"65280\"") << QColor(0, 255, 0);
        QTest::newRow("gradient")
            << QByteArray("FillType=\"ftGradient\" Fill.StartColor=\"16711680\" Fill.EndColor=\"255\"")
            << QColor(0, 0, 255);
        QTest::newRow("none: the band's") << QByteArray() << QColor(192, 192, 192);
    }
    void fills()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QColor, colour);
        const QByteArray xml = fixture("fills", {QString::fromUtf8(attributes)});
        const QImage image = raster(render(xml));
        QCOMPARE(image.pixelColor(100, 75), colour);               // 20 mm, 15 mm: inside the memo
        QCOMPARE(image.pixelColor(25, 25), QColor(192, 192, 192)); // 5 mm: the band's grey
        QCOMPARE(image.pixelColor(25, 200), QColor(Qt::white));    // below the band
    }

    // A picture bound to a field: image bytes or a file path.
    void pictureFromField()
    {
        const QString path = m_dir.filePath("blue.png");
        QVERIFY(solid(Qt::blue).save(path));
        QByteArray red;
        QBuffer buffer(&red);
        buffer.open(QIODevice::WriteOnly);
        solid(Qt::red).save(&buffer, "PNG");
        const QByteArray xml = fixture("picture_field");
        TReportData data;
        data.dataSets["d"] = {row({{"pic", red}}), row({{"pic", path}})};
        const QImage image = raster(render(xml, data));
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
        };
        QVERIFY(near(image.pixelColor(75, 50), Qt::red));   // 15 mm, 10 mm
        QVERIFY(near(image.pixelColor(75, 150), Qt::blue)); // 15 mm, 30 mm
    }

    // Labels side by side: rows across the columns, then down.
    void columns()
    {
        const QByteArray xml = fixture("columns");
        const QList<Word> words = wordsOf(render(xml));
        QCOMPARE(textsOf(words), (QStringList{"标签1", "标签2", "标签3", "标签4", "标签5"}));
        const QList<double> lefts = {0, 32, 64, 0, 32}; // mm: 30 mm columns, 2 mm apart
        for (int i = 0; i < 5; ++i) {
            QVERIFY2(qAbs(words[i].mm.left() - 0.53 - lefts[i]) < 0.3, qPrintable(words[i].text));
            QCOMPARE(words[i].mm.center().y() < 10, i < 3);
        }
    }

    // A footer that would start a page alone takes the last row with it.
    void keepFooter_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("lastPage");
        QTest::newRow("kept with the last row") << true << QStringList{"行4", "合计"};
        QTest::newRow("alone") << false << QStringList{"合计"};
    }
    void keepFooter()
    {
        QFETCH(bool, keep);
        QFETCH(QStringList, lastPage);
        // Four rows of 20 mm fill the 81 mm page; the 10 mm footer goes on.
        const QByteArray xml = fixture("keep_footer", {keep ? "True" : "False"});
        const QList<Word> words = wordsOf(render(xml));
        QStringList last;
        for (const Word &w : words)
            if (w.page == words.last().page)
                last << w.text;
        QCOMPARE(words.last().page, 2);
        QCOMPARE(last, lastPage);
    }

    // What does not print is named; a variable the program does not give
    // prints empty, not its name; one it gives prints its value.
    void warnings()
    {
        const QByteArray xml = fixture("warnings");
        TReportData data;
        data.variables["shop"] = QStringLiteral("五金店");
        TRenderResult result;
        const QList<Word> words = wordsOf(render(xml, data, &result));
        QCOMPARE(textsOf(words), (QStringList{"题尾", "店五金店"}));
        const QString all = result.warnings.join('\n');
        for (const char *expected :
             {"脚本（ScriptText）", "事件脚本 ReportTitle1.OnBeforePrint", "条码 BarCode1",
              "数据带 Overlay1（TfrxOverlay）", "变量 title 没有值", "条件格式 mmRed"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), qPrintable(all));
        QVERIFY2(!all.contains("shop"), qPrintable(all));
    }

    void warningSummary_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "w1";
        QTest::newRow("five") << 5 << "w1；w2；w3；w4；w5";
        QTest::newRow("seven") << 7 << "w1；w2；w3；w4；w5；另有 2 项";
    }
    void warningSummary()
    {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QStringList warnings;
        for (int i = 1; i <= count; ++i)
            warnings << QStringLiteral("w%1").arg(i);
        QCOMPARE(WarningSummary(warnings), summary);
    }

    // A script that does nothing is no warning.
    void emptyScripts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("warned");
        QTest::newRow("Pascal") << "begin\r\n\r\nend." << false;
        QTest::newRow("C++") << "{\r\n\r\n}" << false;
        QTest::newRow("none") << "" << false;
        QTest::newRow("code") << "begin\r\n  Memo1.Visible := False;\r\nend." << true;
    }
    void emptyScripts()
    {
        QFETCH(QString, script);
        QFETCH(bool, warned);
        TReport report;
        SetAttribute(report.attributes, "ScriptText.Text", script);
        QCOMPARE(!UnprintedContent(report).isEmpty(), warned);
    }
};

QTEST_MAIN(TestReportFeatures)
#include "tst_reportfeatures.moc"
