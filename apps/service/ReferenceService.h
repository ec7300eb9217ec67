#pragma once
#include "DoviStore.h"
#include "PathGroup.h"
#include "ReportStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace morvane::service {

// The reference HTTP service: the update check, the change set and the resource files
// from a rule-set folder, the client version check from the rule set's "updateInfo",
// the statistics reports, recorded in the service's SQLite file, and the editable codes
// kept there (their content page and the save of an edit).
class ReferenceService {
public:
    static constexpr size_t kMaxBody = 10 * 1024 * 1024;

    ReferenceService(std::filesystem::path ruleset, std::unique_ptr<ReportStore> store,
                     std::unique_ptr<DoviStore> dovi);
    ~ReferenceService();

    // Adds a family of paths; call before bind().
    void addPaths(std::unique_ptr<PathGroup> group);

    // Binds host:port (port 0: any free port); the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop() (or the process ends).
    bool listen();
    // Ends listen(): open connections are closed.
    void stop();

private:
    void routes();
    std::string resBaseUrl() const;

    std::filesystem::path ruleset_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<DoviStore> dovi_;
    std::vector<std::unique_ptr<PathGroup>> groups_;
    std::unique_ptr<httplib::Server> server_;
    std::string host_;
    int port_ = 0;
};

} // namespace morvane::service
