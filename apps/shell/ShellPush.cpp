#include "shell/ShellPush.h"

#include "platform/Environment.h"
#include "platform/Logger.h"
#include "services/DeviceToken.h"
#include "services/PushStream.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace morvane {

// What the listening thread shares with the run loop: the stop flag and, per piece of
// work handed to the loop, whether it may still run.
struct ShellPush::Shared {
    std::atomic<bool> stop{false};
    std::mutex mutex;
};

void ShellPush::start(std::function<void(bool)> registered) {
    if (shared_)
        return;
    const std::string token = DeviceToken::installationToken();
    std::weak_ptr<bool> alive = alive_;
    DeviceToken::shared().postToken(token, [this, alive, token, registered](bool ok) {
        if (!alive.lock())
            return;
        if (registered)
            registered(ok);
        if (ok)
            listen(token);
        else
            Logger::log("push: the service did not register this installation's token");
    });
}

void ShellPush::stop() {
    *alive_ = false;
    if (!shared_)
        return;
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
}

void ShellPush::listen(const std::string& token) {
    if (shared_)
        return;
    shared_ = std::make_shared<Shared>();
    auto shared = shared_;
    RunLoop* loop = &env().loop();
    Arrived arrived = arrived_;
    // The thread is left to end by itself: a stream waits for its next line, which may take
    // a while, and nothing of this object is used once it is stopped.
    std::thread([shared, loop, token, arrived] {
        const PushStream::StoreRunner onLoop = [shared, loop](const std::function<void()>& work) {
            auto ran = std::make_shared<std::promise<void>>();
            auto done = ran->get_future();
            {
                // Once stopped nothing more reaches the loop, which may be ending.
                std::lock_guard lock(shared->mutex);
                if (shared->stop)
                    return false;
                // `work` lives until this returns, and this returns before the loop runs the
                // task only when stopped, when the task no longer touches it.
                loop->post([shared, ran, &work] {
                    std::lock_guard inner(shared->mutex);
                    if (!shared->stop)
                        work();
                    ran->set_value();
                });
            }
            while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                std::lock_guard lock(shared->mutex);
                if (shared->stop)
                    return false;
            }
            return !shared->stop.load();
        };
        PushStream::listen(
            token, shared->stop,
            [arrived](const PushStream::Event& e, int64_t) {
                if (arrived)
                    arrived(e.data);
                return true;
            },
            [](const std::string& state) { Logger::log("push: " + state); }, onLoop);
    }).detach();
}

} // namespace morvane
