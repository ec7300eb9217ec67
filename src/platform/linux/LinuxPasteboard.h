#pragma once
#include "platform/Pasteboard.h"

#include <filesystem>

namespace morvane {

// The client's pasteboard is a text file in its home (mode 0600), so that a copy made
// by one command is still there for the next one and for scripts.
class LinuxPasteboard : public Pasteboard {
public:
    explicit LinuxPasteboard(std::filesystem::path file) : file_(std::move(file)) {}
    void setString(const std::string& text) override;
    std::optional<std::string> string() const override;

private:
    std::filesystem::path file_;
};

} // namespace morvane
