/*
 * Logs in to one device and feeds it a firmware file, each step set off by the device's answer to
 * the one before. ConnectAndLogin waits for its reply itself; after that OnReadable passes
 * incoming bytes to the receiver, and OnHeader picks the next message. The order is start, file
 * name, size, chunks, transfer done. Finish ends a transfer on an answer from the device, Break on
 * a failure, and transferring_ tells whether one is under way.
 */
#include "multisetup/rivo_setup_cmd_manager.h"

#include "platform/http/multipart.h"
#include "platform/net/socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace multisetup {

namespace {

using CommandClock = std::chrono::steady_clock;

constexpr size_t kSmallChunk = 2048;
constexpr size_t kLargeChunk = 524288;
constexpr uint32_t kCommandSendTimeoutMs = 2000;

// Stops at 0 once the deadline has passed, because poll takes a negative timeout as waiting
// without end.
int MillisecondsLeft(CommandClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CommandClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Exactly length bytes before the deadline.
bool ReceiveExactly(int fd, uint8_t* data, size_t length, CommandClock::time_point deadline) {
    size_t got = 0;
    while (got < length) {
        pollfd p{fd, POLLIN, 0};
        // The time left is worked out anew for each wait, so a device that sends byte by byte
        // cannot stretch the deadline.
        const int ready = poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = platform::net::Receive(fd, data + got, length - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly length bytes from the file; false on a short read.
bool ReadFileBytes(int fd, uint8_t* data, size_t length) {
    size_t got = 0;
    while (got < length) {
        const ssize_t n = read(fd, data + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CRivoSetupCmdManager::~CRivoSetupCmdManager() {
    Close();
}

CRivoSetupCmdManager::LoginResult CRivoSetupCmdManager::ConnectAndLogin(const std::string& host,
                                                                        uint16_t port,
                                                                        const std::string& user,
                                                                        const std::string& password,
                                                                        CommandClock::time_point deadline) {
    // Drops an earlier connection and its file first, so the object can be used for another
    // log-in.
    Close();
    broken_ = false;
    std::vector<platform::net::Address> addresses;
    if (platform::net::ResolveAll(host.c_str(), port, addresses) != 0) return kLoginFailed;
    platform::net::Socket socket;
    platform::net::Address used;
    // At least 1 ms is passed on, even when resolving the name used up the time.
    if (platform::net::ConnectAny(addresses, static_cast<uint32_t>(std::max(1, MillisecondsLeft(deadline))),
                                  socket, used) != 0)
        return kLoginFailed;
    platform::net::SetTimeouts(socket.Fd(), 0, kCommandSendTimeoutMs);
    platform::net::SetNoDelay(socket.Fd());
    {
        // Shutdown reads the descriptor from another thread, so it is stored under the lock.
        std::lock_guard<std::mutex> lock(socketLock_);
        socket_ = socket.Release();
    }
    const rivo::Header login = rivo::LoginHeader(user, password);
    rivo::Header answer{};
    if (!SendBytes(login.data(), login.size()) ||
        !ReceiveExactly(socket_, answer.data(), answer.size(), deadline)) {
        Close();
        return kLoginFailed;
    }
    // An answer without the marker is no answer of this protocol.
    if (!rivo::HasSyncMarker(answer)) {
        Close();
        return kLoginFailed;
    }
    // Any other sub-code counts as a successful log-in.
    if (rivo::Get32(answer, rivo::kSubCodeAt) == rivo::kLoginRefused) {
        Close();
        return kLoginRefused;
    }
    // Bytes left over from an earlier connection must not be joined to this one's stream.
    receiver_ = rivo::HeaderReceiver();
    return kLoggedIn;
}

void CRivoSetupCmdManager::LoadFirmware(const ui::WndHandle& window, int deviceIndex,
                                        const std::string& path) {
    window_ = window;
    deviceIndex_ = deviceIndex;
    path_ = path;
    CloseFile();
    const int64_t size = platform::http::UploadFileSize(path);
    // A negative size means the file could not be measured, and it is then not opened.
    file_ = size < 0 ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file_ < 0 || socket_ < 0) {
        Break();
        return;
    }
    total_ = static_cast<uint64_t>(size);
    sent_ = 0;
    sequence_ = 0;
    chunkBytes_ = 0;
    // Set before the send, since OnHeader ignores the device's upgrade answers while it is false.
    transferring_ = true;
    const rivo::Header start = rivo::MakeHeader(rivo::kUpgrade, rivo::kUpgradeStart);
    if (!SendBytes(start.data(), start.size())) Break();
}

bool CRivoSetupCmdManager::OnReadable() {
    uint8_t data[4096];
    const ssize_t n = platform::net::Receive(socket_, data, sizeof data);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) {
        // The device went before its final answer: nothing more will come.
        if (transferring_) Break();
        Close();
        return false;
    }
    // One read may hold several headers or part of one; OnHeader runs inside this call for each
    // complete header.
    receiver_.Feed(data, static_cast<size_t>(n), [this](const rivo::Header& header) { OnHeader(header); });
    return socket_ >= 0;
}

void CRivoSetupCmdManager::OnHeader(const rivo::Header& header) {
    if (rivo::Get32(header, rivo::kCommandAt) != rivo::kUpgrade || !transferring_) return;
    switch (rivo::Get32(header, rivo::kSubCodeAt)) {
        case rivo::kReady: {
            Progress(0, 5);
            const std::string name = platform::http::BaseName(path_);
            const std::vector<uint8_t> message = rivo::FileNameMessage(name);
            if (!SendBytes(message.data(), message.size())) Break();
            return;
        }
        case rivo::kFileName:
            return OnFileNameAnswer(header);
        case rivo::kSizeAccepted:
            return OnSizeAnswer(header);
        case rivo::kChunkAccepted:
            return OnChunkAnswer(header);
        case rivo::kFinished:
            return Finish(0, 100);
        // A sub-code not listed above ends the transfer and is shown as upgrade not supported.
        default:
            return Finish(1, 0);
    }
}

void CRivoSetupCmdManager::OnFileNameAnswer(const rivo::Header& header) {
    const uint32_t status = rivo::Get32(header, rivo::kStatusAt);
    if (status != 1 && status != 100) return Finish(2, 10);
    // The device's status picks the chunk size: 1 gives 2048 bytes, 100 gives 524288.
    chunkBytes_ = status == 1 ? kSmallChunk : kLargeChunk;
    Progress(0, 10);
    rivo::Header size = rivo::MakeHeader(rivo::kUpgrade, rivo::kFileSize);
    rivo::Put32(size, rivo::kValueAt, static_cast<uint32_t>(total_));
    if (!SendBytes(size.data(), size.size())) Break();
}

// The size field holds the low 32 bits as a signed number: files of 2 GiB or
// more never match the device's acknowledgement.
void CRivoSetupCmdManager::OnSizeAnswer(const rivo::Header& header) {
    const auto accepted = static_cast<int32_t>(rivo::Get32(header, rivo::kValueAt));
    // For a file of 3221225472 bytes the field reads back as -1073741824, which differs from
    // total_, so the transfer ends with kind 3.
    if (chunkBytes_ == 0 || static_cast<int64_t>(accepted) != static_cast<int64_t>(total_))
        return Finish(3, 20);
    if (!SendChunk()) return Break();
    Progress(0, 20);
}

void CRivoSetupCmdManager::OnChunkAnswer(const rivo::Header& header) {
    // An acknowledgement that arrives before the first chunk went out has nothing to confirm and
    // is ignored.
    if (rivo::Get32(header, rivo::kStatusAt) != 1 || chunkBytes_ == 0 || sequence_ == 0) return;
    // Reached with the answer to the last chunk, not when that chunk is sent, so the device has
    // confirmed it before the transfer is declared done.
    if (sent_ == total_) {
        CloseFile();
        rivo::Header done = rivo::MakeHeader(rivo::kUpgrade, rivo::kTransferDone);
        rivo::Put32(done, rivo::kStatusAt, 1);
        if (!SendBytes(done.data(), done.size())) return Break();
        return Progress(0, 90);
    }
    if (!SendChunk()) return Break();
    // Chunks fill the range from 20 to 90: with 4096 of 10000 bytes sent, 70 * 4096 / 10000 is 28
    // and the window gets 48. total_ cannot be 0 here, as an empty file has already left through
    // the branch above.
    Progress(0, static_cast<int>(20 + 70 * sent_ / total_));
}

bool CRivoSetupCmdManager::SendChunk() {
    // The last chunk is what remains: 5000 bytes in chunks of 2048 go as 2048, 2048 and 904,
    // numbered 1, 2 and 3.
    const size_t length = static_cast<size_t>(std::min<uint64_t>(chunkBytes_, total_ - sent_));
    std::vector<uint8_t> message(rivo::kHeaderBytes + length);
    rivo::Header header = rivo::MakeHeader(rivo::kUpgrade, rivo::kChunk);
    rivo::Put32(header, rivo::kLengthAt, static_cast<uint32_t>(length));
    rivo::Put32(header, rivo::kSequenceAt, ++sequence_);
    std::copy(header.begin(), header.end(), message.begin());
    // A file that became shorter since it was measured fails here, before any byte of this chunk
    // is sent.
    if (!ReadFileBytes(file_, message.data() + rivo::kHeaderBytes, length)) return false;
    if (!SendBytes(message.data(), message.size())) return false;
    sent_ += length;
    return true;
}

// Takes no lock, so that Shutdown can get socketLock_ while a send blocks.
bool CRivoSetupCmdManager::SendBytes(const void* data, size_t length) {
    return socket_ >= 0 && platform::net::SendAll(socket_, data, length) == 0;
}

void CRivoSetupCmdManager::Progress(int kind, int percent) {
    if (!window_.IsWindow()) return;
    const UpgradeProgress progress{kind, deviceIndex_, percent};
    // The message carries the address of a local, so the receiver must copy what it wants to keep.
    window_.Send(kWmDeviceProgress, reinterpret_cast<std::uintptr_t>(&progress), 0);
}

// The device's final answer: the transfer is over, whatever the connection does next.
void CRivoSetupCmdManager::Finish(int kind, int percent) {
    transferring_ = false;
    CloseFile();
    Progress(kind, percent);
}

// Leaves the socket open; broken_ stays true until the next ConnectAndLogin.
void CRivoSetupCmdManager::Break() {
    transferring_ = false;
    CloseFile();
    broken_ = true;
}

void CRivoSetupCmdManager::CloseFile() {
    if (file_ >= 0) close(file_);
    file_ = -1;
}

void CRivoSetupCmdManager::Close() {
    CloseFile();
    transferring_ = false;
    // Closing and resetting under one lock keeps Shutdown from hitting a descriptor number that
    // the system has already given to something else.
    std::lock_guard<std::mutex> lock(socketLock_);
    if (socket_ >= 0) platform::net::Socket(socket_).Close();
    socket_ = -1;
}

void CRivoSetupCmdManager::Shutdown() {
    std::lock_guard<std::mutex> lock(socketLock_);
    // Ends the traffic but keeps the descriptor, which the client thread still uses and closes
    // itself.
    if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
}

}  // namespace multisetup
