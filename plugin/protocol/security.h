#pragma once
// Client TLS for the plug-ins on a socket that the owner has connected (to the
// device, or through a CONNECT tunnel). The channel shakes hands on the socket
// itself; afterwards the owner does the socket reads and writes and the channel
// turns plain bytes into records and records into plain bytes. Trust: system
// CAs and the host name, else the certificate pinned for host and port.

#include <cstdint>
#include <string>

#include "plugin/protocol/byte_buffer.h"

#include "platform/tls/socket_channel.h"

namespace protocol {

class CSecurity {
public:
    using Channel = platform::tls::SocketChannel;
    static constexpr int kMoreData = Channel::kMoreDataCode;                  // a record is still incomplete
    static constexpr int kContextExpired = Channel::kContextExpiredCode;      // the peer sent close_notify
    static constexpr int kInternalError = Channel::kInternalErrorCode;        // not connected, send failed
    static constexpr int kInvalidParameter = Channel::kInvalidParameterCode;  // more than one record of data
    static constexpr int kDecryptFailure = Channel::kDecryptFailureCode;      // a record did not decrypt
    static constexpr uint32_t kMaxRecordPlain = Channel::kMaxRecordPlain;

    CSecurity();
    virtual ~CSecurity();
    CSecurity(const CSecurity&) = delete;
    CSecurity& operator=(const CSecurity&) = delete;

    // 1 when TLS is up on the socket, else 0 (the owner then closes the socket).
    // serverName and port are the device's: they name the certificate pin.
    int Connect(int socket, const char* serverName, uint16_t port);
    // close_notify when connected, then back to the unconnected state; safe at any time.
    void Disconnect();
    // One record carrying data (at most kMaxRecordPlain bytes) replaces out's contents; 0 or a status.
    int SendEncrypted(const void* data, uint32_t length, ByteBuffer& out);
    // Decrypts the whole records at the front of raw, appends their plain bytes
    // to out and removes them from raw. 0 when raw is used up, kMoreData when an
    // incomplete record is left in raw (read more, append, call again),
    // kContextExpired, or a failure status.
    int ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out);

    bool IsConnected() const { return channel_.Connected(); }
    // Why the last Connect (or record) failed, for example a changed pinned certificate.
    const std::string& GetLastError() const { return channel_.Error(); }

private:
    Channel channel_;
};

}  // namespace protocol
