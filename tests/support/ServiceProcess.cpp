/*
 * Starts the service binary with a port, ruleset and database, and learns its port from the first
 * line it prints. It stops the process with SIGTERM on destruction. lastCheckCode scans a
 * JSON-lines outbox.
 */
#include "support/ServiceProcess.h"

#include "platform/FileUtil.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvane::test {

ServiceProcess::ServiceProcess(const std::filesystem::path& ruleset, const std::filesystem::path& db,
                               const std::vector<std::string>& extraArgs, int port) {
    int out[2];
    if (pipe(out))
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard output and error share one pipe, so an early error message becomes the banner.
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> args = {MORVANE_SERVICE,  "--port", std::to_string(port), "--ruleset",
                                     ruleset.string(), "--db",   db.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, MORVANE_SERVICE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        banner_ = "spawn failed";
        return;
    }
    // The first line names the port; the service prints it once it listens.
    char c;
    pollfd p{out[0], POLLIN, 0};
    // Reads a byte at a time until a newline, 4096 characters, end of output, or 10 s without a
    // byte.
    while (banner_.size() < 4096 && poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        banner_ += c;
    close(out[0]);
    const auto colon = banner_.rfind(':');
    if (banner_.find("listening on http://127.0.0.1:") != std::string::npos && colon != std::string::npos)
        port_ = std::atoi(banner_.c_str() + colon + 1);
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) {
        // Waits after SIGTERM so the process is reaped before the destructor returns.
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

std::string ServiceProcess::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string lastCheckCode(const std::filesystem::path& outbox, const std::string& number) {
    std::string code;
    auto log = readFile(outbox);
    size_t start = 0;
    while (log && start < log->size()) {
        const size_t end = log->find('\n', start);
        // Parsed without exceptions. A line that is not JSON gives a non-object and is skipped,
        // like lines to other numbers.
        auto line = nlohmann::json::parse(log->substr(start, end - start), nullptr, false);
        start = end == std::string::npos ? log->size() : end + 1;
        if (!line.is_object() || line.value("to", "") != number)
            continue;
        const std::string text = line.value("text", "");
        const size_t digit = text.find_first_of("0123456789");
        if (digit != std::string::npos)
            code = text.substr(digit, 6);
    }
    return code;
}

} // namespace morvane::test
