#include "plugin/protocol/security.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/socket.h"
#include "platform/tls/client_engine.h"

namespace protocol {

using platform::tls::ClientEngine;

CSecurity::CSecurity() = default;

CSecurity::~CSecurity() {
    Disconnect();
}

// Blocking writes, bounded by the owner's SO_SNDTIMEO.
int CSecurity::SendOutput() {
    const int error = platform::net::SendAll(socket_, engine_->OutputData(), engine_->OutputSize());
    engine_->ClearOutput();
    if (error == 0) return 0;
    errno = error;
    return -1;
}

void CSecurity::Reset() {
    engine_.reset();
    socket_ = -1;
    connected_ = false;
}

int CSecurity::Connect(int socket, const char* serverName, uint16_t port) {
    // A session the owner did not end is dropped quietly: its socket may be gone,
    // and its number may already belong to the new connection.
    Reset();
    lastError_.clear();
    if (socket < 0) {
        lastError_ = "No connection to run TLS on";
        return 0;
    }
    engine_ = std::make_unique<ClientEngine>();
    if (!engine_->Start(serverName != nullptr ? serverName : "", port)) {
        lastError_ = engine_->Error();
        Reset();
        return 0;
    }
    socket_ = socket;

    std::vector<uint8_t> input(65536);
    for (;;) {
        const ClientEngine::Status status = engine_->Handshake();
        // Sent after a failure too: the alert tells the device why.
        const bool sent = SendOutput() == 0;
        if (status == ClientEngine::Status::kFailed) {
            lastError_ = engine_->Error();
            Reset();
            return 0;
        }
        if (!sent) {
            lastError_ =
                "Cannot send the TLS handshake to " + engine_->PeerName() + ": " + std::strerror(errno);
            Reset();
            return 0;
        }
        if (status == ClientEngine::Status::kOk) break;
        const ssize_t n = platform::net::Receive(socket_, input.data(), input.size());
        if (n <= 0) {
            const std::string why = n == 0                                      ? "the connection was closed"
                                    : (errno == EAGAIN || errno == EWOULDBLOCK) ? "no answer in time"
                                                                                : std::strerror(errno);
            lastError_ = "TLS handshake with " + engine_->PeerName() + " failed: " + why;
            Reset();
            return 0;
        }
        // Bytes after the last handshake message stay in the engine for the first read.
        engine_->Push(input.data(), static_cast<size_t>(n));
    }
    connected_ = true;
    return 1;
}

void CSecurity::Disconnect() {
    if (connected_ && engine_) {
        engine_->Close();
        (void)SendOutput();  // the device may be gone already
    }
    Reset();
}

int CSecurity::SendEncrypted(const void* data, uint32_t length, ByteBuffer& out) {
    if (!connected_) return kInternalError;
    if (length > kMaxRecordPlain) return kInvalidParameter;
    // An answer left from a renegotiation goes out first, so it is not taken for this record.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) return kInternalError;
    if (engine_->Encrypt(data, length) != ClientEngine::Status::kOk) {
        lastError_ = engine_->Error();
        return kInternalError;
    }
    out.Assign(engine_->OutputData(), static_cast<uint32_t>(engine_->OutputSize()));
    engine_->ClearOutput();
    return 0;
}

int CSecurity::ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out) {
    if (!connected_) return kInternalError;
    const size_t used = engine_->PushWhole(raw.GetData(), raw.GetLength());
    raw.Erase(0, static_cast<uint32_t>(used));

    uint8_t plain[16384];
    size_t produced = 0;
    ClientEngine::Status status;
    while ((status = engine_->Decrypt(plain, sizeof plain, produced)) == ClientEngine::Status::kOk) {
        if (!out.Append(plain, static_cast<uint32_t>(produced))) {
            lastError_ = "Out of memory for the reply";
            return kDecryptFailure;
        }
    }
    // A renegotiation or a key update wants an answer.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) {
        lastError_ = "Cannot answer " + engine_->PeerName() + ": " + std::strerror(errno);
        return kInternalError;
    }
    switch (status) {
        case ClientEngine::Status::kWantInput:
            return raw.GetLength() == 0 && !engine_->HoldsPartialRecord() ? 0 : kMoreData;
        case ClientEngine::Status::kClosed:
            return kContextExpired;
        default:
            lastError_ = engine_->Error();
            return kDecryptFailure;
    }
}

}  // namespace protocol
