#pragma once

#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QHash>
#include <QList>
#include <QString>

// Lays the bands of a report out into pages, without painting. Band heights are
// fixed. On each report page of the template, in order: the report title (first
// page), the page header (every page), each master data band in the order of
// the bands' Top with the Header directly above it and the Footer directly below
// it, one band per data row, the report summary; the page footer at the bottom
// of every page; a band's Child right after it. A band that does not fit moves
// to a new page. A data band with FixedRowCount N puts exactly N rows on each of
// its pages (the last page padded with empty rows) and repeats its header on
// every page; other headers repeat when ReprintOnNewPage is set.

struct TPlacedBand
{
    const TReportBand *band = nullptr;
    double x = 0, y = 0;                   // mm from the paper's top-left corner
    QHash<QString, int> rows;              // the row each data set stands on (see TExpressionScope::rows)
    int line = 0;                          // Line#
    bool blank = false;                    // an empty padding row: frames and lines only, no text
    bool pageTotals = false;               // page footer: aggregates count the rows of this page only
    const TReportBand *dataBand = nullptr; // for headers, data rows and footers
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

// A layout stops at these, with a message in firstError: a delivery note never
// comes near them, and a damaged template must not take gigabytes.
constexpr int kMaxLayoutPages = 1000;
constexpr int kMaxLayoutItems = 200000; // placed bands and their objects over all pages

TReportLayout LayoutReport(const TReport &report, const TReportData &data);

// Rows a master data band prints: its data set's rows, or RowCount (at most
// kMaxBandRows) without a data set.
// *known is false when the band names a data set that is not there (no rows then).
int DataBandRowCount(const TReportBand &band, const TReportData &data, bool *known = nullptr);
