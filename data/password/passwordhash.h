#pragma once

#include <QString>

#include <optional>

// The shop password as the security table keeps it: a salted argon2id hash
// in libsodium's string form. A stored value that is not such a hash comes
// from a database made before hashing and holds the password in clear.
namespace PasswordHash {
// The hash of a password (already trimmed by the caller); nothing when
// libsodium cannot work (out of memory).
std::optional<QString> hash(const QString& password);
bool isHash(const QString& stored);
// How many characters a stored hash takes; every hash the program makes has
// this length, since the algorithm and its limits are fixed.
qsizetype length();
// Whether the typed (trimmed) password matches the stored value: by the hash,
// or for a legacy value by exact comparison. A Null stored value never matches.
bool matches(const std::optional<QString>& stored, const QString& typed);
}  // namespace PasswordHash
