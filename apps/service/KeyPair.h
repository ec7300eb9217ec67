#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace morvane::service {

// An RSA key pair read from a PEM private key file (the service builds in no key).
struct KeyPair {
    std::string privatePem;
    std::string publicPem;

    // The pair of the key in `file`; nothing when it is missing or not an RSA private key.
    static std::optional<KeyPair> load(const std::filesystem::path& file);
    // The Base64 body of a PEM text, without its marker lines (as the shop answer sends keys).
    static std::string body(const std::string& pem);
};

} // namespace morvane::service
