/*
 * Gathers what the login window asks of the database and of the ini file: reconnecting, error
 * texts, the listed names, the last name used and the password check. CheckLogin also rehashes a
 * plain-text password after it has matched.
 */
#include "users/Login.h"

#include "common/PasswordHash.h"
#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "users/UserStore.h"

#include <QDir>

namespace {
const QString kActive = QStringLiteral("有效");
}

bool ConnectForLogin()
{
    // A first check; only when it fails is the database opened again and checked once more.
    if (CanConnect(3))
        return true;
    OpenDatabase();
    return CanConnect(3);
}

QString DatabaseFailureText()
{
    const QString reason = DatabaseOpenError();
    // The parts are joined with \r; when no reason is reported, a general "cannot open" text
    // stands in.
    return QStringLiteral("数据库文件：") + QDir::toNativeSeparators(AppPaths::databaseFile()) +
           QStringLiteral("\r原因：") + (reason.isEmpty() ? QStringLiteral("无法打开数据库") : reason);
}

QString ReadOnlyDatabaseText()
{
    return QStringLiteral("数据库文件只读，所做的修改将无法保存：") +
           QDir::toNativeSeparators(AppPaths::databaseFile());
}

QStringList ActiveUserNames()
{
    return GetFirstColumn(QStringLiteral("SELECT UserName FROM tb_User WHERE Status = ? ORDER BY ID"),
                          {kActive});
}

QString LastLoginName()
{
    return IniReadString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QStringLiteral("admin"));
}

void RememberLastLogin(const QString &typedName)
{
    IniWriteString(QStringLiteral("Main"), QStringLiteral("LastLogin"), typedName);
}

QString TrimPassword(const QString &typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    // Every character with a code up to a space (0x20) counts as blank. For example, " ab c\t"
    // becomes "ab c": inner blanks stay, and an all-blank entry gives the empty text.
    while (start < end && typed[start].unicode() <= ' ')
        ++start;
    while (end > start && typed[end - 1].unicode() <= ' ')
        --end;
    return typed.mid(start, end - start);
}

std::optional<TCurrentUser> CheckLogin(const QString &typedName, const QString &typedPassword)
{
    const QString password = TrimPassword(typedPassword);
    // Accounts are tried in ID order, and the loop goes on past rows whose password does not
    // verify. With two active rows "Li" and "li", the first one whose password matches is
    // returned.
    QSqlQuery query = GetQuery(QStringLiteral("SELECT ID, UserName, RealName, Power, PWD FROM tb_User "
                                              "WHERE UserName = ? COLLATE NOCASE AND Status = ? ORDER BY ID"),
                               {typedName, kActive});
    while (query.isActive() && query.next()) {
        const QString stored = query.value(4).toString();
        if (!PasswordHash::verify(password, stored))
            continue;
        TCurrentUser user{query.value(1).toString(), query.value(2).toString(), query.value(3).toString()};
        if (!PasswordHash::isHash(stored)) {
            const qint64 id = query.value(0).toLongLong();
            // The ID is read before finish() releases the result, and the result is released
            // before the UPDATE runs on the same database.
            query.finish();
            const QString hashed = PasswordHash::hash(password);
            // When hashing fails, the plain text stays stored. The UPDATE's result is not checked,
            // so the login succeeds either way.
            if (!hashed.isEmpty())
                UpdateSql(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE ID = ?"), {hashed, id});
        }
        return user;
    }
    return std::nullopt;
}

bool MayOpenServerSettingsAtLogin(const QString &typedName, const QString &typedPassword)
{
    // No database answering means there is nothing to check against, so the settings open for
    // anyone.
    if (!CanConnect(3))
        return true;
    const std::optional<TCurrentUser> user = CheckLogin(typedName, typedPassword);
    return user && user->Power == UserValues::administrator();
}
