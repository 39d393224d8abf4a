#pragma once
// Client side of TLS over a socket that the owner has already connected.
// Raw bytes in, TLS records out: the engine behind it runs on memory BIOs.

#include <cstdint>
#include <string>

#include "common/byte_buffer.h"

#include "platform/tls/socket_channel.h"

namespace common {

class CSecurity {
public:
    using Channel = platform::tls::SocketChannel;
    static constexpr int kMoreData = Channel::kMoreDataCode;
    static constexpr int kContextExpired = Channel::kContextExpiredCode;  // peer sent close_notify
    static constexpr int kInternalError = Channel::kInternalErrorCode;    // send/receive failed in handshake
    static constexpr int kInvalidParameter = Channel::kInvalidParameterCode;  // more than one record of data
    static constexpr int kDecryptFailure = Channel::kDecryptFailureCode;      // a record did not decrypt
    static constexpr uint32_t kMaxRecordPlain = Channel::kMaxRecordPlain;     // largest plain text per record

    CSecurity();
    virtual ~CSecurity();
    CSecurity(const CSecurity&) = delete;
    CSecurity& operator=(const CSecurity&) = delete;

    // 1 when TLS is established on the socket, 0 otherwise. The port names the
    // certificate pin together with the server name (the socket may be a proxy tunnel).
    int Connect(int socket, const char* serverName, uint16_t port);
    // close_notify when connected, then back to the unconnected state.
    void Disconnect();
    // One record for at most kMaxRecordPlain bytes, assigned to out; 0 or a failure status.
    int SendEncrypted(const void* data, uint32_t length, ByteBuffer& out);
    // Decrypts what raw holds, appends the plain bytes to out, removes what it used
    // from raw. 0, kMoreData (part of a record still missing), kContextExpired, or a failure.
    int ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out);

    bool Connected() const { return channel_.Connected(); }
    // Why the last Connect failed (for example a changed pinned certificate).
    const std::string& LastError() const { return channel_.Error(); }

private:
    Channel channel_;
};

}  // namespace common
