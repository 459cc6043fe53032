/*
 * Writes, reads, deletes and counts delivery notes kept in tb_DeliveryMain (the headers) and
 * tb_DeliveryDetail (the lines, joined to a header by DeliveryNO). Adding, replacing and deleting
 * each run under a TNoteCountChange, and adding and replacing also under a TTransaction. Together
 * these keep a cached count of all notes, which CountDeliveries(All) reuses while the database
 * state has not changed. AddNewDeliveryNote picks the number inside the transaction, after
 * LockNumbering, through FreeDeliveryNO and FirstFreeRunningNumber, and then advances the
 * numbering. Queries are built from " AND …" pieces whose values are appended in the same order as
 * their "?" marks.
 */
#include "delivery/DeliveryStore.h"

#include "basedata/CustomerStore.h"
#include "common/DecimalText.h"
#include "config/Clock.h"
#include "delivery/DeliveryBin.h"
#include "delivery/DeliveryNumber.h"
#include "store/ADOHelper.h"
#include "store/DataChanges.h"
#include "store/Engine.h"
#include "store/NoteSearch.h"

#include <QRegularExpression>

namespace {

bool insertHeader(const TDeliveryNote &n)
{
    // The values must follow the column list one to one: the date is stored as text through
    // StoredDateText, and the total as a double.
    return InsertSql(
        QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                       "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, "
                       "Remark, CreateRealName, Director, Storage, Accounting) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {n.DeliveryNO, StoredDateText(n.DeliveryDate), n.CustomerName, n.CustomerRealName, n.CustomerPhone,
         n.CustomerAddress, n.TotalMoney.toDouble(), n.TotalMoneyBig, n.Remark, n.CreateRealName, n.Director,
         n.Storage, n.Accounting});
}

// Every line in one statement: on a server one round trip instead of two per
// line (a prepare and an execute), and on the file one statement to parse.
bool insertLines(const TDeliveryNote &n)
{
    if (n.Lines.isEmpty())
        return true;
    // There are 17 columns per line: index, number, product, unit, price, quantity, amount,
    // remark, then Money9 down to Money1.
    constexpr int columns = 17;
    // Makes one placeholder group "(?, ?, …)" of 17 marks, repeated once per line in the VALUES
    // list.
    const QString row = QStringLiteral("(?") + QStringLiteral(", ?").repeated(columns - 1) + QLatin1Char(')');
    QStringList rows;
    QVariantList values;
    values.reserve(n.Lines.size() * columns);
    int index = 0;
    for (const TDeliveryLine &line : n.Lines) {
        const QStringList digits = MoneyDigitColumns(line.SubTotal.text()); // Money1 first
        // The index counts the lines from 1 in their order in the note.
        values << ++index << n.DeliveryNO << line.Product << line.ProUnit << line.Price.toDouble()
               << line.Num.toDouble() << line.SubTotal.toDouble() << line.Remark;
        // The digits come Money1 first, so walking them backwards puts them in the Money9 … Money1
        // order of the column list.
        for (qsizetype i = digits.size() - 1; i >= 0; --i)
            values.append(digits[i]);
        rows.append(row);
    }
    return InsertSql(
        QStringLiteral("INSERT INTO tb_DeliveryDetail ([index], DeliveryNO, Product, ProUnit, Price, "
                       "Num, SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, "
                       "Money3, Money2, Money1) VALUES ") +
            rows.join(QStringLiteral(", ")),
        values);
}

bool deleteRows(const QString &deliveryNO)
{
    // Only the header's deletion decides the result; the result of deleting the lines is ignored.
    const bool header =
        DeleteSql(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {deliveryNO});
    // A note may have no lines: deleting none of them is no failure.
    ExecSql(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO = ?"), {deliveryNO});
    return header;
}

QString filterWhere(TDeliveryFilter filter, QVariantList &params)
{
    const auto [from, to] = FilterRange(filter);
    // For All the range is empty, so there is no WHERE clause and params is left untouched.
    if (from.isEmpty())
        return QString();
    params = {from, to};
    return QStringLiteral(" WHERE DeliveryDate BETWEEN ? AND ?");
}

// The number of every stored note, kept between counts: the list shows it after
// each save, and counting a million notes takes longer than the save. Writes of
// notes through this file change it by what they did; any other write of the
// note table (an import, a restore, another program on the file) makes it count
// again.
struct TNoteCount
{
    // The kept count is used only while valid is set and countedIn equals the current database
    // state.
    bool valid = false;
    int count = 0;
    TDatabaseState countedIn; // the file and its version when counted
    // While this is above zero, tableChanged signals are ignored, because the open changes settle
    // the count themselves.
    int openChanges = 0;      // writes of this file under way
    int pending = 0;          // what they added or removed so far
    // Set when any nested change ends without a successful done(); the outermost change then drops
    // the count instead of adding pending.
    bool failed = false;
};

TNoteCount &noteCount()
{
    static TNoteCount count;
    // Connected once, on the first call. A change to tb_DeliveryMain (letter case ignored) made
    // outside this file's writes makes the next count go to the database.
    static const QMetaObject::Connection watch =
        QObject::connect(&TDataChanges::instance(), &TDataChanges::tableChanged, [](const QString &table) {
            if (noteCount().openChanges == 0 &&
                table.compare(QStringLiteral("tb_DeliveryMain"), Qt::CaseInsensitive) == 0)
                noteCount().valid = false;
        });
    Q_UNUSED(watch);
    return count;
}

// A write of notes: done(delta) when it succeeded. When the outermost one ends,
// the kept count moves by the sum, or is dropped if any part failed.
class TNoteCountChange
{
public:
    TNoteCountChange() { ++noteCount().openChanges; }
    // Nesting example: AddNewDeliveryNote opens a change (openChanges 1) and AddDeliveryNote opens
    // another (2). The inner done(true, 1) makes pending 1, and the inner destructor only lowers
    // openChanges to 1. The outer done(true, 0) and its destructor then add 1 to the count. An
    // early return skips done(), which leaves m_done false and drops the count.
    ~TNoteCountChange()
    {
        TNoteCount &c = noteCount();
        if (!m_done)
            c.failed = true;
        if (--c.openChanges > 0)
            return;
        if (c.failed)
            c.valid = false;
        else
            c.count += c.pending;
        c.pending = 0;
        c.failed = false;
    }
    TNoteCountChange(const TNoteCountChange &) = delete;
    TNoteCountChange &operator=(const TNoteCountChange &) = delete;

    bool done(bool ok, int delta)
    {
        // Returns ok, so the call can wrap the last expression of a write and become its result.
        m_done = ok;
        if (ok)
            noteCount().pending += delta;
        return ok;
    }

private:
    bool m_done = false;
};

} // namespace

bool DeliveryNOExists(const QString &deliveryNO)
{
    return Exists(QStringLiteral("tb_DeliveryMain"), QStringLiteral("DeliveryNO"), deliveryNO, true);
}

QString FreeDeliveryNO(const QString &shown)
{
    // A free shown number is returned as it is, and no setting is written.
    if (!DeliveryNOExists(shown))
        return shown;
    const QString custom = NumberingSetting(QStringLiteral("DeliveryNOPreCustom"));
    const bool date = ParseDeliveryNOPreDate(NumberingSetting(QStringLiteral("DeliveryNOPreDate")));
    const QString stored = NumberingSetting(QStringLiteral("DeliveryNOBeginNum"));
    QString begin = stored;
    QString number = ComposeDeliveryNO(custom, date, begin);
    // Example: stored running number "0007" with SH0007 to SH0009 taken; the single query gives
    // "0010", so the loop below finds SH0010 free at once.
    if (DeliveryNOExists(number)) {
        if (const std::optional<QString> free =
                FirstFreeRunningNumber(ComposeDeliveryNO(custom, date, QString()), begin))
            begin = *free;
        number = ComposeDeliveryNO(custom, date, begin);
    }
    // The unique index is the last word; this only spares the user a failed save.
    for (int tries = 0; DeliveryNOExists(number) && tries < 1000000; ++tries) {
        begin = NextBeginNum(begin);
        number = ComposeDeliveryNO(custom, date, begin);
    }
    // The running number is written back only when it moved, so the next composed number starts
    // past the taken ones.
    if (begin != stored)
        SetNumberingSetting(QStringLiteral("DeliveryNOBeginNum"), begin);
    return number;
}

std::optional<QString> FirstFreeRunningNumber(const QString &prefix, const QString &begin)
{
    // Digits that fit an integer of SQLite, with room to add one.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,17}$"));
    if (!digits.match(begin).hasMatch())
        return std::nullopt;
    // Called only after prefix plus begin was found taken. If begin itself were free, the answer
    // could lie past it.
    const int width = int(begin.size());
    // The first taken number from `begin` on whose successor is free ends the run
    // of taken numbers that starts at `begin`.
    const QVariant last = GetFirstValue(
        QStringLiteral(
            "SELECT a.DeliveryNO FROM tb_DeliveryMain a WHERE a.DeliveryNO >= ? AND a.DeliveryNO <= ? "
            "AND length(a.DeliveryNO) = ? AND NOT EXISTS (SELECT 1 FROM tb_DeliveryMain b "
            "WHERE b.DeliveryNO = ? || ") +
            Engine::ZeroPadded(QStringLiteral("CAST(substr(a.DeliveryNO, ?) AS INTEGER) + 1"), width) +
            QStringLiteral(") ORDER BY a.DeliveryNO LIMIT 1"),
        {prefix + begin, prefix + QString(width, '9'), prefix.size() + width, prefix, prefix.size() + 1});
    // No row, or a failed query, leaves the caller to count on by itself.
    if (!last.isValid())
        return std::nullopt;
    const QString running = last.toString().mid(prefix.size());
    if (!digits.match(running).hasMatch())
        return std::nullopt;
    return IncrementDigits(running);
}

bool AddDeliveryNote(const TDeliveryNote &note)
{
    TNoteCountChange change;
    TTransaction transaction;
    if (!transaction.isOpen() || !insertHeader(note) || !insertLines(note))
        return false;
    // The customer is inserted within the same transaction, so a failure here also leaves the note
    // unstored.
    if (!CustomerExists(note.CustomerName) &&
        !InsertCustomer({0, QString(), note.CustomerName, note.CustomerRealName, note.CustomerPhone,
                         note.CustomerAddress}))
        return false;
    return change.done(transaction.commit(), 1);
}

std::optional<QString> AddNewDeliveryNote(const TDeliveryNote &note, QString *error)
{
    // Checked before any transaction is opened, so a bad setting or a lost connection is reported
    // without writing anything.
    if (const QString problem = DeliveryNOProblem(); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    TNoteCountChange change;
    TTransaction transaction;
    // On a server, PCs saving at once take their numbers one after the other.
    if (!transaction.isOpen() || !LockNumbering())
        return std::nullopt;
    TDeliveryNote numbered = note;
    numbered.DeliveryNO =
        FreeDeliveryNO(note.DeliveryNO.trimmed().isEmpty() ? GetDeliveryNO() : note.DeliveryNO);
    // The delta is 0 here because the nested AddDeliveryNote already counted its note as 1.
    if (!change.done(AddDeliveryNote(numbered) && AdvanceNumberingInSave() && transaction.commit(), 0))
        return std::nullopt;
    return numbered.DeliveryNO;
}

bool ReplaceDeliveryNote(const QString &deliveryNO, const TDeliveryNote &note)
{
    TNoteCountChange change;
    TTransaction transaction;
    if (!transaction.isOpen())
        return false;
    // The delete comes first, so the number is free for the insert. When no old header existed,
    // the replace adds a note, and the count moves by 1.
    const bool replaced = deleteRows(deliveryNO);
    TDeliveryNote changed = note;
    changed.DeliveryNO = deliveryNO;
    if (!insertHeader(changed) || !insertLines(changed))
        return false;
    return change.done(transaction.commit(), replaced ? 0 : 1);
}

std::optional<TDeliveryNote> LoadDeliveryNote(const QString &deliveryNO)
{
    // The header and its lines in one statement (the header repeated on each
    // line; one row with no line for a note without lines): on a server one
    // round trip instead of two.
    QSqlQuery rows = GetQuery(
        QStringLiteral(
            "SELECT m.DeliveryNO, m.DeliveryDate, m.CustomerName, m.CustomerRealName, m.CustomerPhone, "
            "m.CustomerAddress, m.TotalMoney, m.TotalMoneyBig, m.Remark, m.CreateRealName, m.Director, "
            "m.Storage, m.Accounting, d.ID, d.Product, d.ProUnit, d.Num, d.Price, d.SubTotal, d.Remark "
            "FROM tb_DeliveryMain m LEFT JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO "
            "WHERE m.DeliveryNO = ? ORDER BY d.ID"),
        {deliveryNO});
    // No first row means no such note or a failed query; the caller cannot tell which.
    if (!rows.isActive() || !rows.next())
        return std::nullopt;
    TDeliveryNote n;
    n.DeliveryNO = rows.value(0).toString();
    n.DeliveryDate = DateFromStoredText(rows.value(1).toString());
    n.CustomerName = rows.value(2).toString();
    n.CustomerRealName = rows.value(3).toString();
    n.CustomerPhone = rows.value(4).toString();
    n.CustomerAddress = rows.value(5).toString();
    n.TotalMoney = TDecimal::fromDouble(rows.value(6).toDouble());
    n.TotalMoneyBig = rows.value(7).toString();
    n.Remark = rows.value(8).toString();
    n.CreateRealName = rows.value(9).toString();
    n.Director = rows.value(10).toString();
    n.Storage = rows.value(11).toString();
    n.Accounting = rows.value(12).toString();
    // With the LEFT JOIN, a null d.ID marks a header without lines. Otherwise the row already read
    // holds the first line, which is why a do-while is used.
    if (rows.isNull(13))
        return n;
    do
        n.Lines.append({rows.value(14).toString(), rows.value(15).toString(),
                        TDecimal::fromDouble(rows.value(16).toDouble()),
                        TDecimal::fromDouble(rows.value(17).toDouble()),
                        TDecimal::fromDouble(rows.value(18).toDouble()), rows.value(19).toString()});
    while (rows.next());
    return n;
}

bool DeleteDelivery(const QString &deliveryNO)
{
    return DeleteDeliveries({deliveryNO});
}

bool DeleteDeliveries(const QStringList &deliveryNOs)
{
    TNoteCountChange change;
    const int binned = MoveNotesToBin(deliveryNOs);
    // MoveNotesToBin gives a negative value on failure and otherwise the number of notes moved,
    // which the count loses.
    return change.done(binned >= 0, -binned);
}

QPair<QString, QString> FilterRange(TDeliveryFilter filter)
{
    const QDate today = Clock::today();
    QDate first, last;
    if (filter == TDeliveryFilter::Today) {
        first = last = today;
    } else if (filter == TDeliveryFilter::ThisMonth) {
        first = QDate(today.year(), today.month(), 1);
        // The last day of the month is the first day of the next month minus one, so a 30-day
        // month gives days 1 to 30.
        last = first.addMonths(1).addDays(-1);
    } else {
        return {};
    }
    // Both ends are texts compared with the stored dates, so the range relies on the stored text
    // sorting in time order.
    return {first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

bool TDeliveryQuery::isPlainFilter() const
{
    // Only the filter is set, so the cached or simple count applies.
    return !from.isValid() && !to.isValid() && text.trimmed().isEmpty() && customer.isEmpty();
}

namespace {

// The conditions of the query but its text.
QString narrowingCondition(const TDeliveryQuery &query, QVariantList &values)
{
    // Values are appended after any already in the list, in the order of the "?" marks added.
    QString sql;
    const auto [from, to] = FilterRange(query.filter);
    if (!from.isEmpty()) {
        sql += QStringLiteral(" AND DeliveryDate BETWEEN ? AND ?");
        values << from << to;
    }
    if (query.from.isValid()) {
        sql += QStringLiteral(" AND DeliveryDate >= ?");
        values << query.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    if (query.to.isValid()) {
        sql += QStringLiteral(" AND DeliveryDate <= ?");
        values << query.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    if (!query.customer.isEmpty()) {
        sql += QStringLiteral(" AND CustomerName = ?");
        values << query.customer;
    }
    return sql;
}

} // namespace

QString DeliveryQueryCondition(const TDeliveryQuery &query, QVariantList &values)
{
    QString sql = narrowingCondition(query, values);
    const QString text = query.text.trimmed();
    if (!text.isEmpty()) {
        // One pattern value goes with each of the six conditions: the five header columns and the
        // product of any line.
        const QString pattern = Engine::ContainsPattern(text);
        QStringList any;
        for (const char *column :
             {"DeliveryNO", "CustomerName", "CustomerRealName", "CustomerPhone", "tb_DeliveryMain.Remark"}) {
            any << Engine::ContainsCondition(QString::fromLatin1(column));
            values << pattern;
        }
        any << QStringLiteral("EXISTS (SELECT 1 FROM tb_DeliveryDetail l WHERE l.DeliveryNO = "
                              "tb_DeliveryMain.DeliveryNO AND ") +
                   Engine::ContainsCondition(QStringLiteral("l.Product")) + QLatin1Char(')');
        values << pattern;
        sql += QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return sql;
}

std::optional<QList<qint64>> FindDeliveryKeys(const TDeliveryQuery &query)
{
    const QString text = query.text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QVariantList values;
    // Only the narrowing part is built here; the text goes to the search index on its own.
    const QString condition = narrowingCondition(query, values);
    return SearchNoteKeys(text, condition, values);
}

QStringList ListedDeliveryNOs(TDeliveryFilter filter)
{
    TDeliveryQuery query;
    query.filter = filter;
    return FindDeliveryNOs(query);
}

QStringList FindDeliveryNOs(const TDeliveryQuery &query)
{
    QVariantList values;
    const QString condition = DeliveryQueryCondition(query, values);
    // "WHERE 1 = 1" lets every condition begin with " AND ".
    return GetFirstColumn(QStringLiteral("SELECT DeliveryNO FROM tb_DeliveryMain WHERE 1 = 1") + condition +
                              QStringLiteral(" ORDER BY ID DESC"),
                          values);
}

int CountDeliveries(const TDeliveryQuery &query, bool *ok)
{
    if (query.isPlainFilter())
        return CountDeliveries(query.filter, ok);
    QVariantList values;
    const QString condition = DeliveryQueryCondition(query, values);
    const QVariant count =
        GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE 1 = 1") + condition, values);
    if (ok)
        *ok = count.isValid();
    return count.toInt();
}

int CountDeliveries(TDeliveryFilter filter, bool *ok)
{
    TNoteCount &kept = noteCount();
    const bool all = filter == TDeliveryFilter::All;
    // The database state is looked up only for All, the one filter whose count is kept.
    const TDatabaseState state = all ? CurrentDatabaseState() : TDatabaseState();
    if (all && kept.valid && kept.countedIn == state) {
        if (ok)
            *ok = true;
        return kept.count;
    }
    QVariantList params;
    const QString where = filterWhere(filter, params);
    const QVariant count =
        GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain") + where, params);
    if (ok)
        *ok = count.isValid();
    // The count is stored only when no write of this file is under way, so a count taken in the
    // middle of a save is never kept.
    if (all && count.isValid() && kept.openChanges == 0) {
        kept.valid = true;
        kept.count = count.toInt();
        kept.countedIn = state;
    }
    return count.toInt();
}
