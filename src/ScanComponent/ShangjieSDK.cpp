/*
 * Runs one picture request at a time to the partner server over a socket. A single shared client
 * lives in the environment's SharedClient service; it is made and starts connecting on the first
 * sharedShangjie call. sendWithImageData writes the framed request and starts a tick timer.
 * didRead gathers the reply. One of tick (time-out), judge (reply complete, quiet or too large) or
 * connectionEnded settles the request. done_ lets only the first of them tell the delegate.
 * Settling disconnects and clears the shared entry, so the next request makes a new client and
 * connection.
 */
#include "ScanComponent/ShangjieSDK.h"

#include "platform/Environment.h"
#include "platform/Logger.h"

#include <algorithm>

namespace morvane {

namespace {

// The one client of the running request, forgotten when the request ends.
struct SharedClient {
    std::shared_ptr<ShangjieSDK> client;
};

void putBigEndian32(std::string& out, uint32_t v) {
    // Most significant byte first: 0x01020304 is written as 01 02 03 04.
    out += char((v >> 24) & 0xff);
    out += char((v >> 16) & 0xff);
    out += char((v >> 8) & 0xff);
    out += char(v & 0xff);
}

bool usablePort(int64_t port) {
    return port > 0 && port <= 65535;
}

// "host", "host:port" or "[v6 address]:port"; the port is 0 when none is given.
std::pair<std::string, int> splitServer(const std::string& server) {
    std::string host = server, port;
    // "[::1]:8080" gives host "::1" and port 8080. A bracket with no port, or no closing bracket,
    // gives port 0.
    if (!server.empty() && server.front() == '[') {
        const size_t close = server.find(']');
        if (close != std::string::npos) {
            host = server.substr(1, close - 1);
            if (close + 1 < server.size() && server[close + 1] == ':')
                port = server.substr(close + 2);
        }
    } else if (const size_t colon = server.find(':');
               colon != std::string::npos && server.find(':', colon + 1) == std::string::npos) {
        // Only a single colon splits host and port. An unbracketed IPv6 address, with several
        // colons, stays whole as the host with port 0.
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    int number = 0;
    // The port must be one to five digits, which keeps std::stoi from throwing. "70000" parses but
    // is not usable, so the port becomes 0.
    if (!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos)
        number = std::stoi(port);
    return {host, usablePort(number) ? number : 0};
}

} // namespace

ShangjieSDK::ShangjieSDK() = default;

ShangjieSDK::~ShangjieSDK() {
    stopTimers();
}

std::shared_ptr<ShangjieSDK> ShangjieSDK::sharedShangjie() {
    auto& shared = env().service<SharedClient>();
    if (!shared.client) {
        shared.client = std::shared_ptr<ShangjieSDK>(new ShangjieSDK());
        shared.client->connect();
    }
    return shared.client;
}

bool ShangjieSDK::hasShared() {
    return env().service<SharedClient>().client != nullptr;
}

std::pair<std::string, int> ShangjieSDK::address() {
    const Preferences& prefs = env().preferences();
    const auto [settingHost, settingPort] = splitServer(env().settings().get("partnerServer"));
    std::string host = prefs.getString(kHostKey);
    if (host.empty())
        host = settingHost;
    // Host and port are picked separately. A stored host can pair with the settings' port, and
    // with no usable port anywhere kDefaultPort is used.
    int64_t port = prefs.getInt(kPortKey, 0);
    if (!usablePort(port))
        port = settingPort ? settingPort : kDefaultPort;
    return {host, static_cast<int>(port)};
}

std::string ShangjieSDK::keyField(const std::string& uid, const std::string& builtInKey) {
    std::string field(kKeyFieldBytes, '\0');
    std::copy_n(builtInKey.begin(), std::min(builtInKey.size(), kKeyFieldBytes), field.begin());
    // The uid is copied over the built-in key, so the uid wins where both have bytes. Key "KKKKKK"
    // with uid "ab" gives "abKKKK", followed by zero bytes.
    std::copy_n(uid.begin(), std::min(uid.size(), kKeyFieldBytes), field.begin());
    return field;
}

std::string ShangjieSDK::request(const std::vector<uint8_t>& jpeg, const std::string& keyField) {
    const auto n = static_cast<uint32_t>(jpeg.size());
    std::string out;
    out.reserve(kHeaderBytes + jpeg.size());
    out += char(0x00);
    out += char(0x01);
    // The length field counts the whole message: kHeaderBytes plus the picture's size.
    putBigEndian32(out, n + static_cast<uint32_t>(kHeaderBytes));
    std::string field = keyField;
    // Pads with zeros or cuts, so the field is always kKeyFieldBytes long.
    field.resize(kKeyFieldBytes, '\0');
    out += field;
    out += 'X';
    out += 'W';
    out.append(4, '\0');
    putBigEndian32(out, n);
    out.append(jpeg.begin(), jpeg.end());
    return out;
}

std::optional<std::string> ShangjieSDK::identifierInReply(const std::string& reply) {
    // A reply must start with 'T' and be no longer than kMaxReplyBytes. The identifier is whatever
    // follows the first six bytes.
    if (reply.empty() || reply[0] != 'T' || reply.size() > kMaxReplyBytes)
        return std::nullopt;
    std::string text = reply.size() > 6 ? reply.substr(6) : std::string();
    if (text.empty() || text == "null")
        return std::nullopt;
    return text;
}

void ShangjieSDK::connect() {
    socket_ = Socket::create(env().loop());
    // The callbacks hold only weak references, so the socket never keeps the client alive.
    std::weak_ptr<ShangjieSDK> weak = weak_from_this();
    socket_->didConnect = [weak] {
        // Reading starts only once connected; each later read is asked for by didRead.
        if (auto self = weak.lock(); self && self->socket_)
            self->socket_->readNext();
    };
    socket_->didRead = [weak](std::string data) {
        if (auto self = weak.lock())
            self->didRead(data);
    };
    socket_->willDisconnect = [weak](std::string error) {
        if (auto self = weak.lock()) {
            Logger::log("partner connection ended: " + error);
            self->connectionEnded();
        }
    };
    const auto [host, port] = address();
    // isTimeOut starts true, and tick reports an error only while it still is. Only judge sets it
    // false, after a reply that carries an identifier.
    isTimeOut = true;
    socket_->connect(host, port);
}

void ShangjieSDK::sendWithImageData(std::vector<uint8_t> jpeg, std::weak_ptr<ShangjieSDKDelegate> d) {
    delegate = std::move(d);
    imageData = std::move(jpeg);
    // The client holds itself until the request is settled, since disConnect may drop the shared
    // entry before the delegate is told.
    self_ = shared_from_this();
    done_ = false;
    ticks_ = 0;
    // State from any earlier request is reset, so each send starts fresh.
    reply_.clear();
    stopTimers();
    if (!socket_) {
        // The connection was already dropped: nothing can answer.
        std::weak_ptr<ShangjieSDK> weak = weak_from_this();
        // Posted rather than called, so the delegate hears of the failure later on the run loop,
        // after this call returns.
        env().loop().post([weak] {
            if (auto self = weak.lock())
                self->connectionEnded();
        });
        return;
    }
    const std::string uid = env().preferences().getString(kUidKey);
    socket_->write(request(imageData, keyField(uid, env().settings().get("partnerKey"))));
    std::weak_ptr<ShangjieSDK> weak = weak_from_this();
    // Ticks every kTickMs. Settling by time-out comes after kTimeOutTick of them.
    tickTimer_ = env().loop().postDelayed(kTickMs, [weak] {
        if (auto self = weak.lock())
            self->tick();
    });
}

void ShangjieSDK::tick() {
    tickTimer_ = 0;
    if (done_)
        return;
    if (++ticks_ < kTimeOutTick) {
        std::weak_ptr<ShangjieSDK> weak = weak_from_this();
        tickTimer_ = env().loop().postDelayed(kTickMs, [weak] {
            if (auto self = weak.lock())
                self->tick();
        });
        return;
    }
    // The local copy keeps the object alive through disConnect and the report, and it is released
    // once this call returns.
    auto keep = std::move(self_);
    done_ = true;
    stopTimers();
    const bool report = isTimeOut;
    disConnect();
    if (report)
        reportError();
}

void ShangjieSDK::didRead(const std::string& data) {
    if (done_)
        return;
    reply_ += data;
    // An oversized reply is judged at once, and identifierInReply then rejects it as an error.
    if (reply_.size() > kMaxReplyBytes)
        return judge();
    // More may follow: the reply is judged when the partner closes the connection, or
    // when it has been quiet for a while.
    if (quietTimer_)
        env().loop().cancel(quietTimer_);
    std::weak_ptr<ShangjieSDK> weak = weak_from_this();
    quietTimer_ = env().loop().postDelayed(kReplyQuietMs, [weak] {
        if (auto self = weak.lock()) {
            self->quietTimer_ = 0;
            self->judge();
        }
    });
    if (socket_)
        socket_->readNext();
}

void ShangjieSDK::connectionEnded() {
    if (done_)
        return;
    // A partial reply is still judged, since the partner may close the connection once it has
    // answered.
    if (!reply_.empty())
        return judge();
    // Refused, or closed without a word: nothing will answer, so there is no point in
    // waiting for the time-out.
    auto keep = std::move(self_);
    done_ = true;
    stopTimers();
    disConnect();
    reportError();
}

void ShangjieSDK::judge() {
    if (done_)
        return;
    auto keep = std::move(self_);
    done_ = true;
    stopTimers();
    // The identifier is taken before disConnect, which leaves reply_ as it is.
    const std::optional<std::string> identifier = identifierInReply(reply_);
    disConnect();
    if (!identifier)
        return reportError();
    isTimeOut = false;
    if (auto d = delegate.lock())
        d->shangjieFinish(*identifier);
}

void ShangjieSDK::reportError() {
    if (auto d = delegate.lock())
        d->shangjieError();
}

void ShangjieSDK::stopTimers() {
    // Without a current environment there is no run loop to cancel on, as when the destructor runs
    // late.
    if (!Environment::hasCurrent())
        return;
    for (RunLoop::TimerId* timer : {&tickTimer_, &quietTimer_}) {
        if (*timer)
            env().loop().cancel(*timer);
        *timer = 0;
    }
}

void ShangjieSDK::disConnect() {
    if (socket_) {
        socket_->close();
        socket_.reset();
    }
    imageData.clear();
    if (!Environment::hasCurrent())
        return;
    auto& shared = env().service<SharedClient>();
    // Only releases the entry when it holds this client. The entry is moved into a local first, so
    // it is already empty by the time that last reference is dropped.
    if (shared.client.get() == this) {
        auto keep = std::move(shared.client);
    }
}

} // namespace morvane
