/*
 * Builds the client's messages in fixed-size buffers and cuts the device's byte stream back into
 * headers. MakeHeader starts from a zeroed buffer and the other builders fill fields on top of it,
 * so what they leave out stays 0. HeaderReceiver keeps unread bytes and its state between calls,
 * so one receiver belongs to one stream.
 */
#include "multisetup/rivo_protocol.h"

#include <algorithm>
#include <cstring>

namespace multisetup::rivo {

namespace {

constexpr size_t kUserAt = 16, kUserBytes = 8, kPasswordAt = 24, kPasswordBytes = 12, kUserAgainAt = 48,
                 kUserAgainBytes = 16;

// Zero-padded, cut to the field.
void PutText(Header& header, size_t at, size_t bytes, const std::string& text) {
    // Text that fills the field leaves no terminating zero: a user of 8 characters takes all 8
    // bytes at 16.
    std::memcpy(header.data() + at, text.data(), std::min(bytes, text.size()));
}

}  // namespace

void Put32(Header& header, size_t at, uint32_t value) {
    // Shifting makes the byte order independent of the host's: 258 is stored as 2, 1, 0, 0.
    for (size_t i = 0; i < 4; ++i)
        header[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const Header& header, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(header[at + i]) << (8 * i);
    return value;
}

Header MakeHeader(uint32_t command, uint32_t subCode) {
    Header header{};
    std::memcpy(header.data(), kSyncMarker, sizeof kSyncMarker);
    Put32(header, kCommandAt, command);
    Put32(header, kSubCodeAt, subCode);
    return header;
}

Header LoginHeader(const std::string& user, const std::string& password) {
    Header header = MakeHeader(kLogin, 1);
    PutText(header, kUserAt, kUserBytes, user);
    PutText(header, kPasswordAt, kPasswordBytes, password);
    Put32(header, kValueAt, 127);
    Put32(header, kLengthAt, 1);
    PutText(header, kUserAgainAt, kUserAgainBytes, user);
    return header;
}

std::vector<uint8_t> FileNameMessage(const std::string& name) {
    const Header header = MakeHeader(kUpgrade, kFileName);
    std::vector<uint8_t> message(header.begin(), header.end());
    message.resize(kHeaderBytes + kFileNameBytes, 0);
    std::memcpy(message.data() + kHeaderBytes, name.data(), std::min(kFileNameBytes, name.size()));
    return message;
}

bool HasSyncMarker(const Header& header) {
    return std::memcmp(header.data(), kSyncMarker, sizeof kSyncMarker) == 0;
}

void HeaderReceiver::Feed(const uint8_t* data, size_t length,
                          const std::function<void(const Header&)>& onHeader) {
    pending_.insert(pending_.end(), data, data + length);
    size_t used = 0;
    for (;;) {
        if (!synchronised_) {
            const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(used);
            const auto marker =
                std::search(begin, pending_.end(), std::begin(kSyncMarker), std::end(kSyncMarker));
            if (marker == pending_.end()) {
                // Keep what may be the start of a marker split across reads.
                const size_t keep = std::min<size_t>(sizeof kSyncMarker - 1, pending_.size() - used);
                // With 20 bytes waiting and no marker, 13 are dropped and 7 kept, the longest
                // beginning that is not yet a whole marker.
                used = pending_.size() - keep;
                break;
            }
            used = static_cast<size_t>(marker - pending_.begin());
            synchronised_ = true;
        }
        // The marker is there but its header is incomplete: synchronised_ stays true, and the
        // erase below moves the marker to index 0, where the next call goes on.
        if (pending_.size() - used < kHeaderBytes) break;
        Header header;
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(used), kHeaderBytes, header.begin());
        used += kHeaderBytes;
        synchronised_ = false;
        onHeader(header);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace multisetup::rivo
