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

std::string CodeFormats::ean13Form(const std::string& format, const std::string& d) {
    if (format == "UPC-A" && d.size() == 12)
        return "0" + d;
    if (format != "UPC-E" || d.size() != 8)
        return d;
    // Number system, six digits, check digit; the last of the six says where the zeros go.
    const std::string n = d.substr(0, 1), s = d.substr(1, 6), check = d.substr(7, 1);
    std::string upca;
    switch (s[5]) {
    case '0':
    case '1':
    case '2':
        upca = n + s.substr(0, 2) + s[5] + "0000" + s.substr(2, 3);
        break;
    case '3':
        upca = n + s.substr(0, 3) + "00000" + s.substr(3, 2);
        break;
    case '4':
        upca = n + s.substr(0, 4) + "00000" + s.substr(4, 1);
        break;
    default:
        upca = n + s.substr(0, 5) + "0000" + s[5];
        break;
    }
    return "0" + upca + check;
}

} // namespace morvane
