/*
 * Runs one network connection: it connects through a list of addresses, straight or by way of an
 * HTTP proxy, sends blocking or through a queue, starts receives, and closes while other threads
 * may still be using the socket. clientLock_ guards addresses and the receive context,
 * socketMutex_ the descriptor and the send queue; where both are held, clientLock_ comes first.
 * Blocking helpers hold ioUsers_ shared while they use the descriptor, and CloseSocket takes it
 * exclusively before closing. The receive gate lets Close wait for a running receive handler.
 * Connect and AttachDatagramSocket reset this state for a new connection.
 */
#include "streaming/kestrow/client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "common/text.h"
#include "platform/net/socket.h"
#include "streaming/kestrow/account.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"

namespace Live5 {

// Close compares this with itself to learn whether it was called from inside its own receive
// handler. It is per thread, so a handler running on another thread does not match.
thread_local CClient* CClient::runningReceive_ = nullptr;
// Tells Close that it must not wait: a worker that waits for another handler could block the one
// that handler needs.
thread_local bool CClient::onIoThread_ = false;

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds, for the last send and receive times. Deadlines use the steady Clock, which a
// change of the system time does not move.
int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Held at 0, because poll takes a negative time as "wait without end".
    return left > 0 ? static_cast<int>(left) : 0;
}

// 1 ready, 0 time-out, -1 error.
int PollFd(int fd, short events, int timeoutMs) {
    // The deadline is fixed once, so a wait interrupted by signals goes on with the time left and
    // does not start over.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, RemainingMs(deadline));
        if (rc > 0) return 1;
        if (rc == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

platform::net::Address ToAddress(const AddressRecord& record) {
    platform::net::Address a;
    std::memcpy(&a.storage, &record.address, sizeof a.storage);
    a.length = static_cast<socklen_t>(record.length);
    a.family = record.family;
    a.type = record.socketType;
    a.protocol = record.protocol;
    return a;
}

// The port is already in network order; 0 lets the system choose one. The address family has to
// match the socket's, hence the two forms.
bool BindWildcard(int fd, int family, uint16_t portNetworkOrder) {
    sockaddr_storage storage{};
    socklen_t length;
    if (family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_any;
        in6->sin6_port = portNetworkOrder;
        length = sizeof(sockaddr_in6);
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_ANY);
        in->sin_port = portNetworkOrder;
        length = sizeof(sockaddr_in);
    }
    return ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
}

// Read as a long: a status too large for an int must not wrap round to 200.
long StatusOf(const std::string& head) {
    // The status starts at index 9: "HTTP/1.0 200 OK" gives 200. A head with fewer than 10
    // characters has no status and gives 0.
    return head.size() < 10 ? 0 : std::strtol(head.c_str() + 9, nullptr, 10);
}

}  // namespace

// The reverse of ToAddress; the two must carry the same fields, since addresses pass through both
// on their way to a connect.
AddressRecord RecordOf(const platform::net::Address& address) {
    AddressRecord record;
    std::memcpy(&record.address, &address.storage, sizeof record.address);
    record.family = address.family;
    record.socketType = address.type;
    record.protocol = address.protocol;
    record.length = static_cast<int32_t>(address.length);
    return record;
}

CClient::CClient(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver)
    : sessionIndex_(sessionIndex), service_(service), parent_(parent), receiver_(receiver) {
    if (service_ != nullptr) receiverKeep_ = service_->KeepReceiver(receiver_);
    int64_t now = Now();
    lastSendTime_.store(now);
    lastReceiveTime_.store(now);
}

// Connects and sends in flight hold a shared pointer to the client, so none of them is left when
// this runs and the receive gate is not needed.
CClient::~CClient() {
    CloseSocket();
    receiveContext_.reset();
}

bool CClient::HasSocket() const {
    std::lock_guard<std::mutex> guard(socketMutex_);
    return socket_ != nullptr || datagramSocket_ != nullptr;
}

int CClient::NativeSocket() const {
    std::lock_guard<std::mutex> guard(socketMutex_);
    return fd_;
}

size_t CClient::QueuedSendBytes() const {
    std::lock_guard<std::mutex> guard(socketMutex_);
    return queuedBytes_;
}

// Returns 0 when the connection stands (blocking) or has been started (overlapped), and -1 when no
// address could be tried with success. An overlapped result arrives later through the service's
// CompleteConnect.
int CClient::Connect(const AddressRecord& address, int overlapped) {
    // Done before clientLock_ is taken: Close may wait for a running receive handler, and that
    // handler may need the lock, as PostReceive does.
    Close();
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    // A new connection: completions of an earlier one carry its old context and
    // are ignored, so the gate and the end report start afresh.
    {
        std::lock_guard<std::mutex> socketGuard(socketMutex_);
        sendFailed_ = false;
        closed_.store(false);
    }
    receiveGate_.store(0);
    gateKeptByClose_ = false;
    ended_.store(false);
    closing_.store(false);
    setUpPending_.store(false);
    setUpDone_.store(false);
    {
        std::lock_guard<std::mutex> setUpGuard(setUpLock_);
        setUpOutcome_ = 0;
    }
    // The given address comes first and the fallbacks follow, so index 0 is the address the caller
    // asked for.
    targets_.assign(1, address);
    targets_.insert(targets_.end(), fallbacks_.begin(), fallbacks_.end());
    targetIndex_ = 0;
    proxyIndex_ = 0;
    target_ = address;
    remoteText_ = platform::net::NumericText(ToAddress(target_));
    lastError_.store(kConnectLostError);
    closeReason_.store(0);
    receiveContext_ = service_->CreateReceiveContext(*this, kReceiveBufferSize);
    int result;
    // One deadline for the whole overlapped attempt; the addresses share it, as ArmConnectTimer
    // divides it.
    connectDeadline_ = Clock::now() + std::chrono::milliseconds(connectTimeoutMs_);
    if (overlapped) {
        // With a proxy the connection goes to the proxy, and target_ is named to it later in the
        // CONNECT request. A connect that fails at once moves on to the next address here.
        result = ConnectOverlapped(proxySet_ ? proxyAddresses_.front() : target_);
        if (result != 0) result = ConnectNextAddress();
    } else if (proxySet_) {
        result = ConnectBlocking(proxyAddresses_) >= 0 ? 0 : -1;
    } else {
        int reached = ConnectBlocking(targets_);
        // The result is the index of the address that answered; for 0 the target set above is
        // already right.
        if (reached > 0) {
            targetIndex_ = static_cast<size_t>(reached);
            target_ = targets_[targetIndex_];
            remoteText_ = platform::net::NumericText(ToAddress(target_));
        }
        result = reached >= 0 ? 0 : -1;
    }
    if (result != 0) {
        // Moved out first, so that the client no longer holds the context when the service
        // releases it.
        auto context = std::move(receiveContext_);
        if (context) service_->ReleaseContext(*context);
    }
    return result;
}

void CClient::SetFallbackAddresses(std::vector<AddressRecord> addresses) {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    fallbacks_ = std::move(addresses);
}

AddressRecord CClient::Target() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    return target_;
}

std::string CClient::RemoteAddressText() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    return remoteText_;
}

// Moves on to the next target, or returns false at the end of the list and leaves the current one.
// The text has to change along with the address, because ConnectRequest names the target by it.
bool CClient::NextTarget() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (targetIndex_ + 1 >= targets_.size()) return false;
    target_ = targets_[++targetIndex_];
    remoteText_ = platform::net::NumericText(ToAddress(target_));
    return true;
}

// Tries the addresses that are left until a connect can be started. With a proxy these are the
// proxy's addresses and the target stays the same; without one they are the targets. -1 means the
// list or the time has run out.
int CClient::ConnectNextAddress() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    for (;;) {
        AddressRecord next;
        if (proxySet_) {
            if (proxyIndex_ + 1 >= proxyAddresses_.size()) return -1;
            next = proxyAddresses_[++proxyIndex_];
        } else {
            if (!NextTarget()) return -1;
            next = target_;
        }
        CloseSocket();
        if (ConnectOverlapped(next) == 0) return 0;
    }
}

// Takes over the descriptor whatever the outcome, so a caller must not close it after a failure.
// Both callers hold socketMutex_, which guards socket_ and fd_.
bool CClient::AdoptSocket(int fd, const AddressRecord& to) {
    std::error_code error;
    auto socket = std::make_unique<asio::generic::stream_protocol::socket>(service_->Io(sessionIndex_));
    socket->assign(asio::generic::stream_protocol(to.family, to.protocol), fd, error);
    if (!error) socket->non_blocking(true, error);
    if (error) {
        // If assign failed, the descriptor is still ours to close. If a later step failed, the
        // asio socket owns it and closes it when it is destroyed.
        if (!socket->is_open()) ::close(fd);
        return false;
    }
    socket_ = std::move(socket);
    fd_ = fd;
    return true;
}

int CClient::ConnectOverlapped(const AddressRecord& to) {
    if (RemainingMs(connectDeadline_) <= 0) return -1;  // the time ran out on the addresses before
    int fd = ::socket(to.family, to.socketType | SOCK_CLOEXEC | SOCK_NONBLOCK, to.protocol);
    if (fd < 0) return -1;
    int one = 1;
    platform::net::SetZeroLinger(fd);
    // Lets a fixed local port be bound again while an earlier connection from it is still winding
    // down.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (!BindWildcard(fd, to.family, localPort_)) {
        ::close(fd);
        return -1;
    }
    std::lock_guard<std::mutex> guard(socketMutex_);
    // A Close since Connect began wins over a connect still being tried.
    if (closed_.load()) {
        ::close(fd);
        return -1;
    }
    if (!AdoptSocket(fd, to)) return -1;
    ArmConnectTimer();
    // The completion holds its own reference, so the context outlives a Connect or a failure that
    // replaces receiveContext_ in the meantime.
    auto context = receiveContext_;
    context->kind = COverlapped::kConnect;
    // Counted before the operation starts, so a completion that runs at once on another thread
    // finds it counted.
    pendingIo_.fetch_add(1);
    asio::generic::stream_protocol::endpoint endpoint(&to.address, static_cast<size_t>(to.length),
                                                      to.protocol);
    CIOService* service = service_;
    socket_->async_connect(endpoint,
                           [service, self = shared_from_this(), context](const std::error_code& ec) {
                               service->CompleteConnect(self, context, ec);
                           });
    return 0;
}

// Gives an address half of the time left, and the last one all of it, so that a silent address
// cannot use up the time of those after it. With 10,000 ms and three addresses the shares are
// 5,000, 2,500 and 2,500 ms.
void CClient::ArmConnectTimer() {
    const int left = std::max(1, RemainingMs(connectDeadline_));
    const bool last =
        proxySet_ ? proxyIndex_ + 1 >= proxyAddresses_.size() : targetIndex_ + 1 >= targets_.size();
    if (!connectTimer_) connectTimer_ = std::make_unique<asio::steady_timer>(service_->Io(sessionIndex_));
    // The number ties a timer to its connect: a timer that fires after a newer one was armed no
    // longer matches and does nothing.
    const uint64_t generation = ++connectGeneration_;
    connectTimer_->expires_after(std::chrono::milliseconds(last ? left : (left + 1) / 2));
    // A weak pointer, so that a waiting timer does not keep a dropped client alive.
    std::weak_ptr<CClient> self = weak_from_this();
    connectTimer_->async_wait([self, generation](const std::error_code& error) {
        if (error) return;
        if (auto client = self.lock()) client->OnConnectTimer(generation);
    });
}

void CClient::OnConnectTimer(uint64_t generation) {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (generation != connectGeneration_) return;
    // The connect completes as failed, on this worker, and the next address is tried.
    std::lock_guard<std::mutex> socketGuard(socketMutex_);
    std::error_code ignored;
    if (socket_) socket_->cancel(ignored);
}

void CClient::EndConnectWait() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    // Cancelling cannot call back a timer handler that is already queued; the new number makes
    // that handler do nothing.
    ++connectGeneration_;
    if (connectTimer_) connectTimer_->cancel();
}

// Returns the index of the address that was reached, or -1. The wait itself runs without
// socketMutex_, so Close and the send functions are not held up by it.
int CClient::ConnectBlocking(const std::vector<AddressRecord>& addresses) {
    std::vector<platform::net::Address> candidates;
    for (const AddressRecord& address : addresses)
        candidates.push_back(ToAddress(address));
    platform::net::Socket socket;
    platform::net::Address used;
    if (platform::net::ConnectAny(candidates, static_cast<uint32_t>(connectTimeoutMs_), socket, used) != 0)
        return -1;
    platform::net::SetZeroLinger(socket.Fd());
    // ConnectAny reports the address it used, not its place in the list, so the place is found by
    // comparing the stored bytes. Without a match the index stays at the last entry.
    size_t index = 0;
    while (index + 1 < candidates.size() &&
           std::memcmp(&candidates[index].storage, &used.storage, sizeof used.storage) != 0)
        ++index;
    std::lock_guard<std::mutex> guard(socketMutex_);
    // Close may have been called during the wait; it set closed_ and found no socket to close, so
    // the new connection is given up here.
    if (closed_.load()) return -1;
    if (!AdoptSocket(socket.Release(), addresses[index])) return -1;
    return static_cast<int>(index);
}

// Ends the connection and returns 0, also when there is none. closed_ is set before the first look
// at the socket, so a connect still being tried on another thread gives up instead of leaving a
// new socket behind. Of several closers, the one that sets closing_ does the work; the others wait
// for the socket to go, except on a worker thread.
int CClient::Close() {
    closed_.store(true);
    if (!HasSocket()) return 0;
    if (closing_.exchange(true)) {
        // The other closer may be waiting for a handler that waits for this thread.
        if (onIoThread_) return 0;
        while (HasSocket())
            std::this_thread::yield();
        return 0;
    }
    // Another closer may have ended between the first look and here: the socket
    // is gone and its gate taken for good, so there is nothing to wait for.
    if (!HasSocket()) {
        closing_.store(false);
        return 0;
    }
    if (runningReceive_ == this) {
        // Called from inside our own receive handler: the gate is ours already
        // and the dispatcher must keep it.
        gateKeptByClose_ = true;
    } else if (onIoThread_) {
        // Taken only when free: a handler running elsewhere finds the socket
        // closed when it returns, and ends the connection itself.
        int expected = 0;
        receiveGate_.compare_exchange_strong(expected, 1);
    } else {
        // Waits until a handler running on another thread has returned. The gate then stays taken,
        // so receives stay shut out until a new connection clears it.
        TakeReceiveGate();
    }
    CloseSocket();
    closing_.store(false);
    return 0;
}

void CClient::CloseSocket() {
    {
        std::lock_guard<std::mutex> guard(socketMutex_);
        if (!socket_ && !datagramSocket_) return;
        // Wakes any blocking helper before we wait for it to leave.
        if (socket_) ::shutdown(fd_, SHUT_RDWR);
    }
    // Waits for the blocking helpers to leave. socketMutex_ must be free here: a helper holds
    // ioUsers_ and then takes socketMutex_ in NativeSocket, so holding it while waiting would
    // deadlock.
    std::unique_lock<std::shared_mutex> users(ioUsers_);
    std::lock_guard<std::mutex> guard(socketMutex_);
    std::error_code error;
    // Outstanding operations complete as aborted.
    if (socket_) socket_->close(error);
    if (datagramSocket_) datagramSocket_->close(error);
    // A held descriptor was released from its asio socket (see StartReceive), so closing that
    // socket does not close it.
    if (datagramHeld_) ::close(fd_);
    datagramHeld_ = false;
    if (holdTimer_) holdTimer_->cancel();
    socket_.reset();
    datagramSocket_.reset();
    holdTimer_.reset();
    fd_ = -1;
}

// Takes over a bound UDP descriptor; apart from a negative one it is closed here on failure. The
// earlier connection is closed first, without clientLock_, for the same reason as in Connect.
int CClient::AttachDatagramSocket(int fd, uint32_t contextSize) {
    if (fd < 0) return -1;
    Close();
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    receiveGate_.store(0);
    gateKeptByClose_ = false;
    ended_.store(false);
    closing_.store(false);
    lastError_.store(kConnectLostError);
    closeReason_.store(0);
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // The socket's own address tells its family, which asio needs to adopt the descriptor and
    // again when it is re-adopted after a hold.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return -1;
    }
    std::lock_guard<std::mutex> socketGuard(socketMutex_);
    std::error_code error;
    auto socket = std::make_unique<asio::generic::datagram_protocol::socket>(service_->Io(sessionIndex_));
    socket->assign(asio::generic::datagram_protocol(local.ss_family, IPPROTO_UDP), fd, error);
    if (!error) socket->non_blocking(true, error);
    if (error) {
        if (!socket->is_open()) ::close(fd);
        return -1;
    }
    datagramSocket_ = std::move(socket);
    holdTimer_ = std::make_unique<asio::steady_timer>(service_->Io(sessionIndex_));
    datagramHeld_ = false;
    datagramFamily_ = local.ss_family;
    fd_ = fd;
    datagram_.store(true);
    // Room for a whole batch: ReceiveDatagrams cuts the buffer into kDatagramBatch slots of
    // contextSize bytes.
    receiveContext_ = service_->CreateReceiveContext(*this, contextSize * kDatagramBatch);
    return 0;
}

// Sets the host that datagrams are accepted from. It also clears the port list, so ports have to
// be added after this call. A null or oversized address removes the filter, and AcceptsSender then
// lets every sender through.
void CClient::SetDatagramSource(const sockaddr* address, socklen_t length) {
    std::lock_guard<std::mutex> guard(sourceMutex_);
    sourceSet_ = false;
    sourcePorts_.clear();
    if (address == nullptr || length > static_cast<socklen_t>(sizeof source_)) return;
    std::memset(&source_, 0, sizeof source_);
    std::memcpy(&source_, address, length);
    sourceSet_ = true;
}

void CClient::AddDatagramSourcePort(uint16_t port) {
    std::lock_guard<std::mutex> guard(sourceMutex_);
    sourcePorts_.push_back(port);
}

namespace {

// The IPv4 address of an AF_INET or v4-mapped AF_INET6 address, for comparing
// the two forms a dual-stack socket may report.
bool V4Of(const sockaddr* a, in_addr& out) {
    // A v4-mapped IPv6 address carries the IPv4 address in its last four bytes, from offset 12.
    if (a->sa_family == AF_INET) {
        out = reinterpret_cast<const sockaddr_in*>(a)->sin_addr;
        return true;
    }
    if (a->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            std::memcpy(&out, in6->sin6_addr.s6_addr + 12, 4);
            return true;
        }
    }
    return false;
}

uint16_t PortOf(const sockaddr* a) {
    // Converted to host order, so the ports given to AddDatagramSourcePort have to be in host
    // order as well.
    if (a->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(a)->sin_port);
    if (a->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(a)->sin6_port);
    return 0;
}

bool SameHost(const sockaddr* a, const sockaddr* b) {
    in_addr va{}, vb{};
    bool a4 = V4Of(a, va);
    bool b4 = V4Of(b, vb);
    // If one side is IPv4 in either form, the other must be too, and the four bytes decide. Two
    // true IPv6 addresses are compared whole.
    if (a4 || b4) return a4 && b4 && va.s_addr == vb.s_addr;
    if (a->sa_family != AF_INET6 || b->sa_family != AF_INET6) return false;
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
}

}  // namespace

// Without a source every sender passes. With one the host must match, and the port as well once
// ports have been added; an empty port list leaves the port open.
bool CClient::AcceptsSender(const sockaddr* from) {
    std::lock_guard<std::mutex> guard(sourceMutex_);
    if (!sourceSet_) return true;
    if (!SameHost(from, reinterpret_cast<const sockaddr*>(&source_))) return false;
    if (sourcePorts_.empty()) return true;
    uint16_t port = PortOf(from);
    for (uint16_t allowed : sourcePorts_)
        if (allowed == port) return true;
    return false;
}

void CClient::TakeReceiveGate() {
    int expected = 0;
    while (!receiveGate_.compare_exchange_weak(expected, 1)) {
        // A failed exchange writes the value it found into expected, so it must go back to 0;
        // otherwise the next try would "take" a gate that is already taken.
        expected = 0;
        std::this_thread::yield();
    }
}

bool CClient::WaitSetUp() {
    std::unique_lock<std::mutex> guard(setUpLock_);
    // There is no time limit: the wait ends when EndSetUp stores an outcome, 1 for success or -1
    // for failure. The predicate also covers an EndSetUp that ran before this call.
    setUpWake_.wait(guard, [this] { return setUpOutcome_ != 0; });
    return setUpOutcome_ > 0;
}

void CClient::EndSetUp(bool succeeded) {
    setUpPending_.store(false);
    {
        std::lock_guard<std::mutex> guard(setUpLock_);
        // The first outcome stands; a later EndSetUp, such as one from a closing connection,
        // cannot change it. Connect puts it back to 0.
        if (setUpOutcome_ == 0) setUpOutcome_ = succeeded ? 1 : -1;
    }
    setUpWake_.notify_all();
}

void CClient::BeginAsyncSetUp() {
    // The old result is cleared before the set-up is marked pending, so a thread that sees it
    // pending does not meet the earlier done flag.
    setUpDone_.store(false);
    setUpPending_.store(true);
}

bool CClient::UsesProxy() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    return !proxyText_.empty();
}

// Ends the traffic without closing: a helper blocked on the socket wakes up, while the descriptor
// stays valid until CloseSocket runs.
void CClient::ShutdownSocket() {
    std::lock_guard<std::mutex> guard(socketMutex_);
    if (socket_) ::shutdown(fd_, SHUT_RDWR);
}

// The overlapped counterpart of the loop in ProxyConnect: after the proxy refused one target, it
// opens a new connection to the same proxy address for the next. -1 when the client is closed, has
// no proxy addresses or has no target left.
int CClient::ReconnectForNextTarget() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (closed_.load() || proxyAddresses_.empty() || !NextTarget()) return -1;
    CloseSocket();
    // A new connection to the proxy, with a time of its own.
    connectDeadline_ = Clock::now() + std::chrono::milliseconds(connectTimeoutMs_);
    return ConnectOverlapped(proxyAddresses_[proxyIndex_]);
}

int CClient::SetProxy(const char* host, int port, const char* user, const char* password) {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    // The old proxy is switched off first, so an empty host or a name that does not resolve
    // returns -1 and leaves the client without a proxy.
    proxySet_ = 0;
    proxyText_.clear();
    proxyUser_.clear();
    proxyPassword_.clear();
    if (host == nullptr || *host == '\0') return -1;
    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(host, static_cast<uint16_t>(port & 0xFFFF), addresses) != 0 ||
        addresses.empty())
        return -1;
    proxyAddresses_.clear();
    for (const auto& address : addresses)
        proxyAddresses_.push_back(RecordOf(address));
    proxySet_ = 1;
    proxyText_ = platform::net::NumericText(addresses.front());
    if (user) proxyUser_ = user;
    if (password) proxyPassword_ = password;
    return 0;
}

int CClient::Notify(int, int) {
    return 0;
}

int CClient::OnConnected() {
    return ProxyConnect();
}

int CClient::OnError(int) {
    return 0;
}

int CClient::OnReceive(const uint8_t*, uint32_t, int) {
    return 0;
}

int CClient::SendKeepAlive() {
    return 0;
}

// Blocks in SendAll until EnableOverlappedSend has been called, and goes through the send queue
// after that. The proxy exchange calls SendAll directly, because it has to read the reply next.
int CClient::SendRequest(const void* data, uint32_t length) {
    return overlappedSend_ ? SendOverlapped(data, length) : SendAll(data, length);
}

int CClient::SendRaw(const void* data, uint32_t length) {
    return overlappedSend_ ? SendOverlapped(data, length) : SendAll(data, length);
}

int CClient::PostReceive() {
    std::shared_ptr<COverlapped> context;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        // Copied under the lock and used outside it, so the context stays alive without
        // clientLock_ being held during the service call.
        context = receiveContext_;
    }
    if (!context) return -1;
    return service_->QueueReceive(*this, context);
}

void CClient::SetCredentials(const char* user, const char* password) {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    user_ = user ? user : "";
    password_ = password ? password : "";
}

// One of the two is enough: a caller's user with an empty password is used as given and not mixed
// with the default account.
bool CClient::HasCallerCredentials() const {
    return !user_.empty() || !password_.empty();
}

std::string CClient::CredentialUser() const {
    if (HasCallerCredentials()) return user_;
    // Read at each call, so a later SetDefaultAccount also reaches clients that exist already.
    std::string user, password;
    GetDefaultAccount(user, password);
    return user;
}

std::string CClient::CredentialPassword() const {
    if (HasCallerCredentials()) return password_;
    std::string user, password;
    GetDefaultAccount(user, password);
    return password;
}

void CClient::SetUrl(const char*, int) {}

void CClient::AbandonReceive() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    if (receiveContext_) receiveContext_->abandoned.store(1);
}

void CClient::OnClosed() {}

int CClient::IsBusy() {
    return 0;
}

void CClient::SetBusy(int) {}

void CClient::SetLocalPort(uint16_t portNetworkOrder) {
    localPort_ = portNetworkOrder;
}

int64_t CClient::GetLastSendTime() {
    return lastSendTime_.load();
}

int64_t CClient::GetLastReceiveTime() {
    return lastReceiveTime_.load();
}

void CClient::TouchReceiveTime() {
    lastReceiveTime_.store(Now());
}

std::string CClient::GetReceiveContextId() {
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    return receiveContext_ ? receiveContext_->id : std::string();
}

void CClient::EnableOverlappedSend() {
    overlappedSend_ = 1;
}

int CClient::SendAll(const void* data, uint32_t length) {
    // Held for the whole send, so that CloseSocket cannot close the descriptor, and the system
    // reuse its number, between two calls.
    std::shared_lock<std::shared_mutex> users(ioUsers_);
    int fd = NativeSocket();
    if (fd < 0) return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(sendTimeoutMs_);
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL makes a broken connection an error here; without it the process would get
        // SIGPIPE.
        ssize_t n = ::send(fd, p + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket is non-blocking, so a full send buffer is waited for here. The deadline
        // covers all of these waits together, not each one.
        if (n < 0 && errno == EAGAIN && PollFd(fd, POLLOUT, RemainingMs(deadline)) == 1) continue;
        return -1;
    }
    return 0;
}

int CClient::SendOverlapped(const void* data, uint32_t length) {
    int result = service_->SendBytes(*this, data, length, 1);
    // The time of queueing, not the time the bytes left.
    if (result == 0) lastSendTime_.store(Now());
    return result;
}

// Copies the bytes, so the caller's buffer is free on return. One async_send runs at a time,
// because parts of two running at once could mix on the stream; further messages wait in the queue
// for SendDone.
int CClient::QueueSend(const void* data, uint32_t length) {
    std::lock_guard<std::mutex> guard(socketMutex_);
    if (!socket_ || sendFailed_) return -1;
    // An empty message is accepted but not queued, so an entry in the queue has bytes to send.
    if (length == 0) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    sendQueue_.emplace_back(p, p + length);
    queuedBytes_ += length;
    if (sending_) {
        service_->CountPendingSend();
        return 0;
    }
    sending_ = true;
    sendOffset_ = 0;
    StartSendLocked();
    return 0;
}

void CClient::StartSendLocked() {
    // Needs socketMutex_ held and an entry in the queue. asio reads straight from the front entry,
    // so it has to stay there until SendDone removes it.
    const auto& front = sendQueue_.front();
    socket_->async_send(asio::buffer(front.data() + sendOffset_, front.size() - sendOffset_),
                        [self = shared_from_this()](const std::error_code& error, size_t bytes) {
                            self->SendDone(error, bytes);
                        });
}

void CClient::SendDone(const std::error_code& error, size_t bytes) {
    std::lock_guard<std::mutex> guard(socketMutex_);
    if (error || !socket_) {
        // An error, or a socket closed meanwhile, drops what is queued. QueueSend refuses further
        // data until Connect clears the flag, so no message follows a gap in the stream.
        sendFailed_ = true;
        sendQueue_.clear();
        queuedBytes_ = 0;
        sending_ = false;
        return;
    }
    // A send may take part of an entry: after 600 of 1,000 bytes the offset is 600, and the next
    // send covers the other 400.
    sendOffset_ += bytes;
    queuedBytes_ -= bytes;
    if (sendOffset_ >= sendQueue_.front().size()) {
        sendQueue_.pop_front();
        sendOffset_ = 0;
    }
    if (sendQueue_.empty()) {
        sending_ = false;
        return;
    }
    StartSendLocked();
}

// Starts one receive; 0 means that the handler will be called, EBADF that it will not. On a stream
// the bytes land in the context's buffer. Nothing here keeps the context alive, so the handler has
// to.
int CClient::StartReceive(const std::shared_ptr<COverlapped>& context, ReceiveHandler handler,
                          std::chrono::microseconds holdFor) {
    std::lock_guard<std::mutex> guard(socketMutex_);
    if (datagramSocket_) {
        // The handler reads the queued datagrams itself (ReceiveDatagrams). A
        // wait re-arms the descriptor, so datagrams already queued wake it at once.
        std::error_code failed;
        // For a hold, the descriptor is taken out of asio, so arriving datagrams do not wake a
        // worker. They gather in the socket's own queue and the timer calls the handler instead.
        if (holdFor.count() > 0) {
            if (!datagramHeld_) {
                datagramSocket_->release(failed);  // nothing is outstanding on it
                datagramHeld_ = !failed;
            }
            pendingIo_.fetch_add(1);
            holdTimer_->expires_after(holdFor);
            holdTimer_->async_wait(
                [handler = std::move(handler)](const std::error_code& error) { handler(error, 0); });
            return 0;
        }
        if (datagramHeld_) {
            // Back into asio after a hold. The family is the one noted in AttachDatagramSocket,
            // since the protocol has to fit the descriptor.
            datagramSocket_->assign(asio::generic::datagram_protocol(datagramFamily_, IPPROTO_UDP), fd_,
                                    failed);
            if (failed) return EBADF;  // still held: Close closes it
            datagramHeld_ = false;
        }
        pendingIo_.fetch_add(1);
        datagramSocket_->async_wait(
            asio::socket_base::wait_read,
            [handler = std::move(handler)](const std::error_code& error) { handler(error, 0); });
        return 0;
    }
    if (!socket_) return EBADF;
    pendingIo_.fetch_add(1);
    socket_->async_receive(asio::buffer(context->buffer), std::move(handler));
    return 0;
}

// Reads the datagrams that are already queued, up to one batch, and returns their number; 0 means
// none and -1 an error. out must have room for kDatagramBatch entries.
int CClient::ReceiveDatagrams(COverlapped& context, Datagram* out) {
    std::shared_lock<std::shared_mutex> users(ioUsers_);
    int fd = NativeSocket();
    if (fd < 0) return -1;
    const size_t size = context.buffer.size() / kDatagramBatch;
    mmsghdr headers[kDatagramBatch]{};
    iovec pieces[kDatagramBatch];
    for (uint32_t i = 0; i < kDatagramBatch; ++i) {
        // Each datagram gets its own slot, so a short one leaves a gap: with slots of 2,048 bytes
        // the third starts at 4,096. A datagram longer than its slot is cut to it.
        pieces[i].iov_base = context.buffer.data() + i * size;
        pieces[i].iov_len = size;
        headers[i].msg_hdr.msg_iov = &pieces[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &out[i].from;
        headers[i].msg_hdr.msg_namelen = sizeof out[i].from;
    }
    int count;
    do {
        count = ::recvmmsg(fd, headers, kDatagramBatch, MSG_DONTWAIT, nullptr);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (int i = 0; i < count; ++i) {
        out[i].offset = static_cast<uint32_t>(static_cast<size_t>(i) * size);
        out[i].length = headers[i].msg_len;
    }
    return count;
}

// Returns the bytes read, 0 when the peer has ended the stream, or -1 with errno set; a time-out
// is told apart as ETIMEDOUT. It tries recv first and waits only when nothing is there.
int CClient::ReceiveSome(void* data, uint32_t length, int timeoutMs) {
    std::shared_lock<std::shared_mutex> users(ioUsers_);
    int fd = NativeSocket();
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ssize_t n = ::recv(fd, data, length, 0);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return -1;
        int ready = PollFd(fd, POLLIN, RemainingMs(deadline));
        if (ready == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (ready < 0) return -1;
    }
}

// Reads up to and including the blank line that ends an HTTP head. Returns -1 on time-out, on a
// closed connection, or when 8,191 bytes hold no blank line.
int CClient::ReceiveHead(std::string& head, int timeoutMs) {
    static constexpr size_t kMaxHead = 8191;
    head.clear();
    std::shared_lock<std::shared_mutex> users(ioUsers_);
    int fd = NativeSocket();
    if (fd < 0) return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[kMaxHead];
    while (head.size() < kMaxHead) {
        if (PollFd(fd, POLLIN, RemainingMs(deadline)) != 1) return -1;
        // Peek first, so that bytes after the blank line stay for the protocol.
        ssize_t n = ::recv(fd, buffer, kMaxHead - head.size(), MSG_PEEK);
        if (n == 0) return -1;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;
        }
        // The blank line can be split between two reads, so the search goes back three characters
        // into what was read before.
        size_t from = head.size() >= 3 ? head.size() - 3 : 0;
        std::string joined = head;
        joined.append(buffer, static_cast<size_t>(n));
        size_t end = joined.find("\r\n\r\n", from);
        // Takes just the bytes up to the end of the blank line: with 10 bytes in head and the mark
        // found at 18, that is 18 + 4 - 10 = 12.
        size_t take = end == std::string::npos ? static_cast<size_t>(n) : end + 4 - head.size();
        ssize_t got = ::recv(fd, buffer, take, 0);
        if (got <= 0) return -1;
        head.append(buffer, static_cast<size_t>(got));
        // A short read leaves part of the mark on the socket, so the loop goes round again for the
        // rest.
        if (end != std::string::npos && static_cast<size_t>(got) == take) return 0;
    }
    return -1;
}

// Asks the proxy to connect to the target, and to each further target after a failure. Returns 0
// at once when no proxy is set, so callers need not check. It blocks, and one deadline covers the
// replies for all targets.
int CClient::ProxyConnect() {
    std::vector<AddressRecord> proxies;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (proxyText_.empty()) return 0;
        proxies = proxyAddresses_;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(proxyReplyTimeoutMs_);
    for (;;) {
        if (ProxyConnectOnce(deadline) == 0) return 0;
        // The proxy could not reach this address: a new connection to it for the next one.
        if (closed_.load() || !NextTarget()) return -1;
        // CloseSocket and not Close: Close would set closed_, and ConnectBlocking would then give
        // up the new connection.
        CloseSocket();
        if (ConnectBlocking(proxies) < 0) return -1;
    }
}

std::string CClient::ConnectRequest() {
    std::string remote, user, password;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        remote = remoteText_;
        user = proxyUser_;
        password = proxyPassword_;
    }
    std::string authorization;
    // Credentials are sent when both parts are there. The line brings its own line end, so with or
    // without it the request ends in the blank line.
    if (!user.empty() && !password.empty()) {
        std::string credentials = user + ":" + password;
        common::FormatStdString(authorization, "Proxy-Authorization: Basic %s\r\n",
                                EncodeBase64(credentials.size(), credentials.data()).c_str());
    }
    std::string request;
    common::FormatStdString(request,
                            "CONNECT %s HTTP/1.0\r\nUser-Agent: %s\r\nProxy-Connection: Keep-Alive\r\n"
                            "Content-Length: 0\r\nPragma: no-cache\r\n%s\r\n",
                            remote.c_str(), userAgent_.c_str(), authorization.c_str());
    return request;
}

bool CClient::ProxyAccepted(const std::string& head) {
    return StatusOf(head) == 200;
}

int CClient::ProxyConnectOnce(Clock::time_point deadline) {
    const std::string request = ConnectRequest();
    if (SendAll(request.data(), static_cast<uint32_t>(request.size())) != 0) return -1;
    std::string head;
    if (ReceiveHead(head, RemainingMs(deadline)) != 0) return -1;
    // A refused target and a failed exchange look the same to the caller, and both make it try the
    // next target.
    return ProxyAccepted(head) ? 0 : -1;
}

int CClient::TunnelGet() {
    std::string request;
    common::FormatStdString(
        request,
        "GET /nt_tunnel HTTP/1.0\r\nUser-Agent: %s\r\nAccept: application/nt-tunnelled\r\n"
        "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n",
        userAgent_.c_str());
    // Like the proxy exchange, this needs the reply before anything else is sent, so it blocks.
    // ReceiveHead leaves the bytes after the blank line on the socket, where the tunnelled
    // protocol finds them.
    if (SendAll(request.data(), static_cast<uint32_t>(request.size())) != 0) return -1;
    std::string head;
    if (ReceiveHead(head, proxyReplyTimeoutMs_) != 0) return -1;
    return StatusOf(head) == 200 ? 0 : -1;
}

}  // namespace Live5
