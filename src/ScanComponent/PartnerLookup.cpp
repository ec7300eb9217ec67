/*
 * Supplies the partner lookup. current() fills the facility table's entry with
 * ServicePartnerLookup on first use and keeps it, so an entry already there, such as a test's, is
 * used as it stands. The service version hands the picture to the shared ShangjieSDK client. It
 * fetches the content over HTTP and reads the reply through contentFromReply.
 */
#include "ScanComponent/PartnerLookup.h"

#include "ScanComponent/ShangjieSDK.h"
#include "platform/Environment.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {

constexpr int kContentTimeoutMs = 15000;
constexpr int64_t kMaxContentReplyBytes = 1024 * 1024;

// The partner client for the picture, the service for the content behind it.
class ServicePartnerLookup : public PartnerLookup {
public:
    void sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<PartnerLookupDelegate> delegate) override {
        ShangjieSDK::sharedShangjie()->sendWithImageData(std::move(jpeg), std::move(delegate));
    }
    void contentForIdentifier(const std::string& identifier,
                              std::function<void(std::optional<PartnerContent>)> done) override {
        HttpRequest request;
        request.url = env().settings().serviceBase() + contentPath(identifier);
        request.timeoutMs = kContentTimeoutMs;
        request.maxBodyBytes = kMaxContentReplyBytes;
        env().http().send(std::move(request),
                          [done = std::move(done)](HttpResponse reply) { done(contentFromReply(reply)); });
    }
};

} // namespace

PartnerLookup& PartnerLookup::current() {
    auto& entry = env().facilities().partnerLookup;
    if (!entry)
        entry = std::make_shared<ServicePartnerLookup>();
    return *entry;
}

std::string PartnerLookup::contentPath(const std::string& identifier) {
    // The identifier comes from the partner: escaped, it cannot add parameters to the
    // query or end the request line.
    return "/loganal/coop/findInstreetContent.action?instreetid=" + text::encodeURL(identifier);
}

std::optional<PartnerContent> PartnerLookup::contentFromReply(const HttpResponse& reply) {
    if (!reply.ok())
        return std::nullopt;
    // Parses without exceptions: malformed text gives a discarded value, which is not an object,
    // so the reply ends here as nothing.
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (!body.is_object())
        return std::nullopt;
    const auto result = body.find("result");
    // Only a JSON true or the number 1 is accepted; the string "true" or the number 0 is not.
    if (result == body.end() || !(*result == true || *result == 1))
        return std::nullopt;
    PartnerContent content;
    // Fields of the wrong type keep their defaults, so {"result":1,"type":"1"} gives type 0 and
    // empty content.
    if (auto type = body.find("type"); type != body.end() && type->is_number_integer())
        content.type = type->get<int>();
    if (auto text = body.find("content"); text != body.end() && text->is_string())
        content.content = text->get<std::string>();
    return content;
}

} // namespace morvane
