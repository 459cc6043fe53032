/*
 * Implements the report designer's canvas: a graphics scene showing the first page of the report,
 * with its paper, bands and objects, plus two rulers and a view that turns mouse and keyboard
 * input into edit calls on TReportDesign. Every changed signal from the design makes rebuild
 * recreate all items from the report. Items hold copies of the report data, so a drag changes only
 * the items until release commits it through moveObjects, setObjectGeometry or setBandHeight.
 * Object selection lives in the scene and band selection in m_band. m_rebuilding mutes the scene's
 * selection relay while the canvas changes the selection itself.
 */
#include "printing/DesignerCanvas.h"

#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ReportSampleData.h"
#include "report/ReportValues.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace {

// Paper size, margins, layout placements and background are given in millimetres and multiplied by
// this. Band and object sizes and offsets are used as scene units unchanged.
constexpr double kPixelsPerMm = 1 / kMmPerPixel;
constexpr double kLabelWidth = 150; // band titles left of the paper (scene units)
// This is divided by the current scale wherever it is used, so handles and hit tolerance keep this
// screen size at any zoom.
constexpr double kHandle = 6;       // handle size in screen pixels
constexpr int kRulerSize = 22;

// These ids let code test item->type() and then static_cast to the right class.
enum ItemType { PaperType = QGraphicsItem::UserType + 1, BandType, ObjectType };

// Screen pixels per scene unit where the painter draws.
double screenScale(const QPainter *painter)
{
    // For example, at zoom 2 this returns 2, so kHandle / scale is 3 scene units, which is 6
    // screen pixels.
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
}

class TPaperItem : public QGraphicsItem
{
public:
    // The paper sits at z 0, under the background picture (1), the bands (2) and the objects (3).
    TPaperItem(const TReportPage &page, bool grid) : m_page(page), m_grid(grid) { setZValue(0); }
    int type() const override { return PaperType; }
    QRectF paper() const
    {
        return QRectF(0, 0, m_page.paperWidth * kPixelsPerMm, m_page.paperHeight * kPixelsPerMm);
    }
    // The 5 units to the right and bottom take in the drop shadow drawn 4 units away; the 1 unit
    // elsewhere covers the outline.
    QRectF boundingRect() const override { return paper().adjusted(-1, -1, 5, 5); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = paper();
        painter->fillRect(r.translated(4, 4), QColor(0, 0, 0, 60));
        painter->fillRect(r, Qt::white);
        const double scale = screenScale(painter);
        if (m_grid) {
            // Every millimetre where that is at least 4 screen pixels apart, else every 5.
            const double step = kPixelsPerMm * (scale * kPixelsPerMm >= 4 ? 1 : 5);
            // Width 0 is a cosmetic pen: one device pixel at any zoom.
            painter->setPen(QPen(QColor(0, 0, 0, 28), 0));
            for (double x = step; x < r.width(); x += step)
                painter->drawLine(QPointF(x, 0), QPointF(x, r.height()));
            for (double y = step; y < r.height(); y += step)
                painter->drawLine(QPointF(0, y), QPointF(r.width(), y));
        }
        QPen margin(QColor(120, 120, 160), 0, Qt::DotLine);
        painter->setPen(margin);
        painter->setBrush(Qt::NoBrush);
        // A dotted outline of the printable area inside the four margins.
        painter->drawRect(
            QRectF(m_page.leftMargin * kPixelsPerMm, m_page.topMargin * kPixelsPerMm,
                   (m_page.paperWidth - m_page.leftMargin - m_page.rightMargin) * kPixelsPerMm,
                   (m_page.paperHeight - m_page.topMargin - m_page.bottomMargin) * kPixelsPerMm));
        painter->setPen(QPen(QColor(90, 90, 90), 0));
        painter->drawRect(r);
    }

private:
    TReportPage m_page;
    bool m_grid;
};

class TBandItem : public QGraphicsItem
{
public:
    // repeats holds the top y of each further placement of this band on the first page.
    // onFirstPage is false when the layout did not place the band there.
    TBandItem(int band, const TReportBand &b, const QRectF &rect, const QList<double> &repeats,
              const TDesignerCanvas *canvas, bool onFirstPage)
        : m_band(band), m_rect(rect), m_repeats(repeats), m_canvas(canvas)
    {
        // The title, and shorter forms for a label too narrow at small zoom.
        const QString named = BandKindTitle(b.kind) + QStringLiteral("：") + b.name;
        QString full = named;
        if (!b.dataSetName.isEmpty())
            full += QStringLiteral("（") + b.dataSetName + QStringLiteral("）");
        if (!onFirstPage)
            full += QStringLiteral(" · 不在第一页");
        // paint shows the first of these that fits, so the order must stay from longest to
        // shortest.
        m_titles = {full, named, BandKindTitle(b.kind)};
        setToolTip(full);
        setZValue(2);
    }
    int type() const override { return BandType; }
    int band() const { return m_band; }
    QRectF rect() const { return m_rect; }
    QRectF boundingRect() const override
    {
        // The bounds must cover the label column to the left and every repeat outline, or those
        // areas keep stale pixels when they repaint.
        QRectF r = m_rect.adjusted(-kLabelWidth - 8, -1, 1, 2);
        for (double y : m_repeats)
            r |= QRectF(m_rect.left(), y, m_rect.width(), m_rect.height());
        return r;
    }
    QPainterPath shape() const override
    {
        QPainterPath path;
        // Hit testing uses the band and its label only, not the repeat outlines. The 3 extra units
        // below let a press reach the bottom edge.
        path.addRect(m_rect.adjusted(-kLabelWidth - 8, 0, 0, 3));
        return path;
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // Band selection is held by the canvas, not by the item, so each paint reads it;
        // selectBand calls scene update to repaint.
        const bool selected = m_canvas->selectedBand() == m_band;
        const QColor tint = selected ? QColor(0, 120, 215, 40) : QColor(0, 120, 215, 14);
        painter->fillRect(m_rect, tint);
        painter->setPen(QPen(QColor(0, 90, 180, selected ? 255 : 120), 0, Qt::DashLine));
        painter->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
        // Rows the band repeats on the first page, as outlines.
        painter->setPen(QPen(QColor(0, 90, 180, 60), 0, Qt::DotLine));
        for (double y : m_repeats)
            painter->drawRect(QRectF(m_rect.left(), y, m_rect.width(), m_rect.height()));
        // A minimum height of 14 keeps the label visible for a very low band.
        const QRectF label(m_rect.left() - kLabelWidth - 6, m_rect.top(), kLabelWidth,
                           qMax(14.0, m_rect.height()));
        painter->fillRect(label, selected ? QColor(0, 120, 215) : QColor(225, 232, 242));
        painter->setPen(selected ? Qt::white : QColor(30, 50, 80));
        // The title in screen pixels, whatever the zoom: one line in the
        // label's height, the longest form that fits its width, else shortened
        // with "…" (the tool tip has it whole).
        painter->save();
        // The box is mapped to device coordinates and the transform is reset, so the font size
        // below is in screen pixels.
        const QRectF box = painter->worldTransform().mapRect(label.adjusted(4, 1, -2, -1));
        painter->resetTransform();
        QFont font = painter->font();
        // The font is clamped to 6 to 12 pixels. For example, a box 30 pixels high gives 12 and
        // one 7 pixels high gives 6.
        font.setPixelSize(int(qBound(6.0, box.height() - 2, 12.0)));
        painter->setFont(font);
        const QFontMetricsF metrics(font);
        // If no form fits whole, the shortest form is shown, cut with an ellipsis.
        QString shown = metrics.elidedText(m_titles.last(), Qt::ElideRight, box.width());
        for (const QString &title : m_titles) {
            if (metrics.horizontalAdvance(title) <= box.width()) {
                shown = title;
                break;
            }
        }
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
        painter->restore();
    }

private:
    int m_band;
    QRectF m_rect;
    QList<double> m_repeats;
    const TDesignerCanvas *m_canvas;
    QStringList m_titles; // longest first
};

class TObjectItem : public QGraphicsItem
{
public:
    // The item holds copies, so dragging or resizing changes only the item until release hands the
    // result to the design.
    TObjectItem(const TDesignRef &ref, const TReportObject &object, const TReportFont &font)
        : m_ref(ref), m_object(object), m_font(font)
    {
        // Only objects are selectable, so scene selection and rubber-band selection cover nothing
        // but objects.
        setFlag(ItemIsSelectable);
        setZValue(3);
    }
    int type() const override { return ObjectType; }
    const TDesignRef &ref() const { return m_ref; }
    const TReportObject &object() const { return m_object; }
    // The box in item coordinates.
    QRectF box() const { return QRectF(0, 0, m_object.width, m_object.height).normalized(); }
    void setSize(double w, double h)
    {
        // boundingRect depends on the size, so the scene must be told before it changes.
        prepareGeometryChange();
        m_object.width = w;
        m_object.height = h;
    }
    // The 8-unit margin leaves room for the selection handles centred on the box edges.
    QRectF boundingRect() const override { return box().adjusted(-8, -8, 8, 8); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(box().adjusted(-2, -2, 2, 2));
        return path;
    }
    // There are eight handles, clockwise from top-left: 0 top-left, 1 top, 2 top-right, 3 right, 4
    // bottom-right, 5 bottom, 6 bottom-left and 7 left. The mouse resize code depends on these
    // indices.
    static QList<QPointF> handlePoints(const QRectF &r)
    {
        return {r.topLeft(),     QPointF(r.center().x(), r.top()),
                r.topRight(),    QPointF(r.right(), r.center().y()),
                r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = box();
        const double scale = screenScale(painter);
        painter->save();
        // Only memos pass their text here; every other kind gets an empty string.
        PaintReportObject(*painter, m_object, r, m_font,
                          m_object.kind == TObjectKind::Memo ? m_object.text : QString(), m_object.picture,
                          kPixelsPerMm, kPixelsPerMm);
        painter->restore();
        // An object that is not boxed on all four sides gets a faint dotted outline so it can be
        // seen and grabbed; lines get none.
        const bool framed = m_object.frame.sides == (FrameLeft | FrameRight | FrameTop | FrameBottom);
        if (m_object.kind == TObjectKind::Picture && m_object.picture.isNull()) {
            // A picture the program or a field fills: its place and name.
            painter->setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
            painter->drawLine(r.topLeft(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.topRight());
            QFont font = painter->font();
            font.setPixelSize(10);
            painter->setFont(font);
            painter->setPen(QColor(110, 110, 110));
            painter->drawText(r, Qt::AlignCenter, m_object.name);
        }
        if (!framed && m_object.kind != TObjectKind::Line) {
            painter->setPen(QPen(QColor(160, 160, 160, 160), 0, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
        }
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 110, 230), 0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
            // h is in scene units, so each handle is kHandle screen pixels wide at any zoom.
            const double h = kHandle / scale;
            painter->setBrush(QColor(0, 110, 230));
            for (const QPointF &p : handlePoints(r))
                painter->drawRect(QRectF(p.x() - h / 2, p.y() - h / 2, h, h));
        }
    }

private:
    TDesignRef m_ref;
    TReportObject m_object;
    TReportFont m_font;
};

} // namespace

// Draws millimetre ticks for the view. Positions come from mapping scene points through the view,
// so scrolling and zooming move the marks.
class TDesignerRuler : public QWidget
{
public:
    TDesignerRuler(TDesignerCanvas *canvas, Qt::Orientation orientation)
        : QWidget(canvas), m_canvas(canvas), m_orientation(orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(kRulerSize);
        else
            setFixedWidth(kRulerSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(244, 244, 244));
        p.setPen(QColor(150, 150, 150));
        const bool horizontal = m_orientation == Qt::Horizontal;
        if (horizontal)
            p.drawLine(0, height() - 1, width(), height() - 1);
        else
            p.drawLine(width() - 1, 0, width() - 1, height());
        QGraphicsView *view = m_canvas->view();
        // Ruler positions of scene points: the view's viewport, then this widget.
        const QPoint offset = view->viewport()->mapTo(m_canvas, QPoint(0, 0)) - mapTo(m_canvas, QPoint(0, 0));
        // Scene origin is the paper corner, so mm 0 is the paper edge on either axis.
        const auto at = [&](double mm) {
            const QPointF v = view->mapFromScene(QPointF(mm * kPixelsPerMm, mm * kPixelsPerMm));
            return horizontal ? v.x() + offset.x() : v.y() + offset.y();
        };
        // perMm is screen pixels per millimetre. Labels go every 10 mm from 3 pixels up, every 20
        // mm from 1.2 pixels up, else every 50 mm; ticks go every 1 mm from 3 pixels up, else
        // every 5 mm.
        const double perMm = m_canvas->zoom() * kPixelsPerMm;
        const int labelEvery = perMm >= 3 ? 10 : perMm >= 1.2 ? 20 : 50;
        const int tickEvery = perMm >= 3 ? 1 : 5;
        const int length = horizontal ? width() : height();
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        // first is one millimetre before the ruler's left or top end. For example, paper edge at
        // 100 pixels and perMm 4 give floor(-25) - 1 = -26.
        const double first = std::floor(-at(0) / perMm) - 1;
        // C++ remainder takes the sign of the dividend, so with tickEvery 5, -26 - (-1) = -25, a
        // multiple of 5. Positions before the ruler start are skipped below.
        for (int mm = int(first) - int(first) % tickEvery; at(mm) < length; mm += tickEvery) {
            const double pos = at(mm);
            if (pos < 0)
                continue;
            // Tick lengths are 10 at labelled marks, 6 at each 5 mm and 3 otherwise. The % tests
            // also hold for negative millimetres.
            const int size = mm % labelEvery == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
            if (horizontal)
                p.drawLine(QPointF(pos, height() - size), QPointF(pos, height()));
            else
                p.drawLine(QPointF(width() - size, pos), QPointF(width(), pos));
            if (mm % labelEvery == 0) {
                const QString text = QString::number(mm);
                if (horizontal)
                    p.drawText(QPointF(pos + 2, 10), text);
                else
                    p.drawText(QRectF(0, pos + 1, width() - 2, 12), Qt::AlignRight | Qt::AlignTop, text);
            }
        }
    }

private:
    TDesignerCanvas *m_canvas;
    Qt::Orientation m_orientation;
};

// A 2×2 grid: an empty corner, the top ruler, the left ruler and the view.
TDesignerCanvas::TDesignerCanvas(TReportDesign *design, QWidget *parent) : QWidget(parent), m_design(design)
{
    m_scene = new QGraphicsScene(this);
    m_view = new TDesignerView(this, m_scene);
    m_view->setObjectName(QStringLiteral("designView"));
    m_top = new TDesignerRuler(this, Qt::Horizontal);
    m_left = new TDesignerRuler(this, Qt::Vertical);
    auto *corner = new QWidget(this);
    corner->setFixedSize(kRulerSize, kRulerSize);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(corner, 0, 0);
    layout->addWidget(m_top, 0, 1);
    layout->addWidget(m_left, 1, 0);
    layout->addWidget(m_view, 1, 1);
    // When objects become selected while a band is selected, the band drops out, so only one kind
    // is selected at a time. Changes made through m_rebuilding paths emit on their own.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        if (m_rebuilding)
            return;
        if (!selectedObjects().isEmpty() && m_band >= 0) {
            m_band = -1;
            m_scene->update();
        }
        emit selectionChanged();
    });
    // Every design change rebuilds the whole scene.
    connect(design, &TReportDesign::changed, this, &TDesignerCanvas::rebuild);
    rebuild();
}

TDesignerCanvas::~TDesignerCanvas()
{
    // The scene goes with its items: no selection changes from it any more.
    disconnect(m_scene, nullptr, this, nullptr);
}

// Sorting makes the list independent of scene item order, so rebuild can compare lists and Enter
// can take the first.
TDesignRefs TDesignerCanvas::selectedObjects() const
{
    TDesignRefs refs;
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (item->type() == ObjectType)
            refs.append(static_cast<TObjectItem *>(item)->ref());
    std::sort(refs.begin(), refs.end());
    return refs;
}

// m_rebuilding mutes the relay for each item's change; one selectionChanged is emitted at the end.
// Band selection is cleared.
void TDesignerCanvas::selectObjects(const TDesignRefs &refs)
{
    m_rebuilding = true;
    m_band = -1;
    for (QGraphicsItem *item : m_scene->items())
        if (item->type() == ObjectType)
            item->setSelected(refs.contains(static_cast<TObjectItem *>(item)->ref()));
    m_rebuilding = false;
    m_scene->update();
    emit selectionChanged();
}

// Selecting a band drops any object selection. The update repaints the band tints.
void TDesignerCanvas::selectBand(int band)
{
    m_rebuilding = true;
    m_scene->clearSelection();
    m_band = band;
    m_rebuilding = false;
    m_scene->update();
    emit selectionChanged();
}

double TDesignerCanvas::zoom() const
{
    // setZoom only ever sets a uniform scale, so m11 is the zoom.
    return m_view->transform().m11();
}

void TDesignerCanvas::setZoom(double factor)
{
    // For example, a wheel zoom asking for 5 gets 4. The transform is replaced whole.
    factor = qBound(0.25, factor, 4.0);
    m_view->setTransform(QTransform::fromScale(factor, factor));
    updateRulers();
    emit zoomChanged(factor);
}

void TDesignerCanvas::fitWidth()
{
    const QRectF paper = m_scene->sceneRect();
    // The scene rect includes the band label column and padding, so this fits the whole scene, not
    // only the paper. For example, a width of 1000 and a viewport of 808 give 0.8.
    const double available = m_view->viewport()->width() - 8;
    setZoom(available / qMax(1.0, paper.width()));
}

void TDesignerCanvas::fitPage()
{
    const QRectF paper = m_scene->sceneRect();
    setZoom(qMin((m_view->viewport()->width() - 8) / qMax(1.0, paper.width()),
                 (m_view->viewport()->height() - 8) / qMax(1.0, paper.height())));
}

// TPaperItem takes its grid flag at construction, so turning snapping on or off needs new items.
void TDesignerCanvas::setSnapToGrid(bool on)
{
    m_snap = on;
    rebuild();
}

QRectF TDesignerCanvas::objectSceneRect(const TDesignRef &ref) const
{
    for (QGraphicsItem *item : m_scene->items())
        if (item->type() == ObjectType && static_cast<TObjectItem *>(item)->ref() == ref)
            return static_cast<TObjectItem *>(item)->box().translated(item->pos());
    // An empty rect means no item has this ref.
    return QRectF();
}

void TDesignerCanvas::updateRulers()
{
    m_top->update();
    m_left->update();
}

// clear deletes every item, so the selection is saved first as refs and set again by ref after the
// items are recreated.
void TDesignerCanvas::rebuild()
{
    const TDesignRefs selected = selectedObjects();
    m_rebuilding = true;
    m_scene->clear();
    m_bandRects.clear();
    const TReport &report = m_design->report();
    // Only the first report page is shown. With none, the scene stays empty.
    m_page = FirstReportPage(report);
    if (m_page < 0) {
        m_rebuilding = false;
        return;
    }
    const TReportPage &page = report.pages[m_page];
    // Drops the band selection if that index no longer exists.
    if (m_band >= page.bands.size())
        m_band = -1;
    auto *paper = new TPaperItem(page, m_snap);
    m_scene->addItem(paper);

    const TDesignBackground background = DesignBackground(page);
    // The picture is cached by file name and loaded again only when the name changes.
    if (background.file != m_backgroundFile) {
        m_backgroundFile = background.file;
        m_background = background.file.isEmpty() ? QPixmap() : QPixmap(background.file);
    }
    if (!m_background.isNull() && background.width > 0 && background.height > 0) {
        auto *item = m_scene->addPixmap(m_background);
        item->setTransformationMode(Qt::SmoothTransformation);
        item->setOpacity(0.45);
        item->setZValue(1);
        // The scale makes the picture fill background.width × background.height millimetres
        // whatever its pixel size.
        item->setPos(background.left * kPixelsPerMm, background.top * kPixelsPerMm);
        item->setTransform(QTransform::fromScale(background.width * kPixelsPerMm / m_background.width(),
                                                 background.height * kPixelsPerMm / m_background.height()));
    }

    // Where the bands print on the first page: the engine lays the page out with
    // one row for each data set.
    TReport laidOut = report;
    // The layout pages point into laidOut, not into report, so the page and band pointers are
    // compared against the copy.
    const TReportPage *layoutPage = &laidOut.pages[m_page];
    const TReportLayout layout = LayoutReport(laidOut, SampleReportData(laidOut, 1));
    QHash<int, QList<QRectF>> placements;
    for (const TLayoutPage &lp : layout.pages) {
        if (lp.page != layoutPage)
            continue;
        for (const TPlacedBand &placed : lp.bands) {
            // The band index is the placed band's offset from the start of the copy's band array;
            // anything out of range is ignored.
            const int index = int(placed.band - layoutPage->bands.constData());
            if (index >= 0 && index < page.bands.size())
                placements[index].append(QRectF(placed.x * kPixelsPerMm, placed.y * kPixelsPerMm,
                                                page.bands[index].width, page.bands[index].height));
        }
        // Only the first layout page of this report page counts.
        break;
    }
    // Bands not printed on the first page are stacked below the paper: 30 units below it, then 20
    // between them. For example, heights 40 and 60 start at paper bottom + 30 and + 90.
    double below = page.paperHeight * kPixelsPerMm + 30;
    for (int index : BandsInOrder(page)) {
        const TReportBand &band = page.bands[index];
        const bool onFirstPage = placements.contains(index);
        QRectF rect;
        QList<double> repeats;
        if (onFirstPage) {
            rect = placements[index].first();
            for (qsizetype i = 1; i < placements[index].size(); ++i)
                repeats.append(placements[index][i].top());
        } else {
            // band.left is added in scene units to the left margin.
            rect = QRectF((page.leftMargin * kPixelsPerMm) + band.left, below, band.width, band.height);
            below += band.height + 20;
        }
        m_bandRects.insert(index, rect);
        m_scene->addItem(new TBandItem(index, band, rect, repeats, this, onFirstPage));
        // With parentFont, a band uses the page font and an object uses the band's resolved font.
        const TReportFont &font = band.parentFont ? page.font : band.font;
        for (int i = 0; i < band.objects.size(); ++i) {
            const TReportObject &object = band.objects[i];
            // A ref is page, band, index; objects placed on the page itself use band -1.
            auto *item = new TObjectItem({m_page, index, i}, object, object.parentFont ? font : object.font);
            item->setPos(rect.topLeft() + QPointF(object.left, object.top));
            m_scene->addItem(item);
        }
    }
    for (int i = 0; i < page.objects.size(); ++i) {
        const TReportObject &object = page.objects[i];
        auto *item = new TObjectItem({m_page, -1, i}, object, object.parentFont ? page.font : object.font);
        // Page objects are placed from the top-left margin corner, not from a band.
        item->setPos(QPointF(page.leftMargin * kPixelsPerMm + object.left,
                             page.topMargin * kPixelsPerMm + object.top));
        m_scene->addItem(item);
    }
    for (QGraphicsItem *item : m_scene->items())
        if (item->type() == ObjectType)
            item->setSelected(selected.contains(static_cast<TObjectItem *>(item)->ref()));
    // The scene rect covers the paper, every item and at least the label column left of the paper,
    // plus padding.
    QRectF area = paper->boundingRect() | m_scene->itemsBoundingRect();
    area.setLeft(qMin(area.left(), -kLabelWidth - 10));
    m_scene->setSceneRect(area.adjusted(-10, -10, 20, 20));
    m_rebuilding = false;
    // This emits only when the restored selection differs, for example after a selected object has
    // gone.
    if (selectedObjects() != selected)
        emit selectionChanged();
    updateRulers();
}

TDesignerView::TDesignerView(TDesignerCanvas *canvas, QGraphicsScene *scene)
    : QGraphicsView(scene, canvas), m_canvas(canvas)
{
    setDragMode(QGraphicsView::RubberBandDrag);
    // A rubber band selects any object whose shape it touches, not only ones it encloses.
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setBackgroundBrush(QColor(200, 203, 208));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

// The grid is one millimetre in scene units.
double TDesignerCanvas::gridStep()
{
    return kPixelsPerMm;
}

double TDesignerView::snapped(double value) const
{
    if (!m_canvas->snapToGrid())
        return value;
    // Rounds to the nearest millimetre; for example, 2.6 mm becomes 3 mm.
    return std::round(value / kPixelsPerMm) * kPixelsPerMm;
}

// How far an arrow key moves an object at `position` (scene): one grid step;
// with the grid on, to the next grid line in that direction.
double TDesignerView::arrowStep(double position, int direction) const
{
    const double step = TDesignerCanvas::gridStep();
    if (!m_canvas->snapToGrid())
        return direction * step;
    constexpr double kOnLine = 1e-6; // a position already on a line counts as on it
    const double cells = position / step;
    // For example, with grid step s, position 2.5s moving right gives floor(2.5) + 1 = 3, a move
    // of 0.5s. At 3s it gives 4, a full step. kOnLine makes 2.9999999s count as 3s, so a tiny move
    // is not made.
    const double next = direction > 0 ? std::floor(cells + kOnLine) + 1 : std::ceil(cells - kOnLine) - 1;
    return next * step - position;
}

namespace {

TObjectItem *objectAt(QGraphicsView *view, const QPoint &pos)
{
    // items(pos) lists the topmost item first, so this returns the topmost object.
    for (QGraphicsItem *item : view->items(pos))
        if (item->type() == ObjectType)
            return static_cast<TObjectItem *>(item);
    return nullptr;
}

QList<TObjectItem *> selectedItems(QGraphicsScene *scene)
{
    QList<TObjectItem *> items;
    for (QGraphicsItem *item : scene->selectedItems())
        if (item->type() == ObjectType)
            items.append(static_cast<TObjectItem *>(item));
    return items;
}

} // namespace

// A press is tried against these in order: a handle of the single selected object, an object, a
// band's bottom edge, the band area, then the base class's rubber band.
void TDesignerView::mousePressEvent(QMouseEvent *event)
{
    m_drag = Drag::None;
    m_moved = false;
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF scenePos = mapToScene(event->position().toPoint());
    m_start = scenePos;
    const QList<TObjectItem *> selection = selectedItems(scene());
    // A handle of the one selected object.
    if (selection.size() == 1) {
        // The tolerance is kHandle screen pixels, turned into scene units.
        const double tolerance = kHandle / m_canvas->zoom();
        const QRectF box = selection.first()->box().translated(selection.first()->pos());
        const QList<QPointF> handles = TObjectItem::handlePoints(box);
        for (int i = 0; i < handles.size(); ++i) {
            if (std::abs(handles[i].x() - scenePos.x()) <= tolerance &&
                std::abs(handles[i].y() - scenePos.y()) <= tolerance) {
                m_drag = Drag::Resize;
                m_handle = i;
                // The move handler works from this start box plus the total delta, not step by
                // step.
                m_resizeStart = box;
                return;
            }
        }
    }
    if (TObjectItem *item = objectAt(this, event->position().toPoint())) {
        // Shift toggles the object and returns without starting a drag or letting the base class
        // change the selection.
        if (event->modifiers() & Qt::ShiftModifier) {
            item->setSelected(!item->isSelected());
            return;
        }
        if (!item->isSelected()) {
            scene()->clearSelection();
            item->setSelected(true);
        }
        m_drag = Drag::Move;
        m_itemStarts.clear();
        const QList<TObjectItem *> moving = selectedItems(scene());
        for (TObjectItem *selected : moving)
            m_itemStarts.append(selected->pos());
        // m_anchor is the clicked object's place in that list; if it is not found, 0 is used.
        m_anchor = int(qMax<qsizetype>(0, moving.indexOf(item)));
        return;
    }
    // The bottom edge of a band: its height.
    const double tolerance = 4 / m_canvas->zoom();
    // The edge test also covers the label column and runs before band selection, so a press near
    // the edge starts a height drag.
    for (auto it = m_canvas->m_bandRects.constBegin(); it != m_canvas->m_bandRects.constEnd(); ++it) {
        const QRectF &r = it.value();
        if (scenePos.x() >= r.left() - kLabelWidth && scenePos.x() <= r.right() &&
            std::abs(scenePos.y() - r.bottom()) <= tolerance) {
            m_drag = Drag::BandHeight;
            m_dragBand = it.key();
            m_dragBandHeight = r.height();
            return;
        }
    }
    for (auto it = m_canvas->m_bandRects.constBegin(); it != m_canvas->m_bandRects.constEnd(); ++it) {
        const QRectF r = it.value().adjusted(-kLabelWidth - 8, 0, 0, 0);
        if (r.contains(scenePos)) {
            // The band is selected again only when the selection would change, which avoids
            // needless selectionChanged signals.
            if (m_canvas->selectedBand() != it.key() || !m_canvas->selectedObjects().isEmpty())
                m_canvas->selectBand(it.key());
            break;
        }
    }
    QGraphicsView::mousePressEvent(event); // rubber band
}

void TDesignerView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF scenePos = mapToScene(event->position().toPoint());
    const QPointF delta = scenePos - m_start;
    if (m_drag == Drag::None) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The cursor tells what a press would do.
            Qt::CursorShape shape = Qt::ArrowCursor;
            const double tolerance = 4 / m_canvas->zoom();
            for (const QRectF &r : std::as_const(m_canvas->m_bandRects))
                if (scenePos.x() >= r.left() && scenePos.x() <= r.right() &&
                    std::abs(scenePos.y() - r.bottom()) <= tolerance)
                    shape = Qt::SizeVerCursor;
            // An object under the cursor overrides the band-edge cursor.
            if (objectAt(this, event->position().toPoint()))
                shape = Qt::SizeAllCursor;
            viewport()->setCursor(shape);
        }
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // Nothing moves until the pointer has gone 3 screen pixels, so a plain click never shifts or
    // resizes.
    if (!m_moved && (event->position() - mapFromScene(m_start)).manhattanLength() < 3)
        return;
    m_moved = true;
    const QList<TObjectItem *> items = selectedItems(scene());
    switch (m_drag) {
    case Drag::Move: {
        // Stops if the selection changed during the drag, since the start positions no longer line
        // up.
        if (items.isEmpty() || items.size() != m_itemStarts.size())
            return;
        // The object under the mouse lands on the grid; the others keep their distance.
        const QPointF first = m_itemStarts[m_anchor];
        // Only the anchor is snapped. For example, with grid step g, an anchor at 10.4g dragged by
        // 2.3g snaps to 13g, so every selected item moves 2.6g.
        const QPointF moved(snapped(first.x() + delta.x()) - first.x(),
                            snapped(first.y() + delta.y()) - first.y());
        for (int i = 0; i < items.size(); ++i)
            items[i]->setPos(m_itemStarts[i] + moved);
        break;
    }
    case Drag::Resize: {
        if (items.size() != 1)
            return;
        QRectF r = m_resizeStart;
        const int h = m_handle;
        // Handle indices map to the edges they move, as listed in handlePoints.
        if (h == 0 || h == 6 || h == 7)
            r.setLeft(snapped(r.left() + delta.x()));
        if (h == 2 || h == 3 || h == 4)
            r.setRight(snapped(r.right() + delta.x()));
        if (h == 0 || h == 1 || h == 2)
            r.setTop(snapped(r.top() + delta.y()));
        if (h == 4 || h == 5 || h == 6)
            r.setBottom(snapped(r.bottom() + delta.y()));
        // normalized handles dragging an edge past the opposite one; the item then gets the new
        // top-left and size.
        r = r.normalized();
        items.first()->setPos(r.topLeft());
        items.first()->setSize(r.width(), r.height());
        break;
    }
    case Drag::BandHeight: {
        // Only a preview: the height is drawn by drawForeground, and m_bandRects is left as it is
        // until release.
        const QRectF r = m_canvas->m_bandRects.value(m_dragBand);
        // The height never goes below zero.
        m_dragBandHeight = qMax(0.0, snapped(r.height() + delta.y()));
        scene()->update();
        viewport()->update();
        break;
    }
    case Drag::None:
        break;
    }
}

void TDesignerView::mouseReleaseEvent(QMouseEvent *event)
{
    const Drag drag = m_drag;
    // The drag is cleared before the design is called, because the change it makes rebuilds the
    // scene.
    m_drag = Drag::None;
    // A click that never moved goes to the base class.
    if (drag == Drag::None || !m_moved) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    TReportDesign *design = m_canvas->m_design;
    const QList<TObjectItem *> items = selectedItems(scene());
    switch (drag) {
    case Drag::Move:
        if (!items.isEmpty() && items.size() == m_itemStarts.size()) {
            // The anchor's offset carries the snapping, and every ref moves by it.
            const QPointF moved = items[m_anchor]->pos() - m_itemStarts[m_anchor];
            TDesignRefs refs;
            for (TObjectItem *item : items)
                refs.append(item->ref());
            // If the design refuses the move, rebuild puts the items back where the design has
            // them.
            if (!design->moveObjects(refs, moved.x(), moved.y()))
                m_canvas->rebuild();
        }
        break;
    case Drag::Resize:
        if (items.size() == 1) {
            const TReportObject &o = items.first()->object();
            const QRectF now = items.first()->box().translated(items.first()->pos());
            // The item's scene box is turned back into the object's own coordinates by adding the
            // shift of its top-left to the object's left and top.
            const QPointF shift = now.topLeft() - m_resizeStart.topLeft();
            if (!design->setObjectGeometry(items.first()->ref(), QRectF(o.left + shift.x(), o.top + shift.y(),
                                                                        now.width(), now.height())))
                m_canvas->rebuild();
        }
        break;
    case Drag::BandHeight:
        // The band is selected before the height is set; rebuild keeps m_band while the index
        // still exists, so the band stays selected.
        m_canvas->selectBand(m_dragBand);
        design->setBandHeight(m_canvas->page(), m_dragBand, m_dragBandHeight);
        break;
    case Drag::None:
        break;
    }
}

void TDesignerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (TObjectItem *item = objectAt(this, event->position().toPoint())) {
        emit m_canvas->editObjectRequested(item->ref());
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TDesignerView::keyPressEvent(QKeyEvent *event)
{
    TReportDesign *design = m_canvas->m_design;
    const TDesignRefs refs = m_canvas->selectedObjects();
    // Only Ctrl and Shift are considered; other modifiers are ignored.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        break;
    }
    if ((dx || dy) && !(mods & Qt::ControlModifier) && !refs.isEmpty()) {
        // An arrow moves by the grid, Shift+arrow by one template pixel. The
        // grid lies on the paper, as when dragging.
        const QPointF at = m_canvas->objectSceneRect(refs.first()).topLeft();
        // The grid step comes from the first selected object in sorted order, and every selected
        // object moves by that same amount.
        if (mods & Qt::ShiftModifier)
            design->moveObjects(refs, dx, dy);
        else
            design->moveObjects(refs, dx ? arrowStep(at.x(), dx) : 0, dy ? arrowStep(at.y(), dy) : 0);
        event->accept();
        return;
    }
    // Ctrl+arrow moves by one unit and Ctrl+Shift+arrow resizes. With no objects but a band
    // selected, Ctrl+Shift+Up or Down changes the band height by one unit.
    if ((dx || dy) && (mods & Qt::ControlModifier)) {
        // One template pixel a press: 0.26 mm.
        if (!refs.isEmpty()) {
            if (mods & Qt::ShiftModifier)
                design->resizeObjects(refs, dx, dy);
            else
                design->moveObjects(refs, dx, dy);
        } else if (m_canvas->selectedBand() >= 0 && (mods & Qt::ShiftModifier) && dy) {
            const int band = m_canvas->selectedBand();
            design->setBandHeight(m_canvas->page(), band,
                                  design->report().pages[m_canvas->page()].bands[band].height + dy);
        }
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        if (!refs.isEmpty()) {
            // Refs are indices, so the selection is cleared first. Otherwise rebuild would select
            // the objects that move into the deleted indices.
            m_canvas->selectObjects({});
            design->deleteObjects(refs);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!refs.isEmpty()) {
            // The first selected object in sorted order is opened.
            emit m_canvas->editObjectRequested(refs.first());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (!refs.isEmpty() || m_canvas->selectedBand() >= 0) {
            // selectObjects also clears m_band, so this drops a band selection too.
            m_canvas->selectObjects({});
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

bool TDesignerView::focusNextPrevChild(bool next)
{
    // Tab walks through the objects in print order, then on to the next control.
    TDesignRefs order;
    const TReport &report = m_canvas->m_design->report();
    const int page = m_canvas->page();
    if (page >= 0) {
        // The order is the objects of each band in BandsInOrder, then the objects placed on the
        // page.
        const TReportPage &p = report.pages[page];
        for (int band : BandsInOrder(p))
            for (int i = 0; i < p.bands[band].objects.size(); ++i)
                order.append({page, band, i});
        for (int i = 0; i < p.objects.size(); ++i)
            order.append({page, -1, i});
    }
    const TDesignRefs selected = m_canvas->selectedObjects();
    // Tab continues from the selected object only when exactly one is selected; otherwise it
    // starts at the first or last object.
    qsizetype at = selected.size() == 1 ? order.indexOf(selected.first()) : -1;
    at = at < 0 ? (next ? 0 : order.size() - 1) : at + (next ? 1 : -1);
    // Past either end, focus leaves the view for the next control.
    if (at < 0 || at >= order.size())
        return QGraphicsView::focusNextPrevChild(next);
    m_canvas->selectObjects({order[at]});
    ensureVisible(m_canvas->objectSceneRect(order[at]));
    return true;
}

void TDesignerView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // 120 angle units make one wheel notch, and each notch multiplies the zoom by 1.25. For
        // example, two notches from 1 give 1.5625.
        const double steps = event->angleDelta().y() / 120.0;
        m_canvas->setZoom(m_canvas->zoom() * std::pow(1.25, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void TDesignerView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    if (m_drag != Drag::BandHeight || !m_moved)
        return;
    const QRectF r = m_canvas->m_bandRects.value(m_dragBand);
    painter->setPen(QPen(QColor(0, 110, 230), 0, Qt::DashLine));
    // A dashed preview line at the band's top plus the new height, across the label and the band.
    const double y = r.top() + m_dragBandHeight;
    painter->drawLine(QPointF(r.left() - kLabelWidth, y), QPointF(r.right(), y));
}

void TDesignerView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Ruler marks come from mapping through the view, so a scroll or resize must repaint them.
    m_canvas->updateRulers();
}

void TDesignerView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    m_canvas->updateRulers();
}
