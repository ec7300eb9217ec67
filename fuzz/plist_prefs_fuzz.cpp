// libFuzzer target for the property-list reader (XML and binary preference files): any
// bytes give a value or nothing, and what the writer makes of a value reads back.
#include "platform/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto value = morvane::parsePropertyList(bytes);
    if (!value)
        return 0;
    const std::string xml = morvane::toPropertyListXml(*value);
    if (!xml.empty() && !morvane::parsePropertyList(xml))
        std::abort(); // the writer's own output must read back
    return 0;
}
