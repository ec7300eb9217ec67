#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace morvane {

// The shared database "MorvaneQr.sqlite" in the documents directory (copied from the
// resource template the first time it is missing) and the read-only template itself.
// Both connections are opened on first use and kept for the life of the client.
class DB {
public:
    static std::optional<std::filesystem::path> DBPathForDocument();
    static std::shared_ptr<Database> open();
    // The connection a copy or import job hands in (kept alive by that caller for the
    // call), else the shared one.
    static std::shared_ptr<Database> openOr(Database* given);
    static void close();
    static std::shared_ptr<Database> openForRes();
    static void closeForRes();

    static constexpr const char* kFileName = "MorvaneQr.sqlite";
};

// The per-user database documents/user/<UserID>/morvane_user.sqlite, UserID read from
// the preferences when it is opened. Closed at login and logout.
class UserDB {
public:
    static std::shared_ptr<Database> open();
    static void close();

    static constexpr const char* kFileName = "morvane_user.sqlite";
};

// Copies a template file to `target` unless it exists; false when that fails.
bool copyTemplateIfMissing(const std::filesystem::path& templ, const std::filesystem::path& target);

} // namespace morvane
