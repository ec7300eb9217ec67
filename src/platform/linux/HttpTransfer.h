#pragma once
#include "platform/Http.h"

namespace morvane {

// The boundary between the HTTP facility and its transfer module (libmorvane-http.so,
// which carries cpp-httplib and OpenSSL): one blocking request from an origin
// ("http(s)://host[:port]") and a target ("/path?query"), bounded by the request's timeout.
using HttpTransferFunction = void (*)(const HttpRequest* request, const char* origin, const char* target,
                                      HttpResponse* response);
inline constexpr const char* kHttpModuleName = "libmorvane-http.so";
inline constexpr const char* kHttpTransferSymbol = "morvaneHttpTransfer";

} // namespace morvane
