/*
 * Builds outgoing bridge frames and reads the length from received headers, byte by byte, so the
 * host's byte order does not matter.
 */
#include "ptz/bridge/bridge_frame.h"

namespace ptz::bridge {

namespace {

// Lowest byte first: 105 becomes 69 00 00 00.
void AppendLittleEndian(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakeFrame(uint32_t code, const void* payload, size_t length) {
    // The explicit 4 keeps the two zero bytes; without it the string would end after D5.
    std::string frame("\x2A\xD5\x00\x00", 4);
    AppendLittleEndian(frame, code);
    AppendLittleEndian(frame, static_cast<uint32_t>(length));
    if (length > 0) frame.append(static_cast<const char*>(payload), length);
    return frame;
}

uint32_t PayloadLength(const uint8_t* header) {
    return static_cast<uint32_t>(header[8]) | static_cast<uint32_t>(header[9]) << 8 |
           static_cast<uint32_t>(header[10]) << 16 | static_cast<uint32_t>(header[11]) << 24;
}

}  // namespace ptz::bridge
