/*
 * Drives the report designer through its model, its window and its printed output, and checks what
 * each action does to the saved template. Helpers at the top find objects and bands by name,
 * flatten a report into comparable lines, read word positions out of a PDF, add delivery notes and
 * click on the canvas. A table of model edits feeds one data-driven undo/redo check. The later
 * slots open the real designer window, send keys and mouse events to its canvas and property
 * panel, and compare the model, the file on disk or a printed PDF. Window slots end with
 * `reject()` after setting `askSave`, so a changed design is dropped without a real dialog.
 */
#include "ReadOnlyFile.h"
#include "ReportFixture.h"
#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryStore.h"
#include "printing/DesignerCanvas.h"
#include "printing/DesignerData.h"
#include "printing/DesignerProperties.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "printing/ufrmDesigner.h"
#include "printing/ufrmMemoEditor.h"
#include "printing/ufrmPreview.h"
#include "printing/ufrmTemplate.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportDesign.h"
#include "report/ReportValues.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace {

// Name of the template most tests open through `TemplateFile`, inside the test environment each
// slot sets up.
const QString kShipped = QStringLiteral("三等分（固定行数）");

// Returns the first object with this name, searching page by page: each band's objects in band
// order, then the objects placed on the page itself. Band-less objects come back with band -1.
TDesignRef refOf(const TReport &report, const QString &name)
{
    for (int p = 0; p < report.pages.size(); ++p) {
        const TReportPage &page = report.pages[p];
        for (int b = 0; b < page.bands.size(); ++b)
            for (int o = 0; o < page.bands[b].objects.size(); ++o)
                if (page.bands[b].objects[o].name == name)
                    return {p, b, o};
        for (int o = 0; o < page.objects.size(); ++o)
            if (page.objects[o].name == name)
                return {p, -1, o};
    }
    // No object of that name: a default ref. The delete checks below rely on its object index
    // being -1.
    return {};
}

// Only the page that `FirstReportPage` picks; the edit checks look at nothing else.
const TReportPage &page(const TReport &report)
{
    return report.pages[FirstReportPage(report)];
}

// Band index by name on that same first report page, or -1 when no band carries the name.
int bandOf(const TReport &report, const QString &name)
{
    const TReportPage &page = report.pages[FirstReportPage(report)];
    for (int b = 0; b < page.bands.size(); ++b)
        if (page.bands[b].name == name)
            return b;
    return -1;
}

// Every attribute and text of a report, one line each, named by where it lies.
QStringList flatten(const TReport &report)
{
    // Each line has the form path@attribute=value or path#text=value, so a line comparison shows
    // exactly which attribute or text changed, and where.
    QStringList lines;
    const auto attributes = [&](const QString &at, const TReportAttributes &list) {
        for (const TReportAttribute &a : list)
            lines << at + '@' + a.name + '=' + a.value;
    };
    // Declared as `std::function` rather than `auto` so the lambda can call itself for nested
    // child elements.
    std::function<void(const QString &, const TReportElement &)> element = [&](const QString &at,
                                                                               const TReportElement &e) {
        // Elements, pages and bands are keyed by their Name attribute, objects by their parsed
        // name. Two unnamed siblings with the same tag therefore share a path.
        const QString here = at + '/' + e.tag + '[' + AttributeValue(e.attributes, "Name") + ']';
        attributes(here, e.attributes);
        lines << here + "#text=" + e.text;
        for (const TReportElement &child : e.children)
            element(here, child);
    };
    // The root's attributes come first, then each page, its bands in stored order, and finally the
    // objects lying directly on the page.
    attributes(report.tag, report.attributes);
    for (const TReportPage &page : report.pages) {
        const QString p = report.tag + '/' + page.tag + '[' + AttributeValue(page.attributes, "Name") + ']';
        attributes(p, page.attributes);
        // Objects add only attributes and child elements at their own level; their text shows up
        // only inside the child elements.
        const auto object = [&](const QString &at, const TReportObject &o) {
            const QString here = at + '/' + o.tag + '[' + o.name + ']';
            attributes(here, o.attributes);
            for (const TReportElement &child : o.children)
                element(here, child);
        };
        for (const TReportBand &band : page.bands) {
            const QString b = p + '/' + band.tag + '[' + AttributeValue(band.attributes, "Name") + ']';
            attributes(b, band.attributes);
            for (const TReportObject &o : band.objects)
                object(b, o);
        }
        for (const TReportObject &o : page.objects)
            object(p, o);
    }
    return lines;
}

// The words of a PDF with their left edges in millimetres.
QMultiHash<QString, double> wordsOf(const QString &pdf)
{
    // Runs the external `pdftotext` with `-bbox`. It writes an HTML page in which each word sits
    // in a `word` element carrying its box in PDF points.
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    // Waits up to 60 seconds for the tool to finish; whatever it has printed by then is parsed.
    text.waitForFinished(60000);
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    QMultiHash<QString, double> words;
    // The pattern requires `xMin` to be the element's first attribute; a word without a match is
    // simply not collected.
    static const QRegularExpression word(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // PDF points to millimetres: a point is 1/72 inch, an inch 25.4 mm, so an xMin of 72 gives
        // 25.4. The same word printed twice gives two entries under one key.
        words.insert(m.captured(2), m.captured(1).toDouble() * 25.4 / 72);
    }
    return words;
}

// Stores one delivery note with a single line. In hundredths, 1200 × 150 / 100 = 1800, so the
// subtotal and the total agree with quantity times price.
void addNote(const QString &no, const QString &customer)
{
    TDeliveryNote note;
    note.DeliveryNO = no;
    note.DeliveryDate = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    note.CustomerName = customer;
    note.CustomerRealName = "Li";
    TDeliveryLine line;
    line.Product = "Bolt M8";
    line.ProUnit = "pcs";
    line.Num = TDecimal::fromHundredths(1200);
    line.Price = TDecimal::fromHundredths(150);
    line.SubTotal = TDecimal::fromHundredths(1800);
    note.Lines = {line};
    note.TotalMoney = TDecimal::fromHundredths(1800);
    // `QVERIFY` in a void helper only returns from the helper; the calling slot keeps running even
    // when the store refuses the note.
    QVERIFY(AddDeliveryNote(note));
}

// Key clicks sent before the window is active may not reach the focused widget, so every
// interactive slot waits for activation first.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A double click as the mouse makes it: a click, then the second press.
void doubleClick(QWidget *widget, const QPoint &at)
{
    // Gives the widget the single click that precedes a double click, so any handling done on the
    // first press has already happened.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// Clicks the middle of an object on the canvas.
void clickObject(TfrmDesigner &designer, const TDesignRef &ref, Qt::KeyboardModifiers modifiers = {})
{
    // Object geometry comes in scene coordinates. It is mapped to viewport pixels only after
    // scrolling, because a point outside the viewport would miss the object.
    TDesignerView *view = designer.canvas()->view();
    const QRectF rect = designer.canvas()->objectSceneRect(ref);
    // Scrolls the view until the whole object rectangle is visible, so its mapped centre lies
    // inside the viewport.
    view->ensureVisible(rect);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->mapFromScene(rect.center()));
}

// One row of the undo/redo table: a label used as the data row name, a step that changes a design,
// and a predicate on the reports taken before and after.
struct TEditCase
{
    const char *name;
    // Returns whether the design accepted the edit; a false value fails the row before the model
    // comparison.
    std::function<bool(TReportDesign &)> edit;
    // Gets value copies of the report from before and after the edit, so it can compare them
    // freely.
    std::function<bool(const TReport &before, const TReport &after)> check;
};

// Built once, on first use, as a function-local static. Both the data function and the test slot
// index the same list.
const QList<TEditCase> &editCases()
{
    static const QList<TEditCase> cases = {
        {"move", [](TReportDesign &d) { return d.moveObjects({refOf(d.report(), "mmCustomer")}, 3, -2); },
         [](const TReport &b, const TReport &a) {
             // The check looks the object up again in each report rather than reusing the ref, so
             // it still holds if the edit reordered objects.
             const TReportObject *o = DesignObject(b, refOf(b, "mmCustomer"));
             const TReportObject *n = DesignObject(a, refOf(a, "mmCustomer"));
             // Moving changes only the position: +3 left, −2 top, and the width stays as it was.
             return n->left == o->left + 3 && n->top == o->top - 2 && n->width == o->width;
         }},
        {"resize",
         [](TReportDesign &d) {
             // Both selected objects change by the same deltas; the check samples the width of one
             // and the height of the other.
             return d.resizeObjects({refOf(d.report(), "mmCustomer"), refOf(d.report(), "mmPhone")}, 5, 1);
         },
         [](const TReport &b, const TReport &a) {
             return DesignObject(a, refOf(a, "mmPhone"))->width ==
                        DesignObject(b, refOf(b, "mmPhone"))->width + 5 &&
                    DesignObject(a, refOf(a, "mmCustomer"))->height ==
                        DesignObject(b, refOf(b, "mmCustomer"))->height + 1;
         }},
        {"add object",
         [](TReportDesign &d) {
             // Adds a memo at 10, 5 in Footer1. A negative object index in the returned ref means
             // the add failed.
             return d.addObject(FirstReportPage(d.report()), bandOf(d.report(), "Footer1"), TObjectKind::Memo,
                                {10, 5})
                        .object >= 0;
         },
         [](const TReport &b, const TReport &a) {
             // The new memo is looked up as Memo1, so the shipped template has no object of that
             // name and the design names new memos that way.
             const TReportObject *o = DesignObject(a, refOf(a, "Memo1"));
             return o && o->kind == TObjectKind::Memo && o->left == 10 &&
                    page(a).bands[bandOf(a, "Footer1")].objects.size() ==
                        page(b).bands[bandOf(b, "Footer1")].objects.size() + 1;
         }},
        {"delete objects",
         [](TReportDesign &d) {
             return d.deleteObjects({refOf(d.report(), "mmPhone"), refOf(d.report(), "mmLabelPhone")});
         },
         [](const TReport &, const TReport &a) {
             // Exactly the two deleted objects are gone, and a neighbouring one (mmAddress) is
             // still found.
             return refOf(a, "mmPhone").object < 0 && refOf(a, "mmLabelPhone").object < 0 &&
                    refOf(a, "mmAddress").object >= 0;
         }},
        {"paste",
         [](TReportDesign &d) {
             // Copies mmDate out of the design and pastes it into PageFooter1 at an offset of 4,
             // 4; one pasted ref must come back.
             const QList<TReportObject> copies = d.copyObjects({refOf(d.report(), "mmDate")});
             return d.pasteObjects(FirstReportPage(d.report()), bandOf(d.report(), "PageFooter1"), copies,
                                   {4, 4})
                        .size() == 1;
         },
         [](const TReport &, const TReport &a) {
             // The pasted copy is found under the new name Memo1 and keeps the source memo's text.
             const TReportObject *copy = DesignObject(a, refOf(a, "Memo1"));
             return copy && copy->text == DesignObject(a, refOf(a, "mmDate"))->text;
         }},
        {"align left",
         [](TReportDesign &d) {
             return d.alignObjects({refOf(d.report(), "mmCustomer"), refOf(d.report(), "mmPhone")},
                                   TDesignAlign::Left);
         },
         [](const TReport &, const TReport &a) {
             return DesignObject(a, refOf(a, "mmPhone"))->left ==
                    DesignObject(a, refOf(a, "mmCustomer"))->left;
         }},
        {"add band",
         [](TReportDesign &d) {
             // A summary band is appended; the check expects it as the last stored band, with the
             // summary tag.
             return d.addBand(FirstReportPage(d.report()), TBandKind::ReportSummary) >= 0;
         },
         [](const TReport &b, const TReport &a) {
             // The new band must be at the end of the stored list, whatever its place in print
             // order.
             return page(a).bands.size() == page(b).bands.size() + 1 &&
                    page(a).bands.last().tag == "TfrxReportSummary";
         }},
        {"delete band",
         [](TReportDesign &d) {
             return d.deleteBand(FirstReportPage(d.report()), bandOf(d.report(), "Footer1"));
         },
         [](const TReport &, const TReport &a) {
             // Only Footer1 goes; MasterData1, the band it belongs with, stays.
             return bandOf(a, "Footer1") < 0 && bandOf(a, "MasterData1") >= 0;
         }},
        {"move band up",
         [](TReportDesign &d) {
             return d.moveBand(FirstReportPage(d.report()), bandOf(d.report(), "Footer1"), -1);
         },
         [](const TReport &, const TReport &a) {
             // Moving up is judged by print order from `BandsInOrder`, not by storage order:
             // Footer1 must now print before MasterData1.
             const QList<int> order = BandsInOrder(page(a));
             return order.indexOf(bandOf(a, "Footer1")) < order.indexOf(bandOf(a, "MasterData1"));
         }},
        {"band kind",
         [](TReportDesign &d) {
             return d.setBandKind(FirstReportPage(d.report()), bandOf(d.report(), "Footer1"),
                                  TBandKind::ReportSummary);
         },
         [](const TReport &, const TReport &a) {
             // Changing the kind rewrites the band's tag but keeps its Name, so `bandOf` still
             // finds it as Footer1.
             return page(a).bands[bandOf(a, "Footer1")].tag == "TfrxReportSummary";
         }},
        {"band height",
         [](TReportDesign &d) {
             return d.setBandHeight(FirstReportPage(d.report()), bandOf(d.report(), "Header1"), 40);
         },
         [](const TReport &b, const TReport &a) {
             // Setting Header1's height shifts the band below by the same amount. For example, if
             // Header1 was 30 high, MasterData1's top must rise by 10.
             const int header = bandOf(a, "Header1"), data = bandOf(a, "MasterData1");
             return page(a).bands[header].height == 40 &&
                    std::abs(page(a).bands[data].top - page(b).bands[data].top -
                             (40 - page(b).bands[header].height)) < 1e-9;
         }},
    };
    return cases;
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each edit changes the model as meant; undo gives back the identical model,
    // redo the identical edited one.
    void editsAreUndoneAndRedone_data()
    {
        // One data row per entry in the edit table, named after it; the slot gets the index and
        // looks the case up again.
        QTest::addColumn<int>("index");
        for (int i = 0; i < editCases().size(); ++i)
            QTest::newRow(editCases()[i].name) << i;
    }
    void editsAreUndoneAndRedone()
    {
        // Each row starts from a fresh environment and a freshly opened shipped template, so the
        // rows do not share state.
        QFETCH(int, index);
        TTestEnv env(false);
        TReportDesign design;
        QVERIFY(design.open(TemplateFile(kShipped)));
        // A value copy of the model taken before the edit; undo must restore it field for field,
        // which `operator==` checks.
        const TReport before = design.report();
        QVERIFY(editCases()[index].edit(design));
        const TReport after = design.report();
        // Guards against an edit that reports success but changes nothing, which would pass the
        // undo and redo comparisons trivially.
        QVERIFY(!(after == before));
        QVERIFY(editCases()[index].check(before, after));
        QVERIFY(design.isModified());
        // Undoing back to the point where the file was opened must also clear the modified flag.
        design.undoStack()->undo();
        QVERIFY(design.report() == before);
        QVERIFY(!design.isModified());
        design.undoStack()->redo();
        // Redo must rebuild exactly the edited model, not just something that passes the check.
        QVERIFY(design.report() == after);
    }

    // What the designer does not know is written back as read: the old form
    // (GBK, decimal commas, scripts, data sets) keeps every element and
    // attribute but the one that moved.
    void roundTripKeepsWhatItDoesNotKnow()
    {
        // The fixture is copied into a temporary folder so that `save()` writes over the copy and
        // never over the test data.
        QTemporaryDir dir;
        const QString path = dir.filePath("old.fr3");
        // `original` is read from the fixture itself, independently of the design, as the
        // reference for every line.
        QVERIFY(QFile::copy(QFINDTESTDATA("data/report/old_form.fr3"), path));
        const TReport original = LoadReportFixture("old_form.fr3");
        TReportDesign design;
        QVERIFY(design.open(path));
        // The single intended change: mmTitle's Left goes up by 1. Its old Left line is the only
        // one allowed to disappear.
        QVERIFY(design.moveObjects({refOf(design.report(), "mmTitle")}, 1, 0));
        const int page = FirstReportPage(design.report());
        // Adds a background image entry through a page edit, so the save also writes something the
        // old form did not have.
        QVERIFY(design.editPage(page, "bg", [](TReportPage &p) {
            SetDesignBackground(p, {"/tmp/scan.png", 0, 0, 241, 93.1});
        }));
        QVERIFY(design.save());
        QVERIFY(!design.isModified());

        TReport reloaded;
        QVERIFY(LoadFr3(path, reloaded));
        // Only lines of the original are checked for survival. New lines, such as the moved Left
        // or the background, count as additions, not losses.
        const QStringList after = flatten(reloaded);
        QStringList lost;
        for (const QString &line : flatten(original))
            if (!after.contains(line) && !line.contains("[mmTitle]@Left="))
                lost << line;
        // On failure, the message lists every lost line.
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join('\n')));
        QCOMPARE(DesignObject(reloaded, refOf(reloaded, "mmTitle"))->left, 201.0);
        QCOMPARE(DesignBackground(reloaded.pages[page]),
                 (TDesignBackground{"/tmp/scan.png", 0, 0, 241, 93.1}));
        // Saved again unchanged, the file stays byte for byte.
        const QByteArray once = WriteFr3(reloaded);
        // Write, read, write: if the second write differs from the first, what the writer emits is
        // not stable across reloads.
        TReport again;
        QVERIFY(ReadFr3(once, again));
        QCOMPARE(WriteFr3(again), once);
    }

    // A typed millimetre value is the value the saved file gives back.
    void typedMillimetresAreStoredExactly_data()
    {
        // Each row is a rectangle in millimetres, typed as left, top, width and height.
        QTest::addColumn<QRectF>("mm");
        QTest::newRow("whole") << QRectF(30, 5, 40, 6);
        QTest::newRow("tenths") << QRectF(12.3, 0.1, 25.4, 4.7);
        QTest::newRow("hundredths") << QRectF(100.05, 2.65, 33.33, 0.01);
        // Negative left and a top past the band are kept as typed; the setter does not clamp them.
        QTest::newRow("beyond the band") << QRectF(-1.25, 60.01, 241, 93.1);
    }
    void typedMillimetresAreStoredExactly()
    {
        QFETCH(QRectF, mm);
        TTestEnv env(false);
        TReportDesign design;
        QVERIFY(design.open(TemplateFile(kShipped)));
        const TDesignRef ref = refOf(design.report(), "mmNumber");
        // Sets all four values in millimetres at once; the design stores them in its pixel units.
        QVERIFY(design.setObjectGeometryMm(ref, mm));
        QVERIFY(design.save());
        TReport reloaded;
        // Reloads the same template file the design saved to; the ref still fits because geometry
        // changes do not reorder objects.
        QVERIFY(LoadFr3(TemplateFile(kShipped), reloaded));
        const TReportObject *o = DesignObject(reloaded, ref);
        // Pixels are turned back into millimetres and rounded to six decimals, so only real
        // storage error fails the comparison, not the last bits of the double.
        QCOMPARE(std::round(o->left * kMmPerPixel * 1e6) / 1e6, mm.left());
        QCOMPARE(std::round(o->top * kMmPerPixel * 1e6) / 1e6, mm.top());
        QCOMPARE(std::round(o->width * kMmPerPixel * 1e6) / 1e6, mm.width());
        QCOMPARE(std::round(o->height * kMmPerPixel * 1e6) / 1e6, mm.height());
    }

    // The field list holds the print job's data sets as it fills them: the
    // note's fields (with the newest note's values as hints) and the settings'.
    void fieldListFromThePrintJob()
    {
        TTestEnv env;
        // Finds a field by its shown name across all groups; a default field, with an empty
        // inserted text, means not found.
        const auto find = [](const QList<TDesignFieldGroup> &groups, const QString &shown) -> TDesignField {
            for (const TDesignFieldGroup &g : groups)
                for (const TDesignField &f : g.fields)
                    if (f.shown == shown)
                        return f;
            return {};
        };
        QList<TDesignFieldGroup> groups = DesignFieldList();
        // Four groups, the first holding the note's fields. Its size and first and last names pin
        // the order in which the print job fills them.
        QCOMPARE(groups.size(), 4);
        QStringList noteFields;
        for (const TDesignField &f : groups[0].fields)
            noteFields << f.shown;
        QCOMPARE(noteFields.size(), 29);
        QCOMPARE(noteFields.first(), QString("d.mDeliveryNO"));
        QCOMPARE(noteFields.last(), QString("d.dMoney1"));
        // Each named setting field must be offered with some text to insert.
        for (const char *f : {"s.id", "s.Logo", "s.QRCode", "s.DeliveryTitle", "s.BottomRemark"})
            QVERIFY2(!find(groups, f).inserted.isEmpty(), f);
        // A note field is inserted as the data-set prefix plus the quoted field name, inside
        // square brackets.
        QCOMPARE(find(groups, "d.mCustomerName").inserted, QString("[d.\"mCustomerName\"]"));
        QCOMPARE(find(groups, "Page#").inserted, QString("[Page#]"));
        QVERIFY(find(groups, "SUM").inserted.contains("SUM("));

        // Both notes share one date and time. The hints below expect the values of the note added
        // second.
        addNote("N-1", "OldCo");
        addNote("N-2", "NewCo");
        groups = DesignFieldList();
        QCOMPARE(find(groups, "d.mCustomerName").hint, QString("NewCo"));
        QCOMPARE(find(groups, "d.mDeliveryNO").hint, QString("N-2"));
    }

    // A memo text is checked against the newest note (or sample values) before
    // it is kept.
    void memoTextIsChecked_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // empty: none
        // Each case runs twice: once against sample values with no note stored, and once after a
        // note is added.
        for (const bool note : {false, true}) {
            const QString tag = note ? " (note)" : " (sample)";
            QTest::newRow(qPrintable("plain" + tag)) << note << "送货单"
                                                     << "";
            QTest::newRow(qPrintable("field" + tag)) << note << "[d.\"mCustomerName\"]"
                                                     << "";
            QTest::newRow(qPrintable("format" + tag)) << note << "[d.\"dPrice\" #n%2.2f]"
                                                      << "";
            QTest::newRow(qPrintable("setting" + tag)) << note << "[s.\"DeliveryTitle\"]"
                                                       << "";
            QTest::newRow(qPrintable("sum" + tag)) << note << "[SUM(<d.\"dSubTotal\">, MasterData1)]"
                                                   << "";
            QTest::newRow(qPrintable("page" + tag)) << note << "第 [Page#] 页"
                                                    << "";
            // For failing texts, the expected problem is a substring the error message must
            // contain, compared without case.
            QTest::newRow(qPrintable("misspelt field" + tag)) << note << "[d.\"mCustmerName\"]"
                                                              << "mCustmerName";
            QTest::newRow(qPrintable("unknown data set" + tag)) << note << "[x.\"a\"]"
                                                                << "x";
            QTest::newRow(qPrintable("unknown band" + tag)) << note << "[SUM(<d.\"dNum\">, Nowhere1)]"
                                                            << "Nowhere1";
            // IIF is given two arguments here; the checker must name the function in its message.
            QTest::newRow(qPrintable("syntax" + tag)) << note << "[IIF(1 = 1, 'a')]"
                                                      << "IIF";
        }
    }
    void memoTextIsChecked()
    {
        QFETCH(bool, withNote);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        TTestEnv env;
        if (withNote)
            addNote("N-1", "ACME");
        TReport report;
        QVERIFY(LoadFr3(TemplateFile(kShipped), report));
        // Checks against the shipped template's report and the data set from `DesignCheckData`,
        // which reflects whether a note was added.
        const QString error = CheckMemoText(report, text, DesignCheckData());
        if (problem.isEmpty())
            QVERIFY2(error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(error.contains(problem, Qt::CaseInsensitive), qPrintable(error));
    }

    // The alignment test prints frames and field names, no data.
    void alignmentTestPrintsFieldNames()
    {
        TTestEnv env;
        addNote("N-1", "ACME");
        TReportDesign design;
        QVERIFY(design.open(TemplateFile(kShipped)));
        TDeliveryPrint print;
        // The note exists, but the alignment print must not use it: the assertions below find
        // field names in braces, and the note's values do not appear.
        QVERIFY(PrepareAlignmentTestPrint(design.report(), print, nullptr));
        const QString pdf = env.home() + "/align.pdf";
        QString message;
        QVERIFY2(PrintToPdf(print, pdf, &message), qPrintable(message));
        // Words are matched whole as `pdftotext` splits them, so a field name printed in braces
        // forms one word.
        const QMultiHash<QString, double> words = wordsOf(pdf);
        QVERIFY(words.contains("{d.mCustomerName}"));
        QVERIFY(words.contains("{d.dProduct}"));
        QVERIFY(!words.contains("ACME"));
        QVERIFY(!words.contains("N-1"));
        // Each fixed row of the detail band is there.
        QCOMPARE(words.values("{d.dProduct}").size(), 6);
        // Every memo in the prepared print carries a frame on all four sides, so its box is
        // visible on paper.
        for (const TReportPage &page : print.report.pages)
            for (const TReportBand &band : page.bands)
                for (const TReportObject &o : band.objects)
                    if (o.kind == TObjectKind::Memo)
                        QCOMPARE(o.frame.sides, FrameLeft | FrameRight | FrameTop | FrameBottom);
    }

    // A missing file opens one empty A4 page, and nothing is written unless saved.
    void missingFileOpensEmpty()
    {
        TTestEnv env(false);
        // A template name with no file behind it; the assertions below expect the file to stay
        // absent until a save.
        const QString path = TemplateFile("新模板");
        {
            TfrmDesigner designer(path);
            // A reference into the design's live model, so the counts checked after `addBand` and
            // `addObject` see the changes.
            const TReport &report = designer.design()->report();
            const int page = FirstReportPage(report);
            QVERIFY(page >= 0);
            QCOMPARE(report.pages[page].paperWidth, 210.0);
            QCOMPARE(report.pages[page].paperHeight, 297.0);
            QVERIFY(report.pages[page].bands.isEmpty());
            // The band is added to the empty page and the memo goes into it, so there is exactly
            // one band with one object.
            designer.addBand(TBandKind::MasterData);
            designer.addObject(TObjectKind::Memo);
            QCOMPARE(report.pages[page].bands.size(), 1);
            QCOMPARE(report.pages[page].bands[0].objects.size(), 1);
            // `askSave` stands in for the question shown on closing a changed design; Discard
            // closes it without writing.
            designer.askSave = [] { return QMessageBox::Discard; };
            designer.reject();
        }
        // Discarding a design that was never saved leaves no file behind.
        QVERIFY(!QFileInfo::exists(path));
        {
            TfrmDesigner designer(path);
            designer.addBand(TBandKind::PageHeader);
            // The second designer also starts from the missing file; saving creates it, with the
            // page header as its first band.
            QVERIFY(designer.save());
        }
        TReport saved;
        QVERIFY(LoadFr3(path, saved));
        QCOMPARE(saved.pages[FirstReportPage(saved)].bands.first().tag, QString("TfrxPageHeader"));
    }

    // A template cut short is not opened for editing: the designer says why,
    // with the line where the file breaks, and nothing can write over the file.
    void cutTemplateIsNotOpened_data()
    {
        QTest::addColumn<QByteArray>("cutAfter");
        QTest::newRow("inside an element") << QByteArray("Name=\"mmCustomer\" Left=\"47");
        QTest::newRow("between elements") << QByteArray("</TfrxHeader>\n");
    }
    void cutTemplateIsNotOpened()
    {
        QFETCH(QByteArray, cutAfter);
        TTestEnv env(false);
        const QString path = TemplateFile(kShipped);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        // Keeps the file up to and including the marker, so it ends either inside a tag's
        // attribute or just after a closing tag.
        const QByteArray cut = whole.left(whole.indexOf(cutAfter) + cutAfter.size());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(cut);
        file.close();
        const QString line = QString("，第 %1 行").arg(cut.trimmed().count('\n') + 1);

        TfrmDesigner designer(path);
        QVERIFY2(designer.loadError().endsWith(line), qPrintable(designer.loadError()));
        // A template that failed to load cannot be saved, either in place or under a new name.
        QVERIFY(!designer.actSave->isEnabled());
        QVERIFY(!designer.actSaveAs->isEnabled());
        // `exec()` shows the load error once and returns Rejected at once, leaving the window
        // hidden.
        QCOMPARE(designer.exec(), int(QDialog::Rejected));
        QVERIFY(!designer.isVisible());
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown.first().text.startsWith("无法读取模板："));
        QVERIFY(env.prompts.shown.first().text.endsWith(line));
        // Editing the failed design is still possible, but neither save path may write.
        designer.addBand(TBandKind::PageHeader);
        QVERIFY(!designer.save());
        // Answers the file dialog with the shipped name, so `saveAs` would target the same file if
        // it were allowed.
        env.prompts.fileAnswers.enqueue(kShipped);
        QVERIFY(!designer.saveAs());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The cut file is still exactly as written above.
        QCOMPARE(file.readAll(), cut);
    }

    // The designer fits the screen it opens on, down to 1024 × 768: its first
    // size lies inside the screen's free area with its frame, and its panels
    // shrink to that size (the property panel scrolls).
    void fitsASmallScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::newRow("1024 × 768") << QRect(0, 0, 1024, 768);
        QTest::newRow("1024 × 768 with a task bar") << QRect(0, 0, 1024, 728);
        QTest::newRow("second screen") << QRect(1920, 0, 1024, 768);
        QTest::newRow("large") << QRect(0, 0, 1920, 1080);
    }
    void fitsASmallScreen()
    {
        QFETCH(QRect, available);
        // Pure size calculation for a screen's free area, checked before any window exists.
        const QSize size = DesignerInitialSize(available);
        // Leaves 16 pixels of width and 40 of height for the window frame.
        QVERIFY(size.width() <= available.width() - 16);
        QVERIFY(size.height() <= available.height() - 40);
        // On a large screen, the designer does not fill it but takes a fixed 1280 × 820.
        if (available.width() >= 1920)
            QCOMPARE(size, QSize(1280, 820));
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        // The larger of the layout's minimum hint and any explicit minimum: the least size the
        // window can be shrunk to.
        const QSize least = designer.minimumSizeHint().expandedTo(designer.minimumSize());
        QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
                 qPrintable(QString("%1 × %2").arg(least.width()).arg(least.height())));
        // The property panel sits inside the scroll area named propertyScroll, so it can scroll
        // when the window is short.
        QVERIFY(designer.findChild<QScrollArea *>("propertyScroll")->widget() == designer.properties());
        // On the screen it opens on (the test screen is smaller still).
        const QSize onScreen = DesignerInitialSize(designer.screen()->availableGeometry());
        // The window's actual size, on the screen it opened on, fits the size computed for that
        // screen.
        QVERIFY2(designer.width() <= onScreen.width() && designer.height() <= onScreen.height(),
                 qPrintable(QString("%1 × %2").arg(designer.width()).arg(designer.height())));
    }

    // Undo and redo act on the design from every panel: Ctrl+Z, Ctrl+Y and
    // Ctrl+Shift+Z, with the canvas or a property field holding the keyboard. A
    // field with typing not yet taken undoes that typing first.
    void undoAndRedoFromEveryPanel()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        showActive(&designer);
        TReportDesign *design = designer.design();
        const TDesignRef ref = refOf(design->report(), "mmDate");
        // Read the model each time, so every comparison sees its current state after an undo or
        // redo.
        const auto left = [&] { return DesignObject(design->report(), ref)->left; };
        const auto top = [&] { return DesignObject(design->report(), ref)->top; };
        const double left0 = left(), top0 = top();
        clickObject(designer, ref);
        QWidget *view = designer.canvas()->view();
        // Ctrl+Right moves the selected object by one model unit, as the comparison with left0 + 1
        // shows.
        QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(left(), left0 + 1);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(left(), left0);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(left(), left0 + 1);
        // Undo, then Ctrl+Shift+Z as the second redo key: the object ends at left0 + 1 again.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(left(), left0 + 1);

        // The property field gets the keyboard next; the same keys must reach the design's undo
        // stack from there.
        QDoubleSpinBox *edtTop = designer.properties()->edtTop;
        edtTop->setFocus();
        QVERIFY(edtTop->hasFocus());
        edtTop->selectAll();
        QTest::keyClicks(edtTop, "30");
        QTest::keyClick(edtTop, Qt::Key_Return);
        // The field takes millimetres; the model keeps pixels, so the comparison converts back.
        QCOMPARE(top() * kMmPerPixel, 30.0);
        // Taken: Ctrl+Z in the field undoes the value, then the move on the canvas.
        QTest::keyClick(edtTop, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(top(), top0);
        // The second Ctrl+Z in the field goes past the typed value to the earlier canvas move.
        QTest::keyClick(edtTop, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(left(), left0);
        // Ctrl+Y redoes only the move, the older of the two undone steps, and the field keeps the
        // focus.
        QTest::keyClick(edtTop, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(left(), left0 + 1);
        QVERIFY(edtTop->hasFocus());

        // Typing not yet taken: Ctrl+Z undoes the typing and leaves the design.
        const QString shown = edtTop->text();
        // The stack position before typing; untaken typing must leave it unchanged.
        const int steps = design->undoStack()->index();
        edtTop->selectAll();
        QTest::keyClicks(edtTop, "44");
        QVERIFY(edtTop->text().startsWith("44"));
        // With typing not yet confirmed by Return, Ctrl+Z restores the field's shown text and
        // leaves the stack alone.
        QTest::keyClick(edtTop, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edtTop->text(), shown);
        QCOMPARE(design->undoStack()->index(), steps);
        // The design is changed, so closing would ask; Discard ends the slot without touching the
        // template.
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // Arrows move the selected objects by the grid (1 mm), with the grid on to
    // the next grid line; Shift+arrows by one pixel.
    void arrowsMoveByTheGrid()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        showActive(&designer);
        TReportDesign *design = designer.design();
        const TDesignRef customer = refOf(design->report(), "mmCustomer");
        const TDesignRef phone = refOf(design->report(), "mmPhone");
        const auto at = [&](const TDesignRef &ref) {
            const TReportObject *o = DesignObject(design->report(), ref);
            return QPointF(o->left, o->top);
        };
        const QPointF customer0 = at(customer), phone0 = at(phone);
        // One grid step, 1 mm, in the model's pixel units.
        const double grid = 1 / kMmPerPixel;
        clickObject(designer, customer);
        // Shift+click adds phone to the selection, so the arrows move both objects.
        clickObject(designer, phone, Qt::ShiftModifier);
        QWidget *view = designer.canvas()->view();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        // Without the grid toggled on, a plain arrow still moves by one grid step.
        QCOMPARE(at(customer), customer0 + QPointF(grid, grid));
        QCOMPARE(at(phone), phone0 + QPointF(grid, grid));
        // Shift+arrows move by a single pixel: one grid step right and down, then one pixel back
        // on each axis.
        QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(at(customer), customer0 + QPointF(grid - 1, grid - 1));
        // Four arrow presses, four undo steps: each key press is its own step.
        QCOMPARE(design->undoStack()->count(), 4);

        // With the grid on, steps snap to whole millimetres of the scene position, not of the
        // object's offset within its band.
        designer.actGrid->setChecked(true);
        const double before = designer.canvas()->objectSceneRect(customer).left() * kMmPerPixel;
        QTest::keyClick(view, Qt::Key_Right);
        const double after = designer.canvas()->objectSceneRect(customer).left() * kMmPerPixel;
        // After one Right, the scene left lies on a whole millimetre.
        QVERIFY2(std::abs(after - std::round(after)) < 1e-6, qPrintable(QString::number(after)));
        // It must have moved right, by no more than one millimetre.
        QVERIFY(after > before && after <= before + 1);
        QTest::keyClick(view, Qt::Key_Left);
        // Left from a grid line goes exactly one millimetre back; rounding to six decimals removes
        // floating noise from the conversion.
        QCOMPARE(std::round(designer.canvas()->objectSceneRect(customer).left() * kMmPerPixel * 1e6) / 1e6,
                 std::round(after) - 1);
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // A new object lands where it covers nothing: the first free spot of the
    // chosen band on the grid; with no band chosen, of the first band with room;
    // the top-left corner of a chosen band that is full.
    void newObjectLandsInFreeSpace()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        TReportDesign *design = designer.design();
        const auto added = [&] { return designer.canvas()->selectedObjects().value(0); };
        // Returns "outside its band", the name of the first object the new box overlaps, or an
        // empty string when the spot is free.
        const auto covers = [&](const TDesignRef &ref) {
            const TReportBand &band = page(design->report()).bands[ref.band];
            const TReportObject &o = band.objects[ref.object];
            const QRectF box(o.left, o.top, o.width, o.height);
            if (!QRectF(0, 0, band.width, band.height).contains(box))
                return QString("outside its band");
            for (int i = 0; i < band.objects.size(); ++i) {
                const TReportObject &other = band.objects[i];
                // Objects with zero width or height, such as lines, are widened to one unit, so
                // they still count as covered.
                if (i != ref.object && box.intersects(QRectF(other.left, other.top, qMax(1.0, other.width),
                                                             qMax(1.0, other.height))))
                    return other.name;
            }
            return QString();
        };
        // No band is chosen, so the memo lands in the first band with room.
        designer.addObject(TObjectKind::Memo);
        QCOMPARE(added().band, bandOf(design->report(), "PageFooter1")); // the header is full
        QCOMPARE(covers(added()), QString());
        const int footer = bandOf(design->report(), "Footer1");
        designer.canvas()->selectBand(footer);
        designer.addObject(TObjectKind::Shape);
        QCOMPARE(added().band, footer);
        // Footer1 has no free spot of the shape's size, so the shape goes to the corner and
        // overlaps mmTotalBig.
        QCOMPARE(covers(added()), QString("mmTotalBig")); // full: its top-left corner
        QCOMPARE(DesignObject(design->report(), added())->left, 0.0);

        // The scan itself: left to right, then down, on the grid.
        TReportPage p = page(design->report());
        // A scratch page copy, 100 × 40, with one 50 × 20 object that the expected spots place at
        // the corner; the design is not touched.
        TReportBand band;
        band.width = 100;
        band.height = 40;
        TReportObject o;
        o.width = 50;
        o.height = 20;
        band.objects = {o};
        p.bands = {band};
        // A 30 × 10 box on a grid of 10: x 0 to 40 overlap the object in the top row, so x 50 is
        // the first free spot.
        QCOMPARE(FreeSpotFor(p, 0, {30, 10}, 10), std::optional<QPointF>(QPointF(50, 0)));
        // A 60-wide box fits only at x 0 to 40, which overlap the object down to y 20, so the scan
        // goes down to (0, 20).
        QCOMPARE(FreeSpotFor(p, 0, {60, 10}, 10), std::optional<QPointF>(QPointF(0, 20)));
        // A 60 × 30 box needs y of at most 10, and both rows overlap the object, so no spot is
        // returned.
        QCOMPARE(FreeSpotFor(p, 0, {60, 30}, 10), std::optional<QPointF>());
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // The test the shops live by: select a memo with the mouse, Ctrl+Right ten
    // times, save; the printed text has moved 10 pixels (2.65 mm) to the right.
    void ctrlRightMovesThePrintedText()
    {
        TTestEnv env;
        addNote("N-1", "ACMEcorp");
        const QString before = env.home() + "/before.pdf", after = env.home() + "/after.pdf";
        QString message;
        // Prints note N-1 with the shipped template to a PDF, as the reference before any change.
        QVERIFY2(PrintDeliveryToPdf("N-1", kShipped, before, &message), qPrintable(message));

        TfrmDesigner designer(TemplateFile(kShipped));
        showActive(&designer);
        const TDesignRef ref = refOf(designer.design()->report(), "mmCustomer");
        // A real mouse click selects, so the keys below reach the canvas exactly as a user's
        // would.
        clickObject(designer, ref);
        QCOMPARE(designer.canvas()->selectedObjects(), TDesignRefs{ref});
        QWidget *view = designer.canvas()->view();
        // Ten Ctrl+Right presses, each moving the object by one pixel.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
        // Ctrl+S saves without any prompt and clears the modified flag.
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!designer.design()->isModified());
        QVERIFY(env.prompts.shown.isEmpty());

        QVERIFY2(PrintDeliveryToPdf("N-1", kShipped, after, &message), qPrintable(message));
        // Each PDF has exactly one occurrence of the customer name, so its left edge can be
        // compared directly.
        const QList<double> was = wordsOf(before).values("ACMEcorp");
        const QList<double> now = wordsOf(after).values("ACMEcorp");
        QCOMPARE(was.size(), 1);
        QCOMPARE(now.size(), 1);
        // The shift must be ten pixels in millimetres, within 0.1 mm of what the PDF round trip
        // allows.
        QVERIFY2(std::abs(now.first() - was.first() - 10 * kMmPerPixel) <= 0.1,
                 qPrintable(QString("moved %1 mm").arg(now.first() - was.first())));
        // Another word on the same line stayed.
        QCOMPARE(wordsOf(after).values("Li"), wordsOf(before).values("Li"));

        // Undo through the keys brings it back.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        // The undo presses change only the open model; the saved file still holds the moved
        // position.
        TReport saved;
        QVERIFY(LoadFr3(TemplateFile(kShipped), saved));
        // Back in the model, the object sits 10 pixels to the left of the saved position.
        QCOMPARE(DesignObject(designer.design()->report(), ref)->left, DesignObject(saved, ref)->left - 10);
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // Mouse and keys on the canvas: Shift+click adds to the selection, a drag
    // moves on the 1 mm grid, Shift+Ctrl+arrows resize, Delete deletes.
    void mouseAndKeys()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        showActive(&designer);
        TReportDesign *design = designer.design();
        const TDesignRef customer = refOf(design->report(), "mmCustomer");
        const TDesignRef phone = refOf(design->report(), "mmPhone");
        clickObject(designer, customer);
        clickObject(designer, phone, Qt::ShiftModifier);
        QCOMPARE(designer.canvas()->selectedObjects(), (TDesignRefs{customer, phone}));
        // With two objects selected, the property panel's kind label shows the object count.
        QCOMPARE(designer.properties()->lblKind->text(), QString("2 个对象"));

        QWidget *view = designer.canvas()->view();
        const double width = DesignObject(design->report(), phone)->width;
        // Ctrl+Shift+Right widens by one pixel; the assertion samples phone.
        QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(DesignObject(design->report(), phone)->width, width + 1);

        // Drag the customer box with the phone box: with the grid on, the one
        // held lands on whole millimetres from the paper's corner, the other follows.
        designer.actGrid->setChecked(true);
        const QRectF phoneBefore = designer.canvas()->objectSceneRect(phone);
        TDesignerView *v = designer.canvas()->view();
        const QRectF rect = designer.canvas()->objectSceneRect(customer);
        const QPoint from = v->mapFromScene(rect.center());
        // A target 30 right and 11 down in scene units from the centre.
        const QPoint to = v->mapFromScene(rect.center() + QPointF(30, 11));
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, from);
        // An intermediate small move, so the drag starts before the jump to the target.
        QTest::mouseMove(v->viewport(), from + QPoint(5, 3));
        QTest::mouseMove(v->viewport(), to);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, to);
        const QRectF moved = designer.canvas()->objectSceneRect(customer);
        // A movement of more than 20 units proves that a drag happened, whatever the snap.
        QVERIFY(moved.left() > rect.left() + 20);
        const double leftMm = moved.left() * kMmPerPixel;
        QVERIFY2(std::abs(leftMm - std::round(leftMm)) < 1e-6, qPrintable(QString::number(leftMm)));
        const QPointF shift = moved.topLeft() - rect.topLeft();
        // The other selected object moves by exactly the same offset as the one being dragged,
        // without a snap of its own.
        QVERIFY(std::abs(designer.canvas()->objectSceneRect(phone).left() - phoneBefore.left() - shift.x()) <
                1e-9);
        // The resize and the drag are one undo step each.
        QCOMPARE(design->undoStack()->count(), 2);

        // Delete removes the selection, and the selection is cleared with it.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(refOf(design->report(), "mmCustomer").object, -1);
        QVERIFY(designer.canvas()->selectedObjects().isEmpty());
        // Undo through the action puts mmCustomer back at its original ref.
        designer.actUndo->trigger();
        QCOMPARE(refOf(design->report(), "mmCustomer"), customer);

        // A band without objects selected: Shift+Ctrl+Down makes it one pixel taller.
        const int header = bandOf(design->report(), "Header1");
        const double height = page(design->report()).bands[header].height;
        // Selecting a band after an object leaves no object selected, so the next key acts on the
        // band.
        clickObject(designer, customer);
        designer.canvas()->selectBand(header);
        QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(page(design->report()).bands[header].height, height + 1);
        // The panel shows the band height in millimetres, rounded to two decimals.
        QCOMPARE(designer.properties()->edtBandHeight->value(),
                 std::round((height + 1) * kMmPerPixel * 100) / 100);

        // Tab walks the objects in print order.
        designer.canvas()->selectObjects({});
        // From an empty selection, Tab selects the first object in print order.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(designer.canvas()->selectedObjects().size(), 1);
        const TReportObject *first =
            DesignObject(design->report(), designer.canvas()->selectedObjects().first());
        QCOMPARE(first->name, QString("PicLogo"));
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // Typed millimetres in the property panel move the object exactly; a value
    // only shown rounded is not rewritten.
    void propertyPanelTakesMillimetres()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        showActive(&designer);
        TReportDesign *design = designer.design();
        const TDesignRef ref = refOf(design->report(), "mmDate");
        designer.canvas()->selectObjects({ref});
        TDesignerProperties *panel = designer.properties();
        const double width = DesignObject(design->report(), ref)->width;
        panel->edtLeft->setFocus();
        panel->edtLeft->selectAll();
        QTest::keyClicks(panel->edtLeft, "170.35");
        QTest::keyClick(panel->edtLeft, Qt::Key_Return);
        // A typed 170.35 mm reaches the model as exactly that, without rounding to the displayed
        // precision.
        QCOMPARE(DesignObject(design->report(), ref)->left * kMmPerPixel, 170.35);
        QCOMPARE(DesignObject(design->report(), ref)->width, width);
        // Only the left changed, and only one undo step was recorded.
        QCOMPARE(design->undoStack()->count(), 1);

        // Toggling bold gives the memo its own font: it stops using the page's and copies the
        // page's name.
        panel->chkBold->click();
        QVERIFY(DesignObject(design->report(), ref)->font.style & FontBold);
        QVERIFY(!DesignObject(design->report(), ref)->parentFont);
        QCOMPARE(DesignObject(design->report(), ref)->font.name,
                 QString("宋体")); // the page's font, now its own

        // A band: its fixed rows; the page: its paper.
        designer.canvas()->selectBand(bandOf(design->report(), "MasterData1"));
        // `setValue` alone applies the fixed row count to the band.
        panel->edtFixedRowCount->setValue(8);
        QCOMPARE(page(design->report()).bands[bandOf(design->report(), "MasterData1")].fixedRowCount, 8);
        // Band -1 selects the page, so the panel shows the paper settings.
        designer.canvas()->selectBand(-1);
        panel->cbbPaper->setCurrentIndex(0);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only for user choices, so
        // the signal is emitted by hand.
        emit panel->cbbPaper->activated(0);
        QCOMPARE(page(design->report()).paperHeight, 297.0);
        // Four edits: left, bold, row count and paper.
        QCOMPARE(design->undoStack()->count(), 4);
        // Undoing every step must give back the model exactly as the file reads.
        while (design->undoStack()->canUndo())
            design->undoStack()->undo();
        TReport shipped;
        QVERIFY(LoadFr3(TemplateFile(kShipped), shipped));
        QVERIFY(design->report() == shipped);
        // After every undo the design is unmodified, so no save question is set up for the close.
        designer.reject();
    }

    // The memo editor inserts fields by double-click and shows a failing text
    // beside it; a second OK keeps the text.
    void memoEditor()
    {
        TTestEnv env;
        // The checker given to the editor flags any text containing "bad".
        TfrmMemoEditor editor("客户：", DesignFieldList(), [](const QString &text) {
            return text.contains("bad") ? QString("bad field") : QString();
        });
        showActive(&editor);
        QTreeWidgetItem *customer = nullptr;
        // Searches the field tree recursively and keeps the last item found.
        for (QTreeWidgetItem *item : editor.tvFields->findItems("d.mCustomerName", Qt::MatchRecursive))
            customer = item;
        QVERIFY(customer);
        // Puts the cursor at the end, so the field is appended after the existing text.
        editor.memText->moveCursor(QTextCursor::End);
        editor.tvFields->scrollToItem(customer);
        const QRect rect = editor.tvFields->visualItemRect(customer);
        doubleClick(editor.tvFields->viewport(), rect.center());
        QCOMPARE(editor.text(), QString("客户：[d.\"mCustomerName\"]"));
        // A text that passes the check is accepted on the first OK.
        editor.btnOK->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));

        TfrmMemoEditor failing("bad", {}, [](const QString &text) {
            return text.contains("bad") ? QString("bad field") : QString();
        });
        showActive(&failing);
        // The first OK on a failing text keeps the dialog open and shows the checker's message.
        failing.btnOK->click();
        QVERIFY(failing.isVisible());
        QVERIFY(failing.lblCheck->isVisible());
        QVERIFY(failing.lblCheck->text().contains("bad field"));
        // A second OK accepts the text despite the failure.
        failing.btnOK->click();
        QVERIFY(!failing.isVisible());
        QCOMPARE(failing.result(), int(QDialog::Accepted));
    }

    // Closing with changes asks; "取消" keeps the design open, "保存" writes it.
    // A save that fails says so and keeps the design.
    void closingAndFailedSaves()
    {
        TTestEnv env(false);
        const QString path = TemplateFile(kShipped);
        // The template's bytes before any change, to prove later that a failed save wrote nothing.
        const QByteArray shipped = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TfrmDesigner designer(path);
        showActive(&designer);
        const TDesignRef ref = refOf(designer.design()->report(), "mmTitle");
        QVERIFY(designer.design()->moveObjects({ref}, 0, 2));
        // A changed design marks its window title with " *".
        QVERIFY(designer.windowTitle().endsWith(" *"));

        int asked = 0;
        designer.askSave = [&] {
            ++asked;
            return QMessageBox::Cancel;
        };
        // Escape reaches `reject()`, which asks; Cancel keeps the window open.
        QTest::keyClick(&designer, Qt::Key_Escape);
        QCOMPARE(asked, 1);
        QVERIFY(designer.isVisible());

        {
            // Inside this scope the save below fails, which the following assertions show.
            TReadOnlyFile readOnly(path);
            designer.askSave = [&] {
                ++asked;
                return QMessageBox::Save;
            };
            // Save is chosen but fails: the window stays open, the design stays modified, and one
            // message is shown.
            designer.reject();
            QCOMPARE(asked, 2);
            QVERIFY(designer.isVisible());
            QVERIFY(designer.design()->isModified());
            QCOMPARE(env.prompts.shown.size(), 1);
            QVERIFY(env.prompts.shown.first().text.startsWith("模板没有保存"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), shipped);
        file.close();

        // The third close still answers Save; with the file writable again, the save succeeds and
        // the window closes.
        designer.reject();
        QCOMPARE(asked, 3);
        QVERIFY(!designer.isVisible());
        TReport saved;
        QVERIFY(LoadFr3(path, saved));
        QCOMPARE(DesignObject(saved, ref)->top, DesignObject(designer.design()->report(), ref)->top);
    }

    // "另存为" writes a new template into the template folder and keeps the old one.
    void saveAsNewName()
    {
        TTestEnv env(false);
        TfrmDesigner designer(TemplateFile(kShipped));
        QVERIFY(designer.design()->moveObjects({refOf(designer.design()->report(), "mmTitle")}, 5, 0));
        // The dialog's answer points to another folder; the template is still written into the
        // template folder under the base name.
        env.prompts.fileAnswers.enqueue("/somewhere/else/我的送货单");
        QVERIFY(designer.saveAs());
        QVERIFY(ListTemplates().contains("我的送货单"));
        // The design now follows the new file, so later saves go there.
        QCOMPARE(designer.design()->path(), TemplateFile("我的送货单"));
        TReport shipped, mine;
        QVERIFY(LoadFr3(TemplateFile(kShipped), shipped));
        QVERIFY(LoadFr3(TemplateFile("我的送货单"), mine));
        // The new template holds the move; the shipped one does not.
        QCOMPARE(DesignObject(mine, refOf(mine, "mmTitle"))->left,
                 DesignObject(shipped, refOf(shipped, "mmTitle"))->left + 5);
    }

    // "预览" shows the unsaved design with the newest note; nothing is written.
    void previewShowsTheUnsavedDesign()
    {
        TTestEnv env;
        addNote("N-7", "ACME");
        TfrmDesigner designer(TemplateFile(kShipped));
        QVERIFY(designer.design()->moveObjects({refOf(designer.design()->report(), "mmTitle")}, 5, 0));
        designer.actPreview->trigger();
        // `lastPreview` points to the preview window opened for the unsaved model.
        QVERIFY(designer.lastPreview);
        QCOMPARE(designer.lastPreview->pageCount(), 1);
        QVERIFY(designer.lastPreview->windowTitle().contains("N-7"));
        // Inside the screen, as small as the test screen is.
        const QRect area = designer.lastPreview->screen()->availableGeometry();
        // The preview window lies within the free area of its screen.
        QVERIFY(area.contains(designer.lastPreview->geometry()));
        // Preview neither saves nor clears the modified flag.
        QVERIFY(designer.design()->isModified());
        designer.lastPreview->close();

        // The alignment test reuses the same preview slot, under its own window title.
        designer.actAlignmentTest->trigger();
        QVERIFY(designer.lastPreview);
        QCOMPARE(designer.lastPreview->windowTitle(), QString("打印对齐测试"));
        designer.lastPreview->close();
        designer.askSave = [] { return QMessageBox::Discard; };
        designer.reject();
    }

    // A double-click in the template window opens the designer on that file.
    void templateWindowOpensTheDesigner()
    {
        TTestEnv env(false);
        TfrmTemplate window;
        showActive(&window);
        // The shipped template is listed exactly once.
        const QList<QTableWidgetItem *> rows = window.sg->findItems(kShipped, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        // Selects the row in column 1; the double click below hits that item's cell.
        window.sg->setCurrentCell(rows.first()->row(), 1);
        QString opened;
        // The designer opens modally and blocks in its own event loop, so a timer polls for it
        // from inside that loop.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *designer = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget());
            // Acts once: only when a designer is the active modal widget and nothing has been
            // recorded yet.
            if (!designer || !opened.isEmpty())
                return;
            opened = designer->design()->path();
            // The design is unchanged, so rejecting closes it without asking, which lets the
            // double click return.
            designer->reject();
        });
        poll.start(20);
        const QRect cell = window.sg->visualItemRect(rows.first());
        doubleClick(window.sg->viewport(), cell.center());
        QCOMPARE(opened, TemplateFile(kShipped));
    }

    // Every text the designer shows through the language files is in both.
    void textsAreInBothLanguageFiles()
    {
        TTestEnv env(false);
        QStringList texts;
        // Every text shown through the language lookup reaches this listener; keys with no letter
        // at all, such as pure numbers or symbols, are skipped, and each key is kept once.
        SetTextListener([&](const QString &text) {
            const QString key = LanguageKey(text);
            bool letters = false;
            for (QChar c : key)
                letters = letters || c.isLetter();
            if (letters && !texts.contains(key))
                texts << key;
        });
        {
            // Constructing the designer and an editor is enough to request their texts; the scope
            // destroys both before the listener is removed.
            TfrmDesigner designer(TemplateFile(kShipped));
            TfrmMemoEditor editor("", {}, {});
        }
        // Clears the listener so later code does not write into the local list.
        SetTextListener({});
        // Proves that the listener saw the designer's texts at all.
        QVERIFY(texts.contains("另存为"));
        for (const QString &language : {QString("English"), QString("简体中文")}) {
            const TTranslator file(language);
            QStringList missing;
            for (const QString &text : texts)
                if (!file.contains(text))
                    missing << text;
            // Prints each missing key before failing, so one run shows them all.
            for (const QString &text : missing)
                qInfo().noquote() << language + ".ini lacks:" << text;
            QVERIFY2(missing.isEmpty(), qPrintable(language + ".ini lacks the texts listed above"));
        }
    }
};

// Creates the application object the widget tests need and runs every private slot in declaration
// order.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
