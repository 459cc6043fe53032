#pragma once

#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QRectF;

// Paints reports on any paged device (PDF writer, printer, print preview). Each
// page gets the template's paper size and orientation in full-page mode with no
// margins, and everything is drawn in millimetres from the paper's top-left
// corner through the device's resolution: an object at 30 mm prints at 30 mm.

struct TRenderOptions
{
    double offsetX = 0; // mm added to every position (printer calibration)
    double offsetY = 0;
    QDateTime now; // what Date, Time and Now give; invalid: the current time
};

struct TRenderResult
{
    int pageCount = 0;
    QString firstError; // the first expression that could not be evaluated ("Memo1：[…]：reason")
    // What did not print as the template means it: what the template holds and
    // the engine does not print (scripts, charts, barcodes …), expressions that
    // failed (each once), variables nobody gave a value, missing fonts.
    QStringList warnings;
    QString failure; // why nothing (or not everything) could be painted
    bool ok() const { return failure.isEmpty(); }
};

// Paints one object into box (device coordinates) as a print does: text is
// what a memo shows, picture what a picture object shows; font is the memo's
// font (its own or its band's). The designer draws its objects with it.
void PaintReportObject(QPainter &painter, const TReportObject &object, const QRectF &box,
                       const TReportFont &font, const QString &text, const QImage &picture, double dotsPerMmX,
                       double dotsPerMmY);

// The device page layout for a template page.
QPageLayout ReportPageLayout(const TReportPage &page);

// Renders the report once per part (the same template with each part's data and
// overrides), all parts into one page sequence. Page# and TotalPages# count the
// pages of each part.
TRenderResult RenderReport(const TReport &report, const QList<TReportData> &parts, QPagedPaintDevice *device,
                           const TRenderOptions &options = {});

TRenderResult RenderReportToPdf(const TReport &report, const QList<TReportData> &parts,
                                const QString &pdfPath, const TRenderOptions &options = {});
