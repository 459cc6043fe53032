#pragma once

#include <QString>

// Passwords are kept as Argon2id hashes (libsodium's self-describing string form).
namespace PasswordHash {

QString hash(const QString &password);                       // empty on failure
bool isHash(const QString &stored);                          // a value made by hash()
bool verify(const QString &password, const QString &stored); // exact match; plain text compared as is

} // namespace PasswordHash
