#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace morvane::test {

// The reference service started for one test: morvaneqr-service on 127.0.0.1 and a free
// port, serving `ruleset` and recording reports in `db`. Stopped when destroyed.
class ServiceProcess {
public:
    // `extraArgs` follow the usual ones (the shop's key files, --outbox, --code-seconds...);
    // `port` 0 takes any free one.
    ServiceProcess(const std::filesystem::path& ruleset, const std::filesystem::path& db,
                   const std::vector<std::string>& extraArgs = {}, int port = 0);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string base() const;
    // The first line the service printed (its listening address), or why it did not start.
    const std::string& banner() const { return banner_; }

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string banner_;
};

// The check code of the last short message to `number` in a service's outbox log ("" when
// there is none).
std::string lastCheckCode(const std::filesystem::path& outbox, const std::string& number);

} // namespace morvane::test
