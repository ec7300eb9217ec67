#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane::service {

// The editable codes the service holds: identifier -> content dictionary, in the
// service's SQLite file. A code exists once it is seeded; a save only replaces the
// content of a code that exists.
class DoviStore {
public:
    static std::unique_ptr<DoviStore> open(const std::filesystem::path& file);

    // Adds the codes of `codes` ({identifier: dictionary}) that are not held yet.
    bool seed(const nlohmann::json& codes);
    // The content of a code, nothing for an unknown identifier.
    std::optional<nlohmann::json> content(const std::string& uuid);
    // Replaces the content of the code named by the dictionary's "uuid"; false (and
    // nothing changed) when the dictionary names no known code.
    bool save(const nlohmann::json& dictionary);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
