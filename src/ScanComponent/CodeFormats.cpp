// The format set of the readers and the code type of each format.
#include "ScanComponent/CodeFormats.h"

#include "platform/Environment.h"
#include "platform/Settings.h"

namespace morvane {

bool CodeFormats::everyFormat() {
    return !Environment::hasCurrent() || env().settings().get("scanFormats") != "original";
}

bool CodeFormats::isLinear(const std::string& format) {
    static const char* const linear[] = {"EAN-13", "EAN-8",   "UPC-A", "UPC-E",   "Code128",        "Code39",
                                         "Code93", "Codabar", "ITF",   "DataBar", "DataBarExpanded"};
    for (const char* name : linear)
        if (format == name)
            return true;
    return false;
}

std::string CodeFormats::codeType(const std::string& format) {
    return isLinear(format) ? "onedcode" : "qrcode";
}

} // namespace morvane
