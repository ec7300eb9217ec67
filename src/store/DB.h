#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace morvane {

// The shared database "MorvaneQr.sqlite" in the documents directory (copied from the
// resource template the first time it is missing) and the read-only template itself.
// Both connections are opened on first use and kept for the life of the client. The
// shared file is checked once per run before its first use; a damaged one is moved aside
// and made again from the template, and the install's version key is removed so that the
// launch decision installs the rules, pages and messages again.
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
// the preferences when it is opened. Closed at login and logout. A damaged file is moved
// aside and the store starts empty (the next sync fills it again).
class UserDB {
public:
    static std::shared_ptr<Database> open();
    // The database of the user `userId` (a checked folder name), made from the template
    // when missing, opened on its own connection: the login prepares the new user's store
    // through it before it switches. Nothing when the file cannot be made or opened.
    static std::shared_ptr<Database> openFor(const std::string& userId);
    static void close();

    static constexpr const char* kFileName = "morvane_user.sqlite";
};

// Copies a template file to `target` unless it exists; false when that fails.
bool copyTemplateIfMissing(const std::filesystem::path& templ, const std::filesystem::path& target);

// Makes sure `target` is a sound database made from `templ`: a missing file is copied
// from the template; a file that is not a database or is damaged (Database::damage) is
// moved aside as "NAME.corrupt-<time>", with one warning, and copied again. Nothing is
// deleted.
enum class StoreFile { Sound, Rebuilt, Unusable };
StoreFile soundDatabaseFile(const std::filesystem::path& templ, const std::filesystem::path& target);

} // namespace morvane
