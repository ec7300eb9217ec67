#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace morvane {

// Whole-file reads and writes. Writes go to a temporary file in the same folder that
// is then renamed over the target, so a reader never sees half a file.
std::optional<std::string> readFile(const std::filesystem::path& path);
bool writeFileAtomic(const std::filesystem::path& path, const std::string& bytes, unsigned mode = 0644);
// Moves a damaged file aside as "<name>.corrupt-<time>" (seconds since the epoch, with
// "-2", "-3"... when that name is taken), so that nothing the user had is deleted. The new
// path, or nothing when the rename failed.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);
// The name of such a temporary file for `path`: unique among the threads of this process
// and the processes running at once ("<path>.tmp<pid>-<n>").
std::filesystem::path temporarySibling(const std::filesystem::path& path);

// `base`/`relative` normalised, or nothing when the result would leave `base`
// (an absolute `relative`, "..", or a symbolic link inside `base` pointing out of it).
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& base, const std::string& relative);

} // namespace morvane
