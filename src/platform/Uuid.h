#pragma once
#include <string>

namespace morvane {

// A fresh random (version 4) UUID from the system's random source, upper-case
// hexadecimal 8-4-4-4-12.
std::string randomUuid();

// `bytes` fresh random bytes from the same source, as lower-case hexadecimal.
std::string randomHex(size_t bytes);

} // namespace morvane
