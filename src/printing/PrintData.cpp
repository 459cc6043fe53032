/*
 * Reads what a delivery note print needs: options from the settings section "Main", the note
 * joined with its lines, and the print settings row with id 1, which SavePrintSettingRow also
 * updates. The readers set the optional ok from the query's active state before reading any row,
 * so a failed query and an empty result can be told apart. NoteDataRows names the joined columns
 * by position as "m" and "d" keys and turns the date and the amounts into typed values.
 */
#include "printing/PrintData.h"

#include "common/StoredDate.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"

#include <QSqlRecord>

namespace {

const QString kMain = QStringLiteral("Main");

// Numbers as stored: the engine formats them; an absent line gives null values.
QVariant number(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

QVariantMap recordMap(const QSqlQuery &query)
{
    // Keys are the column names the query returns, so the map follows whatever columns the table
    // has.
    QVariantMap row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), query.value(i));
    return row;
}

} // namespace

TPrintOptions ReadPrintOptions()
{
    TPrintOptions o;
    o.isPortrait = IniReadBool(kMain, QStringLiteral("isPortrait"), true);
    // At least one copy: a stored 0 or -3 gives 1.
    o.copies = qMax(1, IniReadInteger(kMain, QStringLiteral("PrintCopies"), 1));
    o.partLabels << IniReadString(kMain, QStringLiteral("Lian1"), QStringLiteral("① 存根联"));
    // The second and third labels are checked independently: isLian3 on with isLian2 off gives two
    // labels, the first and the third.
    if (IniReadBool(kMain, QStringLiteral("isLian2"), false))
        o.partLabels << IniReadString(kMain, QStringLiteral("Lian2"), QStringLiteral("② 客户联"));
    if (IniReadBool(kMain, QStringLiteral("isLian3"), false))
        o.partLabels << IniReadString(kMain, QStringLiteral("Lian3"), QStringLiteral("③ 财务联"));
    o.offsetXmm = IniReadString(kMain, QStringLiteral("PrintOffsetX"), QStringLiteral("0")).toDouble();
    o.offsetYmm = IniReadString(kMain, QStringLiteral("PrintOffsetY"), QStringLiteral("0")).toDouble();
    return o;
}

QList<QVariantMap> NoteDataRows(const QString &deliveryNO, bool *ok)
{
    // The outer join keeps a note with no lines, its d columns null. Columns 0 to 19 match header
    // by position, and columns 20 to 28 are Money9 down to Money1.
    QSqlQuery query = GetQuery(
        QStringLiteral(
            "SELECT m.DeliveryNO, m.DeliveryDate, m.CustomerName, m.CustomerRealName, m.CustomerPhone, "
            "m.CustomerAddress, m.TotalMoney, m.TotalMoneyBig, m.Remark, m.CreateRealName, m.Director, "
            "m.Storage, m.Accounting, d.[index], d.Product, d.ProUnit, d.Num, d.Price, d.SubTotal, "
            "d.Remark, d.Money9, d.Money8, d.Money7, d.Money6, d.Money5, d.Money4, d.Money3, d.Money2, "
            "d.Money1 FROM tb_DeliveryMain m LEFT OUTER JOIN tb_DeliveryDetail d "
            "ON m.DeliveryNO = d.DeliveryNO WHERE m.DeliveryNO = ? ORDER BY d.[index]"),
        {deliveryNO});
    if (ok)
        *ok = query.isActive();
    // Names go by position rather than by the record's field names, which keeps the two Remark
    // columns apart as mRemark and dRemark.
    static const QStringList header = {QStringLiteral("mDeliveryNO"),    QStringLiteral("mDeliveryDate"),
                                       QStringLiteral("mCustomerName"),  QStringLiteral("mCustomerRealName"),
                                       QStringLiteral("mCustomerPhone"), QStringLiteral("mCustomerAddress"),
                                       QStringLiteral("mTotalMoney"),    QStringLiteral("mTotalMoneyBig"),
                                       QStringLiteral("mRemark"),        QStringLiteral("mCreateRealName"),
                                       QStringLiteral("mDirector"),      QStringLiteral("mStorage"),
                                       QStringLiteral("mAccounting"),    QStringLiteral("dIndex"),
                                       QStringLiteral("dProduct"),       QStringLiteral("dProUnit"),
                                       QStringLiteral("dNum"),           QStringLiteral("dPrice"),
                                       QStringLiteral("dSubTotal"),      QStringLiteral("dRemark")};
    QList<QVariantMap> rows;
    // The isActive test makes a failed query give an empty list instead of reading from it.
    while (query.isActive() && query.next()) {
        QVariantMap row;
        for (int i = 0; i < header.size(); ++i)
            row.insert(header[i], query.value(i));
        // Column 1 is replaced by what DateFromStoredText makes of its text.
        row[QStringLiteral("mDeliveryDate")] = DateFromStoredText(query.value(1).toString());
        row[QStringLiteral("mTotalMoney")] = number(query.value(6));
        for (const char *field : {"dNum", "dPrice", "dSubTotal"})
            row[QLatin1String(field)] = number(row.value(QLatin1String(field)));
        // Place 9 reads column 20 + 9 - 9 = 20, that is Money9; place 1 reads column 28, Money1.
        // So dMoneyN always holds d.MoneyN.
        for (int place = 9; place >= 1; --place)
            row.insert(QStringLiteral("dMoney%1").arg(place), query.value(header.size() + 9 - place));
        rows.append(row);
    }
    return rows;
}

QVariantMap PrintSettingRow(bool *ok)
{
    QSqlQuery query = GetQuery(QStringLiteral("SELECT * FROM tb_PrintSetting WHERE id = 1"));
    if (ok)
        *ok = query.isActive();
    // A missing row gives an empty map while ok stays true.
    return query.isActive() && query.next() ? recordMap(query) : QVariantMap();
}

bool SavePrintSettingRow(const QString &logo, const QString &qrCode, const QString &title,
                         const QString &bottomRemark)
{
    // Only these four columns of row 1 change; the row's other columns keep their values.
    return UpdateSql(QStringLiteral("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ?, DeliveryTitle = ?, "
                                    "BottomRemark = ? WHERE id = 1"),
                     {logo, qrCode, title, bottomRemark});
}
