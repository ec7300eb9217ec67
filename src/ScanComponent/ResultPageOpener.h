#pragma once
#include <functional>
#include <string>

namespace morvane {

// How a capture screen hands a code on: the owner opens the result page with this code
// type ("qrcode" or "onedcode") and text; isNoAuto marks a typed entry.
using ResultPageOpener = std::function<void(const std::string& codeType, const std::string& scanResult, bool isNoAuto)>;

} // namespace morvane
