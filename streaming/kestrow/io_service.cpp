/*
 * Runs the streaming sessions: a table of slots, workers that run one io_context each, a watchdog
 * and a notifier. OpenSession resolves the host, makes the protocol's client, puts it in its slot
 * and connects. Completions come back through CompleteConnect and CompleteReceive, which drive the
 * client and post the next receive. When a connection ends, Retire moves the client from the slot
 * to retired_, where it stays until its context is released or a sweep finds it idle. Where both
 * are needed, a slot's lock is taken before serviceLock_. Notifications are queued and reach the
 * receiver on the notifier thread.
 */
#include "streaming/kestrow/io_service.h"

#include <netdb.h>
#include <uuid/uuid.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/net/socket.h"
#include "platform/thread/thread.h"
#include "streaming/kestrow/block_stream.h"
#include "streaming/kestrow/block_stream_event_loss.h"
#include "streaming/kestrow/http_stream.h"
#include "streaming/kestrow/p2p_session.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/server_family_client.h"
#include "streaming/kestrow/stream_url.h"

namespace Live5 {
namespace {

// Codes whose clients are given the proxy settings of the connect info; for the others
// PrepareClient leaves the proxy fields unused.
bool ProxyCode(int code) {
    return code == 101 || code == 102 || code == 104 || code == 105;
}

// Protocol clients join this table as they are written; until then every code
// opens nothing, as 103 and unknown codes always do.
std::shared_ptr<CClient> MakeProtocolClient(CIOService& service, const Live5ConnectInfo& info) {
    switch (info.protocol) {
        case 100:
        case 101:
        case 102:
            return RTSP::CRTSPClient::Make(service, info);
        case 104:
        case 105:
            return HTTP::CHTTPStream::Make(service, info);
        case 0:
        case 1:
        case 2:
        case 3:
            return Brevant::CBVClient::Make(service, info);
        case 106:
            return VSaaS::CVXVSaaS::Make(service, info);
        case 107:
            return Duskwell::CDuskwellStream::Make(service, info);
        case 108:
            return Vardex::CVXEventLoss::Make(service, info);
        default:
            return nullptr;
    }
}

}  // namespace

// Gives back one count of pendingIo_ when a completion handler leaves, by whichever return. It
// holds a plain reference, so the handler's shared_ptr must outlive it. Disconnect ends a
// connection itself once that count is zero, which is why the count has to last until the
// handler's work is done.
struct CIOService::IoDone {
    explicit IoDone(CClient& c) : client(c) {}
    ~IoDone() { client.pendingIo_.fetch_sub(1); }
    CClient& client;
};

// ---- notification queue

void CNotifyMsg::Push(const Live5NotifyInfo& info, std::shared_ptr<void> keep) {
    {
        // The lock covers just the insertion; the waiter is woken after its release and can take
        // the lock at once.
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(Entry{info, std::move(keep)});
    }
    event_.notify_one();
}

// Blocks until there is an entry or the service stops. False means stopping, even with entries
// still queued. The entry's keep moves to the caller, so the receiver stays referenced during the
// callback.
bool CNotifyMsg::Pop(Live5NotifyInfo& out, std::shared_ptr<void>& keep, const std::atomic<bool>& running) {
    std::unique_lock<std::mutex> guard(lock_);
    event_.wait(guard, [&] { return !queue_.empty() || !running.load(); });
    // A receiver that posts from inside its own callback must not keep a
    // stopping service's notify thread alive.
    if (!running.load()) return false;
    out = queue_.front().info;
    keep = std::move(queue_.front().keep);
    queue_.pop_front();
    return true;
}

void CNotifyMsg::DropAll() {
    // Declared before the guard and so destroyed after it: the entries' keep references are
    // released outside the lock, where a receiver's destructor can run freely.
    std::deque<Entry> dropped;
    std::lock_guard<std::mutex> guard(lock_);
    dropped.swap(queue_);
}

// running_ changes without lock_ held. Taking the lock once means that a waiter has either not
// tested running_ yet or is already waiting, so the wake-up cannot fall between its test and its
// wait.
void CNotifyMsg::Wake() {
    { std::lock_guard<std::mutex> guard(lock_); }
    event_.notify_all();
}

// ---- service

CIOService::CIOService() : maker_(MakeProtocolClient) {
    // One context exists from the start, so Io() has something to return before Start has run.
    ios_.push_back(std::make_unique<asio::io_context>(1));
}

CIOService::~CIOService() {
    Stop();
}

// Returns 1 on success and 0 for negative arguments. The running sessions are stopped first in
// both cases.
int CIOService::Start(int maxSessions, int workerThreads) {
    Stop();
    if (maxSessions < 0 || workerThreads < 0) return 0;
    int workers = workerThreads;
    // Zero asks for two workers per processor: 8 processors give 16, and an unknown count is taken
    // as one and gives 2. An explicit 1 is raised to 2.
    if (workers == 0) {
        unsigned cpus = std::thread::hardware_concurrency();
        workers = 2 * static_cast<int>(cpus == 0 ? 1 : cpus);
    } else if (workers == 1) {
        workers = 2;
    }
    maxSessions_ = maxSessions;
    workerCount_ = workers;
    slots_.clear();
    for (int i = 0; i < maxSessions; ++i)
        slots_.push_back(std::make_unique<CIOClient>());
    // The list grows but does not shrink: a later start with fewer workers uses the first ones and
    // leaves the rest idle.
    while (static_cast<int>(ios_.size()) < workers)
        ios_.push_back(std::make_unique<asio::io_context>(1));  // one worker runs each
    running_.store(true);
    for (int i = 0; i < workers; ++i) {
        asio::io_context& io = *ios_[static_cast<size_t>(i)];
        // A context stopped by an earlier Stop would make run() return at once, so it is restarted
        // before its worker begins.
        io.restart();
        // Without a work guard run() would return as soon as the context had nothing to do, and
        // the worker would end before the first session.
        work_.push_back(asio::make_work_guard(io));
        workers_.emplace_back([this, &io] { WorkerLoop(io); });
    }
    watchdog_ = std::thread([this] { WatchdogLoop(); });
    notifier_ = std::thread([this] { NotifyLoop(); });
    return 1;
}

// Order matters. Sessions are disconnected while the workers still run, since their completions
// retire the clients; then the watchdog, the workers and the notifier are joined. As it joins
// these threads, it must not be called from one of them.
void CIOService::Stop() {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
        Disconnect(i);
    {
        std::lock_guard<std::mutex> guard(watchdogLock_);
        // Changed under the watchdog's lock, so that the watchdog cannot test the flag, miss the
        // notify and then sleep a whole tick.
        running_.store(false);
    }
    watchdogWake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    work_.clear();
    for (auto& io : ios_)
        io->stop();
    for (auto& worker : workers_)
        worker.join();
    workers_.clear();
    queue_.DropAll();
    queue_.Wake();
    if (notifier_.joinable()) notifier_.join();
    slots_.clear();
    // The clients are swapped out under the lock and destroyed when this map goes out of scope,
    // after serviceLock_ is released.
    std::map<std::string, std::shared_ptr<CClient>> retired;
    {
        std::lock_guard<std::mutex> guard(serviceLock_);
        retired.swap(retired_);
    }
    maxSessions_ = 0;
}

void CIOService::WorkerLoop(asio::io_context& io) {
    platform::SetThreadName("kestrow-io");
    // Marks the thread as a worker for the client code; the flag is set before the first handler
    // can run.
    CClient::onIoThread_ = true;
    for (;;) {
        try {
            io.run();
            // A normal return means that the context was stopped; after an exception the loop
            // calls run() again.
            return;
        } catch (...) {
            // A handler that throws must not take the worker with it.
        }
    }
}

asio::io_context& CIOService::Io(int sessionIndex) {
    // A session index maps to the same context for as long as the worker count stands, so sessions
    // are spread evenly: with 16 workers, session 18 uses context 2. Index 0 and negative ones use
    // context 0.
    const size_t used = workerCount_ > 0 ? static_cast<size_t>(workerCount_) : 1;
    return *ios_[sessionIndex > 0 ? static_cast<size_t>(sessionIndex) % used : 0];
}

CIOClient* CIOService::Slot(int index) {
    // Out-of-range indexes give null, which the callers test; after Stop maxSessions_ is 0, so no
    // index passes.
    if (index < 0 || index >= maxSessions_ || index >= static_cast<int>(slots_.size())) return nullptr;
    return slots_[static_cast<size_t>(index)].get();
}

size_t CIOService::RetiredCount() {
    std::lock_guard<std::mutex> guard(serviceLock_);
    return retired_.size();
}

std::string CIOService::NewId() {
    uuid_t id;
    uuid_generate(id);
    // The text form of a UUID has 36 characters, and the terminator makes 37.
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

std::shared_ptr<COverlapped> CIOService::CreateReceiveContext(CClient& client, uint32_t size) {
    auto context = std::make_shared<COverlapped>();
    std::lock_guard<std::mutex> guard(serviceLock_);
    context->buffer.resize(size);
    // A weak reference: the context does not keep its client alive through this field. The id set
    // next is the key under which Retire files the client.
    context->owner = client.weak_from_this();
    context->id = NewId();
    context->service = this;
    return context;
}

void CIOService::ReleaseContext(const COverlapped& context) {
    // Declared before the guard, so if this is the last reference the client is destroyed after
    // serviceLock_ is released.
    std::shared_ptr<CClient> released;
    std::lock_guard<std::mutex> guard(serviceLock_);
    auto it = retired_.find(context.id);
    if (it == retired_.end()) return;
    released = std::move(it->second);
    retired_.erase(it);
}

void CIOService::PostNotify(int index, _IStreamReceiver5* receiver, int value, int kind, void* stream) {
    // A notification without a valid session or receiver is dropped silently.
    if (index < 0 || index >= maxSessions_ || receiver == nullptr) return;
    Live5NotifyInfo info{};
    info.receiver = receiver;
    info.sessionIndex = index;
    info.stream = stream;
    info.kind = kind;
    info.value = value;
    queue_.Push(info, KeepReceiver(receiver));
}

void CIOService::NotifyLoop() {
    platform::SetThreadName("kestrow-notify");
    Live5NotifyInfo info{};
    std::shared_ptr<void> keep;
    // One thread takes the entries from the front, so callbacks run one at a time in the order of
    // posting. An exception from a callback is swallowed and the next entry follows.
    while (queue_.Pop(info, keep, running_)) {
        try {
            static_cast<_IStreamReceiver5*>(info.receiver)->OnStreamNotify(&info);
        } catch (...) {
        }
        keep.reset();
    }
}

int CIOService::SendBytes(CClient& client, const void* data, uint32_t length, int overlapped) {
    if (!overlapped) return client.SendAll(data, length);
    return client.QueueSend(data, length);
}

int CIOService::QueueReceive(CClient& client, const std::shared_ptr<COverlapped>& context,
                             std::chrono::microseconds holdFor) {
    context->kind = COverlapped::kReceive;
    // The handler holds the client and the context by shared_ptr, so both outlive the pending
    // receive even if the slot has let go of the client.
    return client.StartReceive(context, CClient::ReceiveHandler{this, client.shared_from_this(), context},
                               holdFor);
}

void CClient::ReceiveHandler::operator()(const std::error_code& error, size_t bytes) const {
    service->CompleteReceive(client, context, error, bytes);
}

int CIOService::AllocatePortPair(int family, const char* bindAddress, uint16_t multicastPort, PortPair& out) {
    return ports_.AllocatePortPair(family, bindAddress, multicastPort, out);
}

namespace {

// Long enough for a picture's datagrams, sent back to back, to come in.
constexpr std::chrono::microseconds kPictureHold{1000};

// An exception from the client becomes -1, so it ends this session instead of unwinding through
// the worker.
int DeliverTo(CClient& client, const uint8_t* data, uint32_t length) {
    try {
        return client.OnReceive(data, length, 0);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int CIOService::DeliverDatagrams(CClient& client, COverlapped& context, std::chrono::microseconds& holdFor) {
    CClient::Datagram batch[CClient::kDatagramBatch];
    holdFor = {};
    bool took = false;
    // A socket that keeps filling is left after a few batches, so that the
    // other sessions of the worker and a closer waiting for the gate get a turn.
    for (int round = 0; round < 4; ++round) {
        const int count = client.ReceiveDatagrams(context, batch);
        if (count < 0) return -1;
        // Remembered over the rounds: an earlier full batch followed by an empty read still counts
        // as having taken something.
        took = took || count > 0;
        for (int i = 0; i < count; ++i) {
            // An empty datagram, or one from anyone but the configured source, is dropped unseen.
            if (batch[i].length == 0 ||
                !client.AcceptsSender(reinterpret_cast<const sockaddr*>(&batch[i].from)))
                continue;
            const int result = DeliverTo(client, context.buffer.data() + batch[i].offset, batch[i].length);
            // The rest of the batch is dropped: the session has ended, is reconnecting, or was
            // closed inside the handler.
            if (result != 0 || client.gateKeptByClose_) return result;
        }
        if (count < static_cast<int>(CClient::kDatagramBatch)) {
            // The socket is empty and the picture of its last datagram is not
            // whole: the other pieces come within moments, one by one. Waking
            // for each cost more than taking them, so the next look waits until
            // they are likely all in. A look that finds nothing waits for data.
            if (took && client.PictureIncomplete()) holdFor = kPictureHold;
            return 0;
        }
    }
    // Four full batches were taken. holdFor is still zero, so the next receive is posted without a
    // delay.
    return 0;
}

void CIOService::CompleteReceive(const std::shared_ptr<CClient>& client,
                                 const std::shared_ptr<COverlapped>& context, const std::error_code& error,
                                 size_t bytes) {
    // Counted as outstanding until the handler is done, so that Disconnect
    // never ends the connection beside us.
    IoDone done(*client);
    // An abandoned context delivers nothing more; its completion just removes the client filed
    // under its id.
    if (context->abandoned.load()) {
        ReleaseContext(*context);
        return;
    }
    if (!client->IsCurrentContext(context)) return;  // left over from an earlier connection
    int index = client->SessionIndex();
    const bool datagram = client->IsDatagram();
    // Zero bytes on a stream mean that the peer has closed. On a datagram socket they are no sign
    // of an end, and the data is fetched by DeliverDatagrams.
    if (error || (bytes == 0 && !datagram)) {
        EndConnection(index, client, context);
        return;
    }
    int expected = 0;
    // A closer waiting for the gate goes first: with the next data always ready,
    // the handler would take the gate back before the closer looked again.
    if (client->closing_.load() || !client->receiveGate_.compare_exchange_strong(expected, 1)) {
        EndConnection(index, client, context);  // closed meanwhile
        return;
    }
    // Names the client whose handler runs on this thread; set just around the delivery and cleared
    // before the gate is dealt with.
    CClient::runningReceive_ = client.get();
    std::chrono::microseconds holdFor{};
    const int result = datagram ? DeliverDatagrams(*client, *context, holdFor)
                                : DeliverTo(*client, context->buffer.data(), static_cast<uint32_t>(bytes));
    CClient::runningReceive_ = nullptr;
    // In this case the gate is left at 1, so no later receive can enter the client while its
    // connection is being ended.
    if (client->gateKeptByClose_) {
        EndConnection(index, client, context);
        return;
    }
    client->receiveGate_.store(0);
    if (result == CClient::kReconnecting) return;  // the connect's completion takes over
    // Outside the gate: a Disconnect may hold the slot's lock while it waits for the gate.
    if (client->setUpDone_.exchange(false)) MarkConnected(index, client);
    // The next receive is posted after the handler is done, with the same context, so its buffer
    // is free to be filled again. A failure to post ends the connection like a failed handler.
    if (result != 0 || QueueReceive(*client, context, holdFor) != 0) EndConnection(index, client, context);
}

void CIOService::CompleteConnect(const std::shared_ptr<CClient>& client,
                                 const std::shared_ptr<COverlapped>& context, const std::error_code& error) {
    IoDone done(*client);
    if (context->abandoned.load()) {
        ReleaseContext(*context);
        return;
    }
    if (!client->IsCurrentContext(context)) return;
    client->EndConnectWait();
    int index = client->SessionIndex();
    // A closed socket has no connection state left to read (2); otherwise a
    // failed connect is "not connected" (1).
    int value = !client->HasSocket() ? 2 : (error ? 1 : 0);
    // Just a plain failure moves on to another address; a closed socket (2) means the session is
    // no longer wanted.
    if (value == 1 && client->ConnectNextAddress() == 0) return;  // the next address is being tried
    if (value != 0) {
        EndConnect(index, client, context, value);
        return;
    }
    CIOClient* slot = Slot(index);
    std::unique_lock<std::recursive_mutex> guard;
    // Held until the return, so the flags set below cannot mix with an open or disconnect of the
    // same slot. The lock is recursive, which lets EndConnect reach Retire and take it again on
    // this thread.
    if (slot) guard = std::unique_lock<std::recursive_mutex>(slot->lock);
    int result;
    try {
        result = client->OnConnected();
    } catch (...) {
        result = -1;
    }
    if (result == CClient::kSetUpPending) {
        // Still connecting: the set-up goes on through the receive completions.
    } else if (result != 0) {
        EndConnect(index, client, context, 1);
    } else if (slot && slot->client == client) {
        slot->connected.store(1);
        slot->connecting.store(0);
    }
}

void CIOService::MarkConnected(int index, const std::shared_ptr<CClient>& client) {
    if (CIOClient* slot = Slot(index)) {
        std::lock_guard<std::recursive_mutex> guard(slot->lock);
        // The slot may hold a newer client by now, and its flags must not be changed on behalf of
        // an old one.
        if (slot->client == client) {
            slot->connected.store(1);
            slot->connecting.store(0);
        }
    }
    // Called after the slot's lock is released and the flags are set, so an opener woken from
    // WaitSetUp finds the session marked connected.
    client->EndSetUp(true);
}

void CIOService::EndConnection(int index, const std::shared_ptr<CClient>& client,
                               const std::shared_ptr<COverlapped>& context) {
    // A set-up that ends before it succeeded is a failed connect (2 when it was
    // closed); its connection goes at once.
    if (client->setUpPending_.load()) {
        // Read before Close, which would otherwise make a failed set-up look like one that had
        // been closed.
        const int value = client->HasSocket() ? 1 : 2;
        client->Close();
        EndConnect(index, client, context, value);
        return;
    }
    // A completion and a waiting Disconnect can both arrive here for one client; whoever TryEnd
    // turns away leaves the reporting and retiring to the other.
    if (!client->TryEnd()) return;
    try {
        client->OnError(client->LastError());
    } catch (...) {
    }
    Retire(index, client, context);
}

void CIOService::EndConnect(int index, const std::shared_ptr<CClient>& client,
                            const std::shared_ptr<COverlapped>& context, int value) {
    if (!client->TryEnd()) return;
    try {
        client->Notify(client->quietConnectEnd_ ? 0 : client->ConnectNotifyKind(), value);
    } catch (...) {
    }
    Retire(index, client, context);
    // Last on purpose: a blocking opener that wakes up finds the client already retired from its
    // slot.
    client->EndSetUp(false);
}

void CIOService::Retire(int index, const std::shared_ptr<CClient>& client,
                        const std::shared_ptr<COverlapped>& context) {
    // Without a context the id is empty, and the comparison below then matches a client whose own
    // receive context id is empty.
    std::string id = context ? context->id : std::string();
    if (client) {
        try {
            client->OnClosed();
            client->SetBusy(0);
        } catch (...) {
        }
    }
    CIOClient* slot = Slot(index);
    if (!slot) return;
    std::shared_ptr<CClient> replaced;
    std::lock_guard<std::recursive_mutex> guard(slot->lock);
    // Guards against a late end: if the slot has been given to another client in the meantime, the
    // ids differ and that client stays.
    if (!slot->client || slot->client->GetReceiveContextId() != id) return;
    {
        std::lock_guard<std::mutex> service(serviceLock_);
        auto& entry = retired_[id];
        // An older client under the same id is moved out and destroyed after both locks are
        // released, as replaced was declared before them.
        replaced = std::move(entry);
        entry = slot->client;
    }
    // The client is not destroyed here, since retired_ now holds it.
    slot->client.reset();
    slot->connecting.store(0);
    slot->connected.store(0);
}

void CIOService::Disconnect(int index) {
    CIOClient* slot = Slot(index);
    if (!slot) return;
    int expected = 0;
    // One disconnect at a time per slot. A failed exchange overwrites expected with the current
    // value, so it is set back to 0 before the next try.
    while (!slot->busy.compare_exchange_weak(expected, 1)) {
        expected = 0;
        std::this_thread::yield();
    }
    std::shared_ptr<CClient> client;
    {
        std::lock_guard<std::recursive_mutex> guard(slot->lock);
        if ((slot->connected.load() || slot->connecting.load()) && slot->client) {
            client = slot->client;
            // Set before Close, so that an end asked for by the caller does not carry an older
            // error code.
            client->SetLastError(0);
            client->Close();
        }
    }
    // Waits until the client has left the slot. The slot's lock is taken just for the look,
    // because Retire needs it on the worker's side. A slot that was neither connected nor
    // connecting skips the loop.
    while (client) {
        {
            std::lock_guard<std::recursive_mutex> guard(slot->lock);
            if (slot->client != client) break;
        }
        // Nothing outstanding will complete for a client that never posted a
        // receive (or whose last one has been handled): end it here.
        if (client->PendingIo() == 0) {
            std::shared_ptr<COverlapped> context;
            {
                std::lock_guard<std::recursive_mutex> guard(client->clientLock_);
                context = client->receiveContext_;
            }
            EndConnection(index, client, context);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    slot->busy.store(0);
}

std::shared_ptr<CClient> CIOService::MakeClient(const Live5ConnectInfo& info) {
    std::shared_ptr<CClient> client = maker_ ? maker_(*this, info) : nullptr;
    if (!client) return nullptr;
    client->SetCredentials(info.user, info.password);
    client->SetUrl(info.url, info.port);
    // The low 16 bits count, and zero leaves the port unset: 70000 gives 4464, 65536 gives none.
    if (info.localPort & 0xFFFF) client->SetLocalPort(static_cast<uint16_t>(info.localPort & 0xFFFF));
    return client;
}

std::shared_ptr<CClient> CIOService::PrepareClient(const Live5ConnectInfo& info, AddressRecord& first) {
    int port = info.port;
    StreamUrlParts url;
    ParseStreamUrl(info.url, port, url);
    // Checked after the URL has been parsed, and before the lookup, so a missing host or a port
    // outside 1 to 65535 costs no resolver call.
    if (url.host.empty() || port <= 0 || port > 65535) return nullptr;
    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(url.host.c_str(), static_cast<uint16_t>(port), addresses) != 0 ||
        addresses.empty())
        return nullptr;
    std::shared_ptr<CClient> client = MakeClient(info);
    if (!client) return nullptr;
    if (ProxyCode(info.protocol)) {
        if (info.useProxy) {
            client->SetProxy(info.proxyHost, info.proxyPort & 0xFFFF, info.proxyUser, info.proxyPassword);
        } else {
            client->SetProxy(nullptr, 0, nullptr, nullptr);
        }
    }
    // The name's other addresses are tried in turn when the first cannot be reached.
    std::vector<AddressRecord> fallbacks;
    // Starts at 1 because the first address goes back to the caller: of three addresses, one is
    // tried first and two are fallbacks.
    for (size_t i = 1; i < addresses.size(); ++i)
        fallbacks.push_back(RecordOf(addresses[i]));
    client->SetFallbackAddresses(std::move(fallbacks));
    first = RecordOf(addresses.front());
    return client;
}

// Returns 1 when the session is open, or for an overlapped connect when the attempt has started; 0
// otherwise. A session already in the slot is disconnected first, even if the new one then fails.
int CIOService::OpenSession(Live5ConnectInfo info) {
    CIOClient* slot = Slot(info.sessionIndex);
    if (!slot || info.url == nullptr) return 0;
    Disconnect(info.sessionIndex);
    // Names (the device's and the proxy's) are looked up before the slot's lock
    // is taken: a slow resolver holds up no one else.
    AddressRecord record;
    std::shared_ptr<CClient> client = PrepareClient(info, record);
    if (!client) return 0;
    const bool blocking = info.overlappedConnect == 0;
    // A blocking opener learns a failed set-up from the result, not from a notification.
    client->quietConnectEnd_ = blocking;
    std::unique_lock<std::recursive_mutex> guard(slot->lock);
    // An open that failed leaves its client in the slot without flags, and Disconnect passes over
    // it, so there can still be one to replace here.
    std::shared_ptr<CClient> previous = std::move(slot->client);
    slot->client = client;
    previous.reset();

    int result = 0;
    bool pending = false;
    if (!blocking) {
        // Set before the connect starts, so that a completion arriving at once on a worker finds
        // the slot marked as connecting.
        slot->connecting.store(1);
        if (client->Connect(record, 1) == 0) result = 1;
    } else if (client->Connect(record, 0) == 0) {
        slot->connecting.store(1);
        int started;
        try {
            // Runs on the caller's thread with the slot's lock held. If the stream ends at once,
            // Retire on a worker waits for that lock, so it clears the flags after they are set
            // below and not before.
            started = client->OnConnected();
        } catch (...) {
            started = -1;
        }
        if (started == CClient::kSetUpPending) {
            pending = true;
        } else if (started != 0) {
            client->Close();
        } else {
            slot->connecting.store(0);
            slot->connected.store(1);
            result = 1;
        }
    }
    if (!pending) {
        if (result == 0) slot->connecting.store(0);
        return result;
    }
    // The lock must go before the wait: the set-up finishes on a worker, and MarkConnected or
    // Retire needs the slot's lock to get there.
    guard.unlock();
    return client->WaitSetUp() ? 1 : 0;
}

// ---- watchdog

void CIOService::WatchdogLoop() {
    platform::SetThreadName("kestrow-watch");
    int tick = 0;
    std::unique_lock<std::mutex> guard(watchdogLock_);
    while (running_.load()) {
        watchdogWake_.wait_for(guard, std::chrono::milliseconds(timing_.tickMs),
                               [&] { return !running_.load(); });
        if (!running_.load()) break;
        // With a tickMs of 500 and a checkEvery of 4, the checks would run about every two
        // seconds, while a stop is still noticed at once. checkEvery must not be zero.
        if (++tick % timing_.checkEvery != 0) continue;
        // Released during the checks, which take slot, service and client locks and may last; Stop
        // can set running_ meanwhile.
        guard.unlock();
        WatchdogCheck();
        SweepRetired();
        guard.lock();
    }
}

void CIOService::WatchdogCheck() {
    for (int i = 0; i < maxSessions_; ++i) {
        CIOClient* slot = Slot(i);
        std::lock_guard<std::recursive_mutex> guard(slot->lock);
        std::shared_ptr<CClient> client = slot->client;
        if (!client) continue;
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        int kind = client->Kind();
        bool connected = slot->connected.load() != 0;
        // The range test relies on the order of the kind values: a new kind gets the receive
        // timeout if it lies between these two.
        if (connected && kind >= kKindRtsp && kind <= kKindEventLoss && client->ReceiveWatch()) {
            int limit = kind == kKindEventLoss ? timing_.receiveTimeoutEventLoss : timing_.receiveTimeout;
            // Whole seconds and strictly greater: with a limit of 10, the session is closed when
            // the difference reaches 11.
            if (now - client->GetLastReceiveTime() > limit) {
                // The reason is stored before Close so that OnError can report it later: RTSP
                // sessions supply their own, the others get 3.
                client->SetLastError(kind == kKindRtsp ? client->CloseReason() : 3);
                client->Close();
                continue;
            }
        }
        if (connected && !slot->connecting.load()) {
            int limit = kind == kKindEventLoss ? timing_.keepAliveEventLoss : timing_.keepAlive;
            // Measured from the last send, so a session that has sent something recently gets no
            // keep-alive. The result is ignored here; a dead connection shows up through its
            // receives.
            if (now - client->GetLastSendTime() > limit) {
                try {
                    client->SendKeepAlive();
                } catch (...) {
                }
            }
        }
    }
}

void CIOService::SweepRetired() {
    std::vector<std::pair<std::string, std::shared_ptr<CClient>>> entries;
    {
        // Works on a copy of the table, so IsBusy can be called without serviceLock_ held.
        std::lock_guard<std::mutex> guard(serviceLock_);
        entries.assign(retired_.begin(), retired_.end());
    }
    // IsBusy may take the client's lock, which ranks above the service lock.
    std::vector<std::shared_ptr<CClient>> idle;
    for (auto& [id, client] : entries) {
        int busy;
        try {
            busy = client->IsBusy();
        } catch (...) {
            // A client that throws counts as idle, so it cannot stay in the table for good.
            busy = 0;
        }
        if (!busy) {
            std::lock_guard<std::mutex> guard(serviceLock_);
            auto it = retired_.find(id);
            // The lock was released in between, so ReleaseContext may have taken the entry out, or
            // another client may be filed under the id; just the one that was tested is removed.
            if (it != retired_.end() && it->second == client) {
                idle.push_back(std::move(it->second));
                retired_.erase(it);
            }
        }
    }
    // The copies go first, so the references in idle are the last ones held by this sweep.
    entries.clear();
    idle.clear();  // destroyed here, outside every lock
}

}  // namespace Live5
