#pragma once

#include "delivery/DeliveryNote.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Storing delivery notes. A note — its header, its lines and a customer not yet
// known — is written in one transaction: it is stored whole or not at all.

bool DeliveryNOExists(const QString &deliveryNO);

// The number a new note is stored under: the shown number when it is free;
// otherwise the composed number, with the running number advanced past every
// number already taken (the advanced running number is written back).
QString FreeDeliveryNO(const QString &shown);

// The first running number from `begin` on (same width, unless it runs over)
// under which no note of that prefix is stored, found with one query. Nothing
// when the running number is not plain digits or no answer was found; the
// caller then counts on by itself.
std::optional<QString> FirstFreeRunningNumber(const QString &prefix, const QString &begin);

// Adds the note and, when no customer of its name exists, that customer.
// False (with nothing written) when any statement fails or the number is taken.
bool AddDeliveryNote(const TDeliveryNote &note);

// Adds a new note under its number or, when that is taken, the next free one,
// chosen inside the same write transaction so that no other writer can take it
// meanwhile. The number it was stored under; nothing (with *error, or after the
// store's own report) when nothing was stored.
std::optional<QString> AddNewDeliveryNote(const TDeliveryNote &note, QString *error);

// Replaces the stored note of that number by the given one (same number, new
// position at the top of the list); no customer is added. On failure the old
// note stays as it was.
bool ReplaceDeliveryNote(const QString &deliveryNO, const TDeliveryNote &note);

std::optional<TDeliveryNote> LoadDeliveryNote(const QString &deliveryNO);

// Deleting moves the notes into the recycle bin (DeliveryBin.h), all or none.
bool DeleteDelivery(const QString &deliveryNO);
bool DeleteDeliveries(const QStringList &deliveryNOs);

// The list's filters: 0 every note, 1 today's, 2 this month's.
enum class TDeliveryFilter { All = 0, Today = 1, ThisMonth = 2 };

// The range of DeliveryDate the filter keeps (both ends included), as stored text;
// empty texts for All.
QPair<QString, QString> FilterRange(TDeliveryFilter filter);

// What the list shows: the filter, a range of dates, a text to find and a
// customer. A note is found when the text is contained (letter case of A–Z
// ignored, "%" and "_" plain characters) in its number, customer, contact,
// phone or remark, or in the product of any of its lines.
struct TDeliveryQuery
{
    TDeliveryQuery(TDeliveryFilter listFilter = TDeliveryFilter::All)
        : filter(listFilter) {} // a filter alone

    TDeliveryFilter filter;
    QDate from, to;   // either end open when not valid; both days included
    QString text;     // trimmed before use; empty finds every note
    QString customer; // exactly this customer (letter case ignored); empty: any
    bool isPlainFilter() const;
};

// The conditions of the query on tb_DeliveryMain, each starting with " AND ",
// and their values appended to `values`.
QString DeliveryQueryCondition(const TDeliveryQuery &query, QVariantList &values);

// The keys of the notes a query with a text finds, newest first, through the
// search index; nothing when there is no text or no index (then the
// condition above finds them, reading every line).
std::optional<QList<qint64>> FindDeliveryKeys(const TDeliveryQuery &query);

// The numbers of the notes the filter lists, newest first.
QStringList ListedDeliveryNOs(TDeliveryFilter filter);
QStringList FindDeliveryNOs(const TDeliveryQuery &query);
// The number of notes the filter lists. Every note is counted once and then kept
// up to date by the writes above; *ok is false when the count failed.
int CountDeliveries(TDeliveryFilter filter, bool *ok = nullptr);
int CountDeliveries(const TDeliveryQuery &query, bool *ok = nullptr);
