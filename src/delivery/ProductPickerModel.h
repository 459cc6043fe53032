#pragma once

#include <QSqlQueryModel>
#include <QStringList>

// The product picker's rows: products whose code or name contains the search,
// newest first. Rows are fetched as the picker scrolls, so a refill per keystroke
// costs only the first screen even when most products match.
class TProductPickerModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum Column { ColNo, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    explicit TProductPickerModel(QObject *parent = nullptr);

    // Same rule as SearchProducts; false when the query failed (the old rows stay).
    bool search(const QString &text);
    QString textAt(int row, int column) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    QStringList m_headers;
};
