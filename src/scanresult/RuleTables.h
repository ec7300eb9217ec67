#pragma once
#include "store/Database.h"

#include <memory>
#include <optional>
#include <string>

namespace morvane::ruletables {

// The shared connection, or the one given.
std::shared_ptr<Database> connection(Database* given);

// base + ext for an allowed cache extension; nothing otherwise.
std::optional<std::string> table(const char* base, const std::string& ext);

} // namespace morvane::ruletables
