/*
 * Runs client TLS over a socket owned by someone else, by moving bytes between that socket, the
 * owner and a ClientEngine. Open drives the handshake on the socket; afterwards Encrypt and
 * Decrypt pass their results to the owner's sink, and the channel itself writes just what the
 * engine owes the peer. Failures while opening go through Fail, which records the reason and
 * returns to the unconnected state. connected_ is set after a complete handshake and guards both
 * data calls.
 */
#include "platform/tls/socket_channel.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/socket.h"
#include "platform/tls/client_engine.h"

namespace platform::tls {

using Engine = ClientEngine;

SocketChannel::SocketChannel() = default;

SocketChannel::~SocketChannel() {
    Close();
}

std::string SocketChannel::PeerName() const {
    return engine_ ? engine_->PeerName() : std::string();
}

// Blocking writes; the owner's SO_SNDTIMEO bounds each one.
int SocketChannel::SendOutput() {
    const int error = platform::net::SendAll(socket_, engine_->OutputData(), engine_->OutputSize());
    // Cleared even when sending failed, so old bytes cannot go out with a later record. errno is
    // set after this call because the callers build their messages from it.
    engine_->ClearOutput();
    if (error == 0) return 0;
    errno = error;
    return -1;
}

void SocketChannel::Drop() {
    engine_.reset();
    socket_ = -1;
    connected_ = false;
}

// why is taken by value: it often comes from the engine, which Drop destroys. Drop leaves error_
// alone, so the reason outlives it.
bool SocketChannel::Fail(std::string why) {
    error_ = std::move(why);
    Drop();
    return false;
}

bool SocketChannel::Open(int socket, const char* serverName, uint16_t port, size_t readSize) {
    // A channel that was still open is dropped without close_notify, since its old socket may
    // already be gone.
    Drop();
    error_.clear();
    if (socket < 0) return Fail("No connection to run TLS on");
    engine_ = std::make_unique<Engine>();
    if (!engine_->Start(serverName != nullptr ? serverName : "", port)) return Fail(engine_->Error());
    socket_ = socket;
    // Handshake has already recorded its error and dropped the engine when it returns false.
    if (!Handshake(readSize)) return false;
    connected_ = true;
    return true;
}

bool SocketChannel::Handshake(size_t readSize) {
    std::vector<uint8_t> input(readSize);
    for (;;) {
        const Engine::Status status = engine_->Handshake();
        // Sent after a failure too: the alert tells the server why.
        const bool sent = SendOutput() == 0;
        // The engine's own failure is reported in preference to a failed send, as it is the cause.
        if (status == Engine::Status::kFailed) return Fail(engine_->Error());
        if (!sent)
            return Fail("Cannot send the TLS handshake to " + engine_->PeerName() + ": " +
                        std::strerror(errno));
        // Checked after sending, because the last step can leave handshake bytes that the server
        // still waits for.
        if (status == Engine::Status::kOk) return true;
        const ssize_t n = platform::net::Receive(socket_, input.data(), input.size());
        if (n <= 0) {
            // On a blocking socket EAGAIN means that the owner's SO_RCVTIMEO ran out.
            const std::string why = n == 0                                      ? "the connection was closed"
                                    : (errno == EAGAIN || errno == EWOULDBLOCK) ? "no answer in time"
                                                                                : std::strerror(errno);
            return Fail("TLS handshake with " + engine_->PeerName() + " failed: " + why);
        }
        // Bytes after the last handshake message stay in the engine for the first read.
        engine_->Push(input.data(), static_cast<size_t>(n));
    }
}

void SocketChannel::Close() {
    // close_notify is sent just after a finished handshake; a channel that never connected is
    // simply dropped.
    if (connected_ && engine_) {
        engine_->Close();
        (void)SendOutput();  // the peer may be gone already
    }
    Drop();
}

SocketChannel::Status SocketChannel::Encrypt(const void* data, size_t length, const ByteSink& sink) {
    if (!connected_) return Status::kNotConnected;
    if (length > kMaxRecordPlain) return Status::kTooLong;
    // An answer left from a renegotiation goes out first, so it is not taken for this record.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) return Status::kSendFailed;
    if (engine_->Encrypt(data, length) != Engine::Status::kOk) {
        error_ = engine_->Error();
        return Status::kFailed;
    }
    const bool taken = sink(engine_->OutputData(), engine_->OutputSize());
    // A record that the sink refused is discarded as well and not offered again.
    engine_->ClearOutput();
    return taken ? Status::kOk : Status::kRefused;
}

SocketChannel::Status SocketChannel::Decrypt(const uint8_t* data, size_t length, size_t& used,
                                             const ByteSink& sink) {
    used = 0;
    if (!connected_) return Status::kNotConnected;
    used = engine_->PushWhole(data, length);

    uint8_t plain[kMaxRecordPlain];
    size_t produced = 0;
    Engine::Status status;
    // One call may carry several records, so the engine is drained until it wants input, closes or
    // fails.
    while ((status = engine_->Decrypt(plain, sizeof plain, produced)) == Engine::Status::kOk) {
        if (!sink(plain, produced)) {
            error_ = "Out of memory for the reply";
            return Status::kRefused;
        }
    }
    // A renegotiation or a key update wants an answer.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) {
        error_ = "Cannot answer " + engine_->PeerName() + ": " + std::strerror(errno);
        return Status::kSendFailed;
    }
    switch (status) {
        case Engine::Status::kWantInput:
            // With one and a half records given, used falls short of length and the owner must
            // complete the rest. Bytes left over from the handshake can also leave part of a
            // record inside the engine, so used == length alone does not mean done.
            return used == length && !engine_->HoldsPartialRecord() ? Status::kOk : Status::kMoreData;
        case Engine::Status::kClosed:
            return Status::kClosed;
        default:
            error_ = engine_->Error();
            return Status::kFailed;
    }
}

int SocketChannel::EncryptCode(Status status) {
    switch (status) {
        case Status::kOk:
            return 0;
        case Status::kTooLong:
            return kInvalidParameterCode;
        // A refused sink and an engine failure share the code for an unconnected channel or a
        // failed send.
        default:
            return kInternalErrorCode;
    }
}

int SocketChannel::DecryptCode(Status status) {
    switch (status) {
        case Status::kOk:
            return 0;
        case Status::kMoreData:
            return kMoreDataCode;
        case Status::kClosed:
            return kContextExpiredCode;
        case Status::kNotConnected:
        case Status::kSendFailed:
            return kInternalErrorCode;
        // Covers kRefused as well as kFailed, so a sink that ran out of memory is reported as a
        // decrypt failure.
        default:
            return kDecryptFailureCode;
    }
}

}  // namespace platform::tls
