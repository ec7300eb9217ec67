#include "ScanComponent/PartnerLookup.h"

#include "platform/Environment.h"

namespace morvane {

namespace {

// Stands in while no partner client is installed: nothing is ever recognised.
class UnavailablePartnerLookup : public PartnerLookup {
public:
    void sendWithImageData(std::vector<uint8_t>, std::weak_ptr<PartnerLookupDelegate> delegate) override {
        env().loop().post([delegate] {
            if (auto d = delegate.lock())
                d->shangjieError();
        });
    }
    void contentForIdentifier(const std::string&, std::function<void(std::optional<PartnerContent>)> done) override {
        env().loop().post([done = std::move(done)] { done(std::nullopt); });
    }
};

struct SharedLookup {
    std::shared_ptr<PartnerLookup> lookup = std::make_shared<UnavailablePartnerLookup>();
};

} // namespace

PartnerLookup& PartnerLookup::shared() {
    return *env().service<SharedLookup>().lookup;
}

void PartnerLookup::setShared(std::shared_ptr<PartnerLookup> lookup) {
    env().service<SharedLookup>().lookup = lookup ? std::move(lookup) : std::make_shared<UnavailablePartnerLookup>();
}

} // namespace morvane
