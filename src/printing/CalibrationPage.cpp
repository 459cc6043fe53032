/*
 * Prints one calibration page on a paged device. Margins are set to zero so drawing starts at the
 * paper corner. The painter is then scaled so one unit is one millimetre and shifted by the given
 * offsets. It draws ruler ticks along the top and left edges, full-length bold lines every 10 mm,
 * numbers at each bold line and an instruction paragraph. The function returns false only when the
 * painter cannot begin on the device.
 */
#include "printing/CalibrationPage.h"

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

bool PrintCalibrationPage(QPagedPaintDevice *device, double offsetXmm, double offsetYmm)
{
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // For example, at 600 dpi this is 600 / 25.4 ≈ 23.6 device units, so after the scale every
    // coordinate, pen width and font pixel size below is in millimetres.
    const double scale = device->logicalDpiX() / 25.4; // device units per millimetre
    painter.scale(scale, scale);
    // The translate comes after the scale, so the offsets are in millimetres.
    painter.translate(offsetXmm, offsetYmm);
    const QSizeF paper = device->pageLayout().fullRect(QPageLayout::Millimeter).size();

    QPen thin(Qt::black, 0.1);
    QPen bold(Qt::black, 0.3);
    // Each millimetre gets a 3 mm tick and each 5 mm a 6 mm tick; each 10 mm gets a bold line
    // across the whole page. For example, x = 25 gives a thin 6 mm tick and x = 30 gives a bold
    // full-height line.
    for (int x = 0; x <= paper.width(); ++x) {
        painter.setPen(x % 10 == 0 ? bold : thin);
        painter.drawLine(QLineF(x, 0, x, x % 10 == 0 ? paper.height() : (x % 5 == 0 ? 6 : 3)));
    }
    for (int y = 0; y <= paper.height(); ++y) {
        painter.setPen(y % 10 == 0 ? bold : thin);
        painter.drawLine(QLineF(0, y, y % 10 == 0 ? paper.width() : (y % 5 == 0 ? 6 : 3), y));
    }
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(3);
    painter.setFont(font);
    // Labels start at 10 and skip 0. They sit just past each bold line, below the 6 mm ticks.
    for (int x = 10; x < paper.width(); x += 10)
        painter.drawText(QPointF(x + 0.6, 9), QString::number(x));
    for (int y = 10; y < paper.height(); y += 10)
        painter.drawText(QPointF(7, y - 0.6), QString::number(y));
    font.setPixelSize(5);
    painter.setFont(font);
    painter.drawText(QRectF(20, 20, 160, 30), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("打印校准页：每条粗线相隔 10 毫米，从纸张左上角量起。"
                                    "量出打印线与纸边的偏差，填入“横向偏移”和“纵向偏移”。"));
    painter.end();
    return true;
}
