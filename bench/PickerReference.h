#pragma once

// A plain in-memory version of the product picker's search, used to check
// SearchProducts: a product is listed when its code or its name contains the
// trimmed text, where "%" stands for any run of characters and "_" for exactly
// one character, and A–Z match a–z (no other letters are folded; SQLite's LIKE
// does the same). Hits are ordered newest first (ID descending). An empty text
// lists every product.

#include "common/Money.h"
#include "store/Lookups.h"

#include <QList>
#include <QString>
#include <algorithm>

namespace PickerReference {

struct TProductRow
{
    qint64 ID = 0;
    QString Code;
    QString Name;
    QString Unit;
    double Price = 0;
    QString Remark;
};

inline char32_t foldAscii(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// Whether the whole text matches the pattern, with "%" and "_" as wildcards.
inline bool likeMatches(const QList<uint> &pattern, const QList<uint> &text)
{
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == U'_' || foldAscii(pattern[p]) == foldAscii(text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

inline bool contains(const QString &haystack, const QList<uint> &pattern)
{
    return likeMatches(pattern, haystack.toUcs4());
}

// The products the picker should list for the text, as TProductHit.
inline QList<TProductHit> Search(const QList<TProductRow> &products, const QString &text)
{
    const QString trimmed = text.trimmed();
    const QList<uint> pattern = (QStringLiteral("%") + trimmed + QStringLiteral("%")).toUcs4();
    QList<const TProductRow *> kept;
    for (const TProductRow &p : products)
        if (trimmed.isEmpty() || contains(p.Code, pattern) || contains(p.Name, pattern))
            kept.append(&p);
    std::sort(kept.begin(), kept.end(),
              [](const TProductRow *a, const TProductRow *b) { return a->ID > b->ID; });
    QList<TProductHit> hits;
    hits.reserve(kept.size());
    for (const TProductRow *p : kept)
        hits.append({p->Code, p->Name, p->Unit, MoneyText(p->Price), p->Remark});
    return hits;
}

inline bool SameHit(const TProductHit &a, const TProductHit &b)
{
    return a.Code == b.Code && a.Name == b.Name && a.Unit == b.Unit && a.Price == b.Price &&
           a.Remark == b.Remark;
}

// Empty when both lists are equal; otherwise a short account of the first difference.
inline QString Difference(const QList<TProductHit> &actual, const QList<TProductHit> &expected)
{
    const qsizetype n = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i)
        if (!SameHit(actual[i], expected[i]))
            return QStringLiteral("row %1: got %2 %3, expected %4 %5")
                .arg(i)
                .arg(actual[i].Code, actual[i].Name, expected[i].Code, expected[i].Name);
    if (actual.size() != expected.size()) {
        const QList<TProductHit> &longer = actual.size() > expected.size() ? actual : expected;
        return QStringLiteral("got %1 hits, expected %2 (first extra: %3 %4)")
            .arg(actual.size())
            .arg(expected.size())
            .arg(longer[n].Code, longer[n].Name);
    }
    return QString();
}

} // namespace PickerReference
