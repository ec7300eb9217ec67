#pragma once
#include "PictureIndex.h"

#include <memory>
#include <string>

namespace morvane::partner {

// The partner recognition server over TCP: each connection carries one request
// (0x00 0x01, its total length, the client's 32-byte identifier field, "XW", four zero
// bytes, the JPEG's length, the JPEG) and gets one reply: "T", 0x00, the reply's total
// length and the recognised picture's identifier, or "null" when none is recognised;
// then the server closes the connection. A malformed request, one from a client whose
// identifier field does not hold the required key, or one not read whole within the
// time limit is answered "E" and closed.
class PartnerServer {
public:
    // Requests larger than this are refused before they are read.
    static constexpr uint32_t kMaxRequestBytes = 1024 * 1024;
    static constexpr int kRequestSeconds = 10;

    struct Options {
        std::string host = "127.0.0.1";
        int port = 9110;
        std::string requiredKey; // empty: any client
    };
    PartnerServer(PictureIndex index, Options options);
    ~PartnerServer();
    PartnerServer(const PartnerServer&) = delete;
    PartnerServer& operator=(const PartnerServer&) = delete;

    // Binds; the port in use (the chosen one when asked for 0), or 0 when it cannot.
    int bind(std::string& why);
    // Serves until stop(), on the calling thread.
    void run();
    // Serves on a thread of its own (tests, the benchmark).
    void start();
    void stop();

    // The reply for one whole request.
    std::string answer(const std::string& request) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace morvane::partner
