#pragma once

#include "report/ReportModel.h"

#include <QRectF>
#include <QString>

class QPainter;

// Setting a memo's text in its box: gaps, alignment, wrapping, rotation, line
// spacing. A clipped memo (the default) shows only what lies inside its box:
// lines below the box and characters beyond its sides are not drawn at all, so
// no text of it can be found outside the box either (copying from a PDF,
// searching). A memo that shrinks to fit is set at the largest size, from its
// own down to kMinShrinkFontPixels, at which its text fits the box.

// The height in millimetres the text needs at the memo's width, gaps included:
// what a stretching memo grows to.
double MemoTextHeightMm(const TReportObject &memo, const TReportFont &font, const QString &text,
                        double widthMm);

// Paints the text into box (device coordinates); dotsPerMm: device pixels per millimetre.
void PaintMemoText(QPainter &painter, const TReportObject &memo, const TReportFont &font, const QString &text,
                   const QRectF &box, double dotsPerMmX, double dotsPerMmY);
