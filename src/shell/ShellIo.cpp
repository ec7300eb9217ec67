/*
 * Helpers for shell requests and replies: typed JSON field readers with fallbacks, a refusal
 * reply, and Base64 encoding.
 */
#include "shell/ShellIo.h"

#include <openssl/evp.h>

namespace morvane::shellio {

int intOf(const nlohmann::json& in, const char* key, int fallback) {
    auto it = in.find(key);
    return it != in.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string textOf(const nlohmann::json& in, const char* key) {
    auto it = in.find(key);
    return it != in.end() && it->is_string() ? it->get<std::string>() : "";
}

nlohmann::json refused(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

std::string base64(const std::string& bytes) {
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a NUL, so 5 bytes need
    // 8+1; the resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

} // namespace morvane::shellio
