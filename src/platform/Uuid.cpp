/*
 * Turns random bytes from getrandom into hexadecimal text: plain lower-case for randomHex, and the
 * version 4 UUID layout for randomUuid.
 */
#include "platform/Uuid.h"

#include <random>
#include <sys/random.h>

namespace morvane {

namespace {
void fillRandom(unsigned char* b, size_t n) {
    // A short or failed read (-1) refills every byte from std::random_device.
    if (getrandom(b, n, 0) != static_cast<ssize_t>(n)) {
        std::random_device rd;
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<unsigned char>(rd());
    }
}
} // namespace

std::string randomHex(size_t bytes) {
    std::string b(bytes, '\0');
    fillRandom(reinterpret_cast<unsigned char*>(b.data()), bytes);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string randomUuid() {
    unsigned char b[16];
    fillRandom(b, sizeof b);
    // These set version nibble 4 and variant bits 10: 0xA7 at byte 6 becomes 0x47, and 0xFF at
    // byte 8 becomes 0xBF.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 groups.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}

} // namespace morvane
