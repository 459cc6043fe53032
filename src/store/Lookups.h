#pragma once

#include "store/NameLists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The names offered in combo boxes and drop-downs, and the product picker's
// search. Every call reads the tables afresh.

// Whether the name list holds the name, case ignored.
bool NameExists(TNameList list, const QString &name);

// The 30 newest names of a name list, newest first.
QStringList NewestNames(TNameList list);

QStringList GetProductUnitList(); // every unit name, in table order
QStringList GetRemarkList();      // every remark name, in table order
QStringList AllCustomerNames();   // every customer name, in table order
QStringList AllRealNames();       // every user's full name, in table order

// A product as the picker shows it.
struct TProductHit
{
    QString Code;
    QString Name;
    QString Unit;
    QString Price; // two decimals
    QString Remark;
};

// Products whose code or name contains the trimmed text, newest first; an
// empty text lists every product. "%" and "_" typed by the user act as
// wildcards; letter case of A–Z is ignored. ok is false when the query failed.
QList<TProductHit> SearchProducts(const QString &text, bool *ok = nullptr);

// The statement behind the search (columns ID, Code, Name, Unit, Price, Remark) and its values.
QString ProductSearchSql(const QString &text, QVariantList &params);
