#pragma once
// Giving up a blocking request from another thread. While a CancelScope is
// active on a thread, every socket that thread connects, sends or receives on
// is watched: Cancel shuts them down, so a connect, send or receive blocked on one ends at once,
// and later connects there fail with ECANCELED. Code that runs its own sockets
// (libcurl) asks CancelRequested and ends its transfer.

#include <memory>
#include <mutex>
#include <vector>

namespace platform::net {

class Cancellation {
public:
    Cancellation();
    ~Cancellation();
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    void Cancel();
    bool Cancelled() const;

    void Watch(int fd);
    void Forget(int fd);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<int> sockets_;
};

// Makes cancellation the calling thread's own until the scope ends.
class CancelScope {
public:
    explicit CancelScope(std::shared_ptr<Cancellation> cancellation);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    std::shared_ptr<Cancellation> cancellation_;
    Cancellation* previous_;
};

// True when the calling thread's request was given up.
bool CancelRequested();
// Watches fd for the calling thread's request (nothing without one). A socket
// is forgotten by every request before it is closed, on whatever thread, so
// that Cancel never shuts another one that got its number.
void WatchSocket(int fd);
void ForgetSocket(int fd);

}  // namespace platform::net
