/*
 * Keeps named observers in a map keyed by token and guarded by one mutex. post queues delivery
 * onto the run loop, and postNow delivers on the calling thread. Delivery first gathers the
 * matching tokens under the lock. It then looks each one up again and calls a copy of its function
 * with the lock released, so an observer may add or remove observers without deadlocking, and one
 * removed mid-delivery is skipped.
 */
#include "platform/NotificationCenter.h"

#include "platform/RunLoop.h"

#include <vector>

namespace morvane {

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer) {
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and only grow, so a removed observer's token is never handed out again.
    Token t = next_++;
    observers_[t] = {name, std::move(observer)};
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void NotificationCenter::postNow(const std::string& name, const nlohmann::json& userInfo) {
    std::vector<Token> tokens;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [t, entry] : observers_)
            if (entry.first == name)
                tokens.push_back(t);
    }
    // An observer may remove itself or others while being called.
    for (Token t : tokens) {
        Observer o;
        {
            std::lock_guard lock(mutex_);
            auto it = observers_.find(t);
            if (it == observers_.end())
                continue;
            o = it->second.second;
        }
        o(userInfo);
    }
}

void NotificationCenter::post(const std::string& name, const nlohmann::json& userInfo) {
    // Name and userInfo are copied into the task because the caller's may be gone by the next
    // turn; the captured this means the center must outlive its queued posts.
    loop_.post([this, name, userInfo] { postNow(name, userInfo); });
}

} // namespace morvane
