/*
 * Holds every product row in memory and answers searches over code and name without a query per
 * keystroke. loadIfStale reloads the table only when a change notice or a changed database state
 * says it moved, and builds one ASCII-folded text of all codes and names with offsets for each
 * product. search reuses an identical recent search; otherwise it tests only the hits of the
 * narrowest remembered search its text contains, or all products if there is none. It records the
 * outcome among the last eight searches. Texts without % or _ use a plain substring test; the rest
 * go through LikeMatches.
 */
#include "delivery/ProductIndex.h"

#include "store/ADOHelper.h"
#include "store/DataChanges.h"

#include <QSqlQuery>

namespace {

// Past this count remember drops the least recently used search.
constexpr int kRememberedSearches = 8;

const QString kProductTable = QStringLiteral("tb_Product");

// Either sign makes match use LikeMatches instead of a plain substring test.
bool hasWildcard(const QString &text)
{
    return text.contains('%') || text.contains('_');
}

// A code point and the position after it; a lone surrogate counts as one.
char32_t codePointAt(QStringView text, qsizetype &i)
{
    // A high surrogate followed by a low one is joined into one code point, and both are consumed.
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

} // namespace

QString FoldAsciiCase(const QString &text)
{
    QString folded = text;
    // Only A–Z change; letters outside ASCII keep their case, as the store's rule needs.
    for (QChar &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

bool LikeMatches(QStringView pattern, QStringView value)
{
    // Greedy matching with one back-track point for the last "%", over code
    // points so that "_" takes a whole character outside the basic plane.
    qsizetype p = 0, v = 0, starP = -1, starV = 0;
    auto fold = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; };
    // Example, "%a_c%" against "xabc": the % sets starP=1, starV=0; "a" fails on "x", so matching
    // restarts at p=1 one code point later, v=1; "a", "_" and "c" then match "a", "b" and "c", and
    // the trailing % is skipped below, so the result is true.
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starV = v;
            continue;
        }
        if (p < pattern.size()) {
            qsizetype nextP = p, nextV = v;
            const char32_t pc = codePointAt(pattern, nextP);
            const char32_t vc = codePointAt(value, nextV);
            if (pc == U'_' || fold(pc) == fold(vc)) {
                p = nextP;
                v = nextV;
                continue;
            }
        }
        // If no % has been seen, nothing can absorb the mismatch.
        if (starP < 0)
            return false;
        // Back to just after the last %, which now swallows one more code point of the value than
        // before.
        p = starP;
        codePointAt(value, starV);
        v = starV;
    }
    // The value is used up, so only trailing % signs may remain in the pattern.
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

TProductIndex::TProductIndex(QObject *parent) : QObject(parent)
{
    // Only a flag is set; the reload waits for the next search, so a burst of writes costs one
    // read.
    connect(&TDataChanges::instance(), &TDataChanges::tableChanged, this, [this](const QString &table) {
        if (table.compare(kProductTable, Qt::CaseInsensitive) == 0)
            invalidate();
    });
}

void TProductIndex::invalidate()
{
    m_stale = true;
}

bool TProductIndex::loadIfStale()
{
    // On a server that announces writes the notices keep m_stale true to the
    // data, and a keystroke costs no round trip for the change counter.
    if (!m_stale && ServerNoticesActive())
        return true;
    // Without server notices, a change made by another connection shows only as a different
    // database state, so the state is compared on every call.
    const TDatabaseState state = CurrentDatabaseState();
    if (!m_stale && state == m_loadedFrom)
        return true;
    // On any failure from here the old products and m_stale stay as they were, so the next search
    // tries again.
    if (!CanConnect())
        return false;
    // Read once, front to back: without the driver's cache of every row.
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID DESC"))) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        return false;
    }
    QList<TEntry> entries;
    QList<TSearchKey> keys;
    QString folded;
    while (query.next()) {
        TEntry e;
        e.ID = query.value(0).toLongLong();
        e.codeNull = query.isNull(1);
        e.nameNull = query.isNull(2);
        e.Code = query.value(1).toString();
        e.Name = query.value(2).toString();
        e.Unit = query.value(3).toString();
        e.Price = TDecimal::fromDouble(query.value(4).toDouble());
        e.Remark = query.value(5).toString();
        TSearchKey key;
        // Offsets run through one shared text: Code "AB1" and Name "Bolt" give code=0 and
        // codeLength=3, then name=3 and nameLength=4, and folded becomes "ab1bolt", so the next
        // product starts at 7.
        key.code = folded.size();
        // A NULL field gets -1, so match skips it; its empty string adds nothing to the folded
        // text.
        key.codeLength = e.codeNull ? -1 : int(e.Code.size());
        folded += FoldAsciiCase(e.Code);
        key.name = folded.size();
        key.nameLength = e.nameNull ? -1 : int(e.Name.size());
        folded += FoldAsciiCase(e.Name);
        keys.append(key);
        entries.append(std::move(e));
    }
    m_entries = std::move(entries);
    m_keys = std::move(keys);
    m_folded = std::move(folded);
    // Remembered hits are positions in the old list, so they are dropped with it.
    m_recent.clear();
    m_stale = false;
    m_loadedFrom = state;
    return true;
}

bool TProductIndex::search(const QString &text)
{
    if (!loadIfStale())
        return false;
    const QString trimmed = text.trimmed();
    // An exact repeat, such as deleting back to a text already searched, needs no matching.
    if (const TSearch *known = remembered(trimmed)) {
        m_hits = known->hits;
    } else {
        // Once the empty text has been searched, it is contained in every text, so this always
        // finds at least that full list.
        const TSearch *wider = narrowest(trimmed);
        m_hits = match(trimmed, wider ? &wider->hits : nullptr);
    }
    // This runs for a remembered search too, so that search moves to the newest end.
    remember(trimmed, m_hits);
    return true;
}

QList<int> TProductIndex::match(const QString &text, const QList<int> *candidates) const
{
    QList<int> hits;
    const qsizetype count = candidates ? candidates->size() : m_entries.size();
    hits.reserve(count);
    // Empty text matches every candidate, or every product when there are no candidates.
    if (text.isEmpty()) {
        for (qsizetype i = 0; i < count; ++i)
            hits.append(candidates ? (*candidates)[i] : int(i));
        return hits;
    }
    const QString folded = FoldAsciiCase(text);
    // LikeMatches matches the whole value, so the surrounding % signs turn it into a contains
    // test.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    const bool plain = !hasWildcard(text);
    const QStringView needle(folded);
    const QStringView all(m_folded);
    for (qsizetype i = 0; i < count; ++i) {
        const int position = candidates ? (*candidates)[i] : int(i);
        bool found;
        if (plain) {
            // QStringView::indexOf is several times faster than QString::contains here.
            const TSearchKey &k = m_keys[position];
            // A NULL field never matches; slices are taken only for fields with a length.
            found = (k.codeLength >= 0 && all.sliced(k.code, k.codeLength).indexOf(needle) >= 0) ||
                    (k.nameLength >= 0 && all.sliced(k.name, k.nameLength).indexOf(needle) >= 0);
        } else {
            const TEntry &e = m_entries[position];
            found = (!e.codeNull && LikeMatches(pattern, e.Code)) ||
                    (!e.nameNull && LikeMatches(pattern, e.Name));
        }
        if (found)
            hits.append(position);
    }
    return hits;
}

const TProductIndex::TSearch *TProductIndex::remembered(const QString &text) const
{
    // The text is compared as typed, case included; only narrowest folds case.
    for (const TSearch &s : m_recent)
        if (s.text == text)
            return &s;
    return nullptr;
}

// A remembered search whose hits contain every hit of the text: its text lies
// inside this one. The one with the fewest hits is the cheapest to test.
const TProductIndex::TSearch *TProductIndex::narrowest(const QString &text) const
{
    const TSearch *best = nullptr;
    const QString folded = FoldAsciiCase(text);
    for (const TSearch &s : m_recent)
        if (folded.contains(FoldAsciiCase(s.text)) && (!best || s.hits.size() < best->hits.size()))
            best = &s;
    return best;
}

void TProductIndex::remember(const QString &text, const QList<int> &hits)
{
    for (qsizetype i = 0; i < m_recent.size(); ++i)
        if (m_recent[i].text == text) {
            // A repeat moves to the newest end and keeps its stored hits; they still hold, because
            // a reload clears m_recent.
            m_recent.move(i, m_recent.size() - 1);
            return;
        }
    m_recent.append({text, hits});
    // At most kRememberedSearches are kept; the oldest is dropped first.
    if (m_recent.size() > kRememberedSearches)
        m_recent.removeFirst();
}
