#pragma once

#include "users/CurrentUser.h"

#include <QStringList>
#include <optional>

// Whether the database answers. When it does not, the file is opened again
// first: it may have been mended, put back from a copy or removed (then a new
// one is made) since the program started.
bool ConnectForLogin();

// Why the database cannot be used, for the login to say: the file and the
// reason in plain words ("数据库文件：…\r原因：…").
QString DatabaseFailureText();

// What the program says at start when the database file can only be read.
QString ReadOnlyDatabaseText();

// The user names offered at login: every active account, in table order.
QStringList ActiveUserNames();

// The name offered first: the last one that logged in, "admin" before anyone has.
QString LastLoginName();
void RememberLastLogin(const QString &typedName);

// Blanks and control characters around a typed password do not count.
QString TrimPassword(const QString &typed);

// Checks a name (as typed; letter case of A–Z ignored) and a password (exactly,
// after TrimPassword) against the active accounts. The first matching account is
// the answer. A password still stored as plain text is replaced by its hash once
// it has matched.
std::optional<TCurrentUser> CheckLogin(const QString &typedName, const QString &typedPassword);

// The server settings move every PC's data. At the login they open for an
// active administrator's name and password, or for anyone while no database
// answers to check them against: then they are the way back in, after the
// server has moved.
bool MayOpenServerSettingsAtLogin(const QString &typedName, const QString &typedPassword);
