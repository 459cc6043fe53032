/*
 * Hashes and checks passwords with libsodium's Argon2id string format at its interactive cost
 * limits, initialising the library on first use. Checking accepts either such a hash or a stored
 * plain-text value.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init runs once through the static; if it fails, every hash and every check against a
    // hash fails.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

bool verify(const QString &password, const QString &stored)
{
    // A value without the Argon2id prefix counts as a plain password and is compared directly.
    if (!isHash(stored))
        return password == stored;
    if (!sodiumReady())
        return false;
    const QByteArray utf8 = password.toUtf8();
    const QByteArray storedBytes = stored.toLatin1();
    return crypto_pwhash_str_verify(storedBytes.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace PasswordHash
