#include "stats/StatChart.h"

#include "config/LanguageHelper.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kSeriesName = QStringLiteral("TotalMoney");

double yuan(TDecimal amount)
{
    return amount.toDouble();
}

// Labels along the bottom: at most 16 characters, slanted when there are many.
QBarCategoryAxis *categoryAxis(const QList<TStatChartPoint> &points)
{
    auto *axis = new QBarCategoryAxis;
    QStringList labels;
    for (const TStatChartPoint &point : points)
        labels << (point.label.size() > 16 ? point.label.left(15) + QChar(0x2026) : point.label);
    axis->append(labels);
    axis->setTruncateLabels(false); // slanted, a label may be wider than its place
    if (points.size() > 8)
        axis->setLabelsAngle(-90); // upright: each label stands under its own bar
    return axis;
}

QValueAxis *valueAxis(const QList<TStatChartPoint> &points)
{
    auto *axis = new QValueAxis;
    double low = 0, high = 0;
    for (const TStatChartPoint &point : points) {
        low = qMin(low, yuan(point.amount));
        high = qMax(high, yuan(point.amount));
    }
    axis->setRange(low, high > low ? high : low + 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

bool isDated(const QList<TStatChartPoint> &points)
{
    return !points.isEmpty() && points.first().date.isValid();
}

// Days or months one step apart along the bottom, every n-th named so that
// about a dozen labels stand there.
QCategoryAxis *dateAxis(const QList<TStatChartPoint> &points)
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const qsizetype step = qMax<qsizetype>(1, (points.size() + 11) / 12);
    for (qsizetype i = 0; i < points.size(); i += step)
        axis->append(points[i].label, double(i));
    axis->setRange(-0.5, double(points.size()) - 0.5); // the end points whole, not halved by the edge
    if (points.size() > 6)
        axis->setLabelsAngle(-45);
    return axis;
}

void attachAxes(QChart *chart, QAbstractSeries *series, const QList<TStatChartPoint> &points)
{
    QAbstractAxis *x =
        isDated(points) ? static_cast<QAbstractAxis *>(dateAxis(points)) : categoryAxis(points);
    QValueAxis *y = valueAxis(points);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

QChart *barChart(const QList<TStatChartPoint> &points)
{
    // One set per bar, each holding its own value only, stacked: every bar has its
    // own colour and the full width of its place.
    auto *series = new QStackedBarSeries;
    series->setName(kSeriesName);
    for (int i = 0; i < points.size(); ++i) {
        auto *set = new QBarSet(points[i].label);
        for (int j = 0; j < points.size(); ++j)
            *set << (i == j ? yuan(points[i].amount) : 0.0);
        set->setColor(StatPointColor(i));
        set->setBorderColor(StatPointColor(i).darker(130));
        series->append(set);
    }
    series->setBarWidth(0.7);
    auto *chart = new QChart;
    chart->addSeries(series);
    attachAxes(chart, series, points);
    chart->legend()->setVisible(false);
    return chart;
}

// Shares of the whole, so only for amounts none of which is negative: with a
// return among them the chart says so and draws no pie.
QChart *pieChart(const QList<TStatChartPoint> &points)
{
    auto *series = new QPieSeries;
    series->setName(kSeriesName);
    const bool hasNegative = std::any_of(points.begin(), points.end(),
                                         [](const TStatChartPoint &p) { return p.amount < TDecimal(); });
    for (int i = 0; i < points.size() && !hasNegative; ++i) {
        QPieSlice *slice = series->append(points[i].label, yuan(points[i].amount));
        slice->setColor(StatPointColor(i));
    }
    for (QPieSlice *slice : series->slices()) {
        slice->setLabel(
            QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        slice->setLabelVisible(slice->percentage() >= 0.03); // the legend names the small ones
    }
    series->setPieSize(0.7);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
    if (hasNegative)
        chart->setTitle(
            CustomText(QStringLiteral("统计结果中有负数金额（退货），饼型图表无法表示，请选用条型图表。")));
    return chart;
}

QChart *xyChart(TStatChartStyle style, const QList<TStatChartPoint> &points)
{
    auto *line = new QLineSeries;
    line->setName(kSeriesName);
    for (int i = 0; i < points.size(); ++i)
        line->append(i, yuan(points[i].amount));
    auto *chart = new QChart;
    QAbstractSeries *shown = line;
    if (style == TStatChartStyle::Area) {
        // Filled from 0, so that a negative amount shows below the axis.
        auto *zero = new QLineSeries;
        for (int i = 0; i < points.size(); ++i)
            zero->append(i, 0.0);
        auto *area = new QAreaSeries(line, zero);
        area->setName(kSeriesName);
        area->setColor(StatPointColor(0).lighter(130));
        area->setBorderColor(StatPointColor(0));
        shown = area;
    } else if (style == TStatChartStyle::Point) {
        auto *scatter = new QScatterSeries;
        scatter->setName(kSeriesName);
        scatter->setMarkerSize(12);
        scatter->append(line->points());
        delete line;
        for (int i = 0; i < points.size(); ++i)
            scatter->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, StatPointColor(i));
        shown = scatter;
    } else {
        line->setPointsVisible(points.size() <= 62); // a long series is read by its line
        for (int i = 0; i < points.size(); ++i)
            line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, StatPointColor(i));
    }
    chart->addSeries(shown);
    attachAxes(chart, shown, points);
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace

QColor StatPointColor(int n)
{
    // Hues a golden angle apart, in two lightness steps.
    const int hue = static_cast<int>(std::fmod(n * 137.508, 360.0));
    return QColor::fromHsv(hue, 170, n % 2 ? 190 : 230);
}

QChart *MakeStatChart(TStatChartStyle style, const QList<TStatChartPoint> &points)
{
    QChart *chart = nullptr;
    switch (style) {
    case TStatChartStyle::Bar:
        chart = barChart(points);
        break;
    case TStatChartStyle::Pie:
        chart = pieChart(points);
        break;
    default:
        chart = xyChart(style, points);
        break;
    }
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}
