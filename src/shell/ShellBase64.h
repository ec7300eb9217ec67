#pragma once
#include <openssl/evp.h>
#include <string>

namespace morvane {

// Bytes as Base64 text, the way the shell hands pictures to the browser in its state.
inline std::string shellBase64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

} // namespace morvane
