/*
 * Posts a payment order to the http(s) address in the "alipayStandIn" setting and passes on the
 * return address the service answers with. Without a valid address, the payment application counts
 * as not installed.
 */
#include "platform/linux/LinuxAlipay.h"

#include "platform/Environment.h"
#include "platform/Text.h"

namespace morvane {

std::string LinuxAlipay::standIn() {
    const std::string address = text::trimWhitespace(env().settings().get("alipayStandIn"));
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        return "";
    return address;
}

bool LinuxAlipay::isInstalled() {
    return !standIn().empty();
}

int LinuxAlipay::payOrder(const std::string& order, const std::string& scheme,
                          std::function<void(const std::string& url)> returned) {
    if (order.empty())
        return kSignatureError;
    const std::string address = standIn();
    if (address.empty())
        return kNotInstalled;
    HttpRequest request;
    request.method = "POST";
    // The scheme is added to an existing query with & or starts a new one with ?.
    request.url = address + (address.find('?') == std::string::npos ? "?" : "&") + "scheme=" + text::encodeURL(scheme);
    request.body = order;
    request.contentType = "text/plain; charset=utf-8";
    request.maxBodyBytes = 64 * 1024;
    env().http().send(std::move(request), [returned = std::move(returned), scheme](HttpResponse response) {
        // Only an address of the client's own scheme comes back: anything else the
        // stand-in says is not a return.
        const std::string url = text::trimWhitespace(response.body);
        if (response.ok() && url.rfind(scheme + "://", 0) == 0 && returned)
            returned(url);
    });
    // Returns at once; an accepted answer arrives later through returned.
    return kHandedOver;
}

} // namespace morvane
