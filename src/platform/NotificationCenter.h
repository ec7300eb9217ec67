#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

class RunLoop;

// Named notifications with a user-info map between screens and subsystems. Posting
// from any thread delivers to the observers on the run loop's next turn.
class NotificationCenter {
public:
    using Observer = std::function<void(const nlohmann::json& userInfo)>;
    using Token = uint64_t;

    explicit NotificationCenter(RunLoop& loop) : loop_(loop) {}

    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    void post(const std::string& name, const nlohmann::json& userInfo = nlohmann::json::object());
    // Delivers at once on the calling thread (for callers already on the run loop).
    void postNow(const std::string& name, const nlohmann::json& userInfo = nlohmann::json::object());

private:
    RunLoop& loop_;
    std::mutex mutex_;
    std::map<Token, std::pair<std::string, Observer>> observers_;
    Token next_ = 1;
};

} // namespace morvane
