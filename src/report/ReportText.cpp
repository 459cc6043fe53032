#include "report/ReportText.h"

#include "report/ReportFonts.h"
#include "report/ReportValues.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace {

// Texts are measured for stretching on a device of 1200 dots per inch, as PDFs are written.
QPaintDevice *measuringDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = int(std::lround(1200 / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

QString displayed(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    text.replace('\n', QChar::LineSeparator);
    return text;
}

// The text laid out in lines at one font size; positions in device units, lines
// from y = 0.
struct TSetText
{
    QFont font;
    std::unique_ptr<QTextLayout> layout;
    double lineBox = 0;
    double height = 0;  // of all lines
    double widest = 0;  // widest line
    QList<double> tops; // of each line's box
};

TSetText setText(const QString &text, const TReportObject &memo, const TReportFont &reportFont, double pixels,
                 double width, QPaintDevice *device, double dotsPerMmY)
{
    TSetText set;
    set.font = ReportQFont(reportFont, pixels);
    QTextOption option;
    option.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment align = Qt::AlignLeft;
    if (memo.hAlign == THAlign::Center)
        align = Qt::AlignHCenter;
    else if (memo.hAlign == THAlign::Right)
        align = Qt::AlignRight;
    else if (memo.hAlign == THAlign::Block)
        align = Qt::AlignJustify;
    option.setAlignment(align);

    set.layout = std::make_unique<QTextLayout>(text, set.font, device);
    set.layout->setTextOption(option);
    const QFontMetricsF metrics(set.font, device);
    // CJK fonts carry tall line boxes; lines advance by at most 1.25 em so that
    // memos sized for the usual Windows fonts keep their lines.
    const double em = set.font.pointSizeF() * device->logicalDpiY() / 72.0;
    set.lineBox = qMin(metrics.height(), 1.25 * em);
    const double ascent = set.lineBox * metrics.ascent() / metrics.height();
    const double spacing = memo.lineSpacing * kMmPerPixel * dotsPerMmY;
    double y = 0;
    int lines = 0;
    set.layout->beginLayout();
    for (QTextLine line = set.layout->createLine(); line.isValid(); line = set.layout->createLine()) {
        line.setLineWidth(qMax(0.0, width));
        line.setPosition(QPointF(0, y + ascent - line.ascent()));
        set.widest = qMax(set.widest, line.naturalTextWidth());
        set.tops.append(y);
        y += set.lineBox + spacing;
        ++lines;
    }
    set.layout->endLayout();
    set.height = lines > 0 ? y - spacing : 0;
    return set;
}

bool fits(const TSetText &set, const QSizeF &inner)
{
    const double slack = 0.01 * set.lineBox;
    return set.height <= inner.height() + slack && set.widest <= inner.width() + slack;
}

// The font height (pixels) to set the text at in `inner`: the memo's own, or
// for a memo that shrinks to fit, the largest that fits down to the minimum.
double fittingPixels(const QString &text, const TReportObject &memo, const TReportFont &font,
                     const QSizeF &inner, QPaintDevice *device, double dotsPerMmY)
{
    const double own = font.height == 0 ? 13 : std::fabs(font.height);
    if (!memo.shrinkToFit || text.isEmpty() || own <= kMinShrinkFontPixels)
        return own;
    if (fits(setText(text, memo, font, own, inner.width(), device, dotsPerMmY), inner))
        return own;
    // Quarter pixels from the minimum up: the largest size that still fits.
    int low = 0, high = int((own - kMinShrinkFontPixels) * 4); // low fits or is the minimum
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        const double pixels = kMinShrinkFontPixels + middle / 4.0;
        if (fits(setText(text, memo, font, pixels, inner.width(), device, dotsPerMmY), inner))
            low = middle;
        else
            high = middle - 1;
    }
    return kMinShrinkFontPixels + low / 4.0;
}

QRectF innerOf(const QRectF &area, const TReportObject &memo, double dotsPerMmX, double dotsPerMmY)
{
    const double gapX = memo.gapX * kMmPerPixel * dotsPerMmX, gapY = memo.gapY * kMmPerPixel * dotsPerMmY;
    return area.adjusted(gapX, gapY, -gapX, -gapY);
}

} // namespace

double MemoTextHeightMm(const TReportObject &memo, const TReportFont &font, const QString &text,
                        double widthMm)
{
    if (text.isEmpty())
        return 0;
    QPaintDevice *device = measuringDevice();
    const double dotsPerMm = device->logicalDpiY() / 25.4;
    const double inner = (widthMm - 2 * memo.gapX * kMmPerPixel) * dotsPerMm;
    const double own = font.height == 0 ? 13 : std::fabs(font.height);
    const TSetText set = setText(displayed(text), memo, font, own, inner, device, dotsPerMm);
    return set.height / dotsPerMm + 2 * memo.gapY * kMmPerPixel;
}

void PaintMemoText(QPainter &p, const TReportObject &memo, const TReportFont &reportFont,
                   const QString &source, const QRectF &box, double dotsPerMmX, double dotsPerMmY)
{
    const QString text = displayed(source);
    p.save();
    const int rotation = ((memo.rotation % 360) + 360) % 360;
    QRectF area = box;
    if (rotation != 0) {
        const bool sideways = rotation == 90 || rotation == 270;
        const QSizeF size = sideways ? box.size().transposed() : box.size();
        p.translate(box.center());
        p.rotate(-rotation);
        area = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    const QRectF inner = innerOf(area, memo, dotsPerMmX, dotsPerMmY);
    const double pixels = fittingPixels(text, memo, reportFont, inner.size(), p.device(), dotsPerMmY);
    const TSetText set = setText(text, memo, reportFont, pixels, inner.width(), p.device(), dotsPerMmY);

    double top = inner.top();
    if (memo.vAlign == TVAlign::Center)
        top = inner.top() + (inner.height() - set.height) / 2;
    else if (memo.vAlign == TVAlign::Bottom)
        top = inner.bottom() - set.height;
    const QPointF origin(inner.left(), top);
    p.setPen(reportFont.color);
    if (!memo.clipped) {
        set.layout->draw(&p, origin);
        p.restore();
        return;
    }

    // Only lines and characters inside the box; what is cut through is cut by the clip.
    p.setClipRect(area, Qt::IntersectClip);
    p.setFont(set.font);
    const double slack = 0.02 * set.lineBox;
    const int count = set.layout->lineCount();
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        const QTextLine line = set.layout->lineAt(i);
        const double lineTop = origin.y() + set.tops.value(i);
        const bool last = i == count - 1;
        if (lineTop + set.lineBox > area.bottom() + slack && drawn)
            break; // below the box, and so are the lines after it
        if (lineTop < area.top() - slack && !(last && !drawn))
            continue; // above the box (a bottom-aligned text too tall for it)
        drawn = true;
        const double left = origin.x() + line.cursorToX(line.textStart());
        if (left >= area.left() - slack && left + line.naturalTextWidth() <= area.right() + slack) {
            line.draw(&p, origin);
            continue;
        }
        // The characters wholly inside the box's sides (left to right, one run).
        int from = -1, to = -1;
        const int end = line.textStart() + line.textLength();
        for (int at = line.textStart(); at < end;) {
            const int next = set.layout->nextCursorPosition(at);
            if (next <= at)
                break;
            const double x0 = origin.x() + line.cursorToX(at), x1 = origin.x() + line.cursorToX(next);
            const bool inside = qMin(x0, x1) >= area.left() - slack && qMax(x0, x1) <= area.right() + slack;
            if (inside && from < 0)
                from = at;
            if (inside)
                to = next;
            else if (from >= 0)
                break;
            at = next;
        }
        if (from < 0)
            continue;
        QString visible = text.mid(from, to - from);
        visible.remove(QChar::LineSeparator);
        p.drawText(QPointF(origin.x() + line.cursorToX(from), origin.y() + line.y() + line.ascent()),
                   visible);
    }
    p.restore();
}
