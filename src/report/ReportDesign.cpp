/*
 * Builds and edits report templates for the designer. Free functions find objects by page, band
 * and index, create a blank report, pick unique names, order and stack bands, keep the design
 * background in page attributes, derive the alignment-test report and look for free spots for new
 * objects. TReportDesign holds the current report, its path and an undo stack. Every edit goes
 * through apply, which changes a copy and pushes a TReportChangeCommand holding the reports before
 * and after. The push runs redo, which installs the copy through setReport and emits changed. open
 * and reset clear the stack; save marks it clean.
 */
#include "report/ReportDesign.h"

#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportValues.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUndoCommand>
#include <algorithm>

namespace {

// Page attribute names for the design background. When no file is set, SetDesignBackground removes
// every attribute sharing their common prefix.
const QString kBackgroundFile = QStringLiteral("Tavrin.BackgroundFile");
const QString kBackgroundLeft = QStringLiteral("Tavrin.BackgroundLeft");
const QString kBackgroundTop = QStringLiteral("Tavrin.BackgroundTop");
const QString kBackgroundWidth = QStringLiteral("Tavrin.BackgroundWidth");
const QString kBackgroundHeight = QStringLiteral("Tavrin.BackgroundHeight");

// StackBands also leaves one gap above the first band. Example: a 40-pixel first band puts the
// next top at 22.677 + 40 + 22.677 = 85.354.
constexpr double kBandGap = 22.677; // pixels between stacked bands (6 mm)

// Divides by kMmPerPixel from the model header to turn millimetres into template pixels.
double mmToPixels(double mm)
{
    return mm / kMmPerPixel;
}

// Only report pages have usable band indices; any other page counts as having no bands.
bool validBand(const TReport &report, int page, int band)
{
    return page >= 0 && page < report.pages.size() && report.pages[page].isReportPage && band >= 0 &&
           band < report.pages[page].bands.size();
}

// A negative band selects the objects placed on the page itself. The result is nullptr for a page
// that is not a report page or for a band out of range.
QList<TReportObject> *objectList(TReport &report, int page, int band)
{
    if (page < 0 || page >= report.pages.size() || !report.pages[page].isReportPage)
        return nullptr;
    if (band < 0)
        return &report.pages[page].objects;
    if (band >= report.pages[page].bands.size())
        return nullptr;
    return &report.pages[page].bands[band].objects;
}

// Prefixes for new object names; UniqueComponentName adds a number, e.g. Memo1. Other gets Object.
QString objectPrefix(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Memo:
        return QStringLiteral("Memo");
    case TObjectKind::Picture:
        return QStringLiteral("Picture");
    case TObjectKind::Line:
        return QStringLiteral("Line");
    case TObjectKind::Shape:
        return QStringLiteral("Shape");
    case TObjectKind::Other:
        break;
    }
    return QStringLiteral("Object");
}

// Other has no tag; addObject refuses that kind.
QString tagOfObject(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Memo:
        return QStringLiteral("TfrxMemoView");
    case TObjectKind::Picture:
        return QStringLiteral("TfrxPictureView");
    case TObjectKind::Line:
        return QStringLiteral("TfrxLineView");
    case TObjectKind::Shape:
        return QStringLiteral("TfrxShapeView");
    case TObjectKind::Other:
        break;
    }
    return QString();
}

// A field reference <d."dNum">, d."dNum" or <d.dNum> as d.dNum; the display
// format after "#" left out.
QString fieldNamesOf(const QString &expression)
{
    // Example: d."dNum" #n%2.2f loses the format, because whitespace and # followed by a letter
    // begin it; the quoted form then becomes d.dNum. Angle brackets around either form are dropped
    // as well.
    QString text = expression;
    static const QRegularExpression format(QStringLiteral(R"(\s#[a-zA-Z].*$)"));
    text.remove(format);
    static const QRegularExpression quoted(
        QStringLiteral(R"re(<?\s*([\p{L}_][\p{L}\p{N}_]*)\s*\.\s*"([^"]+)"\s*>?)re"));
    text.replace(quoted, QStringLiteral("\\1.\\2"));
    static const QRegularExpression angled(
        QStringLiteral(R"re(<\s*([\p{L}_][\p{L}\p{N}_]*)\.([\p{L}_][\p{L}\p{N}_]*)\s*>)re"));
    text.replace(angled, QStringLiteral("\\1.\\2"));
    return text.trimmed();
}

} // namespace

// The paper size is in millimetres. paperSize 9 matches the A4 entry of DesignPaperChoices.
TReport NewDesignReport()
{
    TReport report;
    report.attributes = {{QStringLiteral("Version"), QStringLiteral("6.0.7")}};
    TReportPage page;
    page.tag = QStringLiteral("TfrxReportPage");
    page.isReportPage = true;
    page.name = QStringLiteral("Page1");
    page.paperWidth = 210;
    page.paperHeight = 297;
    page.paperSize = 9;
    page.font.name = QStringLiteral("宋体");
    page.font.height = -13;
    report.pages.append(page);
    StoreReportProperties(report);
    return report;
}

TReportObject *DesignObject(TReport &report, const TDesignRef &ref)
{
    QList<TReportObject> *list = objectList(report, ref.page, ref.band);
    if (!list || ref.object < 0 || ref.object >= list->size())
        return nullptr;
    return &(*list)[ref.object];
}

// The const form reuses the mutable lookup and only reads through it.
const TReportObject *DesignObject(const TReport &report, const TDesignRef &ref)
{
    return DesignObject(const_cast<TReport &>(report), ref);
}

int FirstReportPage(const TReport &report)
{
    for (int i = 0; i < report.pages.size(); ++i)
        if (report.pages[i].isReportPage)
            return i;
    return -1;
}

// Names are compared in lower case, so Memo1 and MEMO1 collide; page, band and object names all
// count. The set is finite, so the loop ends. Example: with Memo1 and Memo3 taken, the result is
// Memo2.
QString UniqueComponentName(const TReport &report, const QString &prefix)
{
    QSet<QString> taken;
    for (const TReportPage &page : report.pages) {
        taken.insert(page.name.toLower());
        for (const TReportBand &band : page.bands) {
            taken.insert(band.name.toLower());
            for (const TReportObject &object : band.objects)
                taken.insert(object.name.toLower());
        }
        for (const TReportObject &object : page.objects)
            taken.insert(object.name.toLower());
    }
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

// SubdetailData and Other are not offered, although BandKindTitle has a title for SubdetailData.
QList<TBandKind> DesignBandKinds()
{
    return {TBandKind::ReportTitle, TBandKind::PageHeader, TBandKind::Header,       TBandKind::MasterData,
            TBandKind::DetailData,  TBandKind::Footer,     TBandKind::GroupHeader,  TBandKind::GroupFooter,
            TBandKind::Child,       TBandKind::PageFooter, TBandKind::ReportSummary};
}

QString BandKindTitle(TBandKind kind)
{
    switch (kind) {
    case TBandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case TBandKind::PageHeader:
        return QStringLiteral("页眉");
    case TBandKind::Header:
        return QStringLiteral("表头");
    case TBandKind::MasterData:
        return QStringLiteral("主数据");
    case TBandKind::Footer:
        return QStringLiteral("表尾");
    case TBandKind::PageFooter:
        return QStringLiteral("页脚");
    case TBandKind::ReportSummary:
        return QStringLiteral("报表汇总");
    case TBandKind::Child:
        return QStringLiteral("子数据带");
    case TBandKind::DetailData:
        return QStringLiteral("明细数据");
    case TBandKind::SubdetailData:
        return QStringLiteral("子明细数据");
    case TBandKind::GroupHeader:
        return QStringLiteral("分组头");
    case TBandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case TBandKind::Other:
        break;
    }
    return QStringLiteral("其他数据带");
}

// stable_sort keeps bands with equal tops in list order.
QList<int> BandsInOrder(const TReportPage &page)
{
    QList<int> order;
    for (int i = 0; i < page.bands.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return page.bands[a].top < page.bands[b].top; });
    return order;
}

// Only tops change; heights and list order stay, so band indices held elsewhere still point to the
// same bands.
void StackBands(TReportPage &page)
{
    double top = kBandGap;
    for (int i : BandsInOrder(page)) {
        page.bands[i].top = top;
        top += page.bands[i].height + kBandGap;
    }
}

// A missing or unparsable number reads as 0; the file is whatever text the attribute holds.
TDesignBackground DesignBackground(const TReportPage &page)
{
    TDesignBackground b;
    b.file = AttributeValue(page.attributes, kBackgroundFile);
    const auto number = [&](const QString &name) {
        return ParseReportNumber(AttributeValue(page.attributes, name)).value_or(0);
    };
    b.left = number(kBackgroundLeft);
    b.top = number(kBackgroundTop);
    b.width = number(kBackgroundWidth);
    b.height = number(kBackgroundHeight);
    return b;
}

// An empty file clears the background by removing every attribute with the shared prefix, not only
// the five written below.
void SetDesignBackground(TReportPage &page, const TDesignBackground &background)
{
    if (background.file.isEmpty()) {
        page.attributes.removeIf(
            [](const TReportAttribute &a) { return a.name.startsWith("Tavrin.Background"); });
        return;
    }
    SetAttribute(page.attributes, kBackgroundFile, background.file);
    SetAttribute(page.attributes, kBackgroundLeft, ReportNumberText(background.left));
    SetAttribute(page.attributes, kBackgroundTop, ReportNumberText(background.top));
    SetAttribute(page.attributes, kBackgroundWidth, ReportNumberText(background.width));
    SetAttribute(page.attributes, kBackgroundHeight, ReportNumberText(background.height));
}

// Works on a copy. In each memo, every innermost bracketed expression becomes its field reference
// in braces: Total [d."dNum" #n%2.2f] becomes Total {d.dNum}. A memo left blank shows its name.
// Expressions are switched off so the marks print as written.
TReport AlignmentTestReport(const TReport &input)
{
    TReport report = input;
    static const QRegularExpression expression(QStringLiteral(R"(\[([^\[\]]*)\])"));
    const auto markObject = [](TReportObject &object) {
        switch (object.kind) {
        case TObjectKind::Memo: {
            QString text;
            qsizetype at = 0;
            for (auto it = expression.globalMatch(object.text); it.hasNext();) {
                const auto m = it.next();
                text += object.text.mid(at, m.capturedStart() - at);
                text += '{' + fieldNamesOf(m.captured(1)) + '}';
                at = m.capturedEnd();
            }
            text += object.text.mid(at);
            object.text = text.trimmed().isEmpty() ? object.name : text;
            object.allowExpressions = false;
            object.frame.sides = FrameLeft | FrameRight | FrameTop | FrameBottom;
            // Example: a frame width of 0 becomes 0.5, and a width of 2 becomes 1.
            object.frame.width = qMax(0.5, qMin(object.frame.width, 1.0));
            object.frame.color = Qt::black;
            object.frame.style = TFrameStyle::Solid;
            object.color = Qt::transparent;
            break;
        }
        case TObjectKind::Picture:
            object.picture = QImage();
            object.dataField.clear();
            object.fileLink.clear();
            object.frame.sides = FrameLeft | FrameRight | FrameTop | FrameBottom;
            object.frame.width = 0.5;
            object.frame.color = Qt::black;
            break;
        case TObjectKind::Line:
        case TObjectKind::Shape:
        case TObjectKind::Other:
            break;
        }
    };
    for (TReportPage &page : report.pages) {
        if (!page.isReportPage)
            continue;
        for (TReportBand &band : page.bands) {
            // Data bands lose their data set, so no data reaches them. They print their fixed row
            // count, or one row when that is 0, and the fixed count is then cleared.
            if (IsDataBand(band.kind)) {
                band.dataSetName.clear();
                band.rowCount = qMax(1, band.fixedRowCount);
                band.fixedRowCount = 0;
            }
            for (TReportObject &object : band.objects)
                markObject(object);
        }
        for (TReportObject &object : page.objects)
            markObject(object);
    }
    return report;
}

// Width and height are in millimetres; 256 marks a custom size.
QList<TPaperChoice> DesignPaperChoices()
{
    return {{QStringLiteral("A4"), 210, 297, 9},
            {QStringLiteral("241 × 93.1"), 241, 93.1, 256},
            {QStringLiteral("241 × 139.7"), 241, 139.7, 256},
            {QStringLiteral("241 × 279.4"), 241, 279.4, 256}};
}

// One step: the report before and after it. Reports share their unchanged
// parts, so keeping both costs little.
class TReportChangeCommand : public QUndoCommand
{
public:
    TReportChangeCommand(TReportDesign *design, const QString &text, const TReport &before,
                         const TReport &after)
        : QUndoCommand(text), m_design(design), m_before(before), m_after(after)
    {
    }
    // QUndoStack::push calls redo, so pushing installs the after report. Undo restores the whole
    // before copy and does not reverse the edit step by step.
    void undo() override { m_design->setReport(m_before); }
    void redo() override { m_design->setReport(m_after); }

private:
    TReportDesign *m_design;
    TReport m_before, m_after;
};

// Example: a memo is 25 × 5 mm converted to pixels. A line has zero height, which FreeSpotFor
// still counts as one pixel.
QSizeF NewObjectSize(TObjectKind kind)
{
    switch (kind) {
    case TObjectKind::Memo:
        return {mmToPixels(25), mmToPixels(5)};
    case TObjectKind::Picture:
        return {mmToPixels(20), mmToPixels(20)};
    case TObjectKind::Line:
        return {mmToPixels(25), 0};
    case TObjectKind::Shape:
        return {mmToPixels(25), mmToPixels(10)};
    case TObjectKind::Other:
        break;
    }
    return {};
}

// A band's own width is used when it is set, otherwise the printable page width; the height is the
// band's, or the printable page height for objects on the page. Rows are scanned by step, then
// columns, and the first candidate that meets no occupied rectangle wins. Example: with step 10
// and an object spanning left 0 to 25 on that row, the candidates at 0, 10 and 20 overlap it, so
// 30 is returned.
std::optional<QPointF> FreeSpotFor(const TReportPage &page, int band, const QSizeF &size, double step)
{
    const bool onBand = band >= 0 && band < page.bands.size();
    const QList<TReportObject> &objects = onBand ? page.bands[band].objects : page.objects;
    const double printable = mmToPixels(page.paperWidth - page.leftMargin - page.rightMargin);
    const double width = onBand && page.bands[band].width > 0 ? page.bands[band].width : printable;
    const double height =
        onBand ? page.bands[band].height : mmToPixels(page.paperHeight - page.topMargin - page.bottomMargin);
    // A line or an empty box still takes a pixel: nothing lands right on it.
    const auto area = [](double left, double top, double w, double h) {
        return QRectF(left, top, qMax(1.0, w), qMax(1.0, h));
    };
    // A step of zero or less would never move the scan forward, so no spot is searched for.
    if (step <= 0)
        return std::nullopt;
    QList<QRectF> taken;
    for (const TReportObject &o : objects)
        taken.append(area(o.left, o.top, o.width, o.height).normalized());
    constexpr double kEdge = 1e-6; // a box exactly as tall as the band fits
    // Example: a 40-pixel object in a 40-pixel band fits only at top 0. The epsilon stops rounding
    // in the pixel conversion from rejecting that spot.
    for (double top = 0; top + size.height() <= height + kEdge; top += step) {
        for (double left = 0; left + size.width() <= width + kEdge; left += step) {
            const QRectF candidate = area(left, top, size.width(), size.height());
            bool free = true;
            for (const QRectF &r : std::as_const(taken))
                free = free && !candidate.intersects(r);
            if (free)
                return QPointF(left, top);
        }
    }
    return std::nullopt;
}

// Starts with a blank report, an empty path and an empty undo stack.
TReportDesign::TReportDesign(QObject *parent) : QObject(parent)
{
    m_report = NewDesignReport();
}

// A path that is not an existing file gives a blank report remembered under that path. A template
// with no report page gets the blank A4 page appended, so the designer has a page to show. A read
// failure returns false and leaves the current design as it was.
bool TReportDesign::open(const QString &path, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        reset(NewDesignReport(), path);
        return true;
    }
    TReport report;
    if (!LoadFr3(path, report, error))
        return false;
    if (FirstReportPage(report) < 0) {
        TReport blank = NewDesignReport();
        report.pages.append(blank.pages.first());
    }
    reset(report, path);
    return true;
}

void TReportDesign::reset(const TReport &report, const QString &path)
{
    // The old steps hold reports from before, so they are dropped with the report they belonged
    // to.
    m_undo.clear();
    m_report = report;
    m_path = path;
    emit changed();
}

bool TReportDesign::save(QString *error)
{
    // On failure the stack stays unclean, so the design still counts as modified.
    if (!SaveFr3(m_path, m_report, error))
        return false;
    m_undo.setClean();
    return true;
}

bool TReportDesign::saveAs(const QString &path, QString *error)
{
    // The path changes only after a successful write.
    if (!SaveFr3(path, m_report, error))
        return false;
    m_path = path;
    m_undo.setClean();
    return true;
}

// Called only by TReportChangeCommand's undo and redo; it does not touch the stack.
void TReportDesign::setReport(const TReport &report)
{
    m_report = report;
    emit changed();
}

// The comparison keeps no-op edits, such as a move by zero or refs that no longer resolve, off the
// stack, and those return false. Because push runs redo, m_report is already the edited copy and
// changed has been emitted when this returns true.
bool TReportDesign::apply(const QString &text, const std::function<void(TReport &)> &edit)
{
    TReport after = m_report;
    edit(after);
    if (after == m_report)
        return false;
    m_undo.push(new TReportChangeCommand(this, text, m_report, after));
    return true;
}

// Refs that do not resolve are skipped.
bool TReportDesign::moveObjects(const TDesignRefs &refs, double dx, double dy)
{
    return apply(QStringLiteral("移动"), [&](TReport &r) {
        for (const TDesignRef &ref : refs)
            if (TReportObject *o = DesignObject(r, ref)) {
                o->left += dx;
                o->top += dy;
            }
    });
}

// Sizes stop at zero: a width of 5 with dw -8 becomes 0.
bool TReportDesign::resizeObjects(const TDesignRefs &refs, double dw, double dh)
{
    return apply(QStringLiteral("改变大小"), [&](TReport &r) {
        for (const TDesignRef &ref : refs)
            if (TReportObject *o = DesignObject(r, ref)) {
                o->width = qMax(0.0, o->width + dw);
                o->height = qMax(0.0, o->height + dh);
            }
    });
}

bool TReportDesign::setObjectGeometry(const TDesignRef &ref, const QRectF &pixels)
{
    return apply(QStringLiteral("改变位置"), [&](TReport &r) {
        if (TReportObject *o = DesignObject(r, ref)) {
            o->left = pixels.left();
            o->top = pixels.top();
            o->width = qMax(0.0, pixels.width());
            o->height = qMax(0.0, pixels.height());
        }
    });
}

// Each millimetre value goes through mmToPixels, and the change is recorded as one step, as in
// setObjectGeometry.
bool TReportDesign::setObjectGeometryMm(const TDesignRef &ref, const QRectF &mm)
{
    return setObjectGeometry(ref, QRectF(mmToPixels(mm.left()), mmToPixels(mm.top()), mmToPixels(mm.width()),
                                         mmToPixels(mm.height())));
}

// The returned ref holds the index the object will have, which is the current list size. For an
// invalid page or band, or kind Other, it keeps object -1 and nothing changes. Lines get only a
// top frame and shapes a full frame; the other kinds keep the default frame.
TDesignRef TReportDesign::addObject(int page, int band, TObjectKind kind, const QPointF &at)
{
    TDesignRef ref{page, band, -1};
    QList<TReportObject> *list = objectList(m_report, page, band);
    if (!list || kind == TObjectKind::Other)
        return ref;
    TReportObject object;
    object.kind = kind;
    object.tag = tagOfObject(kind);
    object.name = UniqueComponentName(m_report, objectPrefix(kind));
    object.left = at.x();
    object.top = at.y();
    const QSizeF size = NewObjectSize(kind);
    object.width = size.width();
    object.height = size.height();
    if (kind == TObjectKind::Line)
        object.frame.sides = FrameTop;
    else if (kind == TObjectKind::Shape)
        object.frame.sides = FrameLeft | FrameRight | FrameTop | FrameBottom;
    ref.object = int(list->size());
    apply(QStringLiteral("添加 %1").arg(object.name),
          [&](TReport &r) { objectList(r, page, band)->append(object); });
    return ref;
}

bool TReportDesign::deleteObjects(const TDesignRefs &refs)
{
    // Removing from the highest ref down keeps the refs still waiting valid; std::greater orders
    // by page, then band, then object. Example: removing objects 1 and 3 of a band takes 3 first,
    // so 1 still names the same object.
    TDesignRefs sorted = refs;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    return apply(QStringLiteral("删除"), [&](TReport &r) {
        for (const TDesignRef &ref : sorted)
            if (QList<TReportObject> *list = objectList(r, ref.page, ref.band);
                list && ref.object >= 0 && ref.object < list->size())
                list->removeAt(ref.object);
    });
}

// Refs that do not resolve are skipped, so the result can be shorter than refs.
QList<TReportObject> TReportDesign::copyObjects(const TDesignRefs &refs) const
{
    QList<TReportObject> copies;
    for (const TDesignRef &ref : refs)
        if (const TReportObject *o = DesignObject(m_report, ref))
            copies.append(*o);
    return copies;
}

// Each copy gets a fresh name, chosen against the report being edited so copies pasted together do
// not share a name, and its Name attribute is set to match. Positions shift by offset, and the
// copies follow the objects already in the target list. pasted is filled inside the edit, which
// apply runs once.
TDesignRefs TReportDesign::pasteObjects(int page, int band, const QList<TReportObject> &objects,
                                        const QPointF &offset)
{
    TDesignRefs pasted;
    const QList<TReportObject> *list = objectList(m_report, page, band);
    if (!list || objects.isEmpty())
        return pasted;
    int next = int(list->size());
    apply(QStringLiteral("粘贴"), [&](TReport &r) {
        QList<TReportObject> *target = objectList(r, page, band);
        for (TReportObject object : objects) {
            object.name = UniqueComponentName(r, objectPrefix(object.kind));
            SetAttribute(object.attributes, QStringLiteral("Name"), object.name);
            object.left += offset.x();
            object.top += offset.y();
            target->append(object);
            pasted.append({page, band, next++});
        }
    });
    return pasted;
}

// Needs at least two refs and a first one that resolves. The first object is copied before the
// edit, so it stays the model while the others change.
bool TReportDesign::alignObjects(const TDesignRefs &refs, TDesignAlign how)
{
    if (refs.size() < 2)
        return false;
    const TReportObject *first = DesignObject(m_report, refs.first());
    if (!first)
        return false;
    const TReportObject model = *first;
    return apply(QStringLiteral("对齐"), [&](TReport &r) {
        for (const TDesignRef &ref : refs) {
            TReportObject *o = DesignObject(r, ref);
            if (!o)
                continue;
            switch (how) {
            case TDesignAlign::Left:
                o->left = model.left;
                break;
            case TDesignAlign::Top:
                o->top = model.top;
                break;
            case TDesignAlign::SameWidth:
                o->width = model.width;
                break;
            case TDesignAlign::SameHeight:
                o->height = model.height;
                break;
            }
        }
    });
}

// The ref is checked first, so the edit always gets a real object.
bool TReportDesign::editObject(const TDesignRef &ref, const QString &text,
                               const std::function<void(TReportObject &)> &edit)
{
    if (!DesignObject(m_report, ref))
        return false;
    return apply(text, [&](TReport &r) { edit(*DesignObject(r, ref)); });
}

// The name uses the band tag without its first four characters. The new band is placed one gap
// below the lowest band bottom, spans the printable width and is 10 mm tall; data bands start with
// one row. The index returned is the position in the list, not the print position.
int TReportDesign::addBand(int page, TBandKind kind)
{
    if (page < 0 || page >= m_report.pages.size() || !m_report.pages[page].isReportPage ||
        kind == TBandKind::Other)
        return -1;
    const TReportPage &p = m_report.pages[page];
    TReportBand band;
    band.kind = kind;
    band.tag = BandTagOf(kind);
    band.name = UniqueComponentName(m_report, band.tag.mid(4));
    band.width = mmToPixels(p.paperWidth - p.leftMargin - p.rightMargin);
    band.height = mmToPixels(10);
    double bottom = 0;
    for (const TReportBand &b : p.bands)
        bottom = qMax(bottom, b.top + b.height);
    band.top = bottom + kBandGap;
    if (IsDataBand(kind))
        band.rowCount = 1;
    const int index = int(p.bands.size());
    apply(QStringLiteral("添加数据带 %1").arg(band.name),
          [&](TReport &r) { r.pages[page].bands.append(band); });
    return index;
}

// The remaining bands are restacked, so the space left by the removed band closes; later indices
// shift down by one.
bool TReportDesign::deleteBand(int page, int band)
{
    if (!validBand(m_report, page, band))
        return false;
    return apply(QStringLiteral("删除数据带"), [&](TReport &r) {
        r.pages[page].bands.removeAt(band);
        StackBands(r.pages[page]);
    });
}

// The target position is held within the print order, and a move that ends where it started
// returns false. Example: with print order [2,0,1], moving band 1 by -5 is clamped to position 0,
// giving [1,2,0]; tops are then reassigned from one gap down.
bool TReportDesign::moveBand(int page, int band, int steps)
{
    if (!validBand(m_report, page, band))
        return false;
    QList<int> order = BandsInOrder(m_report.pages[page]);
    const int at = int(order.indexOf(band));
    const int to = qBound(0, at + steps, int(order.size()) - 1);
    if (to == at)
        return false;
    order.move(at, to);
    return apply(QStringLiteral("移动数据带"), [&](TReport &r) {
        TReportPage &p = r.pages[page];
        double top = kBandGap;
        for (int i : order) {
            p.bands[i].top = top;
            top += p.bands[i].height + kBandGap;
        }
    });
}

// Only the kind and tag change; the band keeps its name.
bool TReportDesign::setBandKind(int page, int band, TBandKind kind)
{
    if (!validBand(m_report, page, band) || kind == TBandKind::Other)
        return false;
    return apply(QStringLiteral("改变数据带类型"), [&](TReport &r) {
        TReportBand &b = r.pages[page].bands[band];
        b.kind = kind;
        b.tag = BandTagOf(kind);
    });
}

// A negative height becomes 0. Bands whose top lies below the old top move by the change; bands
// above it or at the same top stay. Example: growing a band at top 50 from 40 to 60 moves every
// band with a top over 50 down by 20.
bool TReportDesign::setBandHeight(int page, int band, double height)
{
    if (!validBand(m_report, page, band))
        return false;
    return apply(QStringLiteral("改变数据带高度"), [&](TReport &r) {
        TReportPage &p = r.pages[page];
        const double delta = qMax(0.0, height) - p.bands[band].height;
        const double oldTop = p.bands[band].top;
        p.bands[band].height = qMax(0.0, height);
        // The bands below keep their distance: the order stays.
        for (int i = 0; i < p.bands.size(); ++i)
            if (i != band && p.bands[i].top > oldTop)
                p.bands[i].top += delta;
    });
}

// Checked before apply, so the edit always gets an existing band.
bool TReportDesign::editBand(int page, int band, const QString &text,
                             const std::function<void(TReportBand &)> &edit)
{
    if (!validBand(m_report, page, band))
        return false;
    return apply(text, [&](TReport &r) { edit(r.pages[page].bands[band]); });
}

// Only report pages can be edited here.
bool TReportDesign::editPage(int page, const QString &text, const std::function<void(TReportPage &)> &edit)
{
    if (page < 0 || page >= m_report.pages.size() || !m_report.pages[page].isReportPage)
        return false;
    return apply(text, [&](TReport &r) { edit(r.pages[page]); });
}
