/*
 * Moves delivery notes into and out of bin tables with INSERT … SELECT statements over shared
 * column lists. Binning copies the header, copies the lines under the new bin row's key, then
 * deletes the originals. Restoring copies both back and then deletes the bin rows. Each public
 * function runs inside one TTransaction and commits only when every step succeeded. Line
 * statements go through copyRows with a count read first, so a note without lines is no failure.
 */
#include "delivery/DeliveryBin.h"

#include "common/StoredDate.h"
#include "config/Clock.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"

namespace {

// Used on both sides of every header copy, so each column here must exist in both the note header
// table and the bin header table.
const QString kHeaderColumns = QStringLiteral(
    "DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, "
    "TotalMoneyBig, Remark, CreateRealName, Director, Storage, Accounting");
const QString kLineColumns =
    QStringLiteral("[index], DeliveryNO, Product, ProUnit, Price, Num, SubTotal, Remark, Money9, Money8, "
                   "Money7, Money6, Money5, Money4, Money3, Money2, Money1");

// The real name when one is set, else the login name.
QString deletedBy()
{
    const TCurrentUser &user = CurrentUser();
    return user.RealName.isEmpty() ? user.UserName : user.RealName;
}

// A query that returns no value gives 0.
qint64 countOf(const QString &sql, const QVariant &key)
{
    return GetFirstValue(sql, {key}).toLongLong();
}

// Copies rows whose count is known first: none to copy is no failure, a
// failure with rows to copy is.
bool copyRows(const QString &sql, const QVariantList &params, qint64 expected)
{
    return ExecSql(sql, params) || expected == 0;
}

// One note into the bin: its header, then its lines under the header's bin key.
bool binNote(const QString &deliveryNO, const QString &who, const QString &when, int &binned)
{
    // A note that is gone already means the caller's list is out of date.
    if (!Exists(QStringLiteral("tb_DeliveryMain"), QStringLiteral("DeliveryNO"), deliveryNO))
        return false;
    // Counted before the copy. Any later failure makes the caller return -1, so the count is then
    // never reported.
    ++binned;
    if (!InsertSql(QStringLiteral("INSERT INTO tb_DeliveryMainBin (") + kHeaderColumns +
                       QStringLiteral(", DeletedBy, DeletedAt) SELECT ") + kHeaderColumns +
                       QStringLiteral(", ?, ? FROM tb_DeliveryMain WHERE DeliveryNO = ?"),
                   {who, when, deliveryNO}))
        return false;
    // Key of the bin header just written; the lines are filed under it.
    const qint64 binID = LastInsertId();
    if (binID <= 0)
        return false;
    // Read before anything is deleted; the same count judges both the line copy and the line
    // delete.
    const qint64 lines =
        countOf(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail WHERE DeliveryNO = ?"), deliveryNO);
    // Lines are copied in ID order, then the header and the lines are deleted; && stops at the
    // first failed step.
    return copyRows(QStringLiteral("INSERT INTO tb_DeliveryDetailBin (BinID, ") + kLineColumns +
                        QStringLiteral(") SELECT ?, ") + kLineColumns +
                        QStringLiteral(" FROM tb_DeliveryDetail WHERE DeliveryNO = ? ORDER BY ID"),
                    {binID, deliveryNO}, lines) &&
           DeleteSql(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {deliveryNO}) &&
           copyRows(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO = ?"), {deliveryNO},
                    lines);
}

bool removeFromBin(qint64 binID)
{
    const qint64 lines =
        countOf(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetailBin WHERE BinID = ?"), binID);
    // The count is read before the deletes it judges.
    return DeleteSql(QStringLiteral("DELETE FROM tb_DeliveryMainBin WHERE BinID = ?"), {binID}) &&
           copyRows(QStringLiteral("DELETE FROM tb_DeliveryDetailBin WHERE BinID = ?"), {binID}, lines);
}

// One binned note back: a fresh key (it goes to the top of the list), its
// number, header and lines as they were.
bool unbinNote(qint64 binID)
{
    const qint64 lines =
        countOf(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetailBin WHERE BinID = ?"), binID);
    // Headers come back with new keys but their old DeliveryNO; the caller has checked that the
    // number is free.
    return InsertSql(QStringLiteral("INSERT INTO tb_DeliveryMain (") + kHeaderColumns +
                         QStringLiteral(") SELECT ") + kHeaderColumns +
                         QStringLiteral(" FROM tb_DeliveryMainBin WHERE BinID = ?"),
                     {binID}) &&
           copyRows(QStringLiteral("INSERT INTO tb_DeliveryDetail (") + kLineColumns +
                        QStringLiteral(") SELECT ") + kLineColumns +
                        QStringLiteral(" FROM tb_DeliveryDetailBin WHERE BinID = ? ORDER BY ID"),
                    {binID}, lines) &&
           removeFromBin(binID);
}

} // namespace

// who and when are read once, so every note of one call carries the same values. An empty list
// commits and returns 0, and the first failing note returns -1 before commit.
int MoveNotesToBin(const QStringList &deliveryNOs)
{
    TTransaction transaction;
    if (!transaction.isOpen())
        return -1;
    const QString who = deletedBy();
    const QString when = StoredDateText(Clock::now());
    int binned = 0;
    for (const QString &no : deliveryNOs)
        if (!binNote(no, who, when, binned))
            return -1;
    return transaction.commit() ? binned : -1;
}

// When the query is not active, the list is empty and *ok, if given, is false. TotalMoney passes
// through double on its way into TDecimal.
QList<TBinnedNote> BinnedNotes(bool *ok)
{
    QSqlQuery q =
        GetQuery(QStringLiteral("SELECT BinID, DeliveryNO, DeliveryDate, CustomerName, TotalMoney, "
                                "DeletedBy, DeletedAt FROM tb_DeliveryMainBin ORDER BY BinID DESC"));
    if (ok)
        *ok = q.isActive();
    QList<TBinnedNote> notes;
    while (q.isActive() && q.next())
        notes.append({q.value(0).toLongLong(), q.value(1).toString(),
                      DateFromStoredText(q.value(2).toString()), q.value(3).toString(),
                      TDecimal::fromDouble(q.value(4).toDouble()), q.value(5).toString(),
                      DateFromStoredText(q.value(6).toString())});
    return notes;
}

// Bin keys with no header yield an empty number and are skipped without report. A failed restore
// returns a default result (ok false) before commit. A failed commit clears restored but keeps
// numberTaken.
TBinRestoreResult RestoreBinnedNotes(const QList<qint64> &binIDs)
{
    TBinRestoreResult result;
    TTransaction transaction;
    if (!transaction.isOpen())
        return result;
    for (qint64 binID : binIDs) {
        const QString no =
            GetFirstValue(QStringLiteral("SELECT DeliveryNO FROM tb_DeliveryMainBin WHERE BinID = ?"),
                          {binID})
                .toString();
        if (no.isEmpty())
            continue;
        if (Exists(QStringLiteral("tb_DeliveryMain"), QStringLiteral("DeliveryNO"), no)) {
            result.numberTaken.append(no);
            continue;
        }
        if (!unbinNote(binID))
            return {};
        result.restored.append(no);
    }
    result.ok = transaction.commit();
    if (!result.ok)
        result.restored.clear();
    return result;
}

bool EmptyBin()
{
    TTransaction transaction;
    if (!transaction.isOpen())
        return false;
    // An empty bin deletes no row, which is no failure; what is left tells.
    ExecSql(QStringLiteral("DELETE FROM tb_DeliveryDetailBin"));
    ExecSql(QStringLiteral("DELETE FROM tb_DeliveryMainBin"));
    // Bin rows left in either table. An invalid value means the count itself failed, which fails
    // the call as well.
    const QVariant left = GetFirstValue(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM tb_DeliveryMainBin) + (SELECT COUNT(*) FROM tb_DeliveryDetailBin)"));
    return left.isValid() && left.toLongLong() == 0 && transaction.commit();
}
