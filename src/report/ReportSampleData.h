#pragma once

#include "report/ReportData.h"
#include "report/ReportModel.h"

// Data for looking at a template without real data: every data set the
// template names (on its data bands, its pictures and its list of data sets)
// with `rows` rows, each holding every field its expressions name. Values
// follow the field's name: dates for …Date/…Time, whole numbers for …Index/…ID,
// amounts for quantities, prices and money, else the field's name and the row
// ("dProduct 2"). Detail data sets are not linked: every detail row prints
// under every master row.
TReportData SampleReportData(const TReport &report, int rows = 3);
