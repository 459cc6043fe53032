#include "delivery/DeliveryNote.h"

namespace {

// "'x' 不是有效的数字" — the cell's text in quotes, as the user typed it.
QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' 不是有效的数字").arg(text);
}

} // namespace

std::optional<QString> LineAmountText(const QString &quantity, const QString &price, QString *error)
{
    const QString q = quantity.trimmed();
    const QString p = price.trimmed();
    if (p == QStringLiteral("-") || q.isEmpty() || p.isEmpty())
        return std::nullopt;
    const auto cents = MultiplyToCents(q, p);
    if (!cents) {
        if (error)
            *error = notANumber(CentsFromText(q) ? p : q);
        return std::nullopt;
    }
    return MoneyText(*cents);
}

QString TotalAmountText(const QStringList &amounts)
{
    TCents total = 0;
    for (const QString &amount : amounts)
        if (const auto cents = CentsFromText(amount))
            total += *cents;
    return MoneyText(total);
}

bool LinesFromEditorRows(const QList<TEditorRow> &rows, QList<TDeliveryLine> &lines, QString *error)
{
    QList<TDeliveryLine> result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TEditorRow &row = rows[i];
        if (row.SubTotal.trimmed().isEmpty())
            continue;
        const auto num = CentsFromText(row.Num);
        const auto price = CentsFromText(row.Price);
        const auto subTotal = CentsFromText(row.SubTotal);
        if (!num || !price || !subTotal) {
            const QString what = !num ? QStringLiteral("数量") : !price ? QStringLiteral("单价") : QStringLiteral("金额");
            const QString text = !num ? row.Num : !price ? row.Price : row.SubTotal;
            if (error)
                *error = QStringLiteral("第 %1 行的%2不是有效的数字：'%3'，送货单没有保存。").arg(i + 1).arg(what, text);
            return false;
        }
        result.append({row.Product.trimmed(), row.ProUnit.trimmed(), *num, *price, *subTotal, row.Remark.trimmed()});
    }
    lines = result;
    return true;
}

QString QuantityText(TCents num)
{
    QString text = MoneyText(num);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

QString StoredDateText(const QDateTime &moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime DateFromStoredText(const QString &text)
{
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return moment;
}

QString ListDateText(const QDateTime &moment)
{
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("yyyy-MM-dd"));
    return StoredDateText(moment);
}
