/*
 * Builds the statistics over delivery notes: a condition clause from the user's choices, a grid
 * model with one row per note or with sales summed per product and unit, chart points taken from
 * that result, and the lines of a single note. run() must come first. It stores the conditions and
 * either keeps the open note query, reading rows on demand by seeking, or holds the summed sales
 * rows in memory. chartPoints() and datePoints() later rebuild the same clause from the stored
 * conditions and query again. Each read records in m_lastRead whether it succeeded, failed or
 * found the database unreachable, and a failed run() or readAllRows() clears the grid.
 */
#include "stats/StatQuery.h"

#include "config/LanguageHelper.h"
#include "delivery/DeliveryNote.h"
#include "stats/SalesTotals.h"
#include "store/ADOHelper.h"
#include "store/Engine.h"

#include <QSqlError>

namespace {

// Whole hundredths of a stored REAL, summed exactly by the database.
const char *kCentsOfTotal = "CAST(ROUND(m.TotalMoney * 100) AS INTEGER)";

// Grid columns of the notes view. From NoteCustomer on, grid column c reads query column c - 1,
// because the grid's leading row-number column has no query column.
enum NoteColumn {
    NoteNo,
    NoteNumber,
    NoteDate,
    NoteTotal,
    NoteCustomer,
    NoteContact,
    NotePhone,
    NoteAddress,
    NoteRemark,
    NoteMaker
};
// Grid columns of the sales view, the first being the row number.
enum SaleColumn { SaleNo, SaleProduct, SaleUnit, SaleQuantity, SalePrice, SaleAmount };

// Query columns of a note row: number, date, total (cents), the six texts, then count and sum.
constexpr int kNoteCount = 9;
// COUNT(*) OVER () and SUM OVER () repeat the whole result's count and total on every row, so
// reading the first row is enough to fill the total row.
constexpr int kNoteSum = 10;

// Rows are ordered by date, then by number, so a row's place in the grid stays the same across
// seeks.
QString notesSql(const QString &where)
{
    return QStringLiteral("SELECT m.DeliveryNO, m.DeliveryDate, %1, m.CustomerName, m.CustomerRealName, "
                          "m.CustomerPhone, m.CustomerAddress, m.Remark, m.CreateRealName, "
                          "COUNT(*) OVER (), SUM(%1) OVER () FROM tb_DeliveryMain m%2 "
                          "ORDER BY m.DeliveryDate, m.DeliveryNO")
        .arg(QLatin1String(kCentsOfTotal), where);
}

// query is replaced by a fresh query on the shared connection. An unreachable database returns
// false without a report, so failed() can later tell the two cases apart through CanConnect().
bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    if (!CanConnect())
        return false;
    query = QSqlQuery(Database());
    if (!Engine::BindAndRun(query, sql, params)) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        return false;
    }
    return true;
}

double asNumber(TDecimal value)
{
    return value.toDouble();
}

// A series over dates has a point per day up to this many days, else per month.
constexpr qint64 kMostDays = 62;

// Amounts in hundredths per day ("yyyy-MM-dd") of the notes or lines the
// condition keeps, in date order.
QString amountsByDaySql(TStatKind kind, const QString &where)
{
    const QString day = QStringLiteral("substr(m.DeliveryDate, 1, 10)");
    // For notes, each note's stored total is summed. The lines form below sums each line's
    // SubTotal in hundredths, joining the lines to their note so that the same condition, written
    // over m, applies.
    if (kind == TStatKind::Notes)
        return QStringLiteral("SELECT %1, SUM(%2) FROM tb_DeliveryMain m%3 GROUP BY %1 ORDER BY %1")
            .arg(day, QLatin1String(kCentsOfTotal), where);
    return QStringLiteral("SELECT %1, SUM(CAST(ROUND(d.SubTotal * 100) AS INTEGER)) FROM tb_DeliveryMain m "
                          "JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO%2 GROUP BY %1 ORDER BY %1")
        .arg(day, where);
}

// Per-day sums gathered into days or months from `first` to `last`, each present.
QList<TStatChartPoint> datedSeries(const QList<QPair<QDate, TDecimal>> &days, QDate first, QDate last)
{
    QList<TStatChartPoint> points;
    if (!first.isValid() || !last.isValid() || first > last)
        return points;
    // The span counts inclusive days: daysTo of 61 gives 62 daily points, and daysTo of 62 or more
    // switches to months.
    const bool monthly = first.daysTo(last) >= kMostDays;
    const auto bucketOf = [monthly](QDate day) { return monthly ? QDate(day.year(), day.month(), 1) : day; };
    // Every bucket from first to last is created, empty ones at zero, so a chart step is always
    // one day or one month. For example, a ten-day range gives 11 points.
    for (QDate at = bucketOf(first); at <= last; at = monthly ? at.addMonths(1) : at.addDays(1))
        points.append({at.toString(monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd")),
                       TDecimal(), at});
    const QDate start = bucketOf(first);
    for (const auto &[day, amount] : days) {
        const qint64 at =
            monthly ? (day.year() - start.year()) * 12 + day.month() - start.month() : start.daysTo(day);
        if (at >= 0 && at < points.size())
            points[at].amount += amount;
    }
    return points;
}

} // namespace

QString CheckStatConditions(const TStatConditions &conditions)
{
    // An empty result means the conditions can be used. Date checks apply only when the date
    // condition is on.
    if (conditions.useDate) {
        if (!conditions.begin.isValid() || !conditions.end.isValid())
            return QStringLiteral("请填写正确的日期！");
        if (conditions.begin > conditions.end)
            return QStringLiteral("开始日期不能晚于结束日期！");
    }
    return QString();
}

// Wraps the text for a substring LIKE, escaping %, _ and the backslash with a backslash, which
// matches the ESCAPE clause in StatWhereClause. For example, A_1 becomes %A\_1%.
QString LikeContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += '%';
    for (const QChar c : text) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    escaped += '%';
    return escaped;
}

// Values are appended to params in the same order as their placeholders, so the clause and params
// must always be used together. An unchecked or empty field adds nothing, and with no parts the
// clause is empty.
QString StatWhereClause(const TStatConditions &conditions, QVariantList &params)
{
    QStringList parts;
    if (conditions.useDate) {
        parts << QStringLiteral("m.DeliveryDate BETWEEN ? AND ?");
        // The two bounds are written as text from the start of the first day to the last second of
        // the last day, so both end days count in full.
        params << conditions.begin.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
               << conditions.end.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    }
    if (conditions.useNumber && !conditions.number.isEmpty()) {
        parts << QStringLiteral("m.DeliveryNO LIKE ? ESCAPE '\\'");
        params << LikeContainsPattern(conditions.number);
    }
    if (conditions.useCustomer && !conditions.customer.isEmpty()) {
        parts << QStringLiteral("m.CustomerName = ?"); // the column compares without case
        params << conditions.customer;
    }
    if (conditions.useMaker && !conditions.maker.isEmpty()) {
        parts << QStringLiteral("m.CreateRealName = ?");
        params << conditions.maker;
    }
    if (parts.isEmpty())
        return QString();
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString StatUnreachableText()
{
    return DatabaseUnreachableText() + CustomText(QStringLiteral("，无法统计。"));
}

QString StatReadFailureText(TStatRead read)
{
    if (read == TStatRead::Unreachable)
        return StatUnreachableText();
    return CustomText(QStringLiteral("读取数据库失败，无法统计。"));
}

// Returns no price for a zero quantity instead of dividing by zero.
std::optional<TDecimal> UnitPriceOf(TDecimal amount, TDecimal quantity)
{
    if (quantity == TDecimal())
        return std::nullopt;
    // amount / (quantity / 100) in hundredths = amount * 100 / quantity.
    const __int128 n = static_cast<__int128>(amount.hundredths()) * 100;
    const __int128 d = quantity.hundredths();
    const bool negative = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    // Rounds half away from zero on magnitudes. For amount 10.00 and quantity 3.00: n = 100000, d
    // = 300, q = 200300 / 600 = 333, so the price is 3.33. The 128-bit product keeps hundredths
    // times 100 from overflowing 64 bits.
    const __int128 q = (2 * an + ad) / (2 * ad);
    return TDecimal::fromHundredths(static_cast<qint64>(negative ? -q : q));
}

// ---- result grid ------------------------------------------------------------

TStatModel::TStatModel(TStatKind kind, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind), m_headers(headersOf(kind))
{
}

// Column titles per kind. Their count sets columnCount and must match widthsOf and the column
// enums.
QStringList TStatModel::headersOf(TStatKind kind)
{
    if (kind == TStatKind::Notes)
        return {QStringLiteral("序号"),     QStringLiteral("送货单号"), QStringLiteral("送货日期"),
                QStringLiteral("总金额"),   QStringLiteral("客户名称"), QStringLiteral("联 系 人"),
                QStringLiteral("联系电话"), QStringLiteral("送货地址"), QStringLiteral("送货单备注"),
                QStringLiteral("经手人")};
    return {QStringLiteral("序号"), QStringLiteral("产品名称"), QStringLiteral("产品单位"),
            QStringLiteral("数量"), QStringLiteral("平均单价"), QStringLiteral("金额")};
}

// Pixel widths, one per header of the same kind. The export turns them into sheet column widths.
QList<int> TStatModel::widthsOf(TStatKind kind)
{
    if (kind == TStatKind::Notes)
        return {60, 120, 120, 100, 150, 100, 100, 100, 120, 80};
    return {60, 350, 100, 120, 120, 160};
}

Qt::Alignment TStatModel::alignmentOf(TStatKind kind, int column)
{
    Qt::Alignment horizontal = Qt::AlignHCenter;
    if (kind == TStatKind::Notes) {
        if (column == NoteTotal)
            horizontal = Qt::AlignRight;
        else if (column == NoteCustomer || column == NoteAddress || column == NoteMaker)
            horizontal = Qt::AlignLeft;
    } else {
        if (column == SalePrice || column == SaleAmount)
            horizontal = Qt::AlignRight;
        else if (column == SaleProduct)
            horizontal = Qt::AlignLeft;
    }
    return horizontal | Qt::AlignVCenter;
}

// The sales kind gets the single-statement grouping here, while run() sums sales through
// SalesByProduct instead.
QString StatQuerySql(TStatKind kind, const TStatConditions &conditions, QVariantList &params)
{
    const QString where = StatWhereClause(conditions, params);
    return kind == TStatKind::Notes ? notesSql(where) : SalesGroupedSql(where);
}

// Records whether the database was reachable and always returns false, so callers can write return
// failed().
bool TStatModel::failed() const
{
    m_lastRead = CanConnect() ? TStatRead::Failed : TStatRead::Unreachable;
    return false;
}

bool TStatModel::run(const TStatConditions &conditions)
{
    QVariantList params;
    m_lastRead = TStatRead::Ok;
    // Sales rows are all read and summed at once, and the total row is the sum of their amounts.
    if (m_kind == TStatKind::Sales) {
        const QString where = StatWhereClause(conditions, params);
        std::optional<QList<TSaleRow>> sales = SalesByProduct(where, params);
        if (!sales) {
            clear();
            return failed();
        }
        beginResetModel();
        m_query = QSqlQuery();
        m_sales = std::move(*sales);
        // The conditions are kept so that the chart queries can rebuild the same clause later.
        m_conditions = conditions;
        m_hasResult = true;
        m_count = int(m_sales.size());
        m_totalAmount = TDecimal();
        for (const TSaleRow &row : m_sales)
            m_totalAmount += row.amount;
        endResetModel();
        return true;
    }
    const QString sql = StatQuerySql(m_kind, conditions, params);
    QSqlQuery query;
    // Without its first row the count and the totals would read 0.
    if (!prepareAndRun(query, sql, params) || (!query.seek(0) && query.lastError().isValid())) {
        clear();
        return failed();
    }
    beginResetModel();
    // The open query is kept; cell() seeks in it row by row as the view asks.
    m_query = std::move(query);
    m_sales.clear();
    m_conditions = conditions;
    m_hasResult = true;
    m_count = 0;
    m_totalAmount = TDecimal();
    if (m_query.at() == 0) {
        m_count = m_query.value(kNoteCount).toInt();
        m_totalAmount = TDecimal::fromHundredths(m_query.value(kNoteSum).toLongLong());
    }
    endResetModel();
    return true;
}

bool TStatModel::readAllRows()
{
    m_lastRead = TStatRead::Ok;
    // Sales rows are already in memory, and an empty result has nothing to read.
    if (!m_hasResult || m_kind == TStatKind::Sales || m_count == 0)
        return true;
    // The query keeps the rows it has read; after this every cell is at hand.
    if (seek(m_count - 1))
        return true;
    clear();
    return failed();
}

void TStatModel::clear()
{
    beginResetModel();
    m_query = QSqlQuery();
    m_sales.clear();
    m_hasResult = false;
    m_count = 0;
    m_totalAmount = TDecimal();
    endResetModel();
}

int TStatModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_hasResult)
        return 0;
    // One more row than the data, for the total row, which exists even when nothing was found.
    return m_count + 1;
}

int TStatModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

bool TStatModel::seek(int row) const
{
    // A closed connection takes its driver along; the server's driver would
    // still hand out the rows of the freed result.
    if (!m_query.driver())
        return false;
    if (m_query.at() == row)
        return true;
    return m_query.seek(row);
}

QVariant TStatModel::cell(int row, int column, bool number) const
{
    // Rows run from 0 to m_count inclusive, the last being the total row. With number set, the
    // value for StatNumberRole is returned, or nothing when the cell is text.
    if (row < 0 || row > m_count || column < 0 || column >= m_headers.size() || !m_hasResult)
        return QVariant();
    if (row == m_count) { // the total row
        // The total row's first cell has no number, so the export writes its label as text.
        if (column == 0)
            return number ? QVariant() : QVariant(QStringLiteral("合计"));
        const int amountColumn = m_kind == TStatKind::Notes ? int(NoteTotal) : int(SaleAmount);
        if (column == amountColumn)
            return number ? QVariant(asNumber(m_totalAmount)) : QVariant(m_totalAmount.text());
        // The note count is shown under the note number, in the text only.
        if (m_kind == TStatKind::Notes && column == NoteNumber && !number)
            return QStringLiteral("共%1张").arg(m_count);
        return QVariant();
    }
    if (column == 0)
        return number ? QVariant(double(row + 1)) : QVariant(row + 1);
    if (m_kind == TStatKind::Notes) {
        if (!seek(row))
            return QVariant();
        if (column == NoteTotal) {
            const TDecimal total = TDecimal::fromHundredths(m_query.value(2).toLongLong());
            return number ? QVariant(asNumber(total)) : QVariant(total.text());
        }
        if (number)
            return QVariant();
        // The stored value is turned into a date and shown as the day only.
        if (column == NoteDate) // the day: the conditions count whole days
            return DateFromStoredText(m_query.value(1).toString())
                .date()
                .toString(QStringLiteral("yyyy-MM-dd"));
        if (column == NoteNumber)
            return m_query.value(0).toString();
        return m_query.value(column - 1).toString(); // customer … maker follow the total
    }
    // m_sales is in the order SalesByProduct returned, largest amount first.
    const TSaleRow &sale = m_sales[row];
    switch (column) {
    case SaleProduct:
        return number ? QVariant() : QVariant(sale.product);
    case SaleUnit:
        return number ? QVariant() : QVariant(sale.unit);
    case SaleQuantity:
        return number ? QVariant(asNumber(sale.quantity)) : QVariant(sale.quantity.shortText());
    case SalePrice: {
        const auto price = UnitPriceOf(sale.amount, sale.quantity);
        // A zero quantity leaves the price cell empty in both roles.
        if (!price)
            return number ? QVariant() : QVariant(QString());
        return number ? QVariant(asNumber(*price)) : QVariant(price->text());
    }
    case SaleAmount:
        return number ? QVariant(asNumber(sale.amount)) : QVariant(sale.amount.text());
    default:
        return QVariant();
    }
}

QVariant TStatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(m_kind, index.column()));
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column(), false);
    if (role == StatNumberRole)
        return cell(index.row(), index.column(), true);
    return QVariant();
}

QString TStatModel::textAt(int row, int column) const
{
    return cell(row, column, false).toString();
}

QString TStatModel::deliveryNOAt(int row) const
{
    // The total row and the sales kind have no note number.
    if (m_kind != TStatKind::Notes || row < 0 || row >= m_count)
        return QString();
    return textAt(row, NoteNumber);
}

QVariant TStatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size()) {
        if (role == Qt::DisplayRole)
            return m_headers[section];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only horizontal titles can be changed, through the edit or display role. The change is announced
// so that views redraw the header.
bool TStatModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

// Returns at most largest points of non-negative amounts, then every negative one, and a 其他 point
// for the rest. Nothing is returned when a query fails.
std::optional<QList<TStatChartPoint>> TStatModel::chartPoints(int largest) const
{
    m_lastRead = TStatRead::Ok;
    QList<TStatChartPoint> points, returns;
    if (!m_hasResult || m_count == 0)
        return points;
    if (m_kind == TStatKind::Sales) {
        // The rows are ordered by amount already.
        for (const TSaleRow &sale : m_sales) {
            const TStatChartPoint point{sale.unit.isEmpty() ? sale.product
                                                            : sale.product + QStringLiteral("（") +
                                                                  sale.unit + QStringLiteral("）"),
                                        sale.amount,
                                        {}};
            // Negative amounts are set aside for the end, whatever their count, so a return is
            // never folded into 其他.
            if (sale.amount < TDecimal())
                returns.append(point);
            else if (points.size() < largest)
                points.append(point);
        }
    } else {
        // The largest amounts that are not negative, then every negative one.
        QVariantList params;
        const QString where = StatWhereClause(m_conditions, params);
        const QString and_ = where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        // Filled as: clause, then WHERE or AND, then the cents expression and a comparison, then
        // an optional LIMIT. With no conditions, the first query reads WHERE cents >= 0 ORDER BY …
        // LIMIT ?.
        const QString sql = QStringLiteral("SELECT m.DeliveryNO, %1 AS Cents FROM tb_DeliveryMain m%2%3%1 %4 "
                                           "ORDER BY Cents DESC, m.DeliveryDate, m.DeliveryNO%5");
        const QString cents = QLatin1String(kCentsOfTotal);
        QSqlQuery query;
        if (!prepareAndRun(query,
                           sql.arg(cents, where, and_, QStringLiteral(">= 0"), QStringLiteral(" LIMIT ?")),
                           params + QVariantList{largest})) {
            failed();
            return std::nullopt;
        }
        while (query.next())
            points.append(
                {query.value(0).toString(), TDecimal::fromHundredths(query.value(1).toLongLong()), {}});
        if (!prepareAndRun(query, sql.arg(cents, where, and_, QStringLiteral("< 0"), QString()), params)) {
            failed();
            return std::nullopt;
        }
        while (query.next())
            returns.append(
                {query.value(0).toString(), TDecimal::fromHundredths(query.value(1).toLongLong()), {}});
    }
    // "其他" gathers the smaller amounts that are not negative; a return always
    // shows by name.
    if (m_count > points.size() + returns.size()) {
        // The rest is the total less every shown point. For example, a total of 100 with points
        // 40, 30 and 20 and a return of -10 leaves 100 - 90 + 10 = 20.
        TDecimal rest = m_totalAmount;
        for (const TStatChartPoint &point : points + returns)
            rest = rest - point.amount;
        points.append({QStringLiteral("其他"), rest, {}});
    }
    return points + returns;
}

std::optional<QList<TStatChartPoint>> TStatModel::datePoints() const
{
    m_lastRead = TStatRead::Ok;
    if (!m_hasResult || m_count == 0)
        return QList<TStatChartPoint>();
    QVariantList params;
    const QString where = StatWhereClause(m_conditions, params);
    QSqlQuery query;
    // The clause is rebuilt from the conditions stored by run(), so the series covers the same
    // notes as the grid.
    if (!prepareAndRun(query, amountsByDaySql(m_kind, where), params)) {
        failed();
        return std::nullopt;
    }
    QList<QPair<QDate, TDecimal>> days;
    while (query.next()) {
        const QDate day = QDate::fromString(query.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
        // Rows whose day does not parse as yyyy-MM-dd are skipped.
        if (day.isValid())
            days.append({day, TDecimal::fromHundredths(query.value(1).toLongLong())});
    }
    if (query.lastError().isValid()) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        failed();
        return std::nullopt;
    }
    if (days.isEmpty())
        return QList<TStatChartPoint>();
    // The range asked for, or the days found.
    const QDate first =
        m_conditions.useDate ? qMin(m_conditions.begin, days.first().first) : days.first().first;
    const QDate last = m_conditions.useDate ? qMax(m_conditions.end, days.last().first) : days.last().first;
    return datedSeries(days, first, last);
}

// ---- a note's lines -----------------------------------------------------------

QList<TStatLine> NoteLines(const QString &deliveryNO, bool *ok)
{
    QList<TStatLine> lines;
    QSqlQuery query =
        GetQuery(QStringLiteral("SELECT DeliveryNO, Product, ProUnit, Num, Price, SubTotal, Remark "
                                "FROM tb_DeliveryDetail WHERE DeliveryNO = ? ORDER BY [index], ID"),
                 {deliveryNO});
    // *ok reflects whether the query is active, so a note without lines gives true and an empty
    // list.
    if (ok)
        *ok = query.isActive();
    while (query.next())
        lines.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                      TDecimal::fromDouble(query.value(3).toDouble()),
                      TDecimal::fromDouble(query.value(4).toDouble()),
                      TDecimal::fromDouble(query.value(5).toDouble()), query.value(6).toString()});
    return lines;
}

// The eight titles match, in order, the columns that data() returns.
TStatLinesModel::TStatLinesModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_headers({QStringLiteral("序号"), QStringLiteral("送货单号"), QStringLiteral("产品名称"),
                 QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                 QStringLiteral("金额"), QStringLiteral("明细备注")})
{
}

// Pixel widths, one for each of the eight columns.
QList<int> TStatLinesModel::widths()
{
    return {60, 150, 240, 100, 100, 100, 100, 200};
}

bool TStatLinesModel::load(const QString &deliveryNO)
{
    bool ok = false;
    QList<TStatLine> lines = NoteLines(deliveryNO, &ok);
    // On a failed read the lines shown before are kept, and the caller learns of it only through
    // the return value.
    if (!ok)
        return false;
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    return true;
}

void TStatLinesModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int TStatLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int TStatLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant TStatLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return QVariant();
    const int column = index.column();
    // Product is aligned left, and price and amount are aligned right. The other columns are
    // centred.
    if (role == Qt::TextAlignmentRole) {
        Qt::Alignment horizontal = Qt::AlignHCenter;
        if (column == 2)
            horizontal = Qt::AlignLeft;
        else if (column == 5 || column == 6)
            horizontal = Qt::AlignRight;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const TStatLine &line = m_lines[index.row()];
    switch (column) {
    case 0:
        // The row number counts from 1. This grid has no total row.
        return index.row() + 1;
    case 1:
        return line.DeliveryNO;
    case 2:
        return line.Product;
    case 3:
        return line.ProUnit;
    case 4:
        return line.Num.shortText();
    case 5:
        return line.Price.text();
    case 6:
        return line.SubTotal.text();
    case 7:
        return line.Remark;
    default:
        return QVariant();
    }
}

QVariant TStatLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Follows the same rules as TStatModel::setHeaderData: horizontal titles only, through the edit or
// display role.
bool TStatLinesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
