#include "report/ReportLayout.h"

#include "report/ReportValues.h"

#include <algorithm>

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

struct Section
{
    const TReportBand *header = nullptr;
    const TReportBand *data = nullptr;
    const TReportBand *footer = nullptr;
};

class PageLayouter
{
public:
    PageLayouter(const TReportPage &page, const TReportData &data, TReportLayout &out)
        : m_page(page), m_data(data), m_out(out)
    {
    }

    void run()
    {
        m_placedBefore = 0;
        for (const TLayoutPage &page : m_out.pages)
            for (const TPlacedBand &placed : page.bands)
                m_placedBefore += cost(placed);
        collectBands();
        m_bottom = m_page.paperHeight - m_page.bottomMargin - (m_pageFooter ? chainHeight(*m_pageFooter) : 0);
        newPage();
        for (const Section &section : m_sections)
            placeSection(section);
        if (m_summary)
            place(*m_summary);
        finishPage();
        placePageFooters();
        m_out.pages += m_pages;
    }

private:
    static double heightOf(const TReportBand &band) { return band.height * kMmPerPixel; }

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
            case TBandKind::Footer:
                ordered.append(&band);
                break;
            case TBandKind::Child:
            case TBandKind::Other:
                break;
            }
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const TReportBand *a, const TReportBand *b) { return a->top < b->top; });
        const TReportBand *pendingHeader = nullptr;
        for (const TReportBand *band : ordered) {
            if (band->kind == TBandKind::Header) {
                pendingHeader = band;
            } else if (band->kind == TBandKind::MasterData) {
                m_sections.append({pendingHeader, band, nullptr});
                pendingHeader = nullptr;
                bool known = true;
                DataBandRowCount(*band, m_data, &known);
                if (!known && m_out.firstError.isEmpty())
                    m_out.firstError =
                        QStringLiteral("数据带 %1 的数据集 %2 不存在").arg(band->name, band->dataSetName);
            } else if (!m_sections.isEmpty() && !m_sections.last().footer && !pendingHeader) {
                m_sections.last().footer = band;
            }
        }
    }

    TPlacedBand placement(const TReportBand &band, bool blank) const
    {
        TPlacedBand p;
        p.pageTotals = m_pageTotals;
        p.band = &band;
        p.x = m_page.leftMargin + band.left * kMmPerPixel;
        p.y = m_y;
        p.rows = m_rows;
        p.line = m_line;
        p.blank = blank;
        p.dataBand = m_dataBand;
        return p;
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

    void append(TLayoutPage &page, const TPlacedBand &placed)
    {
        page.bands.append(placed);
        m_placed += cost(placed);
    }

    // Puts a band (and its children) at the current position without breaking the page.
    void placeHere(const TReportBand &band, TLayoutPage *target = nullptr)
    {
        TLayoutPage &page = target ? *target : m_pages.last();
        append(page, placement(band, false));
        m_y += heightOf(band);
        const TReportBand *child = childOf(band);
        for (int depth = 0; child && depth < 16; ++depth, child = childOf(*child)) {
            append(page, placement(*child, false));
            m_y += heightOf(*child);
        }
    }

    bool fits(double height) const { return m_y + height <= m_bottom + 1e-6; }

    // Puts a band of the page body, starting a new page first when it does not fit.
    void place(const TReportBand &band, bool blank = false)
    {
        if (full())
            return;
        if ((band.startNewPage || !fits(heightOf(band))) && m_bodyOnPage) {
            if (pageCount() >= kMaxLayoutPages) {
                stop(true);
                return;
            }
            newPage();
        }
        append(m_pages.last(), placement(band, blank));
        m_y += heightOf(band);
        m_bodyOnPage = true;
        const TReportBand *child = childOf(band);
        for (int depth = 0; child && depth < 16; ++depth, child = childOf(*child)) {
            if (!fits(heightOf(*child)))
                newPage();
            append(m_pages.last(), placement(*child, blank));
            m_y += heightOf(*child);
        }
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
        const TReportBand *keepData = m_dataBand;
        m_dataBand = nullptr;
        if (first && m_title && m_page.titleBeforeHeader)
            placeHere(*m_title);
        if (m_pageHeader && (!first || m_pageHeader->printOnFirstPage))
            placeHere(*m_pageHeader);
        if (first && m_title && !m_page.titleBeforeHeader)
            placeHere(*m_title);
        m_dataBand = keepData;
        if (m_section && m_section->header &&
            (m_section->header->reprintOnNewPage || m_section->data->fixedRowCount > 0))
            placeHere(*m_section->header);
    }

    void finishPage()
    {
        m_footerRows.append(m_rows);
        m_footerLines.append(m_line);
    }

    void placePageFooters()
    {
        if (!m_pageFooter)
            return;
        const double top = m_page.paperHeight - m_page.bottomMargin - chainHeight(*m_pageFooter);
        for (qsizetype i = 0; i < m_pages.size(); ++i) {
            if ((i == 0 && !m_pageFooter->printOnFirstPage) ||
                (i == m_pages.size() - 1 && !m_pageFooter->printOnLastPage))
                continue;
            m_y = top;
            m_rows = m_footerRows.value(i);
            m_line = m_footerLines.value(i);
            m_dataBand = nullptr;
            m_pageTotals = true;
            placeHere(*m_pageFooter, &m_pages[i]);
            m_pageTotals = false;
        }
    }

    void placeSection(const Section &section)
    {
        const TReportBand &data = *section.data;
        const int count = DataBandRowCount(data, m_data);
        const int fixed = qBound(0, data.fixedRowCount, kMaxBandRows);
        if (count == 0 && fixed == 0)
            return;
        const QString key = data.dataSetName.toLower();
        m_dataBand = &data;
        m_line = 0;
        if (section.header)
            place(*section.header);
        m_section = &section;

        int onPage = 0;
        for (int row = 0; row < count && !full(); ++row) {
            if (fixed > 0 && onPage == fixed) {
                newPage();
                onPage = 0;
            }
            m_rows.insert(key, row);
            m_line = row + 1;
            const qsizetype pagesBefore = m_pages.size();
            place(data);
            if (m_pages.size() != pagesBefore)
                onPage = 0;
            ++onPage;
            m_pages.last().rowsOnPage[&data].append(row);
        }
        if (fixed > 0) {
            m_rows.insert(key, -1);
            m_line = 0;
            for (; onPage < fixed && fits(heightOf(data)) && !full(); ++onPage)
                place(data, true);
            m_rows.insert(key, qMax(0, count - 1));
            m_line = count;
        }
        m_section = nullptr;
        if (section.footer)
            place(*section.footer);
        m_dataBand = nullptr;
    }

    const TReportPage &m_page;
    const TReportData &m_data;
    TReportLayout &m_out;

    const TReportBand *m_title = nullptr;
    const TReportBand *m_pageHeader = nullptr;
    const TReportBand *m_pageFooter = nullptr;
    const TReportBand *m_summary = nullptr;
    QList<Section> m_sections;

    QList<TLayoutPage> m_pages;
    qsizetype m_placedBefore = 0; // cost of the earlier pages of the template
    qsizetype m_placed = 0;
    bool m_full = false;
    double m_y = 0;
    double m_bottom = 0;
    bool m_bodyOnPage = false;
    QHash<QString, int> m_rows;
    int m_line = 0;
    const TReportBand *m_dataBand = nullptr;
    bool m_pageTotals = false;
    const Section *m_section = nullptr; // the data band being printed, for repeated headers
    QList<QHash<QString, int>> m_footerRows;
    QList<int> m_footerLines;
};

} // namespace

TReportLayout LayoutReport(const TReport &report, const TReportData &data)
{
    TReportLayout layout;
    for (const TReportPage &page : report.pages)
        if (page.isReportPage)
            PageLayouter(page, data, layout).run();
    return layout;
}
