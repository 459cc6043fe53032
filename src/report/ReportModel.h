#pragma once

#include "report/ReportFormat.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// A report template in memory: the report, its pages, their bands and the
// objects inside the bands. Every element keeps its tag and the ordered list of
// the attributes it was read with, so that attributes and elements this engine
// does not know are written back unchanged. The typed members below are what the
// renderer uses; StoreReportProperties() writes changed members back into the
// attribute lists (the writer does this before saving).
//
// Units: positions and sizes of bands and objects are template pixels (96 per
// inch, see kMmPerPixel), relative to the band for objects; paper and margins
// are millimetres.

struct TReportAttribute
{
    QString name;
    QString value;
    bool operator==(const TReportAttribute &) const = default;
};
using TReportAttributes = QList<TReportAttribute>;

bool HasAttribute(const TReportAttributes &attributes, const QString &name);
QString AttributeValue(const TReportAttributes &attributes, const QString &name,
                       const QString &fallback = {});
void SetAttribute(TReportAttributes &attributes, const QString &name,
                  const QString &value); // replace or append

// An element the engine does not interpret (scripts, data sets, unknown objects' parts).
struct TReportElement
{
    QString tag;
    TReportAttributes attributes;
    QString text;
    QList<TReportElement> children;
    bool operator==(const TReportElement &other) const; // written out: the type nests itself
};

enum TFontStyle { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct TReportFont
{
    QString name = QStringLiteral("Arial");
    double height = -13; // minus the pixel height at 96 dpi
    int style = 0;       // TFontStyle bits
    QColor color = QColor(Qt::black);
    bool operator==(const TReportFont &) const = default;
};

enum TFrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };
enum class TFrameStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct TReportFrame
{
    int sides = 0;    // TFrameSide bits
    double width = 1; // pixels
    QColor color = QColor(Qt::black);
    TFrameStyle style = TFrameStyle::Solid;
    bool operator==(const TReportFrame &) const = default;
};

enum class TObjectKind { Memo, Picture, Line, Shape, Other };
enum class THAlign { Left, Center, Right, Block };
enum class TVAlign { Top, Center, Bottom };
enum class TShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diagonal1, Diagonal2 };
// How an object grows with its band: not at all, to the height its text needs,
// or down to the band's bottom once the band has grown.
enum class TStretchMode { DontStretch, ActualHeight, MaxHeight };

// Text set smaller to fit its box stops at this height (template pixels; 6.75 pt).
constexpr double kMinShrinkFontPixels = 9;

struct TReportObject
{
    QString tag;
    TObjectKind kind = TObjectKind::Other;

    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    TReportFrame frame;                     // lines and shapes draw their outline with it
    QColor color = QColor(Qt::transparent); // background (fill of shapes): Color, Fill.BackColor or a
                                            // gradient's Fill.StartColor
    TStretchMode stretchMode = TStretchMode::DontStretch;

    // Memo.
    QString text;
    TReportFont font;
    bool parentFont = true; // use the band's font
    THAlign hAlign = THAlign::Left;
    TVAlign vAlign = TVAlign::Top;
    bool wordWrap = true;
    double gapX = 2, gapY = 1;
    double lineSpacing = 2;
    int rotation = 0; // degrees counter-clockwise
    bool allowExpressions = true;
    TDisplayKind displayKind = TDisplayKind::Text;
    QString displayFormat;
    bool clipped = true;      // Clipped: no text outside the box
    bool shrinkToFit = false; // ShrinkToFit: a text too large for the box is set smaller, down to
                              // kMinShrinkFontPixels, before it is clipped

    // Picture.
    QImage picture;
    bool stretched = true;
    bool keepAspectRatio = true;
    bool center = false;
    QString dataSetName; // a picture bound to a field: the field holds a file path or the image bytes
    QString dataField;
    QString fileLink; // a picture file; may hold [expressions]

    // Line: horizontal when wider than high, vertical otherwise, or corner to corner.
    bool diagonal = false;

    // Shape.
    TShapeKind shape = TShapeKind::Rectangle;

    TReportAttributes attributes;
    QList<TReportElement> children;
    bool operator==(const TReportObject &) const = default;
};

enum class TBandKind {
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    Footer,
    PageFooter,
    ReportSummary,
    Child,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Other
};

// Master, detail and subdetail data bands.
bool IsDataBand(TBandKind kind);

struct TReportBand
{
    QString tag;
    TBandKind kind = TBandKind::Other;

    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    TReportFont font;
    bool parentFont = true;                 // use the page's font
    QColor color = QColor(Qt::transparent); // background
    QString dataSetName;                    // data bands
    int rowCount = 0;                       // data band without a data set: rows printed
    int fixedRowCount = 0;                  // data band: rows per page, padded with empty rows
    bool keepFooter = false;                // data band: its footer never starts a page without rows above it
    bool printIfDetailEmpty = false;        // data band with detail bands: prints rows whose detail is empty
    int columns = 0;                        // data band: rows side by side, this many across
    double columnWidth = 0;                 // pixels; 0: the band's width
    double columnGap = 0;
    QString condition;             // group header: a new group starts where this expression changes
    bool stretched = false;        // grows with its stretching objects
    QString child;                 // name of the child band printed right below
    bool reprintOnNewPage = false; // header
    bool printOnFirstPage = true;  // page header and page footer
    bool printOnLastPage = true;
    bool startNewPage = false;

    QList<TReportObject> objects;
    TReportAttributes attributes;
    bool operator==(const TReportBand &) const = default;
};

struct TReportPage
{
    QString tag;
    bool isReportPage = false; // TfrxReportPage; other pages (data, dialogs) are kept only

    QString name;
    double paperWidth = 210, paperHeight = 297; // mm, as laid out (landscape already applied)
    int paperSize = 9;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    bool landscape = false;
    bool titleBeforeHeader = true;
    TReportFont font;

    QList<TReportBand> bands;
    QList<TReportObject> objects; // placed on the page, outside any band: printed on every page
    TReportAttributes attributes;
    bool operator==(const TReportPage &) const = default;
};

struct TReport
{
    QString tag = QStringLiteral("TfrxReport");
    TReportAttributes attributes;
    QList<TReportPage> pages;
    bool operator==(const TReport &) const = default;
};

// Kinds from tags ("TfrxMasterData" → MasterData) and back.
TBandKind BandKindOfTag(const QString &tag);
// The tag a band of this kind is written with.
QString BandTagOf(TBandKind kind);
TObjectKind ObjectKindOfTag(const QString &tag);

// Reads the typed members from the attribute lists (the reader calls it).
void LoadReportProperties(TReport &report);
// Writes typed members that differ from their attributes back into the lists;
// attributes whose text already means the member's value are left as written.
void StoreReportProperties(TReport &report);

// What a template may ask for. Values beyond these are damage or mistakes, and
// printing them would take gigabytes or hours (a band of a billion rows, a font
// a kilometre high).
constexpr int kMaxBandRows = 5000;          // RowCount and FixedRowCount
constexpr double kMaxPaperMm = 10000;       // paper width and height, margins
constexpr double kMaxPositionPixels = 1e5;  // left, top, width and height of bands and objects
constexpr double kMaxFontPixels = 2000;     // font height
constexpr double kMaxSpacingPixels = 10000; // frame width, gaps, line spacing

// Checks the typed members against the limits above; false with *error naming
// the page, band or object and the value otherwise.
bool CheckReportLimits(const TReport &report, QString *error = nullptr);

// The first object with this name on any page (in a band or on the page), or nullptr.
TReportObject *FindReportObject(TReport &report, const QString &name);
const TReportObject *FindReportObject(const TReport &report, const QString &name);

// Turns a page; paper width and height swap when the orientation changes.
void SetPageOrientation(TReportPage &page, bool landscape);
