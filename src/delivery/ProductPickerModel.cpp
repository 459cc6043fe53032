#include "delivery/ProductPickerModel.h"

#include "common/Money.h"
#include "store/ADOHelper.h"
#include "store/Lookups.h"

TProductPickerModel::TProductPickerModel(QObject *parent)
    : TSqlListModel({QStringLiteral("序号"), QStringLiteral("助记码"), QStringLiteral("名称及规格"),
                     QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("明细备注")},
                    parent)
{
}

bool TProductPickerModel::search(const QString &text)
{
    QVariantList params;
    const QString sql = ProductSearchSql(text, params);
    return runQuery(sql, params);
}

QString TProductPickerModel::textAt(int row, int column) const
{
    return data(index(row, column)).toString();
}
QVariant TProductPickerModel::data(const QModelIndex &index, int role) const
{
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
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    if (index.column() == ColNo)
        return index.row() + 1;
    const QVariant value = QSqlQueryModel::data(index, role);
    return index.column() == ColPrice ? QVariant(MoneyText(value.toDouble())) : value;
}
