/*
 * Parses and builds the "safepay" return address. fromURL checks the host, splits the query on "&"
 * and "=" with percent-decoding, requires an integer resultStatus, then copies memo, result, sign
 * and the three web keys. toURL writes the same fields back URL-encoded, adding only the web keys
 * that are present.
 */
#include "shop/PaymentResult.h"

#include "platform/Text.h"

#include <charconv>

namespace morvane {

namespace {
const char* const kWebKeys[] = {"goods_id", "order_id", "user_login_state"};
}

std::optional<PaymentResult> PaymentResult::fromURL(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos)
        return std::nullopt;
    const size_t hostStart = sep + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart) != "safepay")
        return std::nullopt;
    const size_t q = url.find('?', hostStart);
    if (q == std::string::npos)
        return std::nullopt;
    std::map<std::string, std::string> values;
    // The query ends at the first "#" after the "?", or at the end of the address.
    const std::string query =
        url.substr(q + 1, url.find('#', q) == std::string::npos ? std::string::npos : url.find('#', q) - q - 1);
    size_t start = 0;
    while (start <= query.size()) {
        const size_t amp = query.find('&', start);
        const std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = pair.find('=');
        // A pair without "=" is skipped, a value that fails to decode is dropped, and a repeated
        // key keeps its last value.
        if (eq != std::string::npos)
            if (auto value = text::percentDecode(pair.substr(eq + 1)))
                values[pair.substr(0, eq)] = *value;
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    auto status = values.find("resultStatus");
    PaymentResult r;
    // from_chars only needs a leading integer: "9000abc" gives 9000, while "" or "x" rejects the
    // whole address.
    if (status == values.end() ||
        std::from_chars(status->second.data(), status->second.data() + status->second.size(), r.statusCode).ec !=
            std::errc())
        return std::nullopt;
    // Missing keys become empty strings through operator[].
    r.statusMessage = values["memo"];
    r.resultString = values["result"];
    r.signString = values["sign"];
    for (const char* key : kWebKeys)
        if (auto it = values.find(key); it != values.end())
            r.webResult[key] = it->second;
    return r;
}

std::string PaymentResult::toURL(const std::string& scheme) const {
    std::string url = scheme + "://safepay/?resultStatus=" + std::to_string(statusCode) +
                      "&memo=" + text::encodeURL(statusMessage) + "&result=" + text::encodeURL(resultString) +
                      "&sign=" + text::encodeURL(signString);
    for (const char* key : kWebKeys)
        if (auto it = webResult.find(key); it != webResult.end())
            url += std::string("&") + key + "=" + text::encodeURL(it->second);
    return url;
}

} // namespace morvane
