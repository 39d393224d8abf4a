#pragma once
// The engine of one Kestrow service: a fixed table of session slots, worker
// threads each running an Asio io_context for its share of the sessions, a watchdog, a
// notification queue with its own thread, and the store of retired clients.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include "streaming/kestrow/client.h"
#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/port_counter.h"

namespace Live5 {

// One I/O context: a receive (kind 3, reused for every receive of its client)
// or the connect that the receive context carries first (kind 1).
struct COverlapped {
    enum Kind : int32_t { kConnect = 1, kSend = 2, kReceive = 3 };
    int32_t kind = 0;
    std::vector<uint8_t> buffer;
    std::weak_ptr<CClient> owner;
    std::string id;
    CIOService* service = nullptr;
    std::atomic<int32_t> abandoned{0};
};

// One session slot.
struct CIOClient {
    std::shared_ptr<CClient> client;
    std::recursive_mutex lock;
    std::atomic<int32_t> connected{0};
    std::atomic<int32_t> connecting{0};
    std::atomic<int32_t> busy{0};
};

// FIFO of notifications, delivered by the notify thread with no lock held.
class CNotifyMsg {
public:
    virtual ~CNotifyMsg() = default;
    // keep: holds a library-made receiver alive until its record is delivered.
    void Push(const Live5NotifyInfo& info, std::shared_ptr<void> keep = {});
    // Waits for a record; false once the service stops running.
    bool Pop(Live5NotifyInfo& out, std::shared_ptr<void>& keep, const std::atomic<bool>& running);
    void DropAll();
    void Wake();

private:
    struct Entry {
        Live5NotifyInfo info;
        std::shared_ptr<void> keep;
    };
    std::deque<Entry> queue_;
    std::mutex lock_;
    std::condition_variable event_;
};

class CIOService {
public:
    // Watchdog rhythm and limits (seconds); tests shorten them.
    struct Timing {
        int tickMs = 1000;
        int checkEvery = 7;
        int receiveTimeout = 5;
        int receiveTimeoutEventLoss = 10;
        int keepAlive = 10;
        int keepAliveEventLoss = 5;
        int setUpStepMs = 10000;  // an unanswered step of a set-up driven by completions ends it
    };
    // Makes the stream client for a connect record's protocol code; null when
    // the code has no client.
    using ClientMaker = std::function<std::shared_ptr<CClient>(CIOService&, const Live5ConnectInfo&)>;
    // A reference that keeps a receiver made by the library alive (null for the
    // caller's own receivers); clients and queued notifications hold one.
    using ReceiverKeeper = std::function<std::shared_ptr<void>(const _IStreamReceiver5*)>;

    CIOService();
    virtual ~CIOService();
    CIOService(const CIOService&) = delete;
    CIOService& operator=(const CIOService&) = delete;

    int Start(int maxSessions, int workerThreads);
    void Stop();
    // Looks the names up, then connects in the slot. Overlapped: returns 1 once
    // the connect is issued; the set-up follows on the workers. Blocking: returns
    // 1 once the session is set up (the caller's thread waits, with the slot's
    // lock released, for a set-up that runs through completions).
    int OpenSession(Live5ConnectInfo info);
    void Disconnect(int index);
    void PostNotify(int index, _IStreamReceiver5* receiver, int value, int kind, void* stream);
    std::shared_ptr<COverlapped> CreateReceiveContext(CClient& client, uint32_t size);
    void ReleaseContext(const COverlapped& context);
    void Retire(int index, const std::shared_ptr<CClient>& client,
                const std::shared_ptr<COverlapped>& context);
    int SendBytes(CClient& client, const void* data, uint32_t length, int overlapped);
    int QueueReceive(CClient& client, const std::shared_ptr<COverlapped>& context,
                     std::chrono::microseconds holdFor = {});
    std::string NewId();
    // A bound RTP/RTCP socket pair from the per-user port counter; 0 or -1.
    int AllocatePortPair(int family, const char* bindAddress, uint16_t multicastPort, PortPair& out);

    int MaxSessions() const { return maxSessions_; }
    int WorkerCount() const { return workerCount_; }
    bool Running() const { return running_.load(); }
    // Null for an index outside the table.
    CIOClient* Slot(int index);
    // The I/O context of a session: each worker runs one, so a session's
    // completions run on the thread that waited for them.
    asio::io_context& Io(int sessionIndex);
    uint32_t PendingSendCount() const { return pendingSends_.load(); }
    size_t RetiredCount();
    PortCounter& Ports() { return ports_; }

    // Both only before Start.
    void SetTiming(const Timing& timing) { timing_ = timing; }
    const Timing& GetTiming() const { return timing_; }
    void SetClientMaker(ClientMaker maker) { maker_ = std::move(maker); }
    void SetReceiverKeeper(ReceiverKeeper keeper) { keeper_ = std::move(keeper); }
    std::shared_ptr<void> KeepReceiver(const _IStreamReceiver5* receiver) const {
        return keeper_ && receiver != nullptr ? keeper_(receiver) : nullptr;
    }

private:
    friend class CClient;
    struct IoDone;

    std::shared_ptr<CClient> MakeClient(const Live5ConnectInfo& info);
    // The client for the record, with its addresses and proxy resolved; null
    // when the record names no reachable target or no client.
    std::shared_ptr<CClient> PrepareClient(const Live5ConnectInfo& info, AddressRecord& first);
    // A set-up that ran through completions has succeeded.
    void MarkConnected(int index, const std::shared_ptr<CClient>& client);
    void WorkerLoop(asio::io_context& io);
    void WatchdogLoop();
    void NotifyLoop();
    void WatchdogCheck();
    void SweepRetired();
    void CompleteReceive(const std::shared_ptr<CClient>& client, const std::shared_ptr<COverlapped>& context,
                         const std::error_code& error, size_t bytes);
    // Hands the queued datagrams to the client, under its gate. holdFor: how
    // long to let the rest of a picture come before looking again; zero waits
    // for the next datagram.
    int DeliverDatagrams(CClient& client, COverlapped& context, std::chrono::microseconds& holdFor);
    void CompleteConnect(const std::shared_ptr<CClient>& client, const std::shared_ptr<COverlapped>& context,
                         const std::error_code& error);
    // Reports the end of a connection once: OnError, or the connect Notify, then Retire.
    void EndConnection(int index, const std::shared_ptr<CClient>& client,
                       const std::shared_ptr<COverlapped>& context);
    void EndConnect(int index, const std::shared_ptr<CClient>& client,
                    const std::shared_ptr<COverlapped>& context, int value);
    void CountPendingSend() { pendingSends_.fetch_add(1); }

    // Declared first so that they are destroyed last: sockets and handlers refer
    // to them. Never fewer than before, as retired sockets may still use one.
    std::vector<std::unique_ptr<asio::io_context>> ios_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    PortCounter ports_;
    std::mutex serviceLock_;
    int maxSessions_ = 0;
    int workerCount_ = 0;
    std::vector<std::thread> workers_;
    std::thread watchdog_;
    std::thread notifier_;
    std::atomic<uint32_t> pendingSends_{0};
    std::vector<std::unique_ptr<CIOClient>> slots_;
    std::map<std::string, std::shared_ptr<CClient>> retired_;
    CNotifyMsg queue_;
    std::atomic<bool> running_{false};
    std::mutex watchdogLock_;
    std::condition_variable watchdogWake_;
    Timing timing_;
    ClientMaker maker_;
    ReceiverKeeper keeper_;
};

}  // namespace Live5
