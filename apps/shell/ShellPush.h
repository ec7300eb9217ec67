#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// The shell's push: registers this installation's token with the service, then keeps the
// service's push stream open on a thread of its own. Each new text is stored on the run
// loop and handed to `arrived` there. Ending it (stop, or destroying it) refuses any further
// work at once; the thread itself leaves at the stream's next sign of life.
class ShellPush {
public:
    using Arrived = std::function<void(const std::string& text)>;
    explicit ShellPush(Arrived arrived) : arrived_(std::move(arrived)) {}
    ~ShellPush() { stop(); }
    ShellPush(const ShellPush&) = delete;
    ShellPush& operator=(const ShellPush&) = delete;

    // Registers the token (asynchronously); once the service accepted it, the stream opens.
    // `registered` (may be empty) hears whether it was. Run loop only.
    void start(std::function<void(bool)> registered = nullptr);
    void stop();

private:
    struct Shared;
    void listen(const std::string& token);
    Arrived arrived_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
