#pragma once

#include "report/ReportModel.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <optional>

// Editing a report template: the model the reader builds and the renderer
// draws, changed step by step, every step undoable. Positions are template
// pixels as in the model; the millimetre forms convert exactly (kMmPerPixel).

// Where an object lies: its page, its band (-1: placed on the page itself) and
// its place in that list.
struct TDesignRef
{
    int page = 0;
    int band = -1;
    int object = -1;
    bool operator==(const TDesignRef &) const = default;
    auto operator<=>(const TDesignRef &) const = default;
};
using TDesignRefs = QList<TDesignRef>;

// A new template: one A4 report page, no bands.
TReport NewDesignReport();

TReportObject *DesignObject(TReport &report, const TDesignRef &ref);
const TReportObject *DesignObject(const TReport &report, const TDesignRef &ref);

// The first report page (the one the designer shows), -1 when there is none.
int FirstReportPage(const TReport &report);

// A name no object or band of the report has: prefix and the lowest free number.
QString UniqueComponentName(const TReport &report, const QString &prefix);

// The kinds of band the designer offers.
QList<TBandKind> DesignBandKinds();
QString BandKindTitle(TBandKind kind); // "主数据" …

// The bands of a page in the order they print: by their Top (the order the
// layout takes data bands in), ties in file order.
QList<int> BandsInOrder(const TReportPage &page);

// Sets band tops one below the other in print order, keeping that order; the
// gap leaves room for the band titles of other designers.
void StackBands(TReportPage &page);

// A picture of the shop's pre-printed paper shown under the page while
// designing, never printed: a file and the place and size it covers on the
// paper, in millimetres. Kept in the page's own attributes Tavrin.Background*,
// which the reader keeps and other programs ignore.
struct TDesignBackground
{
    QString file;
    double left = 0, top = 0, width = 0, height = 0; // mm
    bool operator==(const TDesignBackground &) const = default;
};
TDesignBackground DesignBackground(const TReportPage &page);
void SetDesignBackground(TReportPage &page, const TDesignBackground &background);

// What "打印对齐测试" prints: every object of the design with a thin frame all
// round and, in place of its text, its data field or name; pictures as empty
// frames; no data. Data bands print their fixed rows (or one row).
TReport AlignmentTestReport(const TReport &report);

// The size a new object of the kind gets (pixels).
QSizeF NewObjectSize(TObjectKind kind);

// Where a new object of the size lies free in a band (band -1: on the page
// itself): the first spot on the grid, scanning left to right and top to bottom,
// where it covers no other object and stays inside the band; none when the band
// has no such spot. Relative to the band, in pixels.
std::optional<QPointF> FreeSpotFor(const TReportPage &page, int band, const QSizeF &size, double step);

enum class TDesignAlign { Left, Top, SameWidth, SameHeight };

// The paper sizes offered: name, width and height in mm (portrait).
struct TPaperChoice
{
    QString name;
    double width = 0, height = 0;
    int paperSize = 256; // the template's PaperSize code; 256 = custom
};
QList<TPaperChoice> DesignPaperChoices();

// The template being designed and its undo stack. Every edit is one step that
// undo puts back to the identical model. Nothing is written until save().
class TReportDesign : public QObject
{
    Q_OBJECT
public:
    explicit TReportDesign(QObject *parent = nullptr);

    // Loads a template; a missing file gives a new report (NewDesignReport)
    // that is saved to that path only when the user saves. False with *error
    // for a file that cannot be read.
    bool open(const QString &path, QString *error = nullptr);
    // The report as given, undo cleared.
    void reset(const TReport &report, const QString &path = {});

    const TReport &report() const { return m_report; }
    QString path() const { return m_path; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    // Writes through the writer (temporary file, then renamed over the file).
    // False with *error; the design stays as it is.
    bool save(QString *error = nullptr);
    bool saveAs(const QString &path, QString *error = nullptr);

    // One undoable step: edit changes a copy of the report. Nothing is pushed
    // when the copy equals the report.
    bool apply(const QString &text, const std::function<void(TReport &)> &edit);

    // The edits (pixels unless said otherwise).
    bool moveObjects(const TDesignRefs &refs, double dx, double dy);
    bool resizeObjects(const TDesignRefs &refs, double dw, double dh);
    bool setObjectGeometry(const TDesignRef &ref, const QRectF &pixels);
    bool setObjectGeometryMm(const TDesignRef &ref, const QRectF &mm);
    // A new object of the kind at a position in the band; the invalid ref
    // (object -1) when the band does not exist.
    TDesignRef addObject(int page, int band, TObjectKind kind, const QPointF &at = {});
    bool deleteObjects(const TDesignRefs &refs);
    // Copies of objects, and pasting them into a band under new names; the refs
    // of the pasted objects.
    QList<TReportObject> copyObjects(const TDesignRefs &refs) const;
    TDesignRefs pasteObjects(int page, int band, const QList<TReportObject> &objects, const QPointF &offset);
    // Lines the objects up with the first of them.
    bool alignObjects(const TDesignRefs &refs, TDesignAlign how);
    bool editObject(const TDesignRef &ref, const QString &text,
                    const std::function<void(TReportObject &)> &edit);

    // Bands; addBand answers the new band's index (-1 when the page does not exist).
    int addBand(int page, TBandKind kind);
    bool deleteBand(int page, int band);
    bool moveBand(int page, int band, int steps); // up (<0) or down (>0) in print order
    bool setBandKind(int page, int band, TBandKind kind);
    bool setBandHeight(int page, int band, double height);
    bool editBand(int page, int band, const QString &text, const std::function<void(TReportBand &)> &edit);
    bool editPage(int page, const QString &text, const std::function<void(TReportPage &)> &edit);

Q_SIGNALS:
    void changed(); // after every edit, undo and redo

private:
    friend class TReportChangeCommand;
    void setReport(const TReport &report);

    TReport m_report;
    QString m_path;
    QUndoStack m_undo;
};
