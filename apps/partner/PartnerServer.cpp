/*
 * Serves picture recognition over TCP with asio: the acceptor hands each socket to a Connection,
 * which reads a six-byte header, then the rest of the stated total, and writes one reply built by
 * answer(). A per-connection timer races those reads, and the done_ flag lets only the first
 * outcome be written. All handlers run on the one io_context, either on the caller of run() or on
 * the thread from start(). bind() must come before run() or start(), because it queues the first
 * accept; stop() posts the shutdown into the context and joins the thread.
 */
#include "PartnerServer.h"

#include <asio.hpp>
#include <thread>

namespace morvane::partner {

namespace {

// Reads the four bytes at `at` as an unsigned big-endian number, so bytes 00 00 00 30 give 48; the
// caller must ensure four bytes exist there.
uint32_t bigEndian32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Builds a reply frame of the letter, a zero byte, the total length including these six header
// bytes, then the text; reply('T', "null") is ten bytes, its length field 00 00 00 0A.
std::string reply(char first, const std::string& text) {
    const auto total = static_cast<uint32_t>(6 + text.size());
    std::string out;
    out += first;
    out += '\0';
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((total >> shift) & 0xff);
    return out + text;
}

// With empty text this is only the six-byte header 'E', 0, 00 00 00 06.
const std::string kRefused = reply('E', "");

// One connection: the request read whole within the time limit, one reply, closed.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::ip::tcp::socket socket, const PartnerServer& server)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server) {}

    // Every handler captures shared_from_this, which keeps the Connection alive while any read,
    // write or wait is pending.
    void start() {
        timer_.expires_after(std::chrono::seconds(PartnerServer::kRequestSeconds));
        timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            // A cancelled wait reports an error, so only a real expiry refuses, even while a read
            // is still pending.
            if (!ec)
                self->finish(kRefused);
        });
        request_.resize(6);
        asio::async_read(socket_, asio::buffer(request_),
                         [self = shared_from_this()](const asio::error_code& ec, size_t) {
                             if (ec)
                                 return self->close();
                             self->readBody();
                         });
    }

private:
    void readBody() {
        const uint32_t total = bigEndian32(request_, 2);
        // The total counts the header too, so anything under 48 cannot hold the fixed part
        // answer() reads, and anything over kMaxRequestBytes is refused before its body is read.
        if (request_[0] != 0x00 || request_[1] != 0x01 || total < 48 || total > PartnerServer::kMaxRequestBytes)
            return finish(kRefused);
        request_.resize(total);
        // The body lands after the header in the same buffer, so answer() sees the request with
        // the protocol's own offsets.
        asio::async_read(socket_, asio::buffer(request_.data() + 6, total - 6),
                         [self = shared_from_this()](const asio::error_code& ec, size_t) {
                             if (ec)
                                 return self->close();
                             self->finish(self->server_.answer(self->request_));
                         });
    }

    void finish(const std::string& text) {
        // Both the timer and a completed read reach finish, and only the first of them gets its
        // reply written.
        if (done_)
            return;
        done_ = true;
        timer_.cancel();
        // The reply is kept in a member because async_write needs its buffer alive until the write
        // completes.
        reply_ = text;
        asio::async_write(socket_, asio::buffer(reply_),
                          [self = shared_from_this()](const asio::error_code&, size_t) { self->close(); });
    }

    void close() {
        timer_.cancel();
        asio::error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    const PartnerServer& server_;
    std::string request_;
    std::string reply_;
    bool done_ = false;
};

} // namespace

struct PartnerServer::Impl {
    PictureIndex index;
    Options options;
    asio::io_context ctx;
    asio::ip::tcp::acceptor acceptor{ctx};
    std::thread thread;

    asio::steady_timer pause{ctx};

    void accept(const PartnerServer& server) {
        // Each accepted socket rearms the accept at once, keeping a single chain running;
        // operation_aborted means stop() closed the acceptor and ends that chain.
        acceptor.async_accept([this, &server](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec == asio::error::operation_aborted)
                return;
            if (ec) {
                // Out of descriptors (or another failed accept): the connection stays in the
                // backlog, and accepting again at once would fail the same way in a busy loop.
                // Wait a moment for a connection to end and free its descriptor.
                pause.expires_after(std::chrono::milliseconds(100));
                pause.async_wait([this, &server](const asio::error_code& waited) {
                    if (!waited)
                        accept(server);
                });
                return;
            }
            asio::error_code ignored;
            // Disables Nagle's delay so the small reply is sent without waiting to be joined with
            // more data.
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            std::make_shared<Connection>(std::move(socket), server)->start();
            accept(server);
        });
    }
};

PartnerServer::PartnerServer(PictureIndex index, Options options) : impl_(std::make_unique<Impl>()) {
    impl_->index = std::move(index);
    impl_->options = std::move(options);
}

PartnerServer::~PartnerServer() {
    stop();
}

int PartnerServer::bind(std::string& why) {
    asio::error_code ec;
    // The host must be a literal IP address, because no name lookup is done.
    const auto address = asio::ip::make_address(impl_->options.host, ec);
    if (ec) {
        why = "not an address: " + impl_->options.host;
        return 0;
    }
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->options.port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec.message();
        return 0;
    }
    impl_->accept(*this);
    // With port 0 the system picks a free port, and the one actually bound is read back here.
    return acceptor.local_endpoint(ec).port();
}

void PartnerServer::run() {
    impl_->ctx.run();
}

void PartnerServer::start() {
    impl_->thread = std::thread([this] { run(); });
}

void PartnerServer::stop() {
    // The shutdown runs inside the io_context, so it does not race the handlers; closing the
    // acceptor aborts the pending accept, and cancelling the pause stops a pending retry.
    asio::post(impl_->ctx, [impl = impl_.get()] {
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        impl->pause.cancel();
        impl->ctx.stop();
    });
    // The destructor also calls stop(), so the thread is joined before Impl and its context are
    // destroyed.
    if (impl_->thread.joinable())
        impl_->thread.join();
}

std::string PartnerServer::answer(const std::string& request) const {
    // Layout: bytes 6–37 hold the identifier field, 38–39 hold "XW", 44–47 hold the JPEG length
    // and 48 onward the JPEG; bytes 40–43 are not checked.
    if (request.size() < 48 || request[38] != 'X' || request[39] != 'W')
        return kRefused;
    const uint32_t n = bigEndian32(request, 44);
    // The stated JPEG length must equal exactly what follows the fixed part, so a 1000-byte
    // request must state 952.
    if (n != request.size() - 48)
        return kRefused;
    if (!impl_->options.requiredKey.empty()) {
        // The client's identifier is copied over the start of its built-in key, so the
        // field only begins with it.
        const std::string key = impl_->options.requiredKey.substr(0, 32);
        if (request.compare(6, key.size(), key) != 0)
            return kRefused;
    }
    ImageLoad query = imaging::decode(request.substr(48));
    // A picture that fails to decode is answered "null" like an unrecognised one, not refused.
    if (!query)
        return reply('T', "null");
    const auto match = impl_->index.recognise(*query.image);
    return reply('T', match ? match->identifier : "null");
}

} // namespace morvane::partner
