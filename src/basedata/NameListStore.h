#pragma once

#include "basedata/BaseData.h"
#include "store/Lookups.h" // NameExists
#include "store/NameLists.h"

#include <QString>

// The five lists that hold nothing but names: product units, remarks,
// directors, storages and accounting persons. Each table has an ID and a Name.

// Adds a name; true when a row was added.
bool InsertName(TNameList list, const QString &name);

// Renames the row with that ID; true when a row changed. Another row may have
// the same name already.
bool UpdateName(TNameList list, qint64 id, const QString &name);

// Deletes the row with that ID; true when a row was deleted.
bool DeleteName(TNameList list, qint64 id);

// A name list for its window: "序号", "ID" and the name under its header.
class TNameListModel : public TBaseDataModel
{
    Q_OBJECT
public:
    TNameListModel(TNameList list, const QString &nameHeader, QObject *parent = nullptr);
};
