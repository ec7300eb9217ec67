#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// Where the client keeps its data and finds its resources.
// Home: --home, else $MORVANEQR_HOME, else $XDG_DATA_HOME/morvaneqr (~/.local/share/morvaneqr).
// Resources: $MORVANEQR_RESOURCES, else ./resources next to the executable (build tree),
// else ../share/morvaneqr relative to it (installed).
struct Paths {
    std::filesystem::path home;
    std::filesystem::path documents; // home/Documents
    std::filesystem::path resources;

    std::filesystem::path preferencesFile() const { return home / "Preferences.plist"; }
    std::filesystem::path resource(const std::string& name) const { return resources / name; }

    static Paths resolve(const std::optional<std::string>& homeFlag = std::nullopt);
    static Paths at(const std::filesystem::path& home, const std::filesystem::path& resources);
    static std::filesystem::path defaultHome();
    static std::filesystem::path defaultResources();
    static std::filesystem::path executableDir();

    // Creates home and documents; false when they cannot be created.
    bool ensure() const;
};

} // namespace morvane
