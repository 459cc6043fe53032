/*
 * Presents the hits of a private TProductIndex as table rows. search asks the index, then swaps in
 * its hit list inside a model reset, and data maps each row through that list to an index entry.
 */
#include "delivery/ProductPickerModel.h"

#include "common/Money.h"

TProductPickerModel::TProductPickerModel(QObject *parent)
    : THeaderedTableModel({QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("名称及规格"),
                           QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("明细备注")},
                          parent)
{
}

bool TProductPickerModel::search(const QString &text)
{
    if (!m_index.search(text))
        return false;
    // The whole row list is replaced, so views are told to drop and reread every row.
    beginResetModel();
    m_rows = m_index.hits();
    endResetModel();
    return true;
}

QString TProductPickerModel::textAt(int row, int column) const
{
    // This returns display text, so the price comes back as shown and the number column as its
    // 1-based row.
    return data(index(row, column)).toString();
}

int TProductPickerModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TProductPickerModel::data(const QModelIndex &index, int role) const
{
    // Rows past the current hit list return nothing.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case ColCode:
        case ColName:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case ColPrice:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TProductIndex::TEntry &e = m_index.entry(m_rows[index.row()]);
    switch (index.column()) {
    case ColNo:
        // This is the row's place in the current hits, counted from 1, not the product ID.
        return index.row() + 1;
    case ColCode:
        return e.Code;
    case ColName:
        return e.Name;
    case ColUnit:
        return e.Unit;
    case ColPrice:
        return e.Price.text();
    case ColRemark:
        return e.Remark;
    default:
        return QVariant();
    }
}
