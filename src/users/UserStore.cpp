/*
 * Holds the fixed power and status texts, the rights rules and the tb_User reads and writes built
 * on them. Every write first loads the stored account, or checks the caller with MayAddUsers, then
 * judges RightsOver or the known values before any SQL runs. Passwords are written only as hashes,
 * and TUserListModel lists the accounts with a running number in its first column.
 */
#include "users/UserStore.h"

#include "common/PasswordHash.h"
#include "store/ADOHelper.h"
#include "store/Engine.h"

#include <QSqlQuery>

namespace UserValues {

QString administrator()
{
    return QStringLiteral("管理员");
}
QString ordinaryUser()
{
    return QStringLiteral("普通用户");
}
QString active()
{
    return QStringLiteral("有效");
}
QString inactive()
{
    return QStringLiteral("失效");
}
QStringList powers()
{
    return {administrator(), ordinaryUser()};
}
QStringList states()
{
    return {active(), inactive()};
}

} // namespace UserValues

namespace {

bool knownValues(const TUserAccount &account)
{
    // Exact text comparison: a power or status must be one of the listed texts as written.
    return UserValues::powers().contains(account.power) && UserValues::states().contains(account.status);
}

// The hash of a password; nothing when hashing fails (then nothing may be stored).
std::optional<QString> hashed(const QString &password)
{
    const QString hash = PasswordHash::hash(password);
    if (hash.isEmpty())
        return std::nullopt;
    return hash;
}

} // namespace

bool IsChiefAdministratorName(const QString &userName)
{
    // "Admin" and "ADMIN" count as the chief administrator too.
    return userName.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0;
}

bool MayAddUsers(const TCurrentUser &who)
{
    return who.Power == UserValues::administrator();
}

TUserRights RightsOver(const TCurrentUser &who, const QString &userName)
{
    // TUserRights fields are, in order, powerAndStatus, update and remove.
    if (who.Power == UserValues::administrator()) {
        const bool targetIsChief = IsChiefAdministratorName(userName);
        // The chief administrator on itself gets update only; on any other account it gets all
        // three.
        if (IsChiefAdministratorName(who.UserName))
            return targetIsChief ? TUserRights{false, true, false} : TUserRights{true, true, true};
        // A non-chief administrator gets nothing on the chief and everything on the rest, its own
        // account included.
        return targetIsChief ? TUserRights{} : TUserRights{true, true, true};
    }
    // An ordinary user gets update only, and only when the names match exactly in letter case.
    if (who.Power == UserValues::ordinaryUser() && who.UserName == userName)
        return {false, true, false};
    return {};
}

bool UserNameExists(const QString &userName)
{
    return Exists(QStringLiteral("tb_User"), QStringLiteral("UserName"), userName, true);
}

bool RealNameExists(const QString &realName)
{
    return Exists(QStringLiteral("tb_User"), QStringLiteral("RealName"), realName, true);
}

bool RealNameClashes(qint64 id, const QString &realName)
{
    const std::optional<TUserAccount> stored = FindUser(id);
    // An exact match with the stored name is never a clash, so a duplicate already in the table
    // can be kept.
    if (stored && stored->realName == realName)
        return false;
    // The engine's collation is appended after the placeholder so letter case is ignored. The
    // account's own ID is left out: renaming account 5 to "Li" while account 7 is "li" clashes.
    return GetFirstValue(QStringLiteral("SELECT 1 FROM tb_User WHERE RealName = ?%1 AND ID <> ? LIMIT 1")
                             .arg(Engine::IgnoreCaseCollation()),
                         {realName, id})
        .isValid();
}

std::optional<TUserAccount> FindUser(qint64 id)
{
    QSqlQuery query = GetQuery(
        QStringLiteral("SELECT ID, UserName, RealName, Power, Status FROM tb_User WHERE ID = ?"), {id});
    // A failed query and a missing ID both give nullopt.
    if (!query.isActive() || !query.next())
        return std::nullopt;
    return TUserAccount{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString(), query.value(4).toString()};
}

bool InsertUser(const TCurrentUser &who, const TUserAccount &account, const QString &password)
{
    // The rights and values are checked before hashing, so a refused call never hashes the
    // password.
    if (!MayAddUsers(who) || !knownValues(account))
        return false;
    const std::optional<QString> hash = hashed(password);
    if (!hash)
        return false;
    return InsertSql(
        QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)"),
        {account.userName, account.realName, *hash, account.power, account.status});
}

bool UpdateUser(const TCurrentUser &who, const TUserAccount &account,
                const std::optional<QString> &newPassword)
{
    // Rights are judged on the stored user name, not on the one passed in. The UPDATE never sets
    // UserName.
    const std::optional<TUserAccount> stored = FindUser(account.id);
    if (!stored)
        return false;
    const TUserRights rights = RightsOver(who, stored->userName);
    if (!rights.update)
        return false;
    if (RealNameClashes(account.id, account.realName))
        return false;
    // Starts from the stored row, so fields that may not change keep their stored values.
    TUserAccount changed = *stored;
    changed.realName = account.realName;
    if (rights.powerAndStatus) {
        changed.power = account.power;
        changed.status = account.status;
        // Known values are checked only when power and status are taken from the caller; stored
        // values are written back unchecked.
        if (!knownValues(changed))
            return false;
    }
    QString sql = QStringLiteral("UPDATE tb_User SET RealName = ?, Power = ?, Status = ?");
    QVariantList params = {changed.realName, changed.power, changed.status};
    if (newPassword) {
        // A failed hash aborts the whole update, so nothing is written.
        const std::optional<QString> hash = hashed(*newPassword);
        if (!hash)
            return false;
        sql += QStringLiteral(", PWD = ?");
        params.append(*hash);
    }
    sql += QStringLiteral(" WHERE ID = ?");
    params.append(changed.id);
    return UpdateSql(sql, params);
}

bool DeleteUser(const TCurrentUser &who, qint64 id)
{
    const std::optional<TUserAccount> stored = FindUser(id);
    // A missing account and missing rights are both refused before the DELETE.
    if (!stored || !RightsOver(who, stored->userName).remove)
        return false;
    return DeleteSql(QStringLiteral("DELETE FROM tb_User WHERE ID = ?"), {id});
}

// Six header texts, matching the six columns of refresh's SELECT and the Column enum.
TUserListModel::TUserListModel(QObject *parent)
    : TSqlListModel({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("用户名"),
                     QStringLiteral("真实姓名"), QStringLiteral("用户权限"), QStringLiteral("状态")},
                    parent)
{
}

bool TUserListModel::refresh()
{
    // Column 0 is a placeholder for the running number that data() gives.
    return runQuery(
        QStringLiteral("SELECT 0, ID, UserName, RealName, Power, Status FROM tb_User ORDER BY ID"), {});
}

QString TUserListModel::textAt(int row, int column) const
{
    // Goes through data(), so column 0 gives the running number, not the 0 the SELECT returns.
    return data(index(row, column)).toString();
}

QVariant TUserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == ColNo ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DisplayRole && index.column() == ColNo)
        return QString::number(index.row() + 1);
    return TSqlListModel::data(index, role);
}
