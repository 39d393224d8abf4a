#include "plugin/ptz_remote/owed_stop.h"

#include "platform/net/cancel.h"

namespace setup {

OwedStop::OwedStop(const char* cgiPath, size_t textLimit) : cgiPath_(cgiPath), textLimit_(textLimit) {}

OwedStop::~OwedStop() {
    Drop();
}

void OwedStop::Owe(const RemoconConnectInfo& info, const std::string& stopQuery) {
    std::unique_lock lock(mutex_);
    if (owed_) return;
    // A worker whose tries ended is joined at once.
    if (worker_.joinable()) {
        lock.unlock();
        worker_.join();
        lock.lock();
    }
    owed_ = true;
    dropped_ = false;
    cancel_ = std::make_shared<platform::net::Cancellation>();
    worker_ = std::thread(&OwedStop::Tries, this, info, stopQuery, cancel_);
}

void OwedStop::Drop() {
    {
        std::lock_guard lock(mutex_);
        dropped_ = true;
        if (cancel_) cancel_->Cancel();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool OwedStop::Owed() const {
    std::lock_guard lock(mutex_);
    return owed_;
}

void OwedStop::Tries(RemoconConnectInfo info, std::string query,
                     std::shared_ptr<platform::net::Cancellation> cancel) {
    const auto until = std::chrono::steady_clock::now() + kOwedFor;
    for (;;) {
        bool sent = false;
        {
            // Drop shuts the try's sockets, so it ends at once.
            platform::net::CancelScope scope(cancel);
            CSwivantIV client;
            sent = ConnectPtzClient(client, info, cgiPath_, textLimit_) == 0 &&
                   client.DoPtzControl(query.c_str(), HTTP_GET) == 0;
            client.Disconnect();
        }
        std::unique_lock lock(mutex_);
        if (!sent && !dropped_ && std::chrono::steady_clock::now() < until)
            wake_.wait_for(lock, kRetryEvery, [this] { return dropped_; });
        if (sent || dropped_ || std::chrono::steady_clock::now() >= until) {
            owed_ = false;
            return;
        }
    }
}

}  // namespace setup
