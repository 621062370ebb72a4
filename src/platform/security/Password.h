#pragma once

#include <QString>

namespace security {

// Salted slow hash of an operator password (libsodium's password-hash string).
// Throws std::runtime_error when the library cannot be initialised or runs out of memory.
QString hashPassword(const QString& plain);
// True when the plain text matches the stored hash; a stored value that is not a
// hash never matches.
bool verifyPassword(const QString& storedHash, const QString& plain);

} // namespace security
