#include "common/security.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/socket.h"
#include "platform/tls/client_engine.h"

namespace common {

using platform::tls::ClientEngine;

CSecurity::CSecurity() = default;

CSecurity::~CSecurity() {
    Disconnect();
}

const std::string& CSecurity::LastError() const {
    return lastError_;
}

// Blocking writes; the owner's SO_SNDTIMEO bounds each one.
int CSecurity::SendOutput() {
    const int error = platform::net::SendAll(socket_, engine_->OutputData(), engine_->OutputSize());
    engine_->ClearOutput();
    if (error == 0) return 0;
    errno = error;
    return -1;
}

void CSecurity::Drop() {
    engine_.reset();
    socket_ = -1;
    connected_ = false;
}

int CSecurity::Connect(int socket, const char* serverName, uint16_t port) {
    Disconnect();
    lastError_.clear();
    if (socket < 0) {
        lastError_ = "No connection to run TLS on";
        return 0;
    }
    engine_ = std::make_unique<ClientEngine>();
    if (!engine_->Start(serverName != nullptr ? serverName : "", port)) {
        lastError_ = engine_->Error();
        Drop();
        return 0;
    }
    socket_ = socket;

    std::vector<uint8_t> input(16 * 1024 + 512);
    for (;;) {
        ClientEngine::Status status = engine_->Handshake();
        // Also after a failure: the alert tells the server why.
        bool sent = SendOutput() == 0;
        if (status == ClientEngine::Status::kFailed) {
            lastError_ = engine_->Error();
            Drop();
            return 0;
        }
        if (!sent) {
            lastError_ =
                "Cannot send the TLS handshake to " + engine_->PeerName() + ": " + std::strerror(errno);
            Drop();
            return 0;
        }
        if (status == ClientEngine::Status::kOk) break;
        ssize_t n = platform::net::Receive(socket_, input.data(), input.size());
        if (n <= 0) {
            std::string why = n == 0                                      ? "the connection was closed"
                              : (errno == EAGAIN || errno == EWOULDBLOCK) ? "no answer in time"
                                                                          : std::strerror(errno);
            lastError_ = "TLS handshake with " + engine_->PeerName() + " failed: " + why;
            Drop();
            return 0;
        }
        engine_->Push(input.data(), static_cast<size_t>(n));
    }
    connected_ = true;
    return 1;
}

void CSecurity::Disconnect() {
    if (connected_ && engine_) {
        engine_->Close();
        (void)SendOutput();  // the peer may be gone already
    }
    Drop();
}

int CSecurity::SendEncrypted(const void* data, uint32_t length, ByteBuffer& out) {
    if (!connected_) return kInternalError;
    if (length > kMaxRecordPlain) return kInvalidParameter;
    // Anything left from an earlier step (a renegotiation answer) must not be
    // mistaken for this record.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) return kInternalError;
    if (engine_->Encrypt(data, length) != ClientEngine::Status::kOk) {
        lastError_ = engine_->Error();
        return kInternalError;
    }
    out.Assign(engine_->OutputData(), static_cast<uint32_t>(engine_->OutputSize()));
    engine_->ClearOutput();
    return 0;
}

// Only whole records leave raw: an incomplete one stays at its front for the
// owner to complete with its next read.
int CSecurity::ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out) {
    if (!connected_) return kInternalError;
    size_t used = engine_->PushWhole(raw.Begin(), raw.Length());
    raw.ConsumeFront(static_cast<uint32_t>(used));

    uint8_t plain[16384];
    size_t produced = 0;
    ClientEngine::Status status;
    while ((status = engine_->Decrypt(plain, sizeof plain, produced)) == ClientEngine::Status::kOk)
        out.Append(plain, static_cast<uint32_t>(produced));

    // A renegotiation or key update asked for an answer.
    if (engine_->OutputSize() > 0 && SendOutput() != 0) {
        lastError_ = "Cannot answer " + engine_->PeerName() + ": " + std::strerror(errno);
        return kInternalError;
    }
    switch (status) {
        case ClientEngine::Status::kWantInput:
            return raw.Empty() && !engine_->HoldsPartialRecord() ? 0 : kMoreData;
        case ClientEngine::Status::kClosed:
            return kContextExpired;
        default:
            lastError_ = engine_->Error();
            return kDecryptFailure;
    }
}

}  // namespace common
