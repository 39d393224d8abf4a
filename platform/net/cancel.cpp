/*
 * Lets one thread end the blocking socket calls of another. Each thread holds a pointer to the
 * request it works for, which CancelScope sets and puts back, and the free functions go through
 * it. A process-wide list of live cancellations lets ForgetSocket reach them all, since the
 * closing thread need not be the one that watched.
 */
#include "platform/net/cancel.h"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

namespace platform::net {

namespace {

thread_local Cancellation* t_cancellation = nullptr;

std::mutex g_liveLock;
std::vector<Cancellation*> g_live;

}  // namespace

Cancellation::Cancellation() {
    std::lock_guard<std::mutex> lock(g_liveLock);
    g_live.push_back(this);
}

Cancellation::~Cancellation() {
    std::lock_guard<std::mutex> lock(g_liveLock);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
}

void Cancellation::Cancel() {
    // Held through the shutdowns: Forget needs the same lock, so a closer that forgets first
    // cannot free a number in mid-loop.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    for (int fd : sockets_)
        ::shutdown(fd, SHUT_RDWR);
}

bool Cancellation::Cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
}

void Cancellation::Watch(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) {
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    if (std::find(sockets_.begin(), sockets_.end(), fd) == sockets_.end()) sockets_.push_back(fd);
}

void Cancellation::Forget(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), fd), sockets_.end());
}

CancelScope::CancelScope(std::shared_ptr<Cancellation> cancellation)
    : cancellation_(std::move(cancellation)), previous_(t_cancellation) {
    t_cancellation = cancellation_.get();
}

CancelScope::~CancelScope() {
    t_cancellation = previous_;
}

bool CancelRequested() {
    return t_cancellation != nullptr && t_cancellation->Cancelled();
}

void WatchSocket(int fd) {
    if (t_cancellation != nullptr && fd >= 0) t_cancellation->Watch(fd);
}

void ForgetSocket(int fd) {
    if (fd < 0) return;
    // Lock order: g_liveLock, then a cancellation's mutex_. The list lock also keeps each entry
    // from being destroyed during the loop.
    std::lock_guard<std::mutex> lock(g_liveLock);
    for (Cancellation* cancellation : g_live)
        cancellation->Forget(fd);
}

}  // namespace platform::net
