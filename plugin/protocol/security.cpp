#include "plugin/protocol/security.h"

namespace protocol {

namespace {

// Handshake reads take what a device sends in one go (certificate chains included).
constexpr size_t kHandshakeReadSize = 65536;

}  // namespace

CSecurity::CSecurity() = default;

CSecurity::~CSecurity() {
    Disconnect();
}

int CSecurity::Connect(int socket, const char* serverName, uint16_t port) {
    // A session the owner did not end is dropped quietly: its socket may be gone,
    // and its number may already belong to the new connection.
    channel_.Drop();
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

int CSecurity::ReceiveDecrypted(ByteBuffer& raw, ByteBuffer& out) {
    size_t used = 0;
    // A reply past what the buffer can hold fails the record instead of the program.
    const Channel::Status status =
        channel_.Decrypt(raw.GetData(), raw.GetLength(), used, [&out](const uint8_t* plain, size_t size) {
            return out.Append(plain, static_cast<uint32_t>(size)) != 0;
        });
    raw.Erase(0, static_cast<uint32_t>(used));
    return Channel::DecryptCode(status);
}

}  // namespace protocol
