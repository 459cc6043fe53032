/*
 * Lays out the bands of each report page into printed pages. LayoutReport runs one PageLayouter
 * per report page, and every one appends to the same TReportLayout. The layouter sorts the visible
 * bands by their top and groups them into sections: a data band with its header, group headers and
 * footers, footer and nested detail sections. It then walks the sections top-down and starts a
 * page whenever a band does not fit. Each placed band records the current rows, line number and
 * aggregate rows, and PlacedBandScope later rebuilds expression scopes from that snapshot. Page
 * and item limits stop the layout, and the first error is recorded.
 */
#include "report/ReportLayout.h"

#include "report/ReportValues.h"

#include <algorithm>

// A band without a data set has its own rowCount, clamped to 0…kMaxBandRows. Otherwise the count
// is the size of the named data set. A missing data set gives 0 and sets *known to false, and
// known may be null.
int DataBandRowCount(const TReportBand &band, const TReportData &data, bool *known)
{
    if (known)
        *known = true;
    if (band.dataSetName.isEmpty())
        return qBound(0, band.rowCount, kMaxBandRows);
    if (const QList<QVariantMap> *rows = FindDataSet(data, band.dataSetName))
        return int(rows->size());
    if (known)
        *known = false;
    return 0;
}

namespace {

// Nesting depth: master and other bands are 0, detail is 1, subdetail is 2. collectBands makes a
// section a detail of the nearest open section with a lower level.
int levelOf(TBandKind kind)
{
    return kind == TBandKind::SubdetailData ? 2 : kind == TBandKind::DetailData ? 1 : 0;
}

// A field of a row, its name matched without regard to case.
QVariant fieldOf(const QVariantMap &row, const QString &name)
{
    // The exact lookup is tried before the linear scan, which returns the first case-insensitive
    // match in key order. An absent field gives an invalid QVariant, whose toString is empty, so
    // it compares equal to an empty field.
    const auto exact = row.constFind(name);
    if (exact != row.constEnd())
        return *exact;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

// Finds the link by data set name without regard to case. The pointer refers into data.links.
const TDataSetLink *linkOf(const TReportData &data, const QString &dataSet)
{
    for (auto it = data.links.constBegin(); it != data.links.constEnd(); ++it)
        if (it.key().compare(dataSet, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// A data band with the bands that belong to it.
struct Section
{
    const TReportBand *header = nullptr;
    const TReportBand *data = nullptr;
    const TReportBand *footer = nullptr;
    QList<const TReportBand *> groupHeaders; // outer group first
    QList<const TReportBand *> groupFooters; // inner group first, as they stand below the band
    // Indices into m_sections of the detail sections nested under this one.
    QList<int> details;                      // sections printed under each row
    int level = 0;

    // Maps a group header index to its footer. Footers are stored innermost first, so with three
    // headers, group 2 takes footers[0] and group 0 takes footers[2]. The result is null when
    // fewer footers than headers were collected.
    const TReportBand *groupFooterOf(qsizetype group) const
    {
        const qsizetype i = groupHeaders.size() - 1 - group;
        return i >= 0 && i < groupFooters.size() ? groupFooters[i] : nullptr;
    }
};

// Where the last data row of a band began: a footer that would start a page
// alone takes the bands from there with it.
struct RowMark
{
    // page -1 means no row has been placed. The page comparison in placeFooter then fails, and the
    // footer is placed the ordinary way.
    int page = -1;
    qsizetype band = 0;
    double y = 0;
};

class PageLayouter
{
public:
    // Only references are stored, so every argument must outlive run(). out collects the pages of
    // all report pages.
    PageLayouter(const TReportPage &page, const TReportData &data, const TLayoutOptions &options,
                 const QHash<QString, QString> &variables, TReportLayout &out)
        : m_page(page), m_data(data), m_options(options), m_variables(variables), m_out(out)
    {
    }

    void run()
    {
        // Counts what earlier report pages already placed, so the item limit applies to the whole
        // report.
        m_placedBefore = 0;
        for (const TLayoutPage &page : m_out.pages)
            for (const TPlacedBand &placed : page.bands)
                m_placedBefore += cost(placed);
        collectBands();
        // The lowest y the body may reach. Room for the page footer and its children is kept on
        // every page, even on pages where the footer is not printed.
        m_bottom = m_page.paperHeight - m_page.bottomMargin - (m_pageFooter ? chainHeight(*m_pageFooter) : 0);
        // The first page opens before any section, so the title and page header come first.
        newPage();
        for (int section : m_topSections)
            placeSection(m_sections[section]);
        if (m_summary)
            place(*m_summary);
        // newPage calls finishPage for each earlier page, and this call covers the last one.
        // m_footerRows and m_footerLines therefore hold one entry per page, as placePageFooters
        // expects.
        finishPage();
        placePageFooters();
        // New pages join m_out only here, so pageCount adds both lists together.
        m_out.pages += m_pages;
    }

private:
    static double heightOf(const TReportBand &band) { return band.height * kMmPerPixel; }

    // Returns the first visible band named in band.child, other than the band itself. Callers stop
    // after 16 children, which bounds chains that loop.
    const TReportBand *childOf(const TReportBand &band) const
    {
        if (band.child.isEmpty())
            return nullptr;
        for (const TReportBand &b : m_page.bands)
            if (b.name == band.child && b.visible && &b != &band)
                return &b;
        return nullptr;
    }

    double chainHeight(const TReportBand &band) const
    {
        double h = heightOf(band);
        const TReportBand *child = childOf(band);
        for (int depth = 0; child && depth < 16; ++depth, child = childOf(*child))
            h += heightOf(*child);
        return h;
    }

    // Only the first visible title, page header, page footer and summary are kept. Child and Other
    // bands are reached only through childOf.
    void collectBands()
    {
        QList<const TReportBand *> ordered;
        for (const TReportBand &band : m_page.bands) {
            if (!band.visible)
                continue;
            switch (band.kind) {
            case TBandKind::ReportTitle:
                m_title = m_title ? m_title : &band;
                break;
            case TBandKind::PageHeader:
                m_pageHeader = m_pageHeader ? m_pageHeader : &band;
                break;
            case TBandKind::PageFooter:
                m_pageFooter = m_pageFooter ? m_pageFooter : &band;
                break;
            case TBandKind::ReportSummary:
                m_summary = m_summary ? m_summary : &band;
                break;
            case TBandKind::Header:
            case TBandKind::MasterData:
            case TBandKind::DetailData:
            case TBandKind::SubdetailData:
            case TBandKind::GroupHeader:
            case TBandKind::GroupFooter:
            case TBandKind::Footer:
                ordered.append(&band);
                break;
            case TBandKind::Child:
            case TBandKind::Other:
                break;
            }
        }
        // A stable sort keeps template order among bands with the same top.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const TReportBand *a, const TReportBand *b) { return a->top < b->top; });
        // A header and the group headers seen before a data band attach to that data band's
        // section.
        const TReportBand *pendingHeader = nullptr;
        QList<const TReportBand *> pendingGroups;
        QList<int> open; // sections whose footers may still follow, outermost first
        for (const TReportBand *band : ordered) {
            switch (band->kind) {
            case TBandKind::Header:
                pendingHeader = band;
                break;
            case TBandKind::GroupHeader:
                // Group headers beyond kMaxGroupLevels are dropped, and only the first error is
                // recorded.
                if (pendingGroups.size() < kMaxGroupLevels)
                    pendingGroups.append(band);
                else if (m_out.firstError.isEmpty())
                    m_out.firstError =
                        QStringLiteral("分组 %1 超过 %2 层，没有打印").arg(band->name).arg(kMaxGroupLevels);
                break;
            case TBandKind::GroupFooter:
                // A group footer goes to the innermost open section that still has fewer footers
                // than group headers. Sections that are already full are closed. With no such
                // section, the footer is dropped.
                while (!open.isEmpty() && m_sections[open.last()].groupFooters.size() >=
                                              m_sections[open.last()].groupHeaders.size())
                    open.removeLast();
                if (!open.isEmpty())
                    m_sections[open.last()].groupFooters.append(band);
                break;
            case TBandKind::Footer:
                // A footer goes to the innermost open section that has no footer yet.
                while (!open.isEmpty() && m_sections[open.last()].footer)
                    open.removeLast();
                if (!open.isEmpty())
                    m_sections[open.last()].footer = band;
                break;
            default: {
                Section section;
                section.header = pendingHeader;
                section.data = band;
                section.groupHeaders = pendingGroups;
                section.level = levelOf(band->kind);
                pendingHeader = nullptr;
                pendingGroups.clear();
                // A new band closes open sections of the same or a deeper level. A new master
                // closes everything, while a second detail closes the previous detail but stays
                // under its master.
                while (!open.isEmpty() && m_sections[open.last()].level >= section.level)
                    open.removeLast();
                const int index = int(m_sections.size());
                m_sections.append(section);
                // A detail with no open master is laid out as a top-level section.
                if (section.level > 0 && !open.isEmpty())
                    m_sections[open.last()].details.append(index);
                else
                    m_topSections.append(index);
                open.append(index);
                bool known = true;
                // The count is taken only to learn whether the data set exists.
                DataBandRowCount(*band, m_data, &known);
                if (!known && m_out.firstError.isEmpty())
                    m_out.firstError =
                        QStringLiteral("数据带 %1 的数据集 %2 不存在").arg(band->name, band->dataSetName);
                break;
            }
            }
        }
    }

    // The scope used for group conditions: current rows and line, with no band row lookup.
    TExpressionScope rowScope() const
    {
        TExpressionScope scope;
        scope.data = &m_data;
        scope.rows = m_rows;
        scope.line = m_line;
        scope.variables = m_variables;
        return scope;
    }

    // The object's own font is used unless it takes its parent's. Then the band's font applies, or
    // the page's font when the band also takes its parent's.
    const TReportFont &fontOf(const TReportBand &band, const TReportObject &object) const
    {
        if (!object.parentFont)
            return object.font;
        return band.parentFont ? m_page.font : band.font;
    }

    // Snapshots the current state into the placed band. Stretching needs the textHeight callback
    // and an open page, because the scope is built on m_pages.last().
    TPlacedBand placement(const TReportBand &band, bool blank) const
    {
        TPlacedBand p;
        p.pageTotals = m_pageTotals;
        p.band = &band;
        p.x = m_page.leftMargin + band.left * kMmPerPixel;
        p.y = m_y;
        p.height = heightOf(band);
        p.rows = m_rows;
        p.line = m_line;
        p.blank = blank;
        p.dataBand = m_dataBand;
        p.aggregateRows = m_aggregates;
        if (band.stretched && !blank && m_options.textHeight && !m_pages.isEmpty())
            stretch(p);
        return p;
    }

    // A stretched band grows to hold what its stretching memos need; objects
    // stretching to the band's height reach its new bottom.
    void stretch(TPlacedBand &p) const
    {
        const TReportBand &band = *p.band;
        // One height per object, in order, so indices match band.objects.
        QList<double> heights;
        bool any = false;
        const TExpressionScope scope = PlacedBandScope(m_pages.last(), p, m_data, m_variables);
        for (const TReportObject &object : band.objects) {
            double h = object.height * kMmPerPixel;
            if (object.visible && object.kind == TObjectKind::Memo &&
                object.stretchMode != TStretchMode::DontStretch) {
                const QString text = MemoText(object, &p, scope, m_data);
                h = qMax(
                    h, m_options.textHeight(object, fontOf(band, object), text, object.width * kMmPerPixel));
                // The band grows to the bottom of its tallest stretching memo, measured at the
                // memo's width in millimetres.
                p.height = qMax(p.height, object.top * kMmPerPixel + h);
                any = true;
            }
            heights.append(h);
        }
        if (!any)
            return;
        // Never taller than a page can hold: what does not fit is clipped.
        p.height = qMin(p.height, qMax(heightOf(band), m_bottom - m_page.topMargin));
        // Objects with MaxHeight reach the band's new bottom, whatever their kind.
        for (qsizetype i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].stretchMode == TStretchMode::MaxHeight)
                heights[i] = qMax(heights[i], p.height - band.objects[i].top * kMmPerPixel);
        p.objectHeights = heights;
    }

    // What painting a placed band takes: the band and each of its objects.
    static qsizetype cost(const TPlacedBand &placed) { return 1 + placed.band->objects.size(); }

    qsizetype pageCount() const { return m_out.pages.size() + m_pages.size(); }

    // True once the layout has reached its limits; nothing more is placed then.
    bool full()
    {
        if (m_full)
            return true;
        if (pageCount() <= kMaxLayoutPages && m_placedBefore + m_placed < kMaxLayoutItems)
            return false;
        stop(pageCount() > kMaxLayoutPages);
        return true;
    }

    void stop(bool pages)
    {
        m_full = true;
        if (m_out.firstError.isEmpty())
            m_out.firstError =
                pages ? QStringLiteral("报表超过 %1 页，后面的内容没有排版").arg(kMaxLayoutPages)
                      : QStringLiteral("报表超过 %1 个数据带和对象，后面的内容没有排版").arg(kMaxLayoutItems);
    }

    // Every placement goes through here so that m_placed tracks the item limit.
    void append(TLayoutPage &page, const TPlacedBand &placed)
    {
        page.bands.append(placed);
        m_placed += cost(placed);
    }

    // Puts a band (and its children) at the current position without breaking the page.
    void placeHere(const TReportBand &band, TLayoutPage *target = nullptr)
    {
        TLayoutPage &page = target ? *target : m_pages.last();
        const TPlacedBand placed = placement(band, false);
        append(page, placed);
        m_y += placed.height;
        const TReportBand *child = childOf(band);
        for (int depth = 0; child && depth < 16; ++depth, child = childOf(*child)) {
            const TPlacedBand c = placement(*child, false);
            append(page, c);
            m_y += c.height;
        }
    }

    // The 1e-6 tolerance lets a band that exactly fills the remaining space fit despite
    // floating-point rounding.
    bool fits(double height) const { return m_y + height <= m_bottom + 1e-6; }

    // Puts a band of the page body, starting a new page first when it does not
    // fit; returns where it stands on its page (-1: not placed).
    qsizetype place(const TReportBand &band, bool blank = false)
    {
        if (full())
            return -1;
        TPlacedBand placed = placement(band, blank);
        // A page breaks only when body bands already stand on it. A band taller than an empty page
        // is placed anyway instead of breaking forever, and startNewPage does nothing on an empty
        // body.
        if ((band.startNewPage || !fits(placed.height)) && m_bodyOnPage) {
            if (pageCount() >= kMaxLayoutPages) {
                stop(true);
                return -1;
            }
            newPage();
            // The placement is rebuilt because y and the stretch scope depend on the new page.
            placed = placement(band, blank);
        }
        const qsizetype at = m_pages.last().bands.size();
        append(m_pages.last(), placed);
        m_y += placed.height;
        m_bodyOnPage = true;
        const TReportBand *child = childOf(band);
        for (int depth = 0; child && depth < 16; ++depth, child = childOf(*child)) {
            TPlacedBand c = placement(*child, blank);
            // Child bands break the page on their own, without the body or page-limit checks.
            if (!fits(c.height)) {
                newPage();
                c = placement(*child, blank);
            }
            append(m_pages.last(), c);
            m_y += c.height;
        }
        return at;
    }

    void newPage()
    {
        if (!m_pages.isEmpty())
            finishPage();
        TLayoutPage page;
        page.page = &m_page;
        m_pages.append(page);
        m_y = m_page.topMargin;
        m_bodyOnPage = false;
        const bool first = m_pages.size() == 1;
        // The data band is cleared while the title and page header are placed, so their placements
        // carry none. It is restored for the reprinted section and group headers.
        const TReportBand *keepData = m_dataBand;
        m_dataBand = nullptr;
        if (first && m_title && m_page.titleBeforeHeader)
            placeHere(*m_title);
        if (m_pageHeader && (!first || m_pageHeader->printOnFirstPage))
            placeHere(*m_pageHeader);
        if (first && m_title && !m_page.titleBeforeHeader)
            placeHere(*m_title);
        m_dataBand = keepData;
        for (const Active &active : m_active) {
            const Section &s = *active.section;
            // A section header repeats when it asks to, or always when its data band has a fixed
            // row count.
            if (s.header && (s.header->reprintOnNewPage || s.data->fixedRowCount > 0))
                placeHere(*s.header);
            for (const TReportBand *group : active.openGroups)
                if (group->reprintOnNewPage)
                    placeHere(*group);
        }
        // placeFooter never moves bands above this index.
        m_bodyStart = m_pages.last().bands.size();
    }

    void finishPage()
    {
        // The rows and line in effect at the end of each page, for that page's footer.
        m_footerRows.append(m_rows);
        m_footerLines.append(m_line);
    }

    void placePageFooters()
    {
        if (!m_pageFooter)
            return;
        // Every page footer stands at the same y, flush with the bottom margin. On a one-page
        // report, the first and the last page flag both apply.
        const double top = m_page.paperHeight - m_page.bottomMargin - chainHeight(*m_pageFooter);
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            if ((i == 0 && !m_pageFooter->printOnFirstPage) ||
                (i == m_pages.size() - 1 && !m_pageFooter->printOnLastPage))
                continue;
            m_y = top;
            m_rows = m_footerRows.value(i);
            m_line = m_footerLines.value(i);
            m_dataBand = nullptr;
            // With pageTotals set, aggregates in the footer use the rows printed on that page.
            // Aggregate rows are cleared for the footer.
            m_pageTotals = true;
            m_aggregates.clear();
            placeHere(*m_pageFooter, &m_pages[i]);
            m_pageTotals = false;
        }
    }

    // The rows a section prints under the current rows of its masters.
    QList<int> sectionRows(const Section &section) const
    {
        const TReportBand &band = *section.data;
        QList<int> rows;
        if (band.dataSetName.isEmpty()) {
            for (int i = 0, n = qBound(0, band.rowCount, kMaxBandRows); i < n; ++i)
                rows.append(i);
            return rows;
        }
        const QList<QVariantMap> *set = FindDataSet(m_data, band.dataSetName);
        if (!set)
            return rows;
        const TDataSetLink *link = linkOf(m_data, band.dataSetName);
        const QList<QVariantMap> *master = link ? FindDataSet(m_data, link->masterDataSet) : nullptr;
        const int masterRow = master ? m_rows.value(link->masterDataSet.toLower(), 0) : -1;
        if (!master || masterRow < 0 || masterRow >= master->size()) {
            for (int i = 0; i < set->size(); ++i)
                rows.append(i);
            return rows;
        }
        const QVariantMap &m = master->at(masterRow);
        const qsizetype fields = qMin(link->masterFields.size(), link->detailFields.size());
        for (int i = 0; i < set->size(); ++i) {
            bool match = true;
            for (qsizetype f = 0; f < fields && match; ++f)
                match = fieldOf(set->at(i), link->detailFields[f]).toString() ==
                        fieldOf(m, link->masterFields[f]).toString();
            if (match)
                rows.append(i);
        }
        return rows;
    }

    // The value of each group condition on each row: where a value changes, a group starts.
    QList<QStringList> groupValues(const Section &section, const QList<int> &rows)
    {
        QList<QStringList> values;
        if (section.groupHeaders.isEmpty())
            return values;
        const QString key = section.data->dataSetName.toLower();
        const QHash<QString, int> keep = m_rows;
        for (int row : rows) {
            m_rows.insert(key, row);
            QStringList rowValues;
            for (const TReportBand *group : section.groupHeaders) {
                QString condition = group->condition.trimmed();
                // Outer brackets are stripped: "[Orders.Customer]" becomes "Orders.Customer". An
                // empty condition formats an invalid QVariant.
                if (condition.startsWith('[') && condition.endsWith(']'))
                    condition = condition.mid(1, condition.size() - 2);
                QString error;
                const QVariant value =
                    condition.isEmpty() ? QVariant() : EvaluateExpression(condition, rowScope(), &error);
                if (!error.isEmpty() && m_out.firstError.isEmpty())
                    m_out.firstError = QStringLiteral("%1：[%2]：%3").arg(group->name, condition, error);
                rowValues.append(FormatReportValue(value));
            }
            values.append(rowValues);
        }
        m_rows = keep;
        return values;
    }

    // The first group level whose value changes from row i - 1 to row i (0 on the first row).
    static qsizetype changedLevel(const QList<QStringList> &values, qsizetype i)
    {
        if (i == 0)
            return 0;
        for (qsizetype g = 0; g < values[i].size(); ++g)
            if (values[i][g] != values[i - 1][g])
                return g;
        return values[i].size();
    }

    // Rows i … of the group at `level` that starts on row i.
    static QList<int> groupRows(const QList<QStringList> &values, const QList<int> &rows, qsizetype i,
                                qsizetype level)
    {
        QList<int> result{rows[i]};
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            bool same = true;
            for (qsizetype g = 0; g <= level && same; ++g)
                same = values[j][g] == values[i][g];
            if (!same)
                break;
            result.append(rows[j]);
        }
        return result;
    }

    // Places a footer; one that would stand alone at the top of a new page takes
    // the band's last row (from `mark`) with it when the band keeps its footer.
    void placeFooter(const TReportBand &footer, const TReportBand &data, const RowMark &mark)
    {
        if (full())
            return;
        if (data.keepFooter && mark.page == m_pages.size() - 1 && mark.band > m_bodyStart &&
            !fits(placement(footer, false).height + (chainHeight(footer) - heightOf(footer))) &&
            pageCount() < kMaxLayoutPages) {
            TLayoutPage &old = m_pages.last();
            // Moves the last row and everything placed after it, such as its details and group
            // footers.
            const QList<TPlacedBand> moved = old.bands.mid(mark.band);
            old.bands.resize(mark.band);
            const double movedHeight = m_y - mark.y;
            for (const TPlacedBand &p : moved)
                if (IsDataBand(p.band->kind) && !p.blank)
                    old.rowsOnPage[p.band].removeOne(p.rows.value(p.band->dataSetName.toLower(), -1));
            newPage();
            const double shift = m_y - mark.y;
            // The moved bands were counted when first appended, so they bypass append. Their y
            // shifts by the new page's body top minus the mark's y.
            for (TPlacedBand p : moved) {
                p.y += shift;
                m_pages.last().bands.append(p);
                if (IsDataBand(p.band->kind) && !p.blank)
                    m_pages.last().rowsOnPage[p.band].append(p.rows.value(p.band->dataSetName.toLower(), -1));
            }
            // m_y ends below the moved bands on the new page.
            m_y += movedHeight;
            m_bodyOnPage = true;
        }
        place(footer);
    }

    // A section being printed and its open group headers, which newPage reprints.
    struct Active
    {
        const Section *section = nullptr;
        QList<const TReportBand *> openGroups;
    };

    void placeSection(const Section &section)
    {
        const TReportBand &data = *section.data;
        const QList<int> rows = sectionRows(section);
        const int count = int(rows.size());
        const int fixed = qBound(0, data.fixedRowCount, kMaxBandRows);
        // An empty section with no fixed rows prints nothing, not even its header or footer.
        if (count == 0 && fixed == 0)
            return;
        const QString key = data.dataSetName.toLower();
        // Saved and restored at the end, so a detail's aggregate rows do not leak to its master.
        const QHash<const TReportBand *, QList<int>> outerAggregates = m_aggregates;
        m_dataBand = &data;
        m_line = 0;
        m_aggregates.insert(&data, rows);
        if (section.header)
            place(*section.header);
        // Pushed after the header is placed, so a page break during the header does not print it
        // twice.
        m_active.append(Active{&section, {}});

        const QList<QStringList> values = groupValues(section, rows);
        const int columns = qMax(1, data.columns);
        // Width of one column step in millimetres. The band width is used when no column width is
        // set, for example (200 + 10) pixels with no column width and a 10-pixel gap.
        const double columnStep =
            ((data.columnWidth > 0 ? data.columnWidth : data.width) + data.columnGap) * kMmPerPixel;
        double lineTop = m_y;
        int column = 0;
        int onPage = 0;
        RowMark mark;
        for (int i = 0; i < count && !full(); ++i) {
            const int row = rows[i];
            // Groups: close those that end here (inner first), open those that start.
            const qsizetype level = values.isEmpty() ? 0 : changedLevel(values, i);
            // When some group changes, the groups of the previous row close from the innermost
            // level, then headers open from that level down. Each header aggregates its own
            // group's rows, and the next row starts at column 0.
            if (!values.isEmpty() && level < section.groupHeaders.size()) {
                if (i > 0)
                    closeGroups(section, values, rows, i - 1, level);
                for (qsizetype g = level; g < section.groupHeaders.size(); ++g) {
                    m_rows.insert(key, row);
                    m_line = i + 1;
                    m_aggregates.insert(&data, groupRows(values, rows, i, g));
                    place(*section.groupHeaders[g]);
                    m_active.last().openGroups.append(section.groupHeaders[g]);
                    column = 0;
                }
                m_aggregates.insert(&data, rows);
            }
            // With a fixed row count, a page breaks after that many rows.
            if (fixed > 0 && onPage == fixed) {
                newPage();
                onPage = 0;
            }
            m_rows.insert(key, row);
            m_line = i + 1;

            // The rows of the details under this row.
            QList<QList<int>> detailRows;
            bool anyDetail = false;
            for (int d : section.details) {
                detailRows.append(sectionRows(m_sections[d]));
                anyDetail = anyDetail || !detailRows.last().isEmpty();
            }
            // A row whose details are all empty is skipped unless the band prints it anyway.
            if (!section.details.isEmpty() && !anyDetail && !data.printIfDetailEmpty)
                continue;
            // Lets the master row's band aggregate over its detail rows.
            for (qsizetype d = 0; d < section.details.size(); ++d)
                m_aggregates.insert(m_sections[section.details[d]].data, detailRows[d]);

            const qsizetype pagesBefore = m_pages.size();
            // Beside the previous row at lineTop, with no page-break check. m_y becomes the bottom
            // of the tallest band in the line.
            if (column > 0 && fits(0)) {
                // Beside the row before it.
                TPlacedBand p = placement(data, false);
                p.y = lineTop;
                p.x += column * columnStep;
                append(m_pages.last(), p);
                m_y = qMax(m_y, lineTop + p.height);
            } else {
                // Marks where this row starts. When place breaks the page, the mark moves to the
                // row's spot on the new page.
                mark = {int(m_pages.size() - 1), m_pages.last().bands.size(), m_y};
                lineTop = m_y;
                const qsizetype at = place(data);
                if (at < 0)
                    break;
                lineTop = m_pages.last().bands[at].y;
                if (m_pages.size() != pagesBefore)
                    mark = {int(m_pages.size() - 1), at, lineTop};
            }
            // With three columns, the column runs 0, 1, 2, 0, …
            column = (column + 1) % columns;
            if (m_pages.size() != pagesBefore)
                onPage = 0;
            ++onPage;
            // Records the row for page totals in the page footer.
            m_pages.last().rowsOnPage[&data].append(row);

            for (int d : section.details) {
                const TReportBand *keepData = m_dataBand;
                const int keepLine = m_line;
                // The nested section changes the data band, line and rows. This section's row is
                // put back in case the detail shares its data set key, and the next row starts a
                // new line.
                placeSection(m_sections[d]);
                m_dataBand = keepData;
                m_line = keepLine;
                m_rows.insert(key, row);
                column = 0;
            }
            for (int d : section.details)
                m_aggregates.remove(m_sections[d].data);
        }
        // After the last row, every open group closes.
        if (!values.isEmpty() && count > 0)
            closeGroups(section, values, rows, count - 1, 0);
        if (fixed > 0) {
            m_rows.insert(key, -1);
            m_line = 0;
            for (; onPage < fixed && fits(heightOf(data)) && !full(); ++onPage)
                place(data, true);
            m_rows.insert(key, count > 0 ? rows.last() : 0);
            m_line = count;
        }
        // Popped before the footer, so a page break there does not reprint this section's headers.
        m_active.removeLast();
        if (section.footer) {
            m_dataBand = &data;
            m_aggregates.insert(&data, rows);
            placeFooter(*section.footer, data, mark);
        }
        m_aggregates = outerAggregates;
        m_dataBand = nullptr;
    }

    // Prints the footers of the groups from the innermost down to `level`, which
    // end on rows[last].
    void closeGroups(const Section &section, const QList<QStringList> &values, const QList<int> &rows,
                     qsizetype last, qsizetype level)
    {
        const QString key = section.data->dataSetName.toLower();
        // Example: with values ["A"], ["A"], ["B"], last = 1 and g = 0, the walk back gives first
        // = 0.
        for (qsizetype g = section.groupHeaders.size() - 1; g >= level; --g) {
            // The group at level g ending on `last` began where its values last changed.
            qsizetype first = last;
            while (first > 0) {
                bool same = true;
                for (qsizetype h = 0; h <= g && same; ++h)
                    same = values[first - 1][h] == values[last][h];
                if (!same)
                    break;
                --first;
            }
            // Every level closed pops one open group, even when it has no footer.
            if (!m_active.isEmpty() && !m_active.last().openGroups.isEmpty())
                m_active.last().openGroups.removeLast();
            const TReportBand *footer = section.groupFooterOf(g);
            if (!footer)
                continue;
            m_rows.insert(key, rows[last]);
            m_line = int(last) + 1;
            m_aggregates.insert(section.data, rows.mid(first, last - first + 1));
            place(*footer);
        }
        // Later bands of the section aggregate every row again.
        m_aggregates.insert(section.data, rows);
    }

    const TReportPage &m_page;
    const TReportData &m_data;
    const TLayoutOptions &m_options;
    const QHash<QString, QString> &m_variables;
    TReportLayout &m_out;

    const TReportBand *m_title = nullptr;
    const TReportBand *m_pageHeader = nullptr;
    const TReportBand *m_pageFooter = nullptr;
    const TReportBand *m_summary = nullptr;
    QList<Section> m_sections;
    QList<int> m_topSections;

    QList<TLayoutPage> m_pages;
    qsizetype m_placedBefore = 0; // cost of the earlier pages of the template
    qsizetype m_placed = 0;
    bool m_full = false;
    double m_y = 0;
    double m_bottom = 0;
    bool m_bodyOnPage = false;
    qsizetype m_bodyStart = 0; // the first band of the page's body
    // Current row index per lower-cased data set name. It is -1 on blank fixed rows.
    QHash<QString, int> m_rows;
    // The 1-based line of the current row within its section, and 0 outside rows.
    int m_line = 0;
    const TReportBand *m_dataBand = nullptr;
    // The rows each data band's aggregates cover for the band being placed.
    QHash<const TReportBand *, QList<int>> m_aggregates;
    bool m_pageTotals = false;
    QList<Active> m_active; // the data bands being printed, outermost first, for repeated headers
    // One entry per page, filled by finishPage.
    QList<QHash<QString, int>> m_footerRows;
    QList<int> m_footerLines;
};

// The first data band of the page whose name matches without regard to case.
const TReportBand *dataBandNamed(const TReportPage &page, const QString &name)
{
    for (const TReportBand &band : page.bands)
        if (IsDataBand(band.kind) && band.name.compare(name, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

} // namespace

// Variables are computed once for the report. Pages that are not report pages are skipped, and all
// layouters share one layout, so limits and the first error cover the whole report.
TReportLayout LayoutReport(const TReport &report, const TReportData &data, const TLayoutOptions &options)
{
    TReportLayout layout;
    const QHash<QString, QString> variables = ReportVariables(report);
    for (const TReportPage &page : report.pages)
        if (page.isReportPage)
            PageLayouter(page, data, options, variables, layout).run();
    return layout;
}

TExpressionScope PlacedBandScope(const TLayoutPage &page, const TPlacedBand &placed, const TReportData &data,
                                 const QHash<QString, QString> &variables)
{
    TExpressionScope scope;
    scope.data = &data;
    scope.rows = placed.rows;
    scope.line = placed.line;
    scope.variables = variables;
    const TReportPage &template_ = *page.page;
    // The default band is the placement's data band, otherwise the first data band in template
    // order.
    if (placed.dataBand) {
        scope.defaultBand = placed.dataBand->name;
    } else {
        for (const TReportBand &band : template_.bands) {
            if (IsDataBand(band.kind)) {
                scope.defaultBand = band.name;
                break;
            }
        }
    }
    const TLayoutPage *onPage = &page;
    const TReportData *source = &data;
    const bool pageTotals = placed.pageTotals;
    const QHash<const TReportBand *, QList<int>> aggregateRows = placed.aggregateRows;
    // The page and data are captured by pointer, so they must outlive the scope. For a named band,
    // page footers get its rows on that page, other bands get the placement's aggregate rows, and
    // otherwise all rows come from DataBandRowCount.
    scope.bandRows = [onPage, source, pageTotals, aggregateRows](const QString &name, QString *dataSet,
                                                                 QList<int> *rows) {
        const TReportBand *band = dataBandNamed(*onPage->page, name);
        if (!band)
            return false;
        *dataSet = band->dataSetName;
        if (pageTotals) {
            *rows = onPage->rowsOnPage.value(band);
        } else if (const auto it = aggregateRows.constFind(band); it != aggregateRows.constEnd()) {
            *rows = *it;
        } else {
            rows->clear();
            for (int i = 0, n = DataBandRowCount(*band, *source); i < n; ++i)
                rows->append(i);
        }
        return true;
    };
    return scope;
}

QString MemoText(const TReportObject &memo, const TPlacedBand *placed, const TExpressionScope &scope,
                 const TReportData &data, QString *error)
{
    // A text supplied in data.texts for the memo's name wins even on blank rows. Blank rows
    // otherwise print nothing, and memos without expressions print their raw text.
    if (const auto it = data.texts.constFind(memo.name); it != data.texts.constEnd())
        return *it;
    if (placed && placed->blank)
        return {};
    if (!memo.allowExpressions)
        return memo.text;
    return ExpandText(memo.text, scope, memo.displayKind, memo.displayFormat, error);
}
