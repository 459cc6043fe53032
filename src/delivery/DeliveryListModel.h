#pragma once

#include "delivery/DeliveryStore.h"
#include "store/ListHeaders.h"

#include <QHash>
#include <QMap>
#include <QVariantList>
#include <optional>

// The stored notes as the list shows them, newest first. The model holds the
// number of listed notes and only the pages of rows that were shown lately, so
// a list of a million notes opens at once and stays small however far it is
// scrolled. A page is found by key (the note IDs around it), or, after a jump,
// by counting through the index of keys from the nearest page known.
class TDeliveryListModel : public THeaderedTableModel
{
    Q_OBJECT
public:
    explicit TDeliveryListModel(QObject *parent = nullptr);

    // Counts the notes of the query and forgets the rows held; false when the
    // count failed (the old rows stay).
    bool refresh(const TDeliveryQuery &query);

    const TDeliveryQuery &query() const { return m_query; }
    int totalCount() const { return m_total; }
    QString deliveryNOAt(int row) const;
    int rowOfDeliveryNO(const QString &deliveryNO); // -1 when not listed

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static const QStringList &headers();
    static const QList<int> &columnWidths();

    static constexpr int kPageRows = 128;
    static constexpr int kKeptPages = 16;
    int keptPageCount() const { return static_cast<int>(m_pages.size()); }

private:
    using TRow = QVariantList;
    struct TBounds
    {
        qint64 first = 0, last = 0; // the page's highest and lowest ID
    };

    const QList<TRow> *page(int number) const;
    QList<qint64> pageKeys(int number) const;
    QList<TRow> rowsOfKeys(const QList<qint64> &keys) const;
    TDeliveryQuery m_query;
    QString m_condition; // " AND …" of the query, and its values
    QVariantList m_values;
    // The keys of every found note, newest first, when the search index found
    // them; else pages are read by the condition.
    std::optional<QList<qint64>> m_found;
    int m_total = 0;
    // Rows of the pages shown lately (at most kKeptPages), and the key bounds of
    // every page read since the last refresh.
    mutable QHash<int, QList<TRow>> m_pages;
    mutable QList<int> m_pageUse; // least recently used first
    mutable QMap<int, TBounds> m_bounds;
};
