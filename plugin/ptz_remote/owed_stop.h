#pragma once
// The stop a dome is owed after a command the user gave up while it waited:
// its bytes may already be with the dome, which then turns until it hears a
// stop. The stop goes out from a worker, on a connection of its own, once the
// dome can be reached again: tried every kRetryEvery until a try is answered
// with 2xx, for at most kOwedFor (each try bounded by the client's own
// connect and receive limits).

#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::net {
class Cancellation;
}

namespace setup {

class OwedStop {
public:
    static constexpr std::chrono::seconds kRetryEvery{1};
    static constexpr std::chrono::seconds kOwedFor{120};

    // The device's CGI and the byte limit of host, user and password (ConnectPtzClient).
    OwedStop(const char* cgiPath, size_t textLimit);
    // Gives a try in progress up at once and waits for the worker.
    ~OwedStop();
    OwedStop(const OwedStop&) = delete;
    OwedStop& operator=(const OwedStop&) = delete;

    // Starts trying to send stopQuery to the device of info; nothing while tries run already.
    void Owe(const RemoconConnectInfo& info, const std::string& stopQuery);
    // The user's next command makes the stop due after it instead: ends the tries, once none runs.
    void Drop();
    // True while the stop is owed and tried.
    bool Owed() const;

private:
    void Tries(RemoconConnectInfo info, std::string query,
               std::shared_ptr<platform::net::Cancellation> cancel);

    const char* cgiPath_;
    size_t textLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool owed_ = false;
    bool dropped_ = false;
    std::shared_ptr<platform::net::Cancellation> cancel_;
    std::thread worker_;
};

}  // namespace setup
