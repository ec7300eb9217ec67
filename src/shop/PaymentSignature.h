#pragma once
#include <optional>
#include <string>

namespace morvane {

// RSA signatures with SHA-1 and PKCS#1 v1.5 padding over payment strings, through
// OpenSSL's libcrypto. Keys are PEM text; a bare Base64 body (as the shop server sends
// it) is wrapped into PEM first. No key is built in.
class PaymentSignature {
public:
    // The signature of `text`, as Base64 with every byte other than an ASCII letter or
    // digit written "%XX" (upper-case hexadecimal); nothing when the key is missing,
    // malformed or not an RSA private key.
    static std::optional<std::string> sign(const std::string& text, const std::string& privateKey);
    // Whether `signature` (Base64) is the signature of `text` under `publicKey`; false
    // for a malformed key or signature.
    static bool verify(const std::string& text, const std::string& signature, const std::string& publicKey);

    // `key` as PEM: PEM text stays as it is; a bare Base64 body is wrapped in
    // "PRIVATE KEY" (PKCS#8) or "PUBLIC KEY" marker lines. "" stays "".
    static std::string pem(const std::string& key, bool isPrivate);
    // Every byte other than an ASCII letter or digit as "%XX".
    static std::string escapeSignature(const std::string& base64);
};

} // namespace morvane
