/*
 * Builds the service's secrets from OpenSSL: random bytes become hexadecimal salts, login
 * identities and six-digit codes, and passwords are stretched with PBKDF2-HMAC-SHA256.
 * hashPassword writes the iteration count and the salt into the stored text, and verifyPassword
 * reads both back from it, so the two must keep the same layout. Each function reports an OpenSSL
 * failure as an empty string or false.
 */
#include "Credentials.h"

#include <cstdio>
#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace morvane::service {

namespace {
// Two digits per byte, high half first: the byte 0xA7 gives "a7", or "A7" when upper is set.
std::string hex(const unsigned char* data, size_t size, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Gives 32 bytes of output, so 64 hexadecimal digits. The salt is used as the bytes of the text
// passed in, which here is the hex salt itself.
std::string pbkdf2(const std::string& secret, const std::string& salt, int iterations) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          int(salt.size()), iterations, EVP_sha256(), sizeof out, out) != 1)
        return "";
    return hex(out, sizeof out);
}
} // namespace

std::string Credentials::randomHex(int bytes) {
    std::vector<unsigned char> buffer(static_cast<size_t>(bytes));
    if (RAND_bytes(buffer.data(), bytes) != 1)
        return "";
    return hex(buffer.data(), buffer.size());
}

std::string Credentials::hashPassword(const std::string& clientDigest) {
    const std::string salt = randomHex(16);
    if (salt.empty())
        return "";
    const std::string hash = pbkdf2(clientDigest, salt, kIterations);
    if (hash.empty())
        return "";
    // With kIterations at 100000 this reads "pbkdf2-sha256$100000$", then 32 salt digits, "$" and
    // 64 hash digits.
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + salt + "$" + hash;
}

bool Credentials::verifyPassword(const std::string& clientDigest, const std::string& stored) {
    // pbkdf2-sha256$ITERATIONS$SALT$HASH
    const auto a = stored.find('$');
    const auto b = stored.find('$', a + 1);
    const auto c = stored.find('$', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos ||
        stored.substr(0, a) != "pbkdf2-sha256")
        return false;
    // The count comes from the stored text, so a hash kept with another count still verifies; atoi
    // gives 0 for a non-number, which is refused.
    const int iterations = std::atoi(stored.substr(a + 1, b - a - 1).c_str());
    if (iterations <= 0)
        return false;
    const std::string expected = stored.substr(c + 1);
    const std::string actual = pbkdf2(clientDigest, stored.substr(b + 1, c - b - 1), iterations);
    // The size check comes first because CRYPTO_memcmp compares one fixed length; an empty result
    // means PBKDF2 failed.
    return !actual.empty() && actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
}

std::string Credentials::newIdentity() {
    unsigned char buffer[16];
    if (RAND_bytes(buffer, sizeof buffer) != 1)
        return "";
    return hex(buffer, sizeof buffer, true);
}

std::string Credentials::newCheckCode() {
    unsigned char buffer[4];
    if (RAND_bytes(buffer, sizeof buffer) != 1)
        return "";
    const uint32_t n =
        (uint32_t(buffer[0]) << 24 | uint32_t(buffer[1]) << 16 | uint32_t(buffer[2]) << 8 | buffer[3]) % 1000000u;
    char code[8];
    std::snprintf(code, sizeof code, "%06u", n);
    return code;
}

std::string Credentials::digest(const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), out, &size, EVP_sha256(), nullptr) != 1)
        return "";
    return hex(out, size);
}

} // namespace morvane::service
