#pragma once

#include "basedata/BaseData.h"
#include "store/Lookups.h" // NameExists

#include <QString>

// The five lists that hold nothing but names: product units, remarks,
// directors, storages and accounting persons. Each table has an ID and a Name.

// Whether the table is one of the five lists. Every routine here refuses any
// other table, reporting it like a statement the database rejects.
bool IsNameListTable(const QString &table);

// Adds a name; true when a row was added.
bool InsertName(const QString &table, const QString &name);

// Renames the row with that ID; true when a row changed. Another row may have
// the same name already.
bool UpdateName(const QString &table, qint64 id, const QString &name);

// Deletes the row with that ID; true when a row was deleted.
bool DeleteName(const QString &table, qint64 id);

// A name list for its window: "序号", "ID" and the name under its header.
class TNameListModel : public TBaseDataModel
{
    Q_OBJECT
public:
    TNameListModel(const QString &table, const QString &nameHeader, QObject *parent = nullptr);
};
