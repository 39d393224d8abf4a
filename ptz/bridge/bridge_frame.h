#pragma once
// The encoder's serial-bridge framing: a 12-byte header (2A D5 00 00, the
// command code and the payload length, both 32-bit little-endian), then the
// payload.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ptz::bridge {

enum BridgeCode : uint32_t {
    kBridgeClose = 102,
    kBridgeSerialSetup = 103,
    kBridgeRelease = 104,
    kBridgeSerialData = 105,
    kBridgeOpen = 130,
    kBridgeEnd = 131,
    kBridgeKeepAlive = 132,
};

constexpr size_t kFrameHeaderSize = 12;

std::string MakeFrame(uint32_t code, const void* payload = nullptr, size_t length = 0);
// The payload length a received header announces (size must be at least 12).
uint32_t PayloadLength(const uint8_t* header);

}  // namespace ptz::bridge
