#pragma once

#include "store/SqlListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

// Pieces shared by the customer, product and name-list windows.

// The text without leading and trailing blanks and control characters
// (everything up to U+0020); blanks inside stay.
QString TrimBlanks(const QString &text);

// A base-data table as its window lists it, newest first: column 0 is the
// running number 1, 2, 3 …, column 1 the row's key, then the stored columns.
// Rows are fetched as the view scrolls, so a list of many thousand products
// opens at once. The headers are kept by the model, so custom texts put into
// them stay when the list is read again.
class TBaseDataModel : public TSqlListModel
{
    Q_OBJECT
public:
    // Reads the table again; false when it could not be read (the old rows stay).
    bool refresh();

    // Every row of the table, fetched or not.
    int totalCount() const { return m_total; }

    // The text a cell shows.
    QString textAt(int row, int column) const;

    // Alignment of a column; left and vertically centred unless set.
    void setColumnAlignment(int column, Qt::Alignment alignment);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    // table and columns are names of this program's schema; columns start with
    // the key. headers has one text more than columns: "序号" first.
    TBaseDataModel(const QString &table, const QStringList &columns, const QStringList &headers,
                   QObject *parent);

    // The shown text of a stored value; the value as it is unless a list says otherwise.
    virtual QVariant displayValue(int column, const QVariant &stored) const;

private:
    QString m_table;
    QStringList m_columns;
    QList<Qt::Alignment> m_alignments;
    int m_total = 0;
};
