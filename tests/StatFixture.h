/*
 * Inserts delivery notes with their lines, customers and users directly with ExecSql, without the
 * note editor. Money and quantities are given in hundredths and pass through TDecimal to doubles
 * for the columns.
 */
#pragma once

// Notes written straight into the tables, with exactly the dates, numbers and
// line order a statistics test needs.

#include "common/Money.h"
#include "store/ADOHelper.h"

#include <QList>
#include <QString>
#include <utility>

namespace StatFixture {

// One detail line; num, price and subTotal are hundredths, so 300, 13 and 39 mean 3.00 × 0.13 =
// 0.39. subTotal is stored as given, never computed.
struct Line
{
    Line(QString product_, QString unit_, qint64 num_, qint64 price_, qint64 subTotal_, int index_,
         QString remark_ = {})
        : product(std::move(product_)), unit(std::move(unit_)), num(num_), price(price_), subTotal(subTotal_),
          index(index_), remark(std::move(remark_))
    {
    }
    QString product, unit;
    qint64 num = 0, price = 0, subTotal = 0;
    int index = 0; // line number on the note
    QString remark;
};

// Contact, phone, address and remark of the header are fixed texts. Returns false at the first
// failing insert, which can leave the header and earlier lines already written.
inline bool addNote(const QString &number, const QString &date, qint64 total, const QString &customer = {},
                    const QString &maker = {}, const QList<Line> &lines = {})
{
    if (!ExecSql(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                                "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, Remark, "
                                "CreateRealName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {number, date, customer, QStringLiteral("联系人"), QStringLiteral("123"),
                  QStringLiteral("地址"), TDecimal::fromHundredths(total).toDouble(), QStringLiteral("备注"),
                  maker}))
        return false;
    for (const Line &line : lines)
        if (!ExecSql(
                QStringLiteral("INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Num, "
                               "Price, SubTotal, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {line.index, number, line.product, line.unit, TDecimal::fromHundredths(line.num).toDouble(),
                 TDecimal::fromHundredths(line.price).toDouble(),
                 TDecimal::fromHundredths(line.subTotal).toDouble(), line.remark}))
            return false;
    return true;
}

// The name serves as both the code and the customer name.
inline bool addCustomer(const QString &name)
{
    return ExecSql(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES (?, ?)"),
                   {name, name});
}

inline bool addUser(const QString &userName, const QString &realName)
{
    // The user gets an empty password and fixed power and status texts.
    return ExecSql(
        QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, '', "
                       "'操作员', '正常')"),
        {userName, realName});
}

} // namespace StatFixture
