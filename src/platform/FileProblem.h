#pragma once
#include <filesystem>
#include <string>

namespace morvane {

// Why a file cannot be read, as a user is told it: "no such file", "permission denied",
// "it is a folder"...; empty when it can be opened for reading.
std::string readProblem(const std::filesystem::path& path);

// Why a file cannot be written where it is named: its folder is missing or not a folder,
// or writing there is not permitted; empty when nothing stands in the way. Folders are
// never created for it.
std::string writeProblem(const std::filesystem::path& path);

} // namespace morvane
