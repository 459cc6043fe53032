#pragma once

#include <QString>
#include <optional>

// Settings that every PC shares when the program works on a server: kept in a
// table of the server database, not in each PC's Config.ini.

// Whether the open database keeps shared settings (the server does; the local
// file does not, its settings stay in Config.ini).
bool HasSharedSettings();

// The value, or the default when the setting is missing or cannot be read.
QString SharedSetting(const QString &name, const QString &defaultValue = QString());

// Writes the value (adding the setting when missing); false when it failed (the
// error was shown).
bool SetSharedSetting(const QString &name, const QString &value);

// Inside the caller's transaction: locks the setting's row until the
// transaction ends, so another PC that asks for the same lock waits; gives the
// value read under the lock.
std::optional<QString> LockSharedSetting(const QString &name);
