#pragma once
#include <array>
#include <string>

namespace morvane::hcode {

// The library's numbered message log: 2048 bytes, "OK!\r\n" after a reset, then one
// numbered line per message. Lines that no longer fit are dropped.
class HcodeLog {
public:
    static constexpr const char* kMemory = "%d: memory not enough!\r\n";
    static constexpr const char* kNotFound = "%d: barcode not found in image!\r\n";
    static constexpr const char* kDecodeFailed = "%d: fail to decode gray image!\r\n";
    static constexpr const char* kNoBorder = "%d: not found barcode border!\r\n";
    static constexpr const char* kNotSeparated = "%d: fail to separate barcode!\r\n";
    static constexpr const char* kSizeError = "%d: barcode size error!\r\n";
    static constexpr const char* kSizeLimit = "%d: barcode width or height exceeds its limit!\r\n";
    static constexpr const char* kCorrectFailed = "%d: fail to correct error!\r\n";

    HcodeLog() { reset(); }
    void reset();
    // Appends a message (one of the formats above) with the next running number.
    void add(const char* format);
    const char* text() const { return buffer_.data(); }
    // Whether the log holds the message, whatever its number.
    bool has(const char* format) const;

private:
    std::array<char, 2048> buffer_{};
    size_t used_ = 0;
    int number_ = 0;
};

} // namespace morvane::hcode
