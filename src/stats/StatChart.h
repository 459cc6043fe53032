#pragma once

#include "stats/StatQuery.h"

#include <QList>

class QChart;

// The chart styles of the display-style box (0 is the grid).
enum class TStatChartStyle { Bar = 1, Pie = 2, Line = 3, Area = 4, Point = 5 };

// A chart of the amounts: one series titled "TotalMoney", every bar, slice or
// point in its own colour, the labels along the bottom. Points with dates (a
// series over time) stand in date order, one step apart; others by category.
// Negative amounts lie below the axis, an area is filled from 0, and a pie is
// drawn only when no amount is negative (else its title says why).
QChart *MakeStatChart(TStatChartStyle style, const QList<TStatChartPoint> &points);

// The colour of the n-th value: neighbours never share one.
QColor StatPointColor(int n);
