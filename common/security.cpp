#include "common/security.h"

namespace common {

namespace {

// Handshake reads: one full record with its header and the largest expansion.
constexpr size_t kHandshakeReadSize = 16 * 1024 + 512;

}  // namespace

CSecurity::CSecurity() = default;

CSecurity::~CSecurity() {
    Disconnect();
}

int CSecurity::Connect(int socket, const char* serverName, uint16_t port) {
    // A session still open ends properly first.
    channel_.Close();
    return channel_.Open(socket, serverName, port, kHandshakeReadSize) ? 1 : 0;
}

void CSecurity::Disconnect() {
    channel_.Close();
}

int CSecurity::SendEncrypted(const void* data, uint32_t length, ByteBuffer& out) {
    return Channel::EncryptCode(channel_.Encrypt(data, length, [&out](const uint8_t* record, size_t size) {
        out.Assign(record, static_cast<uint32_t>(size));
        return true;
    }));
}

// Only whole records leave raw: an incomplete one stays at its front for the
// owner to complete with its next read.
int CSecurity::ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out) {
    size_t used = 0;
    const Channel::Status status =
        channel_.Decrypt(raw.Begin(), raw.Length(), used, [&out](const uint8_t* plain, size_t size) {
            out.Append(plain, static_cast<uint32_t>(size));
            return true;
        });
    raw.ConsumeFront(static_cast<uint32_t>(used));
    return Channel::DecryptCode(status);
}

}  // namespace common
