#pragma once

#include "delivery/ProductIndex.h"
#include "store/ListHeaders.h"

// The product picker's rows: products whose code or name contains the search,
// newest first, served from the in-memory product index, so a keystroke costs
// no database query.
class TProductPickerModel : public THeaderedTableModel
{
    Q_OBJECT
public:
    enum Column { ColNo, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    explicit TProductPickerModel(QObject *parent = nullptr);

    // Same rule as SearchProducts; false when the products could not be read
    // (the old rows stay).
    bool search(const QString &text);
    QString textAt(int row, int column) const;
    void forgetSearches() { m_index.forgetSearches(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    TProductIndex m_index;
    QList<int> m_rows; // positions in the index
};
