#pragma once
#include <optional>
#include <string>

namespace morvane {

// The two cache extensions: "mainext" names the cache in use, "secondext" the spare.
// They suffix the rule and resource-index tables and name the folder "wap" + extension.
// Only the client's own extensions ("" and "tmp") are ever formatted into a table name.
class CacheExtension {
public:
    static constexpr const char* kMainKey = "mainext";
    static constexpr const char* kSecondKey = "secondext";

    static bool isAllowed(const std::string& ext) { return ext.empty() || ext == "tmp"; }
    // base + ext when ext is allowed; nothing otherwise.
    static std::optional<std::string> table(const std::string& base, const std::string& ext) {
        if (!isAllowed(ext))
            return std::nullopt;
        return base + ext;
    }
    // The stored extension; "" when none is stored.
    static std::string main();
    static std::string second();
};

} // namespace morvane
