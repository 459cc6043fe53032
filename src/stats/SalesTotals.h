#pragma once

#include "common/Money.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// One row of the sales statistics: a product and unit (letter case of A–Z
// ignored, spelt as on its most recent line) with its summed quantity and amount.
struct TSaleRow
{
    QString product, unit;
    TDecimal quantity, amount;
};

// The lines of the notes that the condition keeps ("" or " WHERE …" over the
// note table m, with its bound values), summed by product and unit, largest
// amount first (ties by product, then unit, without letter case). Sums are
// exact in hundredths. Nothing when the query failed (the error was shown).
//
// On the program's SQLite file the lines are read once and summed in a hash
// table: SQLite's GROUP BY would sort a year of lines first, three times
// slower. Two readers on their own connections, in one snapshot, each take
// half of the notes. Other engines group in the database.
std::optional<QList<TSaleRow>> SalesByProduct(const QString &where, const QVariantList &params);

// The same grouping as one statement for any engine: product, unit, quantity and
// amount in hundredths, then the number of rows and the summed amount.
QString SalesGroupedSql(const QString &where);
