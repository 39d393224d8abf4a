#pragma once
// Base of every connection Kestrow makes: one socket, connected directly or
// through an HTTP proxy, blocking sends during start-up and queued sends
// afterwards, and one receive kept outstanding through the session service.

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <vector>

#include <asio/generic/datagram_protocol.hpp>
#include <asio/generic/stream_protocol.hpp>
#include <asio/steady_timer.hpp>

#include "streaming/kestrow/live5_types.h"

namespace platform::net {
struct Address;
}

namespace Live5 {

class CIOService;
struct COverlapped;

// How the service hands an address to Connect: one result of a resolution.
struct AddressRecord {
    sockaddr_storage address{};
    int32_t family = 0;
    int32_t socketType = 0;
    int32_t protocol = 0;
    int32_t length = 0;
};
// The record of a resolved address.
AddressRecord RecordOf(const platform::net::Address& address);

// The kinds the service singles out (exports and watchdog rules).
enum ClientKind : int32_t {
    kKindOther = -1,
    kKindServerClient = 0,
    kKindServerStream = 1,
    kKindRtsp = 2,
    kKindHttpStream = 3,
    kKindEventLoss = 4,
};

class CClient : public std::enable_shared_from_this<CClient> {
public:
    // A 1080p picture (tens of KiB) fits one read of a stream socket.
    static constexpr uint32_t kReceiveBufferSize = 65536;
    // Datagrams taken by one receive call; a datagram context holds this many.
    static constexpr uint32_t kDatagramBatch = 8;
    static constexpr int kConnectTimeoutMs = 30000;
    static constexpr int kProxyReplyTimeoutMs = 20000;
    static constexpr int kDefaultSendTimeoutMs = 30000;
    static constexpr int kConnectLostError = 6;
    // OnConnected: the set-up goes on through completions (SetUpFinished ends it).
    static constexpr int kSetUpPending = 1;
    // OnReceive: a connect to the next address is outstanding instead of a receive.
    static constexpr int kReconnecting = 2;

    CClient(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver);
    virtual ~CClient();
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    // 0 issued (overlapped) or connected (blocking), -1 failed. When address
    // cannot be reached (directly, or through the proxy's CONNECT), the
    // fallback addresses are tried in their order.
    virtual int Connect(const AddressRecord& address, int overlapped);
    // The other addresses of the name Connect is given, for its next calls.
    void SetFallbackAddresses(std::vector<AddressRecord> addresses);
    // Waits for a running receive handler, then closes the socket; the connection
    // stays closed (a later Connect starts a new one). On an I/O thread it never
    // waits (the handler may be waiting for that thread): a running handler then
    // finds the socket closed when it returns. Always 0.
    virtual int Close();
    // 0 stored, -1 no proxy (none given or it did not resolve). Each of the
    // proxy's addresses is tried in turn.
    virtual int SetProxy(const char* host, int port, const char* user, const char* password);
    virtual int Notify(int kind, int value);
    virtual int OnConnected();
    virtual int OnError(int error);
    virtual int OnReceive(const uint8_t* data, uint32_t length, int flags);
    // True when the last datagram taken was a piece of a picture whose last
    // piece has not come yet: the rest is on its way within moments.
    virtual bool PictureIncomplete() const { return false; }
    virtual int SendKeepAlive();
    virtual int SendRequest(const void* data, uint32_t length);
    int SendRaw(const void* data, uint32_t length);
    virtual int PostReceive();
    virtual void SetCredentials(const char* user, const char* password);
    virtual void SetUrl(const char* url, int port);
    virtual void AbandonReceive();
    virtual void OnClosed();
    virtual int IsBusy();
    virtual void SetBusy(int value);
    virtual void SetLocalPort(uint16_t portNetworkOrder);
    virtual int64_t GetLastSendTime();
    virtual int64_t GetLastReceiveTime();

    // Sends for the protocol classes.
    int SendAll(const void* data, uint32_t length);
    int SendOverlapped(const void* data, uint32_t length);
    void EnableOverlappedSend();
    int ProxyConnect();
    int TunnelGet();
    std::string GetReceiveContextId();
    void TakeReceiveGate();
    // Waits until a set-up that went on through completions has ended; true
    // when it succeeded. For a caller that opened the session blocking.
    bool WaitSetUp();

    // Takes over a bound UDP socket (the RTP and RTCP sub-channels) with a
    // receive context for datagrams of up to contextSize bytes (longer ones are
    // cut), read kDatagramBatch at a time; PostReceive then starts receiving.
    // 0, or -1 (the descriptor is closed).
    int AttachDatagramSocket(int fd, uint32_t contextSize);
    // Only datagrams from this address reach OnReceive, and once ports are
    // added only from those ports; others are dropped unseen. Without a source
    // every datagram is taken.
    void SetDatagramSource(const sockaddr* address, socklen_t length);
    void AddDatagramSourcePort(uint16_t port);
    bool IsDatagram() const { return datagram_.load(); }

    // Blocking-style helpers over the non-blocking socket; -1 with errno on failure,
    // ETIMEDOUT when the time ran out. Close wakes a waiting caller.
    int ReceiveSome(void* data, uint32_t length, int timeoutMs);
    // Reads up to and including the blank line that ends an HTTP head (at most
    // 8191 bytes); bytes after it stay in the socket. 0 or -1.
    int ReceiveHead(std::string& head, int timeoutMs);

    // The caller's credentials, or the library's default account when it gave none.
    std::string CredentialUser() const;
    std::string CredentialPassword() const;
    bool HasCallerCredentials() const;

    int Kind() const { return kind_; }
    int SessionIndex() const { return sessionIndex_; }
    CIOService* Service() const { return service_; }
    CClient* Parent() const { return parent_; }
    _IStreamReceiver5* Receiver() const { return receiver_; }
    int LastError() const { return lastError_.load(); }
    void SetLastError(int value) { lastError_.store(value); }
    int CloseReason() const { return closeReason_.load(); }
    int ReceiveWatch() const { return receiveWatch_.load(); }
    int ConnectNotifyKind() const { return connectNotifyKind_; }
    // A copy under the client's lock: a worker moving on to the next address rewrites it.
    std::string RemoteAddressText();
    const std::string& UserAgent() const { return userAgent_; }
    bool HasSocket() const;
    int NativeSocket() const;
    // Bytes queued for sending that have not gone out yet.
    size_t QueuedSendBytes() const;
    void SetSendTimeout(int ms) { sendTimeoutMs_ = ms; }
    void SetProxyReplyTimeout(int ms) { proxyReplyTimeoutMs_ = ms; }
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }

    std::atomic<int32_t> videoFrames{0}, videoBytes{0}, audioFrames{0}, audioBytes{0};
    std::atomic<int32_t> videoFramesNow{0}, videoBytesNow{0}, audioFramesNow{0}, audioBytesNow{0};

protected:
    void SetKind(int kind) { kind_ = kind; }
    void SetReceiveWatch(int on) { receiveWatch_.store(on); }
    void SetCloseReason(int reason) { closeReason_.store(reason); }
    void SetConnectNotifyKind(int kind) { connectNotifyKind_ = kind; }
    void TouchReceiveTime();
    // The address of the current connection (the one reached, or being
    // tried); family 0 before the first Connect.
    AddressRecord Target();
    // A set-up driven by completions begins (OnConnected then returns
    // kSetUpPending): until SetUpFinished, an end of the connection is reported
    // as a failed connect. SetUpFinished is called from the receive handler;
    // the service marks the slot connected when the handler returns.
    void BeginAsyncSetUp();
    void SetUpFinished() { setUpDone_.store(true); }
    // Through a proxy: the CONNECT request naming the current target, and
    // whether a reply head opens the tunnel (a status of exactly 200).
    bool UsesProxy();
    std::string ConnectRequest();
    static bool ProxyAccepted(const std::string& head);
    // After a refused CONNECT: a new overlapped connect to the proxy for the
    // next target address. 0 issued (OnReceive then returns kReconnecting), -1
    // none left.
    int ReconnectForNextTarget();
    // Ends the connection from outside its receive handler without closing it:
    // the outstanding receive then completes and reports the end.
    void ShutdownSocket();

    std::recursive_mutex clientLock_;
    Live5FrameInfo frame_{};

private:
    friend class CIOService;
    // What a receive completes into: a plain type, since a std::function cost an
    // allocation per receive.
    struct ReceiveHandler {
        CIOService* service;
        std::shared_ptr<CClient> client;
        std::shared_ptr<COverlapped> context;
        void operator()(const std::error_code& error, size_t bytes) const;
    };
    // One datagram of a batch: its place in the receive context and its sender.
    struct Datagram {
        uint32_t offset = 0;
        uint32_t length = 0;
        sockaddr_storage from{};
    };

    int ConnectOverlapped(const AddressRecord& connectTo);
    // An overlapped connect shares the connect time-out among the addresses as
    // a blocking one does: its timer ends the attempt that outlasts its share,
    // which moves on to the next address. Caller holds clientLock_.
    void ArmConnectTimer();
    void OnConnectTimer(uint64_t generation);
    // The outstanding overlapped connect has completed: its timer is void.
    void EndConnectWait();
    // The first of addresses that accepts, within the connect time-out; its
    // index, or -1.
    int ConnectBlocking(const std::vector<AddressRecord>& addresses);
    // After a failed overlapped connect: issues the next one (the proxy's next
    // address, or the target's). 0 issued, -1 none left.
    int ConnectNextAddress();
    // Moves on to the next target address; false when none is left.
    bool NextTarget();
    // One CONNECT exchange naming the current target, within the deadline.
    int ProxyConnectOnce(std::chrono::steady_clock::time_point deadline);
    // Hands a connected or connecting descriptor to Asio; closes it on failure. Caller holds socketMutex_.
    bool AdoptSocket(int fd, const AddressRecord& to);
    void CloseSocket();
    int WaitFor(short events, int timeoutMs);
    // Waits for data; a datagram socket given holdFor instead looks again when
    // that time has passed, whatever came meanwhile.
    int StartReceive(const std::shared_ptr<COverlapped>& context, ReceiveHandler handler,
                     std::chrono::microseconds holdFor = {});
    // Up to kDatagramBatch datagrams that are queued, without waiting: their
    // count, 0 when none is, -1 when the socket is closed or failed.
    int ReceiveDatagrams(COverlapped& context, Datagram* out);
    int QueueSend(const void* data, uint32_t length);
    void StartSendLocked();
    void SendDone(const std::error_code& error, size_t bytes);
    bool TryEnd() { return !ended_.exchange(true); }
    bool IsCurrentContext(const std::shared_ptr<COverlapped>& context) {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        return receiveContext_ == context;
    }
    int PendingIo() const { return pendingIo_.load(); }
    // True when a datagram from this sender comes from the configured source.
    bool AcceptsSender(const sockaddr* from);

    int kind_ = kKindOther;
    AddressRecord target_;
    std::vector<AddressRecord> targets_;  // Connect's address, then the fallbacks
    size_t targetIndex_ = 0;
    std::vector<AddressRecord> fallbacks_;
    size_t proxyIndex_ = 0;
    std::atomic<bool> closed_{false};  // Close was called since the last Connect
    int sessionIndex_;
    std::string remoteText_;
    CIOService* service_;
    CClient* parent_;
    std::string userAgent_ = "Zelvo-Kestrow";
    std::atomic<int> receiveWatch_{0};
    _IStreamReceiver5* receiver_;
    std::shared_ptr<COverlapped> receiveContext_;
    std::string user_;
    std::string password_;
    int overlappedSend_ = 0;
    std::atomic<int> lastError_{0};
    std::atomic<int> closeReason_{0};
    int connectNotifyKind_ = 1;
    std::atomic<int64_t> lastSendTime_;
    std::atomic<int64_t> lastReceiveTime_;
    std::atomic<int> receiveGate_{0};
    std::atomic<bool> closing_{false};
    bool gateKeptByClose_ = false;                 // Close ran inside this client's own receive handler
    static thread_local CClient* runningReceive_;  // whose OnReceive this thread is in
    static thread_local bool onIoThread_;          // this thread is one of the service's workers
    // Ends the set-up as the service sees it: the waiter of WaitSetUp learns it.
    void EndSetUp(bool succeeded);
    std::atomic<bool> setUpPending_{false};
    std::atomic<bool> setUpDone_{false};
    bool quietConnectEnd_ = false;  // the opener learns a failed set-up from its result
    std::mutex setUpLock_;
    std::condition_variable setUpWake_;
    int setUpOutcome_ = 0;  // 0 going on, 1 succeeded, -1 failed
    int proxySet_ = 0;
    std::vector<AddressRecord> proxyAddresses_;
    std::string proxyText_;
    std::string proxyUser_;
    std::string proxyPassword_;
    uint16_t localPort_ = 0;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    std::chrono::steady_clock::time_point connectDeadline_;  // of the overlapped connects, under clientLock_
    std::unique_ptr<asio::steady_timer> connectTimer_;       // under clientLock_
    uint64_t connectGeneration_ = 0;                         // under clientLock_
    int proxyReplyTimeoutMs_ = kProxyReplyTimeoutMs;
    int sendTimeoutMs_ = kDefaultSendTimeoutMs;

    // The socket object is touched only under socketMutex_; blocking helpers
    // hold ioUsers_ shared so that Close can wait for them before closing.
    mutable std::mutex socketMutex_;
    std::shared_mutex ioUsers_;
    std::unique_ptr<asio::generic::stream_protocol::socket> socket_;
    std::unique_ptr<asio::generic::datagram_protocol::socket> datagramSocket_;
    // While a receive is held the socket is out of the worker's poll, so the
    // datagrams coming meanwhile wake nobody; fd_ is then ours to close.
    std::unique_ptr<asio::steady_timer> holdTimer_;  // with datagramSocket_
    bool datagramHeld_ = false;
    int datagramFamily_ = AF_UNSPEC;
    std::atomic<bool> datagram_{false};
    std::mutex sourceMutex_;
    bool sourceSet_ = false;
    sockaddr_storage source_{};
    std::vector<uint16_t> sourcePorts_;
    // Keeps a library-made receiver (a callback adapter) alive while this client may call it.
    std::shared_ptr<void> receiverKeep_;
    int fd_ = -1;
    std::deque<std::vector<uint8_t>> sendQueue_;
    size_t sendOffset_ = 0;
    size_t queuedBytes_ = 0;
    bool sending_ = false;
    bool sendFailed_ = false;
    std::atomic<int> pendingIo_{0};   // connect or receive outstanding
    std::atomic<bool> ended_{false};  // the end of the connection was reported
};

}  // namespace Live5
