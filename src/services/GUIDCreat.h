#pragma once
#include <string>

namespace morvane {

class GUIDCreat {
public:
    // A fresh random (version 4) UUID, upper-case 8-4-4-4-12.
    static std::string stringWithUUID();
    // The device identifier: created once per home, stored under "本机guid" at once.
    static std::string guid();

    static constexpr const char* kKey = "本机guid";
};

} // namespace morvane
