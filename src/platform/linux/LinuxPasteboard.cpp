/*
 * Stores the pasteboard as one file, replaced atomically with mode 0600 on every set and read back
 * whole.
 */
#include "platform/linux/LinuxPasteboard.h"

#include "platform/FileUtil.h"

namespace morvane {

void LinuxPasteboard::setString(const std::string& text) {
    writeFileAtomic(file_, text, 0600);
}

std::optional<std::string> LinuxPasteboard::string() const {
    return readFile(file_);
}

} // namespace morvane
