/*
 * One thread accepts loopback connections and serves each to its end before taking the next, so a
 * single receive buffer is enough. The port is bound before that thread starts, so callers can
 * connect as soon as the constructor returns. The counters are atomics because callers read them
 * from another thread.
 */
#include "bench/http_sink.h"

#include "bench/bench_peers.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace bench {

HttpSink::HttpSink(std::string download) : download_(std::move(download)) {
    fd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Run(); });
}

HttpSink::~HttpSink() {
    stop_ = true;
    // Wakes the thread from an accept that has no timeout; stop_ is already set, so the loop then
    // ends. The close waits for the join because the thread still uses the descriptor.
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
}

void HttpSink::Run() {
    while (!stop_) {
        const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        Serve(c);
        close(c);
    }
}

void HttpSink::Serve(int c) {
    std::vector<char>& buffer = buffer_;
    std::string head;
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        const ssize_t n = recv(c, buffer.data(), 4096, 0);
        if (n <= 0) return;
        head.append(buffer.data(), static_cast<size_t>(n));
        headEnd = head.find("\r\n\r\n");
    }
    if (head.rfind("GET ", 0) == 0) {
        const std::string reply =
            "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(download_.size()) + "\r\n\r\n";
        size_t sent = 0;
        if (send(c, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) return;
        while (sent < download_.size()) {
            const ssize_t n = send(c, download_.data() + sent, download_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
        lastDownload_ = sent;
        return;
    }
    uint64_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "}) {
        const size_t at = head.find(name);
        if (at != std::string::npos) length = std::strtoull(head.c_str() + at + 16, nullptr, 10);
    }
    // Body bytes that came with the head count too: 120 bytes read with headEnd at 96 leave 20.
    uint64_t got = head.size() - headEnd - 4;
    while (got < length) {
        const ssize_t n = recv(c, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
    }
    // Stored before the reply is sent, so a client holding the reply finds its count here.
    lastBody_ = got;
    static const char kReply[] =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nConnection: "
        "close\r\n\r\nres=200";
    send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
}

}  // namespace bench
