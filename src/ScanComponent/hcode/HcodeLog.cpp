/*
 * Keeps a fixed-size, numbered text log of library messages.
 */
#include "ScanComponent/hcode/HcodeLog.h"

#include <cstdio>
#include <cstring>

namespace morvane::hcode {

void HcodeLog::reset() {
    std::snprintf(buffer_.data(), buffer_.size(), "OK!\r\n");
    used_ = std::strlen(buffer_.data());
    number_ = 0;
}

void HcodeLog::add(const char* format) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, number_ + 1);
    // n does not count the terminator, so the strict check leaves room for it. A dropped line
    // leaves number_ unchanged, so the next line takes that number.
    if (n <= 0 || used_ + static_cast<size_t>(n) >= buffer_.size())
        return;
    ++number_;
    std::memcpy(buffer_.data() + used_, line, static_cast<size_t>(n) + 1);
    used_ += static_cast<size_t>(n);
}

bool HcodeLog::has(const char* format) const {
    // The message text after the "%d" number.
    const char* tail = std::strstr(format, "%d");
    // A format without %d never matches.
    return tail && std::strstr(buffer_.data(), tail + 2) != nullptr;
}

} // namespace morvane::hcode
