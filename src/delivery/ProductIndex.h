#pragma once

#include "common/Decimal.h"
#include "store/ADOHelper.h"

#include <QList>
#include <QObject>
#include <QString>

// Every product in memory, newest first, for the picker that searches as one
// types. A search gives exactly the rows of the store's rule (code or name LIKE
// '%text%', "%" and "_" as wildcards, A–Z matching a–z, nothing else folded),
// without asking the database on each keystroke:
// - a text that contains the previous one (the user typed on) can only narrow
//   the hits, so only the previous hits are tested;
// - the last few searches are kept, so deleting back to a searched text costs
//   nothing;
// - the products are read again when the store writes tb_Product or another
//   connection changed the file (a restore, another program).
class TProductIndex : public QObject
{
    Q_OBJECT
public:
    struct TEntry
    {
        qint64 ID = 0;
        QString Code, Name, Unit, Remark;
        TDecimal Price;
        bool codeNull = false, nameNull = false;
    };

    explicit TProductIndex(QObject *parent = nullptr);

    // The hits for the text, as positions in entries(), newest product first.
    // False (the previous hits kept) when the products could not be read.
    bool search(const QString &text);
    const QList<int> &hits() const { return m_hits; }
    const TEntry &entry(int position) const { return m_entries[position]; }
    qsizetype productCount() const { return m_entries.size(); }

    // Marks the products as changed; the next search reads them again.
    void invalidate();
    // Forgets the remembered searches (the products stay): each search then
    // starts from the whole list, as the first keystroke does.
    void forgetSearches() { m_recent.clear(); }

private:
    struct TSearch
    {
        QString text;
        QList<int> hits;
    };

    bool loadIfStale();
    QList<int> match(const QString &text, const QList<int> *candidates) const;
    const TSearch *remembered(const QString &text) const;
    const TSearch *narrowest(const QString &text) const;
    void remember(const QString &text, const QList<int> &hits);

    // Where each product's code and name lie in m_folded (their texts with A–Z as
    // a–z, one after another): a search reads these small records and that text
    // in order, not the products themselves. A length of -1 stands for NULL.
    struct TSearchKey
    {
        qsizetype code = 0, name = 0;
        int codeLength = 0, nameLength = 0;
    };

    QList<TEntry> m_entries;
    QList<TSearchKey> m_keys;
    QString m_folded;
    QList<int> m_hits;
    QList<TSearch> m_recent; // newest last
    bool m_stale = true;
    TDatabaseState m_loadedFrom;
};

// Whether the value matches the LIKE pattern (whole value, "%" any run, "_" one
// character), A–Z folded to a–z on both sides as SQLite's LIKE does.
bool LikeMatches(QStringView pattern, QStringView value);

// A–Z as a–z; every other character as it is.
QString FoldAsciiCase(const QString &text);
