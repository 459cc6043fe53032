#pragma once

#include "delivery/DeliveryStore.h"

#include "store/SqlListModel.h"

// The stored notes as the list shows them, newest first. Rows are fetched from
// the database as the view scrolls, so a list of years of notes opens at once.
class TDeliveryListModel : public TSqlListModel
{
    Q_OBJECT
public:
    explicit TDeliveryListModel(QObject *parent = nullptr);

    // Runs the list's query for the filter; false when it failed (the old rows stay).
    bool refresh(TDeliveryFilter filter);

    TDeliveryFilter filter() const { return m_filter; }
    int totalCount() const { return m_total; } // every listed note, fetched or not
    QString deliveryNOAt(int row) const;
    int rowOfDeliveryNO(const QString &deliveryNO); // fetches as far as needed; -1 when not listed

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static const QStringList &headers();
    static const QList<int> &columnWidths();

private:
    TDeliveryFilter m_filter = TDeliveryFilter::All;
    int m_total = 0;
};
