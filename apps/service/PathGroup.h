#pragma once

namespace httplib {
class Server;
}

namespace morvane::service {

// One family of service paths (accounts, sync, shop...) with the store it owns. The
// service mounts every group on its server once, before it binds.
class PathGroup {
public:
    virtual ~PathGroup() = default;
    virtual void mount(httplib::Server& server) = 0;
};

} // namespace morvane::service
