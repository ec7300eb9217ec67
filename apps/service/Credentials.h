#pragma once
#include <string>

namespace morvane::service {

// The service's secrets: the slow salted hash of the password digest a client sends,
// the identities a login hands out and the check codes of password recovery.
class Credentials {
public:
    static constexpr int kIterations = 100000;

    // "pbkdf2-sha256$ITERATIONS$SALT$HASH" (hexadecimal) of the client's password digest,
    // with a fresh random salt; "" when OpenSSL fails.
    static std::string hashPassword(const std::string& clientDigest);
    // Whether the digest matches a stored hash (compared in constant time).
    static bool verifyPassword(const std::string& clientDigest, const std::string& stored);
    // A new random identity for a login: 32 upper-case hexadecimal digits.
    static std::string newIdentity();
    // A new six-digit check code.
    static std::string newCheckCode();
    // The SHA-256 of a text, hexadecimal: how identities and codes are kept.
    static std::string digest(const std::string& text);
    // `bytes` random bytes as lower-case hexadecimal; "" when the random source fails.
    static std::string randomHex(int bytes);
};

} // namespace morvane::service
