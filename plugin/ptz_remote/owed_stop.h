#pragma once
// The stops domes are owed after commands the user gave up while they waited:
// a command's bytes may already be with the dome, which then turns until it
// hears a stop. One keeper for the whole plug-in holds them by dome, so a stop
// outlives the window that owed it (its close, a change of page). Each goes
// out from a worker, on a connection of its own, once the dome can be reached
// again: its name looked up once, then tried every kRetryEvery until a try is
// answered with 2xx, for at most kOwedFor (each try bounded by the client's
// own connect and receive limits). A newer command for the dome drops it.

#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::net {
class Cancellation;
}

namespace setup {

class OwedStops {
public:
    static constexpr std::chrono::seconds kRetryEvery{1};
    static constexpr std::chrono::seconds kOwedFor{120};

    // The plug-in's keeper. Once a stop was owed the plug-in stays loaded (its
    // workers run its code), and its end (DestroyDeviceSetup, at the program's
    // quit) waits until every stop owed was sent or reached its bound.
    static OwedStops& Plugin();

    OwedStops() = default;
    // Every try in progress is given up at once and its worker joined.
    ~OwedStops();
    OwedStops(const OwedStops&) = delete;
    OwedStops& operator=(const OwedStops&) = delete;

    // Starts sending stopQuery to the device of info at cgiPath (host, user and
    // password cut to textLimit bytes, 0: whole); nothing while one is owed there.
    void Owe(const RemoconConnectInfo& info, const char* cgiPath, size_t textLimit,
             const std::string& stopQuery);
    // A newer command for info's dome: the stops owed to it would come after
    // it, so they end (a try in progress at once).
    void Drop(const RemoconConnectInfo& info);
    // True while a stop is owed to info's dome and tried.
    bool Owed(const RemoconConnectInfo& info) const;
    // Returns once every stop owed now was sent, dropped or reached kOwedFor.
    void Finish();

private:
    struct Stop {
        std::string dome;
        std::shared_ptr<platform::net::Cancellation> cancel;
        bool dropped = false;
        bool ended = false;
        std::thread worker;
    };

    void Tries(Stop* stop, RemoconConnectInfo info, const char* cgiPath, size_t textLimit, std::string query);
    // Takes out the stops whose tries have ended (the lock held), for their workers to be joined.
    std::vector<std::unique_ptr<Stop>> TakeEnded();
    static void JoinAll(std::vector<std::unique_ptr<Stop>>& stops);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // By dome and CGI path.
    std::map<std::string, std::unique_ptr<Stop>> stops_;
};

}  // namespace setup
