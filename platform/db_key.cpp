// The key of a protected database: derived from the password and the salt
// at the head of the file, kept in memory only and wiped when dropped.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>

#include "platform/db_internal.h"

namespace platform {

namespace {
// Counts the calls of derive, failed ones included; atomic, so that calls from several threads
// lose no count.
std::atomic<long> derivations{0};
}

long Database::keyDerivations() { return derivations.load(); }

namespace db_detail {

SecretKey SecretKey::derive(const QString& password, const unsigned char* salt) {
    ++derivations;
    QByteArray pw = password.toUtf8();
    unsigned char key[kKeySize];
    int ok = PKCS5_PBKDF2_HMAC_SHA1(pw.constData(), static_cast<int>(pw.size()), salt, kSaltSize,
                                    kKdfIterations, kKeySize, key);
    // The UTF-8 copy is wiped before the result is checked, so that the throw below does not leave
    // it behind.
    OPENSSL_cleanse(pw.data(), pw.size());
    if (ok != 1) throw Error(kErrGeneral, QStringLiteral("The key of the database could not be derived."));
    static const char hex[] = "0123456789abcdef";
    SecretKey k;
    // Reserved in full, 3 + 2 * (32 + 16) = 99 bytes, so that no push_back moves the buffer and
    // leaves a copy of the key in freed memory, where wipe would not reach it.
    k.bytes_.reserve(3 + 2 * (kKeySize + kSaltSize));
    k.bytes_.push_back('x');
    k.bytes_.push_back('\'');
    for (int i = 0; i < kKeySize; ++i) {
        k.bytes_.push_back(hex[key[i] >> 4]);
        k.bytes_.push_back(hex[key[i] & 15]);
    }
    for (int i = 0; i < kSaltSize; ++i) {
        k.bytes_.push_back(hex[salt[i] >> 4]);
        k.bytes_.push_back(hex[salt[i] & 15]);
    }
    k.bytes_.push_back('\'');
    OPENSSL_cleanse(key, sizeof key);
    return k;
}

// The new salt is not returned on its own: it stands as the last 32 hex digits of the key text.
SecretKey SecretKey::withNewSalt(const QString& password) {
    unsigned char salt[kSaltSize];
    if (RAND_bytes(salt, kSaltSize) != 1)
        throw Error(kErrGeneral, QStringLiteral("No random numbers for a new database key."));
    return derive(password, salt);
}

}  // namespace db_detail

}  // namespace platform
