#include "report/ReportRenderer.h"

#include "report/PdfTextMap.h"
#include "report/ReportExpression.h"
#include "report/ReportLayout.h"
#include "report/ReportValues.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>

namespace {

bool installed(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString firstInstalled(const QStringList &families)
{
    for (const QString &family : families)
        if (installed(family))
            return family;
    return {};
}

// The families a template font prints with: a font for Latin letters and digits,
// then a Noto CJK font for Chinese. Windows font names that are not installed
// map to a similar look. Latin text never comes from the CJK fonts: PDF text
// taken from their digits after Latin letters loses the digits.
QStringList familiesFor(const QString &name)
{
    static const QStringList chineseSerif = {"宋体",        "SimSun",   "新宋体",   "NSimSun",     "仿宋",
                                             "仿宋_GB2312", "FangSong", "楷体",     "楷体_GB2312", "KaiTi",
                                             "华文宋体",    "STSong",   "华文仿宋", "STFangsong",  "华文楷体",
                                             "STKaiti",     "隶书",     "LiSu"};
    static const QStringList chineseSans = {"黑体", "SimHei",   "微软雅黑", "Microsoft YaHei",
                                            "等线", "DengXian", "华文黑体", "STHeiti",
                                            "幼圆", "YouYuan"};
    static const QStringList latinSerif = {"Times New Roman", "Times",    "Georgia",          "Cambria",
                                           "Book Antiqua",    "Garamond", "Palatino Linotype"};
    static const QStringList latinMono = {"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys"};
    auto listed = [&](const QStringList &names) {
        return names.contains(name.trimmed(), Qt::CaseInsensitive);
    };
    const QString serif = firstInstalled({"Liberation Serif", "DejaVu Serif"});
    const QString sans = firstInstalled({"Liberation Sans", "DejaVu Sans"});
    const QString mono = firstInstalled({"Liberation Mono", "DejaVu Sans Mono"});
    const QString cjkSerif = QStringLiteral("Noto Serif CJK SC");
    const QString cjkSans = QStringLiteral("Noto Sans CJK SC");

    QStringList families;
    if (listed(chineseSerif))
        families << serif << cjkSerif;
    else if (listed(chineseSans))
        families << sans << cjkSans;
    else if (installed(name) && !name.contains(QLatin1String("CJK")))
        families << name << cjkSans;
    else if (listed(latinSerif))
        families << serif << cjkSerif;
    else if (listed(latinMono))
        families << mono << cjkSans;
    else
        families << sans << cjkSans;
    families << cjkSans;
    families.removeAll(QString());
    families.removeDuplicates();
    return families;
}

QFont fontOf(const TReportFont &f)
{
    QFont font;
    font.setFamilies(familiesFor(f.name));
    const double pixels = f.height == 0 ? 13 : std::fabs(f.height);
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setBold(f.style & FontBold);
    font.setItalic(f.style & FontItalic);
    font.setUnderline(f.style & FontUnderline);
    font.setStrikeOut(f.style & FontStrikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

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

// Paints the pages of laid out parts; one per device.
class PagePainter
{
public:
    PagePainter(QPainter &painter, QPaintDevice *device, const TRenderOptions &options)
        : m_p(painter), m_options(options), m_sx(device->logicalDpiX() / 25.4),
          m_sy(device->logicalDpiY() / 25.4)
    {
    }

    void paint(const TLayoutPage &page, const TReportData &data, int pageNumber, int totalPages)
    {
        m_page = &page;
        m_data = &data;
        m_pageNumber = pageNumber;
        m_totalPages = totalPages;
        m_p.resetTransform();
        m_p.translate(m_options.offsetX * m_sx, m_options.offsetY * m_sy);
        for (const TPlacedBand &placed : page.bands)
            paintBand(placed);
    }

    QString firstError;

private:
    double px(double pixels) const { return pixels * kMmPerPixel * m_sx; } // template pixels → device
    QRectF device(double xMm, double yMm, double wMm, double hMm) const
    {
        return QRectF(xMm * m_sx, yMm * m_sy, wMm * m_sx, hMm * m_sy);
    }

    const TReportBand *dataBandNamed(const QString &name) const
    {
        for (const TReportBand &band : m_page->page->bands)
            if (band.kind == TBandKind::MasterData && band.name.compare(name, Qt::CaseInsensitive) == 0)
                return &band;
        return nullptr;
    }

    TExpressionScope scopeFor(const TPlacedBand &placed) const
    {
        TExpressionScope scope;
        scope.data = m_data;
        scope.rows = placed.rows;
        scope.page = m_pageNumber;
        scope.totalPages = m_totalPages;
        scope.line = placed.line;
        scope.now = m_options.now;
        if (placed.dataBand) {
            scope.defaultBand = placed.dataBand->name;
        } else {
            for (const TReportBand &band : m_page->page->bands) {
                if (band.kind == TBandKind::MasterData) {
                    scope.defaultBand = band.name;
                    break;
                }
            }
        }
        const TLayoutPage *page = m_page;
        const TReportData *data = m_data;
        const bool pageTotals = placed.pageTotals;
        scope.bandRows = [this, page, data, pageTotals](const QString &name, QString *dataSet,
                                                        QList<int> *rows) {
            const TReportBand *band = dataBandNamed(name);
            if (!band)
                return false;
            *dataSet = band->dataSetName;
            if (pageTotals) {
                *rows = page->rowsOnPage.value(band);
            } else {
                rows->clear();
                for (int i = 0, n = DataBandRowCount(*band, *data); i < n; ++i)
                    rows->append(i);
            }
            return true;
        };
        return scope;
    }

    void paintBand(const TPlacedBand &placed)
    {
        const TReportBand &band = *placed.band;
        const TReportFont &bandFont = band.parentFont ? m_page->page->font : band.font;
        for (const TReportObject &object : band.objects) {
            if (!object.visible)
                continue;
            const QRectF box =
                device(placed.x + object.left * kMmPerPixel, placed.y + object.top * kMmPerPixel,
                       object.width * kMmPerPixel, object.height * kMmPerPixel);
            switch (object.kind) {
            case TObjectKind::Memo:
                paintMemo(object, box, placed, object.parentFont ? bandFont : object.font);
                break;
            case TObjectKind::Picture:
                paintPicture(object, box);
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
    }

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
        if (object.color.isValid() && object.color.alpha() > 0)
            m_p.fillRect(box, object.color);
    }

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
            const double gap = qMax(px(frame.width) * 2, 1.0);
            for (int i = 0; i < 4; ++i) {
                if (!(frame.sides & (1 << i)))
                    continue;
                m_p.drawLine(sides[i]);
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

    void paintMemo(const TReportObject &object, const QRectF &box, const TPlacedBand &placed,
                   const TReportFont &reportFont)
    {
        QString text;
        if (const auto it = m_data->texts.constFind(object.name); it != m_data->texts.constEnd()) {
            text = *it;
        } else if (!placed.blank) {
            if (object.allowExpressions) {
                QString error;
                text = ExpandText(object.text, scopeFor(placed), object.displayKind, object.displayFormat,
                                  &error);
                if (!error.isEmpty() && firstError.isEmpty())
                    firstError = QStringLiteral("%1：%2").arg(object.name, error);
            } else {
                text = object.text;
            }
        }
        fill(object, box);
        if (!text.isEmpty())
            paintText(object, box, text, reportFont);
        paintFrame(object.frame, box);
    }

    void paintText(const TReportObject &object, const QRectF &box, QString text,
                   const TReportFont &reportFont)
    {
        const QFont font = fontOf(reportFont);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace('\r', '\n');
        text.replace('\n', QChar::LineSeparator);

        m_p.save();
        const int rotation = ((object.rotation % 360) + 360) % 360;
        QRectF area = box;
        if (rotation != 0) {
            const bool sideways = rotation == 90 || rotation == 270;
            const QSizeF size = sideways ? box.size().transposed() : box.size();
            m_p.translate(box.center());
            m_p.rotate(-rotation);
            area = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
        }
        const double gapX = px(object.gapX), gapY = object.gapY * kMmPerPixel * m_sy;
        const QRectF inner = area.adjusted(gapX, gapY, -gapX, -gapY);

        QTextOption option;
        option.setWrapMode(object.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        Qt::Alignment align = Qt::AlignLeft;
        if (object.hAlign == THAlign::Center)
            align = Qt::AlignHCenter;
        else if (object.hAlign == THAlign::Right)
            align = Qt::AlignRight;
        else if (object.hAlign == THAlign::Block)
            align = Qt::AlignJustify;
        option.setAlignment(align);

        QTextLayout layout(text, font, m_p.device());
        layout.setTextOption(option);
        const QFontMetricsF metrics(font, m_p.device());
        // CJK fonts carry tall line boxes; lines advance by at most 1.25 em so that
        // memos sized for the usual Windows fonts keep their lines.
        const double em = font.pointSizeF() * m_p.device()->logicalDpiY() / 72.0;
        const double lineBox = qMin(metrics.height(), 1.25 * em);
        const double ascent = lineBox * metrics.ascent() / metrics.height();
        const double spacing = object.lineSpacing * kMmPerPixel * m_sy;
        double y = 0;
        int lines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(0.0, inner.width()));
            line.setPosition(QPointF(0, y + ascent - line.ascent()));
            y += lineBox + spacing;
            ++lines;
        }
        layout.endLayout();
        const double total = lines > 0 ? y - spacing : 0;
        double top = inner.top();
        if (object.vAlign == TVAlign::Center)
            top = inner.top() + (inner.height() - total) / 2;
        else if (object.vAlign == TVAlign::Bottom)
            top = inner.bottom() - total;
        m_p.setPen(reportFont.color);
        layout.draw(&m_p, QPointF(inner.left(), top));
        m_p.restore();
    }

    void paintPicture(const TReportObject &object, const QRectF &box)
    {
        fill(object, box);
        QImage image = object.picture;
        if (const auto it = m_data->pictures.constFind(object.name);
            it != m_data->pictures.constEnd() && !it->isNull())
            image = *it;
        if (!image.isNull() && box.width() > 0 && box.height() > 0) {
            QSizeF size(px(image.width()), image.height() * kMmPerPixel * m_sy); // natural size at 96 dpi
            if (object.stretched) {
                size = box.size();
                if (object.keepAspectRatio)
                    size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            }
            QRectF target(box.topLeft(), size);
            if (object.center)
                target.moveCenter(box.center());
            m_p.save();
            m_p.setClipRect(box, Qt::IntersectClip);
            m_p.drawImage(target, image);
            m_p.restore();
        }
        paintFrame(object.frame, box);
    }

    void paintLine(const TReportObject &object, const QRectF &box)
    {
        if (object.frame.color.alpha() == 0)
            return;
        QLineF line(box.topLeft(), box.bottomRight());
        if (!object.diagonal) {
            if (object.width > object.height)
                line = QLineF(box.topLeft(), box.topRight());
            else
                line = QLineF(box.topLeft(), box.bottomLeft());
        }
        m_p.save();
        QPen pen = framePen(object.frame);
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
        const QRectF r = box.normalized();
        switch (object.shape) {
        case TShapeKind::Rectangle:
            m_p.drawRect(r);
            break;
        case TShapeKind::RoundRectangle: {
            const double radius = qMin(r.width(), r.height()) / 4;
            m_p.drawRoundedRect(r, radius, radius);
            break;
        }
        case TShapeKind::Ellipse:
            m_p.drawEllipse(r);
            break;
        case TShapeKind::Triangle:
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
    const TRenderOptions &m_options;
    const double m_sx, m_sy; // device pixels per mm
    const TLayoutPage *m_page = nullptr;
    const TReportData *m_data = nullptr;
    int m_pageNumber = 1;
    int m_totalPages = 1;
};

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

QPageLayout ReportPageLayout(const TReportPage &page)
{
    QSizeF paper(page.paperWidth, page.paperHeight);
    if (page.landscape)
        paper.transpose(); // the device turns a portrait sheet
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
    QList<TReportLayout> layouts;
    for (const TReportData &data : parts) {
        layouts.append(LayoutReport(report, data));
        result.pageCount += int(layouts.last().pages.size());
        if (result.firstError.isEmpty())
            result.firstError = layouts.last().firstError;
    }
    if (result.pageCount == 0) {
        result.failure = QStringLiteral("报表中没有可打印的页面");
        return result;
    }
    if (!device) {
        result.failure = QStringLiteral("没有输出设备");
        return result;
    }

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

    PagePainter pagePainter(painter, device, options);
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
            pagePainter.paint(page, parts[part], int(i) + 1, int(layout.pages.size()));
        }
        if (result.firstError.isEmpty())
            result.firstError = pagePainter.firstError;
    }
    painter.end();
    return result;
}

TRenderResult RenderReportToPdf(const TReport &report, const QList<TReportData> &parts,
                                const QString &pdfPath, const TRenderOptions &options)
{
    QPdfWriter writer(pdfPath);
    writer.setCreator(QStringLiteral("Tavrin"));
    writer.setResolution(1200);
    TRenderResult result = RenderReport(report, parts, &writer, options);
    if (!result.ok())
        return result;
    if (!QFileInfo::exists(pdfPath))
        result.failure = QStringLiteral("无法写入 %1").arg(pdfPath);
    else
        FixPdfTextMapping(pdfPath); // the file prints the same either way
    return result;
}
