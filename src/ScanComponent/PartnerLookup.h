#pragma once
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

// The partner lookup as the scan engine uses it: send a small grey JPEG, hear back an
// identifier, then fetch the content behind it. The real client is installed with
// setShared(); until then every request fails (on the run loop).
class PartnerLookup {
public:
    virtual ~PartnerLookup() = default;
    virtual void sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<PartnerLookupDelegate> delegate) = 0;
    // The content for an identifier, or nothing; `done` runs on the run loop.
    virtual void contentForIdentifier(const std::string& identifier,
                                      std::function<void(std::optional<PartnerContent>)> done) = 0;

    static PartnerLookup& shared();
    static void setShared(std::shared_ptr<PartnerLookup> lookup);
};

} // namespace morvane
