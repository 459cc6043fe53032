#pragma once

#include "store/SqlListModel.h"

// The product picker's rows: products whose code or name contains the search,
// newest first. Rows are fetched as the picker scrolls, so a refill per keystroke
// costs only the first screen even when most products match.
class TProductPickerModel : public TSqlListModel
{
    Q_OBJECT
public:
    enum Column { ColNo, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    explicit TProductPickerModel(QObject *parent = nullptr);

    // Same rule as SearchProducts; false when the query failed (the old rows stay).
    bool search(const QString &text);
    QString textAt(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
