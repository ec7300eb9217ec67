// libFuzzer target for the change set an update delivers (JSON): any text gives a change
// set or a refusal with its reason, never a crash.
#include "update/ChangeSet.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto set = morvane::ChangeSet::parse(text, &error);
    if (!set) {
        if (error.empty())
            std::abort(); // a refusal says why
        return 0;
    }
    size_t total = 0;
    for (const auto& resource : set->baseResList)
        total += resource.address().size();
    return total == static_cast<size_t>(-1);
}
