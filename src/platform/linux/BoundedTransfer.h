#pragma once
#include "platform/Http.h"

#include <string>

namespace morvane {

// One blocking request from an origin ("http(s)://host[:port]") to a target
// ("/path?query"), bounded as a whole: by the request's deadline however the service
// trickles its reply (httplib alone bounds each read, not the request), by its largest
// reply (refused as soon as it says or turns out to be longer), and by its cancel token.
// The reply body goes into `response.body`, or into the request's file as it arrives; a
// failed request leaves no file and no body, and its error says what happened.
void boundedTransfer(const HttpRequest& request, const std::string& origin, const std::string& target,
                     HttpResponse& response);
// The same for a request's absolute address; a malformed address fails with its reason.
HttpResponse boundedTransfer(const HttpRequest& request);

} // namespace morvane
