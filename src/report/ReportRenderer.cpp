/*
 * Turns a report template plus one or more data parts into painted pages on a paged device,
 * working in millimetres converted through the device's logical resolution. RenderReport lays out
 * every part first, sets the device's page layout from the first page, opens one QPainter and
 * hands each page to PagePainter. PagePainter keeps the current page, data and page numbers,
 * paints the page's own objects and then its bands, and works out each memo's text or each
 * picture's image before passing the object to ObjectPainter. ObjectPainter draws the fill, text,
 * frame, picture, line or shape in device coordinates. Problems from layout and painting are
 * deduplicated, and the PDF wrapper post-processes the written file.
 */
#include "report/ReportRenderer.h"

#include "report/PdfTextMap.h"
#include "report/ReportExpression.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportText.h"
#include "report/ReportValues.h"
#include "report/ReportWarnings.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

// Solid and Double both map to a solid stroke; paintFrame draws the second line of a Double frame
// itself.
Qt::PenStyle penStyleOf(TFrameStyle style)
{
    switch (style) {
    case TFrameStyle::Dash:
        return Qt::DashLine;
    case TFrameStyle::Dot:
        return Qt::DotLine;
    case TFrameStyle::DashDot:
        return Qt::DashDotLine;
    case TFrameStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case TFrameStyle::Solid:
    case TFrameStyle::Double:
        break;
    }
    return Qt::SolidLine;
}

// Paints single objects in device coordinates: what the print and the designer share.
class ObjectPainter
{
public:
    ObjectPainter(QPainter &painter, double dotsPerMmX, double dotsPerMmY)
        : m_p(painter), m_sx(dotsPerMmX), m_sy(dotsPerMmY)
    {
    }

    // Memos are painted as fill, then text, then frame, so the frame lies over the text; Other
    // kinds draw nothing.
    void paint(const TReportObject &object, const QRectF &box, const TReportFont &font, const QString &text,
               const QImage &picture)
    {
        switch (object.kind) {
        case TObjectKind::Memo:
            fill(object, box);
            if (!text.isEmpty())
                PaintMemoText(m_p, object, font, text, box, m_sx, m_sy);
            paintFrame(object.frame, box);
            break;
        case TObjectKind::Picture:
            paintPicture(object, box, picture);
            break;
        case TObjectKind::Line:
            paintLine(object, box);
            break;
        case TObjectKind::Shape:
            paintShape(object, box);
            break;
        case TObjectKind::Other:
            break;
        }
    }

private:
    // Only the horizontal scale is used here, so pen widths and image widths follow the X
    // resolution.
    double px(double pixels) const { return pixels * kMmPerPixel * m_sx; } // template pixels → device

    // Widths below zero are clamped to zero; solid strokes get square caps so adjoining sides meet
    // at the corners, while dashed styles get flat caps so the pattern is not lengthened.
    QPen framePen(const TReportFrame &frame, double widthScale = 1) const
    {
        QPen pen(frame.color, qMax(0.0, px(frame.width) * widthScale), penStyleOf(frame.style));
        pen.setCapStyle(frame.style == TFrameStyle::Solid || frame.style == TFrameStyle::Double
                            ? Qt::SquareCap
                            : Qt::FlatCap);
        return pen;
    }

    void fill(const TReportObject &object, const QRectF &box)
    {
        // An invalid or fully transparent colour leaves the box unfilled.
        if (object.color.isValid() && object.color.alpha() > 0)
            m_p.fillRect(box, object.color);
    }

    // Bit i of sides selects sides[i]: bit 0 left, 1 right, 2 top, 3 bottom; inward[i] points from
    // that edge into the box.
    void paintFrame(const TReportFrame &frame, const QRectF &box)
    {
        if (frame.sides == 0 || frame.color.alpha() == 0)
            return;
        const QLineF sides[4] = {
            QLineF(box.topLeft(), box.bottomLeft()), QLineF(box.topRight(), box.bottomRight()),
            QLineF(box.topLeft(), box.topRight()), QLineF(box.bottomLeft(), box.bottomRight())};
        const QPointF inward[4] = {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)};
        m_p.save();
        m_p.setBrush(Qt::NoBrush);
        if (frame.style == TFrameStyle::Double) {
            // Two thin lines, the outer on the edge, the inner two widths inside.
            m_p.setPen(framePen(frame));
            // Twice the pen width but never under one device pixel: if px(width) is 0.3, the gap
            // is max(0.6, 1) = 1.
            const double gap = qMax(px(frame.width) * 2, 1.0);
            for (int i = 0; i < 4; ++i) {
                if (!(frame.sides & (1 << i)))
                    continue;
                m_p.drawLine(sides[i]);
                // The inner copy is shifted into the box along that side's inward direction.
                m_p.drawLine(sides[i].translated(inward[i] * gap));
            }
        } else {
            m_p.setPen(framePen(frame));
            for (int i = 0; i < 4; ++i)
                if (frame.sides & (1 << i))
                    m_p.drawLine(sides[i]);
        }
        m_p.restore();
    }

    void paintPicture(const TReportObject &object, const QRectF &box, const QImage &image)
    {
        fill(object, box);
        if (!image.isNull() && box.width() > 0 && box.height() > 0) {
            // Without stretching the image keeps its own pixel size converted to millimetres, with
            // each axis scaled by its own resolution.
            QSizeF size(px(image.width()), image.height() * kMmPerPixel * m_sy); // natural size at 96 dpi
            if (object.stretched) {
                size = box.size();
                if (object.keepAspectRatio)
                    size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            }
            // The image sits at the box's top-left corner unless centring is asked for.
            QRectF target(box.topLeft(), size);
            if (object.center)
                target.moveCenter(box.center());
            m_p.save();
            // Clipping keeps an oversized or centred image inside the box; IntersectClip also
            // keeps any clip already set on the painter.
            m_p.setClipRect(box, Qt::IntersectClip);
            m_p.drawImage(target, image);
            m_p.restore();
        }
        // The frame is drawn after the image so it stays visible on top.
        paintFrame(object.frame, box);
    }

    void paintLine(const TReportObject &object, const QRectF &box)
    {
        // Lines take their colour from the frame; a transparent frame draws nothing.
        if (object.frame.color.alpha() == 0)
            return;
        QLineF line(box.topLeft(), box.bottomRight());
        // The direction uses the template's width and height: a wider object draws along its top
        // edge, otherwise down its left edge; diagonal lines run from top-left to bottom-right.
        if (!object.diagonal) {
            if (object.width > object.height)
                line = QLineF(box.topLeft(), box.topRight());
            else
                line = QLineF(box.topLeft(), box.bottomLeft());
        }
        m_p.save();
        QPen pen = framePen(object.frame);
        // Flat caps make the line end exactly at the box edges.
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        m_p.drawLine(line);
        m_p.restore();
    }

    void paintShape(const TReportObject &object, const QRectF &box)
    {
        m_p.save();
        m_p.setPen(object.frame.color.alpha() == 0 ? QPen(Qt::NoPen) : framePen(object.frame));
        m_p.setBrush(object.color.alpha() > 0 ? QBrush(object.color) : QBrush(Qt::NoBrush));
        // Normalising lets boxes with negative width or height still draw.
        const QRectF r = box.normalized();
        switch (object.shape) {
        case TShapeKind::Rectangle:
            m_p.drawRect(r);
            break;
        case TShapeKind::RoundRectangle: {
            // A quarter of the shorter side: a 40×20 box gets a radius of 5.
            const double radius = qMin(r.width(), r.height()) / 4;
            m_p.drawRoundedRect(r, radius, radius);
            break;
        }
        case TShapeKind::Ellipse:
            m_p.drawEllipse(r);
            break;
        case TShapeKind::Triangle:
            // Apex at the top centre, base along the bottom edge.
            m_p.drawPolygon(QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}));
            break;
        case TShapeKind::Diagonal1:
            m_p.drawLine(r.bottomLeft(), r.topRight());
            break;
        case TShapeKind::Diagonal2:
            m_p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        m_p.restore();
    }

    QPainter &m_p;
    const double m_sx, m_sy; // device pixels per mm
};

// Paints the pages of laid out parts; one per device.
class PagePainter
{
public:
    // Logical DPI divided by 25.4 mm per inch gives device pixels per mm, e.g. 1200 dpi gives
    // about 47.24. m_objects is declared after m_sx and m_sy, so it is built with their values.
    PagePainter(QPainter &painter, QPaintDevice *device, const TRenderOptions &options,
                const QHash<QString, QString> &variables)
        : m_p(painter), m_options(options), m_variables(variables), m_sx(device->logicalDpiX() / 25.4),
          m_sy(device->logicalDpiY() / 25.4), m_objects(painter, m_sx, m_sy)
    {
    }

    // Stores the page context that scopeFor and pictureOf read; page-level objects are painted
    // before the bands, so band content lands over them.
    void paint(const TLayoutPage &page, const TReportData &data, int pageNumber, int totalPages)
    {
        m_page = &page;
        m_data = &data;
        m_pageNumber = pageNumber;
        m_totalPages = totalPages;
        m_p.resetTransform();
        // The calibration offset is a translation applied after the reset, so every position on
        // the page shifts by it.
        m_p.translate(m_options.offsetX * m_sx, m_options.offsetY * m_sy);
        paintPageObjects();
        for (const TPlacedBand &placed : page.bands)
            paintBand(placed);
    }

    // Capped at 1000 entries by note.
    QStringList problems; // each failure once, in the order met

private:
    // Converts a rectangle in millimetres to device pixels.
    QRectF device(double xMm, double yMm, double wMm, double hMm) const
    {
        return QRectF(xMm * m_sx, yMm * m_sy, wMm * m_sx, hMm * m_sy);
    }

    // Page and TotalPages come from the caller's per-part numbering; the time comes from the
    // options.
    TExpressionScope scopeFor(const TPlacedBand &placed) const
    {
        TExpressionScope scope = PlacedBandScope(*m_page, placed, *m_data, m_variables);
        scope.page = m_pageNumber;
        scope.totalPages = m_totalPages;
        scope.now = m_options.now;
        return scope;
    }

    // Objects placed on the page itself, from the corner of its margins.
    void paintPageObjects()
    {
        // Page objects are placed from the margin corner through an empty band positioned there;
        // passing nullptr as the placed band gives MemoText no band context.
        const TReportPage &page = *m_page->page;
        if (page.objects.isEmpty())
            return;
        TPlacedBand placed;
        placed.x = page.leftMargin;
        placed.y = page.topMargin;
        for (const TReportObject &object : page.objects)
            paintObject(object, placed, nullptr, page.font);
    }

    void paintBand(const TPlacedBand &placed)
    {
        const TReportBand &band = *placed.band;
        // The band background spans the template band width (converted to mm) and the height the
        // layout gave the band.
        if (band.color.isValid() && band.color.alpha() > 0)
            m_p.fillRect(device(placed.x, placed.y, band.width * kMmPerPixel, placed.height), band.color);
        // With parentFont set, the band's objects inherit the page font instead of the band's own.
        const TReportFont &bandFont = band.parentFont ? m_page->page->font : band.font;
        // objectHeights is index-aligned with band.objects; an index the layout left out gets -1,
        // meaning the template height.
        for (qsizetype i = 0; i < band.objects.size(); ++i)
            paintObject(band.objects[i], placed, &placed, bandFont,
                        i < placed.objectHeights.size() ? placed.objectHeights[i] : -1);
    }

    // heightMm < 0: the template's height.
    void paintObject(const TReportObject &object, const TPlacedBand &at, const TPlacedBand *placed,
                     const TReportFont &outerFont, double heightMm = -1)
    {
        // Invisible objects are neither evaluated nor painted, so their expression errors are
        // never noted.
        if (!object.visible)
            return;
        const QRectF box =
            device(at.x + object.left * kMmPerPixel, at.y + object.top * kMmPerPixel,
                   object.width * kMmPerPixel, heightMm >= 0 ? heightMm : object.height * kMmPerPixel);
        QString text;
        QImage picture;
        if (object.kind == TObjectKind::Memo) {
            QString error;
            // Each memo is evaluated in the scope of its band; an error is recorded as the object
            // name followed by the message.
            text = MemoText(object, placed, scopeFor(at), *m_data, &error);
            if (!error.isEmpty())
                note(QStringLiteral("%1：%2").arg(object.name, error));
        } else if (object.kind == TObjectKind::Picture) {
            picture = pictureOf(object, at);
        }
        // Objects with parentFont take the font of their band, or of the page for page-level
        // objects.
        m_objects.paint(object, box, object.parentFont ? outerFont : object.font, text, picture);
    }

    void note(const QString &problem)
    {
        // Empty texts and repeats are dropped, and recording stops at 1000 entries.
        if (!problem.isEmpty() && !problems.contains(problem) && problems.size() < 1000)
            problems.append(problem);
    }

    // The picture a picture object shows: the program's, one from its data
    // field (a file path or the image bytes) or file link, or its own.
    QImage pictureOf(const TReportObject &object, const TPlacedBand &at)
    {
        // A non-null image the program supplied under the object's name wins over everything else.
        if (const auto it = m_data->pictures.constFind(object.name);
            it != m_data->pictures.constEnd() && !it->isNull())
            return *it;
        QVariant value;
        if (!object.dataField.isEmpty()) {
            // The data set is the object's own, else the data band's of the band being painted,
            // else empty.
            const QString dataSet = !object.dataSetName.isEmpty() ? object.dataSetName
                                    : at.dataBand                 ? at.dataBand->dataSetName
                                                                  : QString();
            if (const QList<QVariantMap> *rows = FindDataSet(*m_data, dataSet)) {
                // The current row is looked up by the lowercased set name and defaults to 0; field
                // names match case-insensitively, and with several matches the last one in map
                // order is kept.
                const int row = at.rows.value(dataSet.toLower(), 0);
                if (row >= 0 && row < rows->size())
                    for (auto it = rows->at(row).constBegin(); it != rows->at(row).constEnd(); ++it)
                        if (it.key().compare(object.dataField, Qt::CaseInsensitive) == 0)
                            value = *it;
            } else {
                // A named but unknown data set is noted and the object falls back to its own
                // picture.
                note(QStringLiteral("%1：没有数据集 %2").arg(object.name, dataSet));
            }
        } else if (!object.fileLink.trimmed().isEmpty()) {
            QString error;
            // The file link is expanded as text in the band's scope, so it can build a path from
            // field values.
            value = ExpandText(object.fileLink, scopeFor(at), TDisplayKind::Text, QString(), &error);
            if (!error.isEmpty())
                note(QStringLiteral("%1：%2").arg(object.name, error));
        }
        // An image value is used directly; bytes are decoded, and a failed decode falls through
        // silently to the object's own picture.
        if (value.typeId() == QMetaType::QImage)
            return value.value<QImage>();
        if (value.typeId() == QMetaType::QByteArray) {
            QImage image;
            if (image.loadFromData(value.toByteArray()))
                return image;
        } else if (const QString path = value.toString().trimmed(); !path.isEmpty()) {
            QImage image;
            // The isFile check turns directories and missing paths into a noted failure before any
            // load is tried.
            if (QFileInfo(path).isFile() && image.load(path))
                return image;
            note(QStringLiteral("%1：无法读取图片 %2").arg(object.name, path));
        }
        return object.picture;
    }

    QPainter &m_p;
    const TRenderOptions &m_options;
    const QHash<QString, QString> &m_variables;
    const double m_sx, m_sy; // device pixels per mm
    ObjectPainter m_objects;
    const TLayoutPage *m_page = nullptr;
    const TReportData *m_data = nullptr;
    int m_pageNumber = 1;
    int m_totalPages = 1;
};

// When the device rejects the whole layout, size, orientation and zero margins are set one by one;
// the result reports only whether the size was accepted.
bool applyLayout(QPagedPaintDevice *device, const QPageLayout &layout)
{
    if (device->setPageLayout(layout))
        return true;
    // Devices that refuse the layout in one piece may take its parts.
    const bool size = device->setPageSize(layout.pageSize());
    device->setPageOrientation(layout.orientation());
    device->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    return size;
}

} // namespace

void PaintReportObject(QPainter &painter, const TReportObject &object, const QRectF &box,
                       const TReportFont &font, const QString &text, const QImage &picture, double dotsPerMmX,
                       double dotsPerMmY)
{
    ObjectPainter(painter, dotsPerMmX, dotsPerMmY).paint(object, box, font, text, picture);
}

QPageLayout ReportPageLayout(const TReportPage &page)
{
    QSizeF paper(page.paperWidth, page.paperHeight);
    // A landscape entry of 297×210 becomes a 210×297 sheet, which the Landscape orientation then
    // turns.
    if (page.landscape)
        paper.transpose(); // the device turns a portrait sheet
    // ExactMatch keeps the custom size instead of snapping it to the nearest standard paper;
    // full-page mode keeps the margins from limiting the paint area.
    QPageLayout layout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

TRenderResult RenderReport(const TReport &report, const QList<TReportData> &parts, QPagedPaintDevice *device,
                           const TRenderOptions &options)
{
    TRenderResult result;
    // Warnings start with the content the engine does not print, then missing fonts; problems met
    // during layout and painting are appended at the end.
    result.warnings = UnprintedContent(report);
    const QStringList missingFonts = MissingReportFonts();
    if (!missingFonts.isEmpty())
        result.warnings.append(
            QStringLiteral("没有安装字体 %1，排版会与其他电脑不同").arg(missingFonts.join("、")));
    TLayoutOptions layoutOptions;
    // Layout measures memo heights with the same text measurement the painting uses, so grown
    // memos fit what is drawn.
    layoutOptions.textHeight = MemoTextHeightMm;
    QList<TReportLayout> layouts;
    QStringList layoutProblems;
    // Each part is laid out on its own; page counts are summed and repeated layout errors are kept
    // once.
    for (const TReportData &data : parts) {
        layouts.append(LayoutReport(report, data, layoutOptions));
        result.pageCount += int(layouts.last().pages.size());
        const QString &layoutError = layouts.last().firstError;
        if (!layoutError.isEmpty() && !layoutProblems.contains(layoutError))
            layoutProblems.append(layoutError);
    }
    // The empty check comes before the device check, so a null device with nothing to print
    // reports the empty report.
    if (result.pageCount == 0) {
        result.failure = QStringLiteral("报表中没有可打印的页面");
        return result;
    }
    if (!device) {
        result.failure = QStringLiteral("没有输出设备");
        return result;
    }

    // The first non-empty part's first page sets the layout before begin, because begin opens the
    // first page.
    QPageLayout current;
    for (const TReportLayout &layout : layouts) {
        if (!layout.pages.isEmpty()) {
            current = ReportPageLayout(*layout.pages.first().page);
            break;
        }
    }
    applyLayout(device, current);
    QPainter painter;
    if (!painter.begin(device)) {
        result.failure = QStringLiteral("无法在输出设备上绘制");
        return result;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);

    const QHash<QString, QString> variables = ReportVariables(report);
    PagePainter pagePainter(painter, device, options, variables);
    // The first page is already open after begin; each later page applies its layout, when it
    // differs, before newPage so the new sheet gets it.
    bool first = true;
    for (qsizetype part = 0; part < parts.size(); ++part) {
        const TReportLayout &layout = layouts[part];
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            const TLayoutPage &page = layout.pages[i];
            if (!first) {
                const QPageLayout next = ReportPageLayout(*page.page);
                if (!next.isEquivalentTo(current)) {
                    applyLayout(device, next);
                    current = next;
                }
                if (!device->newPage()) {
                    result.failure = QStringLiteral("无法开始新的一页");
                    painter.end();
                    return result;
                }
            }
            first = false;
            // Page numbers restart at 1 for each part and count only that part's pages.
            pagePainter.paint(page, parts[part], int(i) + 1, int(layout.pages.size()));
        }
    }
    painter.end();
    // Layout problems come before painting problems, so firstError prefers a layout error.
    const QStringList problems = layoutProblems + pagePainter.problems;
    if (!problems.isEmpty())
        result.firstError = problems.first();
    result.warnings += problems;
    return result;
}

TRenderResult RenderReportToPdf(const TReport &report, const QList<TReportData> &parts,
                                const QString &pdfPath, const TRenderOptions &options)
{
    QPdfWriter writer(pdfPath);
    writer.setCreator(QStringLiteral("Tavrin"));
    // Sets the writer to 1200 dpi, the resolution the millimetre scale is computed from.
    writer.setResolution(1200);
    TRenderResult result = RenderReport(report, parts, &writer, options);
    if (!result.ok())
        return result;
    // The file is checked only after RenderReport has ended the painter; FixPdfTextMapping runs
    // only on a file that exists.
    if (!QFileInfo::exists(pdfPath))
        result.failure = QStringLiteral("无法写入 %1").arg(pdfPath);
    else
        FixPdfTextMapping(pdfPath); // the file prints the same either way
    return result;
}
