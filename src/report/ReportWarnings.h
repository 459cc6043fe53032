#pragma once

#include "report/ReportModel.h"

#include <QString>
#include <QStringList>

// What a template holds that this engine does not print: scripts and event
// handlers, dialog pages, bands and objects of kinds it does not know (charts,
// barcodes, cross-tabs, rich text …), highlight conditions. One entry each,
// naming the element ("条码 BarCode1（TfrxBarCodeView）").
QStringList UnprintedContent(const TReport &report);

// The first `shown` warnings, then how many more: one line for a status line
// or an error output.
QString WarningSummary(const QStringList &warnings, int shown = 5);
