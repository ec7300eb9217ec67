#pragma once
// Where the running shell of one user and home is found by that user's other commands.
#include <atomic>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace morvane {

// The shell listens on a Unix socket named by a digest of its home's path, in a folder
// only its user can enter: $XDG_RUNTIME_DIR/morvaneqr, else /tmp/morvaneqr-UID (made with
// mode 0700; a folder that is not the user's own, is a link or lets others in is refused).
// The socket itself has mode 0600, and the shell answers only peers of its own user id,
// so another user can neither reach it nor stand in for it. A request is one line of
// JSON, the answer one line of JSON.
//
// A socket left by a shell that was killed answers nobody: the next shell replaces it,
// and a caller finds no shell.
class ShellRendezvous {
public:
    // Answers one request; runs on the rendezvous' own thread.
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;

    ShellRendezvous() = default;
    ~ShellRendezvous() { stop(); }
    ShellRendezvous(const ShellRendezvous&) = delete;
    ShellRendezvous& operator=(const ShellRendezvous&) = delete;

    // The socket of the shell of `home`, its folder made if need be; nothing (and the
    // reason in `error`) when no private folder can be had.
    static std::optional<std::filesystem::path> socketPath(const std::filesystem::path& home, std::string& error);

    // Starts answering for `home`. Fails (false, the reason in `error`) when a live shell
    // answers there already or the socket cannot be made; a stale socket is replaced.
    bool listen(const std::filesystem::path& home, Handler handler, std::string& error);
    // Stops answering and removes the socket. Also done by the destructor.
    void stop();

    // Sends `request` to the shell of `home` and returns its answer; nothing when no shell
    // answers within `timeoutMs` (no socket, a stale one, or a shell that does not reply).
    static std::optional<nlohmann::json> ask(const std::filesystem::path& home, const nlohmann::json& request,
                                             int timeoutMs = 15000);

private:
    void serve();
    void answer(int client);

    Handler handler_;
    std::filesystem::path path_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace morvane
