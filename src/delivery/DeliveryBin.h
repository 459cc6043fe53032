#pragma once

#include "common/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The recycle bin of delivery notes. A deleted note is moved there whole, its
// header and its lines, in the transaction that deletes it; an administrator
// puts it back under its number or empties the bin. The list and the
// statistics read the note tables only, so a binned note counts nowhere.

struct TBinnedNote
{
    qint64 BinID = 0;
    QString DeliveryNO;
    QDateTime DeliveryDate;
    QString CustomerName;
    TDecimal TotalMoney;
    QString DeletedBy;
    QDateTime DeletedAt;
};

// Moves the notes of these numbers into the bin, all or none, noting the
// current user and the moment. Runs inside the caller's transaction when there
// is one. The number of notes binned; -1 (nothing binned) when a statement
// failed or a number has no stored note.
int MoveNotesToBin(const QStringList &deliveryNOs);

// The binned notes, the last deleted first; *ok false when reading failed.
QList<TBinnedNote> BinnedNotes(bool *ok = nullptr);

// What putting notes back came to: the numbers restored, and those refused
// because a stored note has taken the number since.
struct TBinRestoreResult
{
    bool ok = false; // false: nothing was restored (a statement failed)
    QStringList restored;
    QStringList numberTaken;
};

// Puts the binned notes back under their numbers, all that can go back in one
// transaction; a note whose number is taken stays in the bin.
TBinRestoreResult RestoreBinnedNotes(const QList<qint64> &binIDs);

// Removes every binned note for good.
bool EmptyBin();
