#pragma once
// The "Quorrin2" devices' command protocol: every message starts with a
// 76-byte header of little-endian fields behind an 8-byte sync marker;
// unused bytes are 0. The client's messages, and the receiver that finds the
// device's headers in the byte stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace multisetup::rivo {

constexpr size_t kHeaderBytes = 76;
constexpr size_t kFileNameBytes = 128;
constexpr uint8_t kSyncMarker[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Commands and sub-codes.
constexpr uint32_t kLogin = 1;
constexpr uint32_t kLoginRefused = 4098;
constexpr uint32_t kUpgrade = 17;
enum UpgradeCode : uint32_t {
    kUpgradeStart = 256,
    kReady = 257,
    kFileSize = 258,
    kSizeAccepted = 259,
    kChunk = 260,
    kChunkAccepted = 261,
    kTransferDone = 262,
    kFinished = 263,
    kFileName = 264,
};
// Field offsets.
constexpr size_t kCommandAt = 8, kSubCodeAt = 12, kValueAt = 40, kLengthAt = 44, kSequenceAt = 48,
                 kStatusAt = 52;

using Header = std::array<uint8_t, kHeaderBytes>;

void Put32(Header& header, size_t at, uint32_t value);
uint32_t Get32(const Header& header, size_t at);

// A header with the marker, the command and the sub-code.
Header MakeHeader(uint32_t command, uint32_t subCode);
// The account (narrow): user at 16 (8 bytes) and 48 (16), password at 24 (12), 127 at 40, 1 at 44.
Header LoginHeader(const std::string& user, const std::string& password);
// The header and 128 bytes of the name, cut or zero-padded.
std::vector<uint8_t> FileNameMessage(const std::string& name);
bool HasSyncMarker(const Header& header);

// Finds the device's headers in what it sends: bytes before a marker are
// skipped, also when the marker is split between two reads.
class HeaderReceiver {
public:
    void Feed(const uint8_t* data, size_t length, const std::function<void(const Header&)>& onHeader);

private:
    std::vector<uint8_t> pending_;
    bool synchronised_ = false;
};

}  // namespace multisetup::rivo
