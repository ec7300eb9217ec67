#pragma once
#include "store/Database.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace morvane::service {

// The push tokens devices registered and the texts pushed to them, in the service's
// SQLite file. Each pushed text has an id that grows, so a stream that reconnects asks
// only for what came after the last one it received.
class PushStore {
public:
    struct Pushed {
        int64_t id = 0;
        std::string text;
    };
    static std::unique_ptr<PushStore> open(const std::filesystem::path& file);

    bool registerToken(const std::string& imei, const std::string& token);
    bool isRegistered(const std::string& token);
    // Queues a text for the token; its id, or 0 when the token is unknown or the write failed.
    int64_t push(const std::string& token, const std::string& text);
    // The texts for the token after `afterId`, oldest first.
    std::vector<Pushed> after(const std::string& token, int64_t afterId);
    // Waits up to `ms` for a push to any token; true when one came.
    bool waitForPush(int64_t seenCount, int ms);
    int64_t pushCount();

private:
    std::shared_ptr<Database> db_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t count_ = 0;
};

} // namespace morvane::service
