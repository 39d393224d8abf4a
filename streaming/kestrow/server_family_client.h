#pragma once
// A session with a recording server of the maker's server family: logs in with
// an XML request, keeps the login alive, and opens media streams (each its own
// connection, CBVStream) on the same address.

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/server_family_messages.h"
#include "streaming/kestrow/session_ops.h"

namespace Live5::Brevant {

class CBVStream;

class CBVClient : public CClient, public IServerOperations {
public:
    // Protocol codes 0 to 3; null for any other.
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    CBVClient(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CBVClient() override;

    // Code 1 and 3 log in as a setup login, 2 and 3 go through the HTTP tunnel.
    void SetProtocolCode(int code);
    void SetVersion(const Live5VersionInfo& version);

    int Connect(const AddressRecord& address, int overlapped) override;
    int Close() override;
    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int error) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendKeepAlive() override;
    int SendRequest(const void* data, uint32_t length) override;
    int IsBusy() override;

    intptr_t ConnectStream(const char* request, _IStreamReceiver5* receiver) override;
    void DisconnectStream(intptr_t stream) override;
    int SendDataStream(int type, intptr_t stream, const void* data, int length) override;
    int GetVersion(Live5VersionInfo& out) override;

    // One framed message of the given type on an open stream of this session: 1 sent, 0 not.
    int SendStreamMessage(int type, intptr_t stream, const void* data, uint32_t length);
    // A stream that ended, or that the session took back, leaves the open set.
    void DetachStream(CBVStream* stream);
    // The stream's connection is over: it no longer keeps this session alive.
    void ReleaseLiveStream(CBVStream* stream);

    int64_t ClientId() const;
    bool UsesTunnel() const { return useTunnel_; }
    std::string PendingRequest() const;

private:
    int Login();
    int ReadExactly(uint8_t* out, uint32_t length);
    void Deliver(uint32_t type, const uint8_t* payload, uint32_t length);

    mutable std::recursive_mutex lock_;  // streams_
    std::mutex streamsLock_;             // liveStreams_
    std::mutex sendLock_;                // sendBuffer_, messageType_
    uint32_t messageType_ = 0;
    std::string pendingRequest_;
    ByteBuffer sendBuffer_{512};
    MessageSplitter receiveBuffer_{true};
    bool setupLogin_ = false;
    bool useTunnel_ = false;
    uint16_t protocolVersion_ = 10300;
    uint8_t indexVersion_ = 5;
    uint8_t apiVersion_ = 2;
    int32_t passwordForm_ = 0;
    int64_t clientId_ = 0;
    bool loginReported_ = false;  // a failed login posted its own notification
    std::set<std::shared_ptr<CBVStream>> streams_;
    std::set<std::shared_ptr<CBVStream>> liveStreams_;
};

}  // namespace Live5::Brevant
