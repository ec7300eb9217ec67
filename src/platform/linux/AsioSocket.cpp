/*
 * Runs each socket's network work on its own Asio thread. Every public method posts a handler to
 * that thread's io_context, the Io state is touched only there, and outcomes reach the run loop
 * through deliver. connect resolves, connects and reports didConnect, then starts queued writes
 * and any read already asked for. Writes go out one piece at a time in order, and each readNext
 * allows exactly one read. close clears alive at once, so no callback still queued runs
 * afterwards.
 */
#include "platform/linux/AsioSocket.h"

#include <array>
#include <asio.hpp>
#include <deque>
#include <thread>

namespace morvane {

// The I/O side of one socket. Its fields are touched on the I/O thread only, except
// `alive`, which the run loop reads and close() clears (both on the run loop's thread).
struct AsioSocket::Io {
    Io(RunLoop& l, Socket& o) : loop(l), owner(o) {}

    RunLoop& loop;
    Socket& owner;
    // Each delivered callback holds a copy, so one still queued after the socket is gone sees
    // false (the destructor closes first) and never touches owner.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    asio::io_context ctx;
    // Keeps ctx.run() from returning while no operation is pending; the destructor resets it.
    asio::executor_work_guard<asio::io_context::executor_type> work{ctx.get_executor()};
    asio::ip::tcp::resolver resolver{ctx};
    asio::ip::tcp::socket socket{ctx};
    std::thread thread;

    bool connected = false;
    bool ended = false;
    // Set by readNext and consumed by read, so a request made before the connection exists is kept
    // until it does.
    bool readWanted = false;
    bool reading = false;
    bool writing = false;
    std::deque<std::string> out;
    // Reused by every read; the received bytes are copied out before the next read can overwrite
    // them.
    std::array<char, 4096> buffer{};

    // Hands a callback to the run loop; it runs only while the socket is open. The
    // callback is copied first, so it may close or destroy the socket while it runs.
    template <class Fn> void deliver(Fn call) {
        loop.post([alive = alive, owner = &owner, call = std::move(call)] {
            if (*alive)
                call(*owner);
        });
    }

    void fail(const std::string& why) {
        // Reports only the first failure, e.g. when the read and the write both fail on one broken
        // connection.
        if (ended)
            return;
        ended = true;
        asio::error_code ignored;
        socket.close(ignored);
        deliver([why](Socket& s) {
            if (auto f = s.willDisconnect)
                f(why);
        });
    }

    void flush() {
        if (!connected || ended || writing || out.empty())
            return;
        writing = true;
        // The front piece stays queued until it is written whole; the completion pops it and
        // chains to the next.
        asio::async_write(socket, asio::buffer(out.front()), [this](const asio::error_code& ec, size_t) {
            writing = false;
            if (ec)
                return fail(ec.message());
            out.pop_front();
            flush();
        });
    }

    void read() {
        if (!connected || ended || reading || !readWanted)
            return;
        // One read per readNext: a second read waits for another call.
        readWanted = false;
        reading = true;
        socket.async_read_some(asio::buffer(buffer), [this](const asio::error_code& ec, size_t n) {
            reading = false;
            if (ec)
                return fail(ec == asio::error::eof ? std::string("end of stream") : ec.message());
            deliver([data = std::string(buffer.data(), n)](Socket& s) {
                if (auto f = s.didRead)
                    f(data);
            });
        });
    }
};

AsioSocket::AsioSocket(RunLoop& loop) : io_(std::make_unique<Io>(loop, *this)) {
    io_->thread = std::thread([io = io_.get()] { io->ctx.run(); });
}

AsioSocket::~AsioSocket() {
    close();
    Io* io = io_.get();
    // Posted after close's handler, so the socket is closed before the loop stops; then the thread
    // is joined.
    asio::post(io->ctx, [io] { io->ctx.stop(); });
    io->work.reset();
    if (io->thread.joinable())
        io->thread.join();
}

void AsioSocket::connect(const std::string& host, int port) {
    Io* io = io_.get();
    asio::post(io->ctx, [io, host, port] {
        io->resolver.async_resolve(
            host, std::to_string(port), [io](const asio::error_code& ec, asio::ip::tcp::resolver::results_type found) {
                if (ec)
                    return io->fail(ec.message());
                asio::async_connect(io->socket, found,
                                    [io](const asio::error_code& ec2, const asio::ip::tcp::endpoint&) {
                                        if (ec2)
                                            return io->fail(ec2.message());
                                        // A close that ran meanwhile set ended; the connection is
                                        // then neither reported nor used.
                                        if (io->ended)
                                            return;
                                        io->connected = true;
                                        // Queued pieces go out one write each: none waits for an ack.
                                        asio::error_code ignored;
                                        io->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
                                        io->deliver([](Socket& s) {
                                            if (auto f = s.didConnect)
                                                f();
                                        });
                                        io->flush();
                                        io->read();
                                    });
            });
    });
}

void AsioSocket::write(std::string bytes) {
    Io* io = io_.get();
    asio::post(io->ctx, [io, bytes = std::move(bytes)]() mutable {
        io->out.push_back(std::move(bytes));
        io->flush();
    });
}

void AsioSocket::readNext() {
    Io* io = io_.get();
    asio::post(io->ctx, [io] {
        io->readWanted = true;
        io->read();
    });
}

void AsioSocket::close() {
    // Repeat calls do nothing. alive is cleared on the caller's thread at once, and the rest
    // happens on the I/O thread.
    if (!*io_->alive)
        return;
    *io_->alive = false;
    Io* io = io_.get();
    asio::post(io->ctx, [io] {
        io->ended = true;
        asio::error_code ignored;
        io->resolver.cancel();
        io->socket.close(ignored);
    });
}

std::unique_ptr<Socket> Socket::create(RunLoop& loop) {
    return std::make_unique<AsioSocket>(loop);
}

} // namespace morvane
