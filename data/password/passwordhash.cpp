/*
 * Hashes the shop password with argon2id and checks typed passwords against the stored value.
 * hash() and matches() start libsodium on demand through sodiumReady(), and both wipe their UTF-8
 * copy of the password once libsodium has used it. length() measures a sample made by hash().
 */
#include "passwordhash.h"

#include "secretmemory.h"

#include <sodium.h>

#include <QByteArray>

namespace {
bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

std::optional<QString> PasswordHash::hash(const QString& password)
{
    if (!sodiumReady())
        return std::nullopt;
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool hashed = crypto_pwhash_str_alg(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
                        == 0;
    SecretMemory::wipe(utf8);
    if (!hashed)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

qsizetype PasswordHash::length()
{
    // The string form: the prefix, the version, the limits, the salt and the
    // digest; working it out from a hash keeps it right should they change.
    static const qsizetype made = [] {
        const std::optional<QString> sample = hash(QString());
        return sample ? sample->size() : qsizetype(crypto_pwhash_STRBYTES - 1);
    }();
    return made;
}

bool PasswordHash::matches(const std::optional<QString>& stored, const QString& typed)
{
    if (!stored)
        return false;
    // This comes before sodiumReady(), so a legacy value can be compared even when libsodium
    // cannot start.
    if (!isHash(*stored))
        return *stored == typed;
    if (!sodiumReady())
        return false;
    const QByteArray hashText = stored->toLatin1();
    QByteArray utf8 = typed.toUtf8();
    // Each hash has a random salt, so hashing again would give another text; verification takes
    // the salt and limits from the stored one.
    const bool verified = crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), utf8.size()) == 0;
    SecretMemory::wipe(utf8);
    return verified;
}
