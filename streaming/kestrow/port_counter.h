#pragma once
// The next local port pair for RTP/RTCP over UDP, shared by every process of
// the user: a counter file beside a lock file in $XDG_RUNTIME_DIR (both 0600),
// with bounded waits for the lock. Without a usable runtime folder they are kept
// in a private folder of the user's own under $TMPDIR (or /tmp); only when
// neither can be used is the counter kept per process.

#include <cstdint>
#include <string>

#include "platform/net/socket.h"

namespace Live5 {

struct PortPair {
    platform::net::Socket rtp;
    platform::net::Socket rtcp;
    uint16_t port = 0;
};

class PortCounter {
public:
    static constexpr uint32_t kFirstPort = 8000;
    static constexpr uint32_t kLastPort = 65530;
    static constexpr int kTries = 10;
    static constexpr int kLockWaitMs = 2000;

    // An empty folder means $XDG_RUNTIME_DIR, or the temporary folder's
    // "corvexa-<uid>" when that is not usable.
    explicit PortCounter(const std::string& folder = {});
    ~PortCounter();
    PortCounter(const PortCounter&) = delete;
    PortCounter& operator=(const PortCounter&) = delete;

    // Binds two UDP sockets to an even port and the next one (on bindAddress,
    // null for the family's wildcard) and moves the counter past them. A
    // multicast port is tried as given and leaves the counter alone. 0, or -1
    // after kTries failed pairs.
    int AllocatePortPair(int family, const char* bindAddress, uint16_t multicastPort, PortPair& out);

    // True while the counter is shared through the runtime folder.
    bool Shared() const { return counterFd_ >= 0; }
    // The counter as it stands now (reads the shared file when there is one).
    uint32_t Peek();

private:
    bool Lock();
    void Unlock();
    uint32_t Load();
    void Store(uint32_t value);

    int lockFd_ = -1;
    int counterFd_ = -1;
};

}  // namespace Live5
