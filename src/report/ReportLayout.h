#pragma once

#include "report/ReportData.h"
#include "report/ReportExpression.h"
#include "report/ReportModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Lays the bands of a report out into pages, without painting. On each report
// page of the template, in order: the report title (first page), the page
// header (every page), the data bands in the order of the bands' Top, the
// report summary; the page footer at the bottom of every page; a band's Child
// right after it. A band that does not fit moves to a new page.
//
// Data bands: a master data band prints a row per row of its data set, with the
// Header directly above it and the Footer directly below it. Detail and
// subdetail bands below a master (detail) band print under each of its rows,
// their rows those of their data set linked to that row (TReportData::links).
// Group headers above a data band start a group wherever their Condition
// changes from one row to the next, outer group first; the group footers below
// the band close them, inner group first. A data band with FixedRowCount N puts
// exactly N rows on each of its pages (the last page padded with empty rows)
// and repeats its header on every page; other headers repeat when
// ReprintOnNewPage is set. KeepFooter carries the last row over with a footer
// that would start a page alone. Columns lays rows side by side. A Stretched
// band grows with its stretching memos (what their text needs at their width).

struct TPlacedBand
{
    const TReportBand *band = nullptr;
    double x = 0, y = 0;                   // mm from the paper's top-left corner
    double height = 0;                     // mm, as placed
    QList<double> objectHeights;           // mm, one per object of the band; empty: the template's heights
    QHash<QString, int> rows;              // the row each data set stands on (see TExpressionScope::rows)
    int line = 0;                          // Line#
    bool blank = false;                    // an empty padding row: frames and lines only, no text
    bool pageTotals = false;               // page footer: aggregates count the rows of this page only
    const TReportBand *dataBand = nullptr; // for headers, data rows and footers
    // Rows an aggregate over a data band runs over here: a group's rows, the
    // detail rows of a master row. Bands not listed: all their rows.
    QHash<const TReportBand *, QList<int>> aggregateRows;
};

struct TLayoutPage
{
    const TReportPage *page = nullptr;
    QList<TPlacedBand> bands;
    QHash<const TReportBand *, QList<int>> rowsOnPage; // data rows each data band printed here
};

struct TReportLayout
{
    QList<TLayoutPage> pages; // point into the report, which must outlive the layout
    QString firstError;
};

struct TLayoutOptions
{
    // The height (mm) a memo's text needs at a width (mm), for stretching; without
    // it bands keep their template height.
    std::function<double(const TReportObject &memo, const TReportFont &font, const QString &text,
                         double widthMm)>
        textHeight;
};

// A layout stops at these, with a message in firstError: a delivery note never
// comes near them, and a damaged template must not take gigabytes.
constexpr int kMaxLayoutPages = 1000;
constexpr int kMaxLayoutItems = 200000; // placed bands and their objects over all pages
constexpr int kMaxGroupLevels = 16;     // group headers over one data band

TReportLayout LayoutReport(const TReport &report, const TReportData &data,
                           const TLayoutOptions &options = {});

// Rows a data band prints: its data set's rows, or RowCount (at most
// kMaxBandRows) without a data set.
// *known is false when the band names a data set that is not there (no rows then).
int DataBandRowCount(const TReportBand &band, const TReportData &data, bool *known = nullptr);

// The expression scope of a placed band on a laid out page (aggregates, rows,
// Line#, the template's variables); page numbers and the time are the caller's.
TExpressionScope PlacedBandScope(const TLayoutPage &page, const TPlacedBand &placed, const TReportData &data,
                                 const QHash<QString, QString> &variables = {});

// The text a memo prints in a placed band (nullptr: a memo on the page): the
// program's text for it, nothing on a padding row, or its text with the
// expressions evaluated (the first failure in *error).
QString MemoText(const TReportObject &memo, const TPlacedBand *placed, const TExpressionScope &scope,
                 const TReportData &data, QString *error = nullptr);
