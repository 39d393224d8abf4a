#pragma once
// A host that never answers, for the tests that a connect gives up within its
// bound: an address in a namespace of our own that drops every packet to it.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/netns.h"

namespace testsupport {

class SilentHost {
public:
    SilentHost() {
        if (!NetnsUnavailableReason().empty()) return;
        lab_ = std::make_unique<NetnsLab>();
        if (lab_->Ok()) address_ = lab_->SilentAddress();
    }
    // Empty when namespaces cannot be made here (the test then skips).
    const std::string& Address() const { return address_; }
    const NetnsLab& Lab() const { return *lab_; }

    // How long connect took, run on a thread inside the namespace.
    std::chrono::milliseconds Time(const std::function<void()>& connect) const {
        NetnsLab::ClientScope inside(*lab_);
        EXPECT_TRUE(inside.Entered());
        const auto start = std::chrono::steady_clock::now();
        connect();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

private:
    std::unique_ptr<NetnsLab> lab_;
    std::string address_;
};

// A loopback port whose connections the kernel accepts and nobody ever
// answers: a device that took the connection and says nothing.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(fd_, 16) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    uint16_t Port() const { return port_; }  // 0 when it could not listen

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A device on a loopback port that takes every connection, reads what it is
// sent and never answers, noting when the other side closes a connection:
// the tests see that a given-up request closed its sockets.
class SilentPeer {
public:
    SilentPeer() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 16) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~SilentPeer() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;
    uint16_t Port() const { return port_; }  // 0 when it could not listen
    int Accepted() const { return accepted_.load(); }
    // Connections taken and not yet closed by the other side.
    int Open() const { return accepted_.load() - closed_.load(); }

private:
    void Run() {
        std::vector<int> connections;
        while (!stop_.load()) {
            std::vector<pollfd> watched{{fd_, POLLIN, 0}};
            for (int c : connections)
                watched.push_back({c, POLLIN, 0});
            if (poll(watched.data(), watched.size(), 20) <= 0) continue;
            if (watched[0].revents & POLLIN) {
                const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    connections.push_back(c);
                    accepted_.fetch_add(1);
                }
            }
            for (size_t i = 1; i < watched.size(); ++i) {
                if (watched[i].revents == 0) continue;
                char bytes[4096];
                if (recv(watched[i].fd, bytes, sizeof bytes, 0) > 0) continue;
                close(watched[i].fd);
                connections.erase(std::find(connections.begin(), connections.end(), watched[i].fd));
                closed_.fetch_add(1);
            }
        }
        for (int c : connections)
            close(c);
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> closed_{0};
};

// The system's own connect wait is about two minutes; a bound is kept when the
// connect waited for it (the host is truly silent) and ended well before that.
inline void ExpectGaveUpWithin(std::chrono::milliseconds took, std::chrono::milliseconds bound) {
    EXPECT_GE(took, bound - std::chrono::milliseconds(200));
    EXPECT_LT(took, bound + std::chrono::seconds(30));
}

}  // namespace testsupport

#define SKIP_WITHOUT_SILENT_HOST(host)                                                         \
    if (!testsupport::NetnsUnavailableReason().empty())                                        \
        GTEST_SKIP() << "needs network namespaces: " << testsupport::NetnsUnavailableReason(); \
    ASSERT_FALSE((host).Address().empty()) << "no silent host"
