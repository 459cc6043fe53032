#pragma once

#include "report/ReportModel.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The fonts a template prints with. Templates name Windows fonts; each name maps
// to one installed family for Latin letters and digits (the metric-compatible
// Liberation fonts: Arial's, Times New Roman's and Courier New's widths) and one
// for Chinese (Noto CJK). Nothing depends on which other fonts a machine has, so
// a note lays out alike wherever the fonts of the install script are present.
// Latin text never comes from the CJK fonts: PDF text taken from their digits
// after Latin letters loses the digits.

struct TFontFamilies
{
    QString latin;
    QString chinese;
    bool operator==(const TFontFamilies &) const = default;
};

// The families for a template font name (letter case and blanks around it do
// not count); names not in the table print as Arial and 黑体 do.
TFontFamilies ReportFontFamilies(const QString &templateFontName);

// Every family the table can give, each once.
QStringList ReportFontFamilyList();

// Those of ReportFontFamilyList() that are not installed (the install script
// brings them); with one missing, notes lay out differently from machine to machine.
QStringList MissingReportFonts();

// The font a template font prints with, at pixelHeight template pixels (0: the
// font's own height).
QFont ReportQFont(const TReportFont &font, double pixelHeight = 0);
