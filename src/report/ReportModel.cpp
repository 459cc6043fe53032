/*
 * Turns the attribute lists of a loaded template into the typed members of pages, bands and
 * objects, and writes changed members back into those lists. It also maps tags to kinds and back,
 * checks members against the limits, finds objects by name and turns pages. The same visit
 * functions serve both directions: visitReport walks report pages, bands and objects in order and
 * calls field() on either a Loader or a Storer. This way one list of attribute names, codecs and
 * defaults decides both reading and writing. LoadReportProperties must run before the typed
 * members mean anything, and StoreReportProperties must run before the attribute lists are saved.
 */
#include "report/ReportModel.h"

#include "report/PictureData.h"
#include "report/ReportValues.h"

#include <QHash>
#include <cmath>

// Compares names exactly and case-sensitively. Only the first attribute with a name counts, here
// and in AttributeValue and SetAttribute.
bool HasAttribute(const TReportAttributes &attributes, const QString &name)
{
    for (const TReportAttribute &a : attributes)
        if (a.name == name)
            return true;
    return false;
}

QString AttributeValue(const TReportAttributes &attributes, const QString &name, const QString &fallback)
{
    for (const TReportAttribute &a : attributes)
        if (a.name == name)
            return a.value;
    return fallback;
}

// Replaces the value of the first attribute with this name, or appends a new one at the end, so
// existing attributes keep their order.
void SetAttribute(TReportAttributes &attributes, const QString &name, const QString &value)
{
    for (TReportAttribute &a : attributes) {
        if (a.name == name) {
            a.value = value;
            return;
        }
    }
    attributes.append({name, value});
}

// Compares attribute lists in order, so the same attributes in another order count as different;
// children are compared recursively, pairwise by position.
bool TReportElement::operator==(const TReportElement &other) const
{
    if (tag != other.tag || attributes != other.attributes || text != other.text ||
        children.size() != other.children.size())
        return false;
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!(children[i] == other.children[i]))
            return false;
    return true;
}

// The lookup is case-sensitive; any tag not in the table, including tags in another case, gives
// Other.
TBandKind BandKindOfTag(const QString &tag)
{
    static const QHash<QString, TBandKind> kinds = {
        {"TfrxReportTitle", TBandKind::ReportTitle},
        {"TfrxPageHeader", TBandKind::PageHeader},
        {"TfrxHeader", TBandKind::Header},
        {"TfrxMasterData", TBandKind::MasterData},
        {"TfrxFooter", TBandKind::Footer},
        {"TfrxPageFooter", TBandKind::PageFooter},
        {"TfrxReportSummary", TBandKind::ReportSummary},
        {"TfrxChild", TBandKind::Child},
        {"TfrxDetailData", TBandKind::DetailData},
        {"TfrxSubdetailData", TBandKind::SubdetailData},
        {"TfrxGroupHeader", TBandKind::GroupHeader},
        {"TfrxGroupFooter", TBandKind::GroupFooter},
    };
    return kinds.value(tag, TBandKind::Other);
}

bool IsDataBand(TBandKind kind)
{
    return kind == TBandKind::MasterData || kind == TBandKind::DetailData || kind == TBandKind::SubdetailData;
}

// Both the plain memo tag and the system memo tag load as Memo; the object keeps its own tag, so a
// system memo is written back under its original tag.
TObjectKind ObjectKindOfTag(const QString &tag)
{
    static const QHash<QString, TObjectKind> kinds = {
        {"TfrxMemoView", TObjectKind::Memo},       {"TfrxSysMemoView", TObjectKind::Memo},
        {"TfrxPictureView", TObjectKind::Picture}, {"TfrxLineView", TObjectKind::Line},
        {"TfrxShapeView", TObjectKind::Shape},
    };
    return kinds.value(tag, TObjectKind::Other);
}

namespace {

// Conversions between attribute texts and members, one per kind of member.
struct NumberCodec
{
    static std::optional<double> parse(const QString &t) { return ParseReportNumber(t); }
    static QString format(double v) { return ReportNumberText(v); }
    // Numbers within 1e-9 of each other count as equal, so a Storer does not rewrite a text that
    // parses to a value only rounding away from the member.
    static bool same(double a, double b) { return std::fabs(a - b) < 1e-9; }
};
struct IntegerCodec
{
    static std::optional<int> parse(const QString &t) { return ParseReportInteger(t); }
    static QString format(int v) { return QString::number(v); }
    static bool same(int a, int b) { return a == b; }
};
struct BoolCodec
{
    static std::optional<bool> parse(const QString &t) { return ParseReportBool(t); }
    static QString format(bool v) { return ReportBoolText(v); }
    static bool same(bool a, bool b) { return a == b; }
};
struct TextCodec
{
    static std::optional<QString> parse(const QString &t) { return t; }
    static QString format(const QString &v) { return v; }
    static bool same(const QString &a, const QString &b) { return a == b; }
};
struct ColorCodec
{
    static std::optional<QColor> parse(const QString &t) { return ParseReportColor(t); }
    static QString format(const QColor &v) { return ReportColorText(v); }
    // Two fully transparent colours count as equal whatever their RGB, so a transparent member
    // never rewrites a transparent attribute of another colour.
    static bool same(const QColor &a, const QColor &b)
    {
        return (a.alpha() == 0 && b.alpha() == 0) || a == b;
    }
};
struct PictureCodec
{
    static std::optional<QImage> parse(const QString &t) { return DecodePictureData(t); }
    static QString format(const QImage &v) { return EncodePictureData(v); }
    // A null image equals only another null image. Otherwise both are converted to ARGB32 before
    // comparing, so the same pixels in a different storage format do not force a rewrite of the
    // picture data.
    static bool same(const QImage &a, const QImage &b)
    {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        return a.size() == b.size() &&
               a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    }
};
// A set of flags as an integer or as "[name,name]".
struct SetCodec
{
    QStringList names;
    // Parsing is left to ParseReportSet with this codec's names; format writes the plain integer,
    // so a set that changed is written back as a number.
    std::optional<int> parse(const QString &t) const { return ParseReportSet(t, names); }
    static QString format(int v) { return QString::number(v); }
    static bool same(int a, int b) { return a == b; }
};
// An enumeration written by name ("haCenter").
template <class E> struct EnumCodec
{
    QStringList names; // in the order of E's values
    // Names match case-insensitively after trimming, e.g. " HACENTER" gives Center (index 1);
    // failing that, an in-range integer is taken as the index, so "2" gives Right, while "7" gives
    // nullopt.
    std::optional<E> parse(const QString &t) const
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(t.trimmed(), Qt::CaseInsensitive) == 0)
                return E(i);
        if (const auto i = ParseReportInteger(t); i && *i >= 0 && *i < names.size())
            return E(*i);
        return std::nullopt;
    }
    // Out-of-range values give an empty text, because QStringList::value returns a default string
    // past the end.
    QString format(E v) const { return names.value(int(v)); }
    static bool same(E a, E b) { return a == b; }
};

// Reads members from attributes; absent or unreadable texts give the default.
class Loader
{
public:
    explicit Loader(TReportAttributes &attributes) : m_attributes(attributes) {}
    const TReportAttributes &attributes() const { return m_attributes; }

    // The member is first set to the fallback, so an absent attribute or one whose text does not
    // parse leaves the default and never a stale value. Only the first attribute with the name is
    // read.
    template <class T, class Codec>
    void field(const QString &name, T &member, const T &fallback, const Codec &codec)
    {
        member = fallback;
        for (const TReportAttribute &a : m_attributes) {
            if (a.name == name) {
                if (const auto value = codec.parse(a.value))
                    member = *value;
                return;
            }
        }
    }

private:
    TReportAttributes &m_attributes;
};

// Writes members back: an attribute is rewritten only when its text no longer
// means the member's value, and added only when the value is not the default.
class Storer
{
public:
    explicit Storer(TReportAttributes &attributes) : m_attributes(attributes) {}
    const TReportAttributes &attributes() const { return m_attributes; }

    // For an existing attribute, its text is parsed (unreadable text counts as the fallback) and
    // rewritten only when that meaning differs from the member. For example, Left "10.00" with
    // member 10 stays "10.00", while member 12 rewrites it. A missing attribute is appended only
    // when the member differs from the default.
    template <class T, class Codec>
    void field(const QString &name, T &member, const T &fallback, const Codec &codec)
    {
        for (TReportAttribute &a : m_attributes) {
            if (a.name == name) {
                const T current = codec.parse(a.value).value_or(fallback);
                if (!codec.same(current, member))
                    a.value = codec.format(member);
                return;
            }
        }
        if (!codec.same(member, fallback))
            m_attributes.append({name, codec.format(member)});
    }

private:
    TReportAttributes &m_attributes;
};

// Any attribute beginning with "Font." counts; it decides the default of ParentFont in visitFont.
bool hasFontAttributes(const TReportAttributes &attributes)
{
    for (const TReportAttribute &a : attributes)
        if (a.name.startsWith(QLatin1String("Font.")))
            return true;
    return false;
}

const SetCodec kFontStyle{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
const SetCodec kFrameSides{{"ftLeft", "ftRight", "ftTop", "ftBottom"}};
const EnumCodec<TFrameStyle> kFrameStyle{
    {"fsSolid", "fsDash", "fsDot", "fsDashDot", "fsDashDotDot", "fsDouble"}};
const EnumCodec<THAlign> kHAlign{{"haLeft", "haCenter", "haRight", "haBlock"}};
const EnumCodec<TVAlign> kVAlign{{"vaTop", "vaCenter", "vaBottom"}};
const EnumCodec<TDisplayKind> kDisplayKind{{"fkText", "fkNumeric", "fkDateTime", "fkBoolean"}};
const EnumCodec<TShapeKind> kShape{
    {"skRectangle", "skRoundRectangle", "skEllipse", "skTriangle", "skDiagonal1", "skDiagonal2"}};
// The index doubles as the bool: poPortrait is false, poLandscape true.
const EnumCodec<bool> kOrientation{{"poPortrait", "poLandscape"}};
const EnumCodec<TStretchMode> kStretchMode{{"smDontStretch", "smActualHeight", "smMaxHeight"}};

// The attribute a background colour is kept in: Color in older files, the fill in
// newer ones (a gradient prints in its start colour).
QString colorAttribute(const TReportAttributes &attributes)
{
    if (HasAttribute(attributes, QStringLiteral("Color")))
        return QStringLiteral("Color");
    if (AttributeValue(attributes, QStringLiteral("FillType")).compare("ftGradient", Qt::CaseInsensitive) ==
        0)
        return QStringLiteral("Fill.StartColor");
    if (HasAttribute(attributes, QStringLiteral("Fill.BackColor")))
        return QStringLiteral("Fill.BackColor");
    return QStringLiteral("Color");
}

// The memo text: Text, or where older files keep it (Memo.Text, Memo.UTF8W, Memo.UTF8).
QString textAttribute(const TReportAttributes &attributes)
{
    // Text wins when present; otherwise the first of the older names found is used, and with none
    // at all Text is the name a Storer would add.
    if (!HasAttribute(attributes, QStringLiteral("Text")))
        for (const char *name : {"Memo.Text", "Memo.UTF8W", "Memo.UTF8"})
            if (HasAttribute(attributes, QLatin1String(name)))
                return QLatin1String(name);
    return QStringLiteral("Text");
}

// The same defaults object feeds both directions, so a Loader and a Storer agree on what an absent
// attribute means.
template <class V> void visitFont(V &v, TReportFont &font, bool &parentFont)
{
    const TReportFont defaults;
    v.field("Font.Name", font.name, defaults.name, TextCodec{});
    v.field("Font.Height", font.height, defaults.height, NumberCodec{});
    v.field("Font.Style", font.style, defaults.style, kFontStyle);
    v.field("Font.Color", font.color, defaults.color, ColorCodec{});
    // A component with its own font attributes and no word about it uses its own font.
    v.field("ParentFont", parentFont, !hasFontAttributes(v.attributes()), BoolCodec{});
}

// Shared by pages' bands, objects and elements of kind Other, so even unknown kinds get a name,
// position, size and visibility.
template <class V>
void visitGeometry(V &v, QString &name, double &left, double &top, double &width, double &height,
                   bool &visible)
{
    v.field("Name", name, QString(), TextCodec{});
    v.field("Left", left, 0.0, NumberCodec{});
    v.field("Top", top, 0.0, NumberCodec{});
    v.field("Width", width, 0.0, NumberCodec{});
    v.field("Height", height, 0.0, NumberCodec{});
    v.field("Visible", visible, true, BoolCodec{});
}

template <class V> void visitObject(V &v, TReportObject &o)
{
    const TReportObject d;
    visitGeometry(v, o.name, o.left, o.top, o.width, o.height, o.visible);
    v.field("Frame.Typ", o.frame.sides, d.frame.sides, kFrameSides);
    v.field("Frame.Width", o.frame.width, d.frame.width, NumberCodec{});
    v.field("Frame.Color", o.frame.color, d.frame.color, ColorCodec{});
    v.field("Frame.Style", o.frame.style, d.frame.style, kFrameStyle);
    v.field(colorAttribute(v.attributes()), o.color, d.color, ColorCodec{});
    // Shapes skip StretchMode, so their member keeps whatever it held and their attribute is
    // neither read nor written.
    if (o.kind != TObjectKind::Shape)
        v.field("StretchMode", o.stretchMode, d.stretchMode, kStretchMode);
    switch (o.kind) {
    case TObjectKind::Memo:
        v.field(textAttribute(v.attributes()), o.text, d.text, TextCodec{});
        visitFont(v, o.font, o.parentFont);
        v.field("HAlign", o.hAlign, d.hAlign, kHAlign);
        v.field("VAlign", o.vAlign, d.vAlign, kVAlign);
        v.field("WordWrap", o.wordWrap, d.wordWrap, BoolCodec{});
        v.field("GapX", o.gapX, d.gapX, NumberCodec{});
        v.field("GapY", o.gapY, d.gapY, NumberCodec{});
        v.field("LineSpacing", o.lineSpacing, d.lineSpacing, NumberCodec{});
        v.field("Rotation", o.rotation, d.rotation, IntegerCodec{});
        v.field("AllowExpressions", o.allowExpressions, d.allowExpressions, BoolCodec{});
        v.field("DisplayFormat.Kind", o.displayKind, d.displayKind, kDisplayKind);
        v.field("DisplayFormat.FormatStr", o.displayFormat, d.displayFormat, TextCodec{});
        v.field("Clipped", o.clipped, d.clipped, BoolCodec{});
        v.field("ShrinkToFit", o.shrinkToFit, d.shrinkToFit, BoolCodec{});
        break;
    case TObjectKind::Picture:
        v.field("Picture.PropData", o.picture, d.picture, PictureCodec{});
        v.field("Stretched", o.stretched, d.stretched, BoolCodec{});
        v.field("KeepAspectRatio", o.keepAspectRatio, d.keepAspectRatio, BoolCodec{});
        v.field("Center", o.center, d.center, BoolCodec{});
        // The fallback is the DataSet attribute's text. An older file with only DataSet loads it,
        // and storing the same value adds no DataSetName.
        v.field("DataSetName", o.dataSetName, AttributeValue(v.attributes(), "DataSet"), TextCodec{});
        v.field("DataField", o.dataField, d.dataField, TextCodec{});
        v.field("FileLink", o.fileLink, d.fileLink, TextCodec{});
        break;
    case TObjectKind::Line:
        v.field("Diagonal", o.diagonal, d.diagonal, BoolCodec{});
        break;
    case TObjectKind::Shape:
        v.field("Shape", o.shape, d.shape, kShape);
        break;
    case TObjectKind::Other:
        break;
    }
}

template <class V> void visitBand(V &v, TReportBand &b)
{
    const TReportBand d;
    visitGeometry(v, b.name, b.left, b.top, b.width, b.height, b.visible);
    visitFont(v, b.font, b.parentFont);
    v.field(colorAttribute(v.attributes()), b.color, d.color, ColorCodec{});
    v.field("Stretched", b.stretched, d.stretched, BoolCodec{});
    // Templates name the data set by its report name; older ones only by component.
    v.field("DataSetName", b.dataSetName, AttributeValue(v.attributes(), "DataSet"), TextCodec{});
    v.field("RowCount", b.rowCount, 0, IntegerCodec{});
    v.field("FixedRowCount", b.fixedRowCount, 0, IntegerCodec{});
    v.field("Child", b.child, QString(), TextCodec{});
    v.field("ReprintOnNewPage", b.reprintOnNewPage, false, BoolCodec{});
    v.field("PrintOnFirstPage", b.printOnFirstPage, true, BoolCodec{});
    v.field("PrintOnLastPage", b.printOnLastPage, true, BoolCodec{});
    v.field("StartNewPage", b.startNewPage, false, BoolCodec{});
    // Column, KeepFooter and PrintIfDetailEmpty attributes are visited only for master, detail and
    // subdetail bands; on other bands they are neither read nor written.
    if (IsDataBand(b.kind)) {
        v.field("KeepFooter", b.keepFooter, d.keepFooter, BoolCodec{});
        v.field("PrintIfDetailEmpty", b.printIfDetailEmpty, d.printIfDetailEmpty, BoolCodec{});
        v.field("Columns", b.columns, d.columns, IntegerCodec{});
        v.field("ColumnWidth", b.columnWidth, d.columnWidth, NumberCodec{});
        v.field("ColumnGap", b.columnGap, d.columnGap, NumberCodec{});
    }
    // Only group headers carry a Condition.
    if (b.kind == TBandKind::GroupHeader)
        v.field("Condition", b.condition, d.condition, TextCodec{});
}

// Page fonts are visited field by field rather than through visitFont, so pages have no
// ParentFont.
template <class V> void visitPage(V &v, TReportPage &p)
{
    const TReportPage d;
    v.field("Name", p.name, d.name, TextCodec{});
    v.field("PaperWidth", p.paperWidth, d.paperWidth, NumberCodec{});
    v.field("PaperHeight", p.paperHeight, d.paperHeight, NumberCodec{});
    v.field("PaperSize", p.paperSize, d.paperSize, IntegerCodec{});
    v.field("LeftMargin", p.leftMargin, d.leftMargin, NumberCodec{});
    v.field("RightMargin", p.rightMargin, d.rightMargin, NumberCodec{});
    v.field("TopMargin", p.topMargin, d.topMargin, NumberCodec{});
    v.field("BottomMargin", p.bottomMargin, d.bottomMargin, NumberCodec{});
    v.field("Orientation", p.landscape, d.landscape, kOrientation);
    v.field("TitleBeforeHeader", p.titleBeforeHeader, d.titleBeforeHeader, BoolCodec{});
    v.field("Font.Name", p.font.name, d.font.name, TextCodec{});
    v.field("Font.Height", p.font.height, d.font.height, NumberCodec{});
    v.field("Font.Style", p.font.style, d.font.style, kFontStyle);
    v.field("Font.Color", p.font.color, d.font.color, ColorCodec{});
}

// Indexed by TObjectKind's order; Other (index 4) falls past the list and gives an empty tag.
QString tagOfObjectKind(TObjectKind kind)
{
    static const QStringList tags = {"TfrxMemoView", "TfrxPictureView", "TfrxLineView", "TfrxShapeView"};
    return tags.value(int(kind));
}

// Loading takes the kinds from the tags; storing gives new elements the tag of their kind.
template <class V> void visitObjectOf(TReportObject &object, bool loading)
{
    // Loading always recomputes the kind from the tag. Storing sets a tag only when the object has
    // none, so an object read from a file keeps the tag it was read with.
    if (loading)
        object.kind = ObjectKindOfTag(object.tag);
    else if (object.tag.isEmpty())
        object.tag = tagOfObjectKind(object.kind);
    V ov(object.attributes);
    // Objects of kind Other get only their geometry, leaving their other attributes as read.
    if (object.kind != TObjectKind::Other)
        visitObject(ov, object);
    else
        visitGeometry(ov, object.name, object.left, object.top, object.width, object.height, object.visible);
}

template <class V> void visitReport(TReport &report, bool loading)
{
    for (TReportPage &page : report.pages) {
        // Pages that are not report pages are skipped in both directions, so their bands, objects
        // and attributes are never read into members or rewritten.
        if (loading)
            page.isReportPage = page.tag == QLatin1String("TfrxReportPage");
        else if (page.tag.isEmpty())
            page.tag = page.isReportPage ? QStringLiteral("TfrxReportPage") : QStringLiteral("TfrxDataPage");
        if (!page.isReportPage)
            continue; // kept as read
        V pv(page.attributes);
        visitPage(pv, page);
        for (TReportBand &band : page.bands) {
            if (loading)
                band.kind = BandKindOfTag(band.tag);
            else if (band.tag.isEmpty())
                band.tag = BandTagOf(band.kind);
            V bv(band.attributes);
            // Bands of kind Other get geometry only, like unknown objects.
            if (band.kind != TBandKind::Other)
                visitBand(bv, band);
            else
                visitGeometry(bv, band.name, band.left, band.top, band.width, band.height, band.visible);
            for (TReportObject &object : band.objects)
                visitObjectOf<V>(object, loading);
        }
        // Objects placed directly on the page are visited after all bands.
        for (TReportObject &object : page.objects)
            visitObjectOf<V>(object, loading);
    }
}

} // namespace

// The list follows TBandKind's order, so it must change with the enum; Other (index 12) falls past
// the end and gives an empty tag.
QString BandTagOf(TBandKind kind)
{
    static const QStringList tags = {"TfrxReportTitle",   "TfrxPageHeader",  "TfrxHeader",
                                     "TfrxMasterData",    "TfrxFooter",      "TfrxPageFooter",
                                     "TfrxReportSummary", "TfrxChild",       "TfrxDetailData",
                                     "TfrxSubdetailData", "TfrxGroupHeader", "TfrxGroupFooter"};
    return tags.value(int(kind));
}

void LoadReportProperties(TReport &report)
{
    visitReport<Loader>(report, true);
}

void StoreReportProperties(TReport &report)
{
    visitReport<Storer>(report, false);
}

namespace {

// Collects the first value beyond its limit.
class LimitCheck
{
public:
    // The negated test also catches NaN, because any comparison with NaN is false; only the first
    // failing value is kept, and later checks do nothing.
    void number(const QString &where, const char *what, double value, double limit)
    {
        if (m_error.isEmpty() && !(std::fabs(value) <= limit))
            m_error = QStringLiteral("%1 的 %2 为 %3，超出范围（绝对值最大 %4）")
                          .arg(where, QLatin1String(what), ReportNumberText(value), ReportNumberText(limit));
    }
    // Only an upper bound is checked here; zero and negative counts pass.
    void rows(const QString &where, const char *what, int value)
    {
        if (m_error.isEmpty() && value > kMaxBandRows)
            m_error = QStringLiteral("%1 的 %2 为 %3，超过上限 %4 行")
                          .arg(where, QLatin1String(what))
                          .arg(value)
                          .arg(kMaxBandRows);
    }
    // Paper must be strictly positive and at most kMaxPaperMm; 0, negative values and NaN all
    // fail.
    void paper(const QString &where, const char *what, double value)
    {
        if (m_error.isEmpty() && !(value > 0 && value <= kMaxPaperMm))
            m_error =
                QStringLiteral("%1 的 %2 为 %3 毫米，应在 0 到 %4 毫米之间")
                    .arg(where, QLatin1String(what), ReportNumberText(value), ReportNumberText(kMaxPaperMm));
    }
    void geometry(const QString &where, double left, double top, double width, double height)
    {
        number(where, "Left", left, kMaxPositionPixels);
        number(where, "Top", top, kMaxPositionPixels);
        number(where, "Width", width, kMaxPositionPixels);
        number(where, "Height", height, kMaxPositionPixels);
    }
    void font(const QString &where, const TReportFont &font)
    {
        number(where, "Font.Height", font.height, kMaxFontPixels);
    }
    void object(const TReportObject &object);
    const QString &error() const { return m_error; }

private:
    QString m_error;
};

// Gives the kind word alone for an unnamed element, otherwise the kind word, a space and the name.
QString described(const char *kind, const QString &name)
{
    return name.isEmpty() ? QString::fromUtf8(kind) : QString::fromUtf8(kind) + ' ' + name;
}

// Checks geometry, font height, frame width, gaps and line spacing for every object, whatever its
// kind.
void LimitCheck::object(const TReportObject &object)
{
    const QString objectName = described("对象", object.name);
    geometry(objectName, object.left, object.top, object.width, object.height);
    font(objectName, object.font);
    number(objectName, "Frame.Width", object.frame.width, kMaxSpacingPixels);
    number(objectName, "GapX", object.gapX, kMaxSpacingPixels);
    number(objectName, "GapY", object.gapY, kMaxSpacingPixels);
    number(objectName, "LineSpacing", object.lineSpacing, kMaxSpacingPixels);
}

} // namespace

// Only report pages are checked, in order. Pages, then each band with its objects, then page
// objects, so the message names the first value out of range in that order.
bool CheckReportLimits(const TReport &report, QString *error)
{
    LimitCheck check;
    for (const TReportPage &page : report.pages) {
        if (!page.isReportPage)
            continue;
        const QString pageName = described("页面", page.name);
        check.paper(pageName, "PaperWidth", page.paperWidth);
        check.paper(pageName, "PaperHeight", page.paperHeight);
        check.number(pageName, "LeftMargin", page.leftMargin, kMaxPaperMm);
        check.number(pageName, "RightMargin", page.rightMargin, kMaxPaperMm);
        check.number(pageName, "TopMargin", page.topMargin, kMaxPaperMm);
        check.number(pageName, "BottomMargin", page.bottomMargin, kMaxPaperMm);
        check.font(pageName, page.font);
        for (const TReportBand &band : page.bands) {
            const QString bandName = described("数据带", band.name);
            check.geometry(bandName, band.left, band.top, band.width, band.height);
            check.font(bandName, band.font);
            check.rows(bandName, "RowCount", band.rowCount);
            check.rows(bandName, "FixedRowCount", band.fixedRowCount);
            for (const TReportObject &object : band.objects)
                check.object(object);
            check.number(bandName, "ColumnWidth", band.columnWidth, kMaxPositionPixels);
            check.number(bandName, "ColumnGap", band.columnGap, kMaxPositionPixels);
            // Columns is bounded by the same row limit as RowCount and FixedRowCount.
            check.rows(bandName, "Columns", band.columns);
        }
        for (const TReportObject &object : page.objects)
            check.object(object);
    }
    // *error is written only on failure, so a passing check leaves the caller's text untouched.
    if (error && !check.error().isEmpty())
        *error = check.error();
    return check.error().isEmpty();
}

// All pages are searched, not only report pages; within a page, band objects come before page
// objects, so the first match in that order wins.
TReportObject *FindReportObject(TReport &report, const QString &name)
{
    for (TReportPage &page : report.pages) {
        for (TReportBand &band : page.bands)
            for (TReportObject &object : band.objects)
                if (object.name == name)
                    return &object;
        for (TReportObject &object : page.objects)
            if (object.name == name)
                return &object;
    }
    return nullptr;
}

const TReportObject *FindReportObject(const TReport &report, const QString &name)
{
    // Reuses the non-const search; the result is handed back as const and nothing is changed.
    return FindReportObject(const_cast<TReport &>(report), name);
}

void SetPageOrientation(TReportPage &page, bool landscape)
{
    // Returns early when the orientation is already set, so repeated calls do not swap the paper
    // back; e.g. 210×297 turned landscape becomes 297×210 once.
    if (page.landscape == landscape)
        return;
    page.landscape = landscape;
    std::swap(page.paperWidth, page.paperHeight);
}
