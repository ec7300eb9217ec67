#pragma once
#include "platform/Http.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// Told of the partner picture-recognition outcome, on the run loop.
class PartnerLookupDelegate {
public:
    virtual ~PartnerLookupDelegate() = default;
    // The partner recognised the picture: its identifier.
    virtual void shangjieFinish(const std::string& identifier) = 0;
    // No connection, a time-out, or a reply without an identifier.
    virtual void shangjieError() = 0;
};

// The content the service keeps for a recognised picture.
struct PartnerContent {
    int type = 0; // 1: barcode digits; anything else: two-dimensional content
    std::string content;
};

// The partner lookup as the scan engine uses it: send a small grey JPEG to the partner
// (ShangjieSDK), hear back an identifier, then fetch the content the service keeps for
// it. A test puts its own into the facility table.
class PartnerLookup {
public:
    virtual ~PartnerLookup() = default;
    virtual void sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<PartnerLookupDelegate> delegate) = 0;
    // The content for an identifier, or nothing; `done` runs on the run loop.
    virtual void contentForIdentifier(const std::string& identifier,
                                      std::function<void(std::optional<PartnerContent>)> done) = 0;

    // The client's partner lookup: the facility table's, else (made once) the one that
    // asks the partner server and the service.
    static PartnerLookup& current();

    // The service path of the content lookup, the identifier percent-escaped.
    static std::string contentPath(const std::string& identifier);
    // The content in the service's reply ({"result", "type", "content"}), or nothing when
    // the request failed, the reply is no JSON object or "result" is not true.
    static std::optional<PartnerContent> contentFromReply(const HttpResponse& reply);
};

} // namespace morvane
