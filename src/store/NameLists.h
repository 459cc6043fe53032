#pragma once

#include <QString>
#include <optional>

// The five lists that hold nothing but names. Code names a list by this enum;
// only NameListTable turns it into a table name, so no statement ever takes a
// table name from elsewhere.
enum class TNameList {
    ProductUnit,
    Remark,
    Director,
    Storage,
    Accounting,
};

// "tb_ProductUnit", "tb_Remark", "tb_Director", "tb_Storage", "tb_Accounting".
QString NameListTable(TNameList list);

// The list a table name stands for (letter case ignored, as table names are in
// SQL), for the change notices that name tables. Nothing for any other table.
std::optional<TNameList> NameListOfTable(const QString &table);
