#pragma once
// One thread that waits on a set of UDP sockets and hands every datagram to a
// handler, woken for shutdown through an eventfd. Shared by every socket set of
// the searchers.

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace scoutline {

class DatagramReceiver {
public:
    static constexpr size_t kBufferSize = 8192;  // at most 8191 bytes are filled, then a zero byte

    // data, length, error (0, or EMSGSIZE for a datagram that did not fit when that is asked for).
    using Handler = std::function<void(const char*, int, int)>;

    DatagramReceiver() = default;
    ~DatagramReceiver() { Stop(); }
    DatagramReceiver(const DatagramReceiver&) = delete;
    DatagramReceiver& operator=(const DatagramReceiver&) = delete;

    // The descriptors stay the caller's; they must outlive Stop. With
    // oversizeIsError a datagram over 8191 bytes is reported as EMSGSIZE,
    // otherwise it arrives cut to 8191 bytes.
    bool Start(std::vector<int> fds, Handler handler, const char* threadName, bool oversizeIsError);
    // Wakes the thread and joins it; no handler call runs afterwards.
    void Stop();
    // The sender of the datagram being handed to the handler (receive thread only).
    const sockaddr_in& Sender() const { return sender_; }

private:
    void Run(std::vector<int> fds, const char* threadName, bool oversizeIsError);

    Handler handler_;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
    sockaddr_in sender_{};
};

}  // namespace scoutline
