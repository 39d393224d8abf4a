#pragma once
// A loopback TCP connection for fuzz targets whose parser reads from a socket:
// the parser's side is connected as in real use, and the input reaches it in
// pieces of a chosen size, each written once the reader has taken everything
// before it, so the same input always arrives cut the same way. The writer
// ends the connection after the input, so a reader waiting for more sees the
// close instead of its time-out.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace fuzzsupport {

class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof in;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&in), length) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0)
            __builtin_trap();
        port_ = ntohs(in.sin_port);
    }
    ~LoopbackListener() { close(fd_); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t Port() const { return port_; }
    // The server side of the next connection made to Port().
    int Accept() const { return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Writes input to server in pieces on its own thread while the caller's
// parser reads from reader; Finish() waits for it and returns what the peer sent.
class PieceWriter {
public:
    PieceWriter(int server, int reader, const uint8_t* data, size_t size, size_t piece)
        : server_(server), thread_([=, this] { Run(reader, data, size, piece); }) {}
    ~PieceWriter() { Finish(); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    // Call once the parser returned: the rest of the input goes out at once.
    void Finish() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run(int reader, const uint8_t* data, size_t size, size_t piece) {
        size_t at = 0;
        while (at < size) {
            const size_t n = done_ ? size - at : std::min(piece, size - at);
            if (send(server_, data + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
            at += n;
            // The next piece only once the reader has taken this one (or stopped reading).
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            int queued = 1;
            while (!done_ && ioctl(reader, FIONREAD, &queued) == 0 && queued > 0 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        shutdown(server_, SHUT_WR);
    }

    int server_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Everything the peer can still read from fd until the other side's close.
inline std::string ReadToEnd(int fd) {
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return all;
        all.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace fuzzsupport
