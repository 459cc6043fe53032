#include "delivery/DeliveryListModel.h"

#include "store/ADOHelper.h"

#include <QSqlQuery>

namespace {

enum Column {
    ColNo,
    ColDeliveryNO,
    ColDate,
    ColTotal,
    ColCustomer,
    ColContact,
    ColPhone,
    ColAddress,
    ColRemark,
    ColMaker
};

Qt::Alignment alignmentOf(int column)
{
    switch (column) {
    case ColTotal:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColCustomer:
    case ColPhone:
    case ColMaker:
        return Qt::AlignLeft | Qt::AlignVCenter;
    default:
        return Qt::AlignCenter;
    }
}

} // namespace

TDeliveryListModel::TDeliveryListModel(QObject *parent) : TSqlListModel(headers(), parent) {}

const QStringList &TDeliveryListModel::headers()
{
    static const QStringList texts = {QStringLiteral("序号"),       QStringLiteral("送货单号"),
                                      QStringLiteral("送货日期"),   QStringLiteral("总金额"),
                                      QStringLiteral("客户名称"),   QStringLiteral("联 系 人"),
                                      QStringLiteral("客户电话"),   QStringLiteral("送货地址"),
                                      QStringLiteral("送货单备注"), QStringLiteral("经手人")};
    return texts;
}

const QList<int> &TDeliveryListModel::columnWidths()
{
    static const QList<int> widths = {50, 130, 130, 90, 200, 80, 100, 150, 120, 80};
    return widths;
}

bool TDeliveryListModel::refresh(TDeliveryFilter filter)
{
    const auto [from, to] = FilterRange(filter);
    QString sql =
        QStringLiteral("SELECT ID, DeliveryNO, DeliveryDate, TotalMoney, CustomerName, CustomerRealName, "
                       "CustomerPhone, CustomerAddress, Remark, CreateRealName FROM tb_DeliveryMain");
    QVariantList params;
    if (!from.isEmpty()) {
        sql += QStringLiteral(" WHERE DeliveryDate BETWEEN ? AND ?");
        params = {from, to};
    }
    if (!runQuery(sql + QStringLiteral(" ORDER BY ID DESC"), params))
        return false;
    m_filter = filter;
    m_total = CountDeliveries(filter);
    return true;
}

QString TDeliveryListModel::deliveryNOAt(int row) const
{
    return QSqlQueryModel::data(index(row, ColDeliveryNO)).toString();
}

int TDeliveryListModel::rowOfDeliveryNO(const QString &deliveryNO)
{
    for (int row = 0;; ++row) {
        while (row >= rowCount() && canFetchMore())
            fetchMore();
        if (row >= rowCount())
            return -1;
        if (deliveryNOAt(row).compare(deliveryNO, Qt::CaseInsensitive) == 0)
            return row;
    }
}

QVariant TDeliveryListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(index.column()));
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    const QVariant value = QSqlQueryModel::data(index, role);
    switch (index.column()) {
    case ColNo:
        return index.row() + 1;
    case ColDate:
        return ListDateText(DateFromStoredText(value.toString()));
    case ColTotal:
        return MoneyText(value.toDouble());
    default:
        return value;
    }
}
