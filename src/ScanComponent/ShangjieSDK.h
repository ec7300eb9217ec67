#pragma once
#include "ScanComponent/PartnerLookup.h"
#include "platform/RunLoop.h"
#include "platform/Socket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The partner client's delegate: told the recognised picture's identifier or a failure.
using ShangjieSDKDelegate = PartnerLookupDelegate;

// The partner picture-recognition client: one request over one fresh TCP connection.
// The request carries the client's identifier at the partner and a small JPEG; the reply
// is "T", five bytes the client does not read, and the identifier of the recognised
// picture. A request ends in exactly one report to its delegate: the identifier, or a
// failure (wrong first byte, no identifier, connection refused or closed without a reply,
// or nine ticks of one second without an answer).
class ShangjieSDK : public std::enable_shared_from_this<ShangjieSDK> {
public:
    static constexpr int kDefaultPort = 9110;
    static constexpr int64_t kTickMs = 1000;
    static constexpr int kTimeOutTick = 9;
    // A reply is whole when the partner closes the connection, or when nothing more has
    // arrived for this long after its last part (a partner that keeps the connection open).
    static constexpr int64_t kReplyQuietMs = 500;
    // A reply longer than this is no identifier: the request fails.
    static constexpr size_t kMaxReplyBytes = 64 * 1024;
    static constexpr size_t kKeyFieldBytes = 32;
    static constexpr size_t kHeaderBytes = 48;

    // The user-defaults keys the start-up parameter fetch writes.
    static constexpr const char* kHostKey = "shangjieIP";
    static constexpr const char* kPortKey = "shangjiePort";
    static constexpr const char* kUidKey = "shangjieUID";

    ~ShangjieSDK();

    // The shared client, created (and connecting) when there is none.
    static std::shared_ptr<ShangjieSDK> sharedShangjie();
    // Whether a shared client exists (a request is under way).
    static bool hasShared();

    // Remembers the image and the delegate, queues the request and starts the time-out.
    void sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<ShangjieSDKDelegate> delegate);
    // Closes the connection, drops the image and the connection, forgets the shared client.
    void disConnect();

    std::vector<uint8_t> imageData;
    std::weak_ptr<ShangjieSDKDelegate> delegate;
    // A time-out should still be reported: set at creation, cleared when a reply is handed on.
    bool isTimeOut = true;

    // The partner's address: "shangjieIP" (else the "partnerServer" setting) and
    // "shangjiePort" (else the setting's port, else 9110; a stored 0 counts as absent).
    static std::pair<std::string, int> address();
    // The 32-byte identifier field: the built-in key (the "partnerKey" setting) with its
    // terminating zero, the UTF-8 bytes of `uid` (at most 32) copied over its start.
    static std::string keyField(const std::string& uid, const std::string& builtInKey);
    // The whole request for `jpeg` (all integers big-endian).
    static std::string request(const std::vector<uint8_t>& jpeg, const std::string& keyField);
    // The identifier a whole reply names, or nothing when the reply is a failure.
    static std::optional<std::string> identifierInReply(const std::string& reply);

    // What has arrived of the reply so far.
    const std::string& replySoFar() const { return reply_; }

private:
    ShangjieSDK();
    void connect();
    void didRead(const std::string& data);
    void connectionEnded();
    void tick();
    void judge();
    void reportError();
    void stopTimers();

    std::unique_ptr<Socket> socket_;
    std::string reply_;
    int ticks_ = 0;
    bool done_ = false;
    RunLoop::TimerId tickTimer_ = 0;
    RunLoop::TimerId quietTimer_ = 0;
    // Kept while a request runs, as a timer keeps its target: the client lives until its
    // request has ended even after disConnect forgot it.
    std::shared_ptr<ShangjieSDK> self_;
};

} // namespace morvane
