/*
 * Signs and verifies payment texts with RSA and SHA-1 through OpenSSL. A key may be full PEM or a
 * bare Base64 body, which pem wraps; readKey loads it and accepts only RSA. sign returns a Base64
 * signature percent-encoded for an address. On each OpenSSL failure the error queue is cleared and
 * the result is nullopt or false.
 */
#include "shop/PaymentSignature.h"

#include "platform/Text.h"

#include <cctype>
#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <vector>

namespace morvane {

namespace {
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Key readKey(const std::string& pemText, bool isPrivate) {
    Key none(nullptr, EVP_PKEY_free);
    if (pemText.empty())
        return none;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pemText.data(), int(pemText.size())), BIO_free);
    if (!bio)
        return none;
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    ERR_clear_error(); // a failed read leaves its reasons on the thread's error queue
    // A key that parses but is not RSA is freed here and reported as none.
    if (key && EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return Key(key, EVP_PKEY_free);
}

} // namespace

std::string PaymentSignature::pem(const std::string& key, bool isPrivate) {
    if (key.empty() || key.find("-----BEGIN") != std::string::npos)
        return key;
    std::string body;
    for (char c : key)
        if (!std::isspace(static_cast<unsigned char>(c)))
            body += c;
    const std::string label = isPrivate ? "PRIVATE KEY" : "PUBLIC KEY";
    std::string out = "-----BEGIN " + label + "-----\n";
    // The bare body has all whitespace removed and is cut into 64-character lines, so a
    // 100-character body gives lines of 64 and 36.
    for (size_t i = 0; i < body.size(); i += 64)
        out += body.substr(i, 64) + "\n";
    return out + "-----END " + label + "-----\n";
}

std::string PaymentSignature::escapeSignature(const std::string& base64Text) {
    // Only ASCII letters and digits pass unencoded, so the Base64 characters "+", "/" and "="
    // become percent escapes.
    return text::percentEncode(base64Text, [](unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; });
}

std::optional<std::string> PaymentSignature::sign(const std::string& text, const std::string& privateKey) {
    Key key = readKey(pem(privateKey, true), true);
    if (!key)
        return std::nullopt;
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    // The first EVP_DigestSign, given a null buffer, only reports the signature size; the second
    // call fills the buffer.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()), text.size()) !=
            1) {
        ERR_clear_error();
        return std::nullopt;
    }
    std::vector<unsigned char> signature(size);
    if (EVP_DigestSign(ctx.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    // The second call may report fewer bytes than the first estimate, so the buffer is cut to the
    // actual length.
    signature.resize(size);
    return escapeSignature(
        text::base64(std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size())));
}

bool PaymentSignature::verify(const std::string& text, const std::string& signature, const std::string& publicKey) {
    Key key = readKey(pem(publicKey, false), false);
    // Here the signature is taken as plain Base64, not in the percent-escaped form that sign
    // returns.
    const auto bytes = text::unbase64(signature);
    if (!key || !bytes)
        return false;
    Context ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    // The queue is cleared on both outcomes, since a failed check also leaves its reasons on it.
    ERR_clear_error();
    return ok;
}

} // namespace morvane
