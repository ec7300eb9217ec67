/*
 * Loads an RSA private key from a PEM file with OpenSSL and writes it back out as a matching PEM
 * pair. Both halves come from the one parsed key, so the public key always belongs to the private
 * one. body strips the PEM armour for replies that carry bare Base64.
 */
#include "KeyPair.h"

#include <fstream>
#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sstream>

namespace morvane::service {

std::optional<KeyPair> KeyPair::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // A failed parse leaves errors queued in OpenSSL; clearing them keeps them from surfacing in
    // later, unrelated OpenSSL calls.
    ERR_clear_error();
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> priv(BIO_new(BIO_s_mem()), BIO_free);
    // Both are written again in PKCS#8 / SubjectPublicKeyInfo form, whatever the file held.
    if (!out || !priv || PEM_write_bio_PUBKEY(out.get(), key.get()) != 1 ||
        PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    auto read = [](BIO* b) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(b, &data);
        // Copies the memory buffer's bytes; a non-positive size yields an empty string.
        return std::string(data, size_t(size > 0 ? size : 0));
    };
    return KeyPair{read(priv.get()), read(out.get())};
}

std::string KeyPair::body(const std::string& pem) {
    std::string out;
    std::istringstream lines(pem);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("-----", 0) != 0)
            out += line;
    return out;
}

} // namespace morvane::service
