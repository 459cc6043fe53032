/*
 * Turns the text of editor rows into delivery lines and amounts with TDecimal. Cell helpers
 * compute a line's amount and normalize typed quantities and prices, LinesFromEditorRows checks
 * every row that is not blank and builds the lines all or nothing, and NoteProblem and
 * DigitBoxOverflows check a finished note before it is stored or printed.
 */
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
    // A price of "-" or an empty cell gives no amount and sets no error.
    if (p == QStringLiteral("-") || q.isEmpty() || p.isEmpty())
        return std::nullopt;
    const auto num = TDecimal::fromText(q);
    const auto unitPrice = TDecimal::fromText(p);
    // times yields nothing when the product is too large; the error then quotes the quantity when
    // it did not parse, otherwise the price.
    const auto amount = num && unitPrice ? num->times(*unitPrice) : std::nullopt;
    if (!amount) {
        if (error)
            *error = notANumber(num ? p : q);
        return std::nullopt;
    }
    return amount->text();
}

QString NormalizedQuantityText(const QString &typed)
{
    const auto num = TDecimal::fromText(typed);
    // Text that does not parse is returned as typed, so the user's entry is not lost.
    return num ? num->shortText() : typed;
}

QString NormalizedPriceText(const QString &typed)
{
    const auto price = TDecimal::fromText(typed);
    return price ? price->text() : typed;
}

QString TotalAmountText(const QStringList &amounts)
{
    TDecimal total;
    // Amounts that do not parse are skipped; an empty list gives the text of a default TDecimal.
    for (const QString &amount : amounts)
        if (const auto value = TDecimal::fromText(amount))
            total += *value;
    return total.text();
}

bool IsBlankRow(const TEditorRow &row)
{
    // An amount alone makes a row not blank; such a row then fails rowProblem for lacking a
    // product name.
    for (const QString *text : {&row.Product, &row.ProUnit, &row.Num, &row.Price, &row.SubTotal, &row.Remark})
        if (!text->trimmed().isEmpty())
            return false;
    return true;
}

namespace {

// Why a row that is not blank cannot become a line; empty when it can.
QString rowProblem(const TEditorRow &row, std::optional<TDecimal> num, std::optional<TDecimal> price)
{
    const bool noNum = row.Num.trimmed().isEmpty();
    const bool noPrice = row.Price.trimmed().isEmpty();
    // A note never carries an amount without saying what was delivered.
    if (row.Product.trimmed().isEmpty())
        return QStringLiteral("缺少名称及规格");
    if (noNum && noPrice)
        return QStringLiteral("缺少数量和单价");
    if (noNum)
        return QStringLiteral("缺少数量");
    if (noPrice)
        return QStringLiteral("缺少单价");
    if (!num)
        return QStringLiteral("的数量不是有效的数字：'%1'").arg(row.Num);
    if (!price)
        return QStringLiteral("的单价不是有效的数字：'%1'").arg(row.Price);
    if (!num->times(*price))
        return QStringLiteral("的金额太大");
    return QString();
}

} // namespace

bool LinesFromEditorRows(const QList<TEditorRow> &rows, QList<TDeliveryLine> &lines, QString *error)
{
    QList<TDeliveryLine> result;
    // Blank rows are skipped but still counted, so the row number in the error matches the
    // editor's row.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TEditorRow &row = rows[i];
        if (IsBlankRow(row))
            continue;
        const auto num = TDecimal::fromText(row.Num);
        const auto price = TDecimal::fromText(row.Price);
        const QString problem = rowProblem(row, num, price);
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("第 %1 行%2，送货单没有保存。").arg(i + 1).arg(problem);
            return false;
        }
        // rowProblem has already checked that the quantity, the price and their product all exist.
        result.append({row.Product.trimmed(), row.ProUnit.trimmed(), *num, *price, *num->times(*price),
                       row.Remark.trimmed()});
    }
    // lines is written only when every row passed; on failure it keeps its old content.
    lines = result;
    return true;
}

TDecimal TotalOfLines(const QList<TDeliveryLine> &lines)
{
    TDecimal total;
    for (const TDeliveryLine &line : lines)
        total += line.SubTotal;
    return total;
}

QString NoteProblem(const TDeliveryNote &note)
{
    if (note.Lines.isEmpty())
        return QStringLiteral("送货单没有明细，送货单没有保存。");
    return QString();
}

QStringList DigitBoxOverflows(const TDeliveryNote &note)
{
    QStringList overflows;
    for (qsizetype i = 0; i < note.Lines.size(); ++i)
        if (!FitsDigitBoxes(note.Lines[i].SubTotal.text()))
            overflows << QStringLiteral("第 %1 行的金额 %2").arg(i + 1).arg(note.Lines[i].SubTotal.text());
    if (!FitsDigitBoxes(note.TotalMoney.text()))
        overflows << QStringLiteral("合计 %1").arg(note.TotalMoney.text());
    return overflows;
}
