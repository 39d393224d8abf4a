#pragma once
// Client TLS on a socket that the owner has connected (to the server, or
// through a CONNECT tunnel). The handshake runs on the socket itself;
// afterwards the owner does the socket reads and writes and the channel turns
// plain bytes into records and records into plain bytes. Sends are blocking,
// bounded by the owner's SO_SNDTIMEO; handshake reads by its SO_RCVTIMEO.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::tls {

class ClientEngine;

class SocketChannel {
public:
    enum class Status {
        kOk,            // done; after Decrypt: every byte given was used
        kMoreData,      // Decrypt: an incomplete record is left for the owner to complete
        kClosed,        // the peer sent close_notify
        kNotConnected,  // no TLS session
        kTooLong,       // more than one record of plain bytes
        kSendFailed,    // an answer the engine owed the peer could not be sent
        kRefused,       // the sink did not take the bytes
        kFailed,        // see Error()
    };
    static constexpr size_t kMaxRecordPlain = 16384;
    // The numbers the TLS wrappers of the request clients report for a Status.
    static constexpr int kMoreDataCode = 234;                                 // a record is still incomplete
    static constexpr int kContextExpiredCode = 0x00090317;                    // the peer sent close_notify
    static constexpr int kInternalErrorCode = static_cast<int>(0x80090304u);  // not connected, send failed
    static constexpr int kInvalidParameterCode =
        static_cast<int>(0x8009035Du);                                         // more than one record of data
    static constexpr int kDecryptFailureCode = static_cast<int>(0x80090330u);  // a record did not decrypt
    // 0 for kOk, else the number above for an Encrypt or a Decrypt status.
    static int EncryptCode(Status status);
    static int DecryptCode(Status status);
    // Takes bytes the channel produced; false when it cannot (out of memory).
    using ByteSink = std::function<bool(const uint8_t* data, size_t length)>;

    SocketChannel();
    ~SocketChannel();
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    // Runs the handshake on socket, reading at most readSize bytes at a time.
    // serverName and port name the certificate pin (the socket may be a
    // tunnel). False with Error() set; the owner then closes the socket.
    bool Open(int socket, const char* serverName, uint16_t port, size_t readSize);
    // close_notify when connected, then back to the unconnected state.
    void Close();
    // Back to the unconnected state without a word to the peer: its socket may
    // be gone, and its number may already belong to another connection.
    void Drop();
    bool Connected() const { return connected_; }

    // One record for length bytes, handed to sink for the owner to send.
    Status Encrypt(const void* data, size_t length, const ByteSink& sink);
    // Decrypts the whole records at the front of data and hands their plain
    // bytes to sink; used tells how many bytes were taken (the rest is part of
    // a record, for the owner to keep and complete).
    Status Decrypt(const uint8_t* data, size_t length, size_t& used, const ByteSink& sink);

    // Why the last step failed (for example a changed pinned certificate).
    const std::string& Error() const { return error_; }
    // "host:port" of the peer, once Open has started.
    std::string PeerName() const;

private:
    bool Handshake(size_t readSize);
    int SendOutput();
    bool Fail(std::string why);

    std::unique_ptr<ClientEngine> engine_;
    int socket_ = -1;
    bool connected_ = false;
    std::string error_;
};

}  // namespace platform::tls
