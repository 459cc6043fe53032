#pragma once

#include "store/ListHeaders.h"

#include <QSqlQueryModel>
#include <QStringList>
#include <QVariantList>

// A list read from the database with bound values, fetched as the view scrolls.
// The header texts are the model's own, so custom texts set on them survive
// every new query.
class TSqlListModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

protected:
    TSqlListModel(const QStringList &headers, QObject *parent);

    // Runs the statement; false (the error shown, the old rows kept) when it fails.
    bool runQuery(const QString &sql, const QVariantList &params);

private:
    TListHeaders m_headers;
};
