/*
 * Maps each name list to its fixed table name and back. The reverse lookup walks kLists, so a list
 * left out of kLists could never be found by its table name.
 */
#include "store/NameLists.h"

#include <array>

namespace {

constexpr std::array kLists = {TNameList::ProductUnit, TNameList::Remark, TNameList::Director,
                               TNameList::Storage, TNameList::Accounting};

} // namespace

QString NameListTable(TNameList list)
{
    switch (list) {
    case TNameList::ProductUnit:
        return QStringLiteral("tb_ProductUnit");
    case TNameList::Remark:
        return QStringLiteral("tb_Remark");
    case TNameList::Director:
        return QStringLiteral("tb_Director");
    case TNameList::Storage:
        return QStringLiteral("tb_Storage");
    case TNameList::Accounting:
        return QStringLiteral("tb_Accounting");
    }
    // Only reached for a value outside the five enumerators.
    Q_UNREACHABLE();
    return QString();
}

std::optional<TNameList> NameListOfTable(const QString &table)
{
    // Letter case is ignored: "TB_REMARK" gives Remark.
    for (const TNameList list : kLists)
        if (table.compare(NameListTable(list), Qt::CaseInsensitive) == 0)
            return list;
    return std::nullopt;
}
