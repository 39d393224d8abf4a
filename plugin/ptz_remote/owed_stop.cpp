/*
 * Sends owed stops from background threads, one for each pair of dome and CGI path. Owe starts a
 * worker, Tries is what it runs, Drop and the destructor cancel it, and Finish lets it run out.
 * mutex_ guards the map and both flags of each Stop, and wake_ cuts short the pause between tries.
 * A worker needs that mutex to finish, so every join happens after the lock is released.
 */
#include "plugin/ptz_remote/owed_stop.h"

#include "platform/net/cancel.h"
#include "platform/net/socket.h"
#include "plugin/framework/plugin_end.h"

#include <dlfcn.h>

namespace setup {

namespace {

// The plug-in's code runs on the workers: whatever its host does, it stays mapped from the first stop owed.
void KeepPluginLoaded() {
    // The address of a static object lets dladdr find the library this code lies in. RTLD_NOLOAD
    // opens it only if it is already mapped, and RTLD_NODELETE then keeps it mapped; the static
    // makes this happen once.
    static const bool kept = [] {
        static const char here = 0;
        Dl_info self{};
        if (dladdr(&here, &self) == 0 || self.dli_fname == nullptr) return false;
        return dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    static_cast<void>(kept);
}

// The port is cut to 16 bits, so 65616 and 80 name the same dome. The line feeds keep host, port
// and the path that Owe appends apart.
std::string DomeOf(const RemoconConnectInfo& info) {
    return info.host.toStdString() + '\n' + std::to_string(info.port & 0xFFFF) + '\n';
}

}  // namespace

// Call it without mutex_ held: a worker locks it before it returns, so joining under the lock
// would never end.
void OwedStops::JoinAll(std::vector<std::unique_ptr<Stop>>& stops) {
    for (auto& stop : stops)
        if (stop->worker.joinable()) stop->worker.join();
}

OwedStops& OwedStops::Plugin() {
    static OwedStops keeper;
    // The static registers the wait once, however often the keeper is asked for.
    static const bool waitedAtEnd = [] {
        WaitAtPluginEnd([] { keeper.Finish(); });
        return true;
    }();
    static_cast<void>(waitedAtEnd);
    return keeper;
}

OwedStops::~OwedStops() {
    std::vector<std::unique_ptr<Stop>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, stop] : stops_) {
            // Set under the lock, so a worker either sees it before it pauses or is woken by the
            // notify below. Moving the unique_ptr leaves the Stop at its address, which the worker
            // still uses.
            stop->dropped = true;
            stop->cancel->Cancel();
            all.push_back(std::move(stop));
        }
        stops_.clear();
    }
    wake_.notify_all();
    JoinAll(all);
}

std::vector<std::unique_ptr<OwedStops::Stop>> OwedStops::TakeEnded() {
    std::vector<std::unique_ptr<Stop>> ended;
    for (auto it = stops_.begin(); it != stops_.end();) {
        if (it->second->ended) {
            ended.push_back(std::move(it->second));
            it = stops_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

// The worker gets its own copies of info and stopQuery but only the pointer cgiPath, so that text
// must outlive it, as a literal does.
void OwedStops::Owe(const RemoconConnectInfo& info, const char* cgiPath, size_t textLimit,
                    const std::string& stopQuery) {
    KeepPluginLoaded();
    std::vector<std::unique_ptr<Stop>> ended;
    {
        std::lock_guard lock(mutex_);
        // Ended stops leave the map first; otherwise one with the same key would keep the new stop
        // from starting.
        ended = TakeEnded();
        const std::string key = DomeOf(info) + cgiPath;
        if (stops_.count(key) == 0) {
            auto stop = std::make_unique<Stop>();
            stop->dome = DomeOf(info);
            stop->cancel = std::make_shared<platform::net::Cancellation>();
            Stop* owed = stop.get();
            stops_.emplace(key, std::move(stop));
            // Started under the lock, so no other call can find this Stop before its thread is
            // stored.
            owed->worker = std::thread(&OwedStops::Tries, this, owed, info, cgiPath, textLimit, stopQuery);
        }
    }
    JoinAll(ended);
}

void OwedStops::Drop(const RemoconConnectInfo& info) {
    std::vector<std::unique_ptr<Stop>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = TakeEnded();
        const std::string dome = DomeOf(info);
        for (auto it = stops_.begin(); it != stops_.end();) {
            // Compares the dome without the path, so stops owed at any CGI path of it are dropped.
            if (it->second->dome != dome) {
                ++it;
                continue;
            }
            // Shuts the try's sockets, so it ends at once.
            it->second->dropped = true;
            it->second->cancel->Cancel();
            dropped.push_back(std::move(it->second));
            it = stops_.erase(it);
        }
    }
    wake_.notify_all();
    JoinAll(dropped);
}

// Cancels nothing; it may wait about 120 seconds plus the look-up or try then in progress.
void OwedStops::Finish() {
    std::vector<std::unique_ptr<Stop>> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, stop] : stops_)
            all.push_back(std::move(stop));
        stops_.clear();
    }
    // Each worker ends by itself: its stop sent, or kOwedFor passed.
    JoinAll(all);
}

bool OwedStops::Owed(const RemoconConnectInfo& info) const {
    std::lock_guard lock(mutex_);
    const std::string dome = DomeOf(info);
    // An ended stop stays in the map until a later call takes it out, so its flag is checked too.
    for (const auto& [key, stop] : stops_)
        if (stop->dome == dome && !stop->ended) return true;
    return false;
}

void OwedStops::Tries(Stop* stop, RemoconConnectInfo info, const char* cgiPath, size_t textLimit,
                      std::string query) {
    const auto until = std::chrono::steady_clock::now() + kOwedFor;
    // Looked up once: a name server that does not answer costs one look-up, not one per try.
    platform::net::Address target;
    bool found = false;
    {
        platform::net::CancelScope scope(stop->cancel);
        found = ResolvePtzTarget(info, textLimit, target) == 0;
    }
    // A failed look-up skips the loop, and the stop ends without a try.
    for (bool sent = false; found;) {
        {
            platform::net::CancelScope scope(stop->cancel);
            CSwivantIV client;
            client.SetTargetAddress(target);
            sent = ConnectPtzClient(client, info, cgiPath, textLimit) == 0 &&
                   client.DoPtzControl(query.c_str(), HTTP_GET) == 0;
            client.Disconnect();
        }
        std::unique_lock lock(mutex_);
        // The predicate ends the pause early only for a drop; the time is tested again afterwards,
        // so a try that fails at second 119.5 is the last.
        if (!sent && !stop->dropped && std::chrono::steady_clock::now() < until)
            wake_.wait_for(lock, kRetryEvery, [stop] { return stop->dropped; });
        if (sent || stop->dropped || std::chrono::steady_clock::now() >= until) break;
    }
    std::lock_guard lock(mutex_);
    // The worker's last use of stop; from here TakeEnded may hand it over to be joined and freed.
    stop->ended = true;
}

}  // namespace setup
