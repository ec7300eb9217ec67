#pragma once
#include "PartnerContentStore.h"
#include "PathGroup.h"

#include <memory>
#include <string>

namespace morvane::service {

// The image-recognition paths: "/loganal/coop/instreet/params.action" tells clients where
// the partner server listens ({"host", "port", "uid"}; 404 while none is configured),
// "/loganal/coop/findInstreetContent.action?instreetid=ID" gives the content behind a
// recognised picture ({"result", "type", "content"}), and the operator's
// "/admin/partner/content" (instreetid, type, content; loopback peers only) sets it.
class PartnerPaths : public PathGroup {
public:
    struct Partner {
        std::string host = "127.0.0.1";
        int port = 0; // 0: no partner server is announced
        std::string uid;
    };
    PartnerPaths(Partner partner, std::unique_ptr<PartnerContentStore> store)
        : partner_(std::move(partner)), store_(std::move(store)) {}
    void mount(httplib::Server& server) override;

private:
    Partner partner_;
    std::unique_ptr<PartnerContentStore> store_;
};

} // namespace morvane::service
