/*
 * Hashes and checks operator passwords as libsodium password-hash strings, initialising the
 * library before each call.
 */
#include "security/Password.h"

#include <sodium.h>
#include <stdexcept>

namespace security {

namespace {
void ensureInit() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium initialisation failed");
}
} // namespace

QString hashPassword(const QString& plain) {
    ensureInit();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits keep hashing quick enough for a login.
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& plain) {
    ensureInit();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    // Empty values and values too long for a hash string are rejected before the library is asked.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

} // namespace security
