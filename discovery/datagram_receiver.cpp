/*
 * Waits on several datagram sockets in one thread and passes what arrives to a handler. Start
 * creates an event descriptor that shares the poll with the sockets; Stop writes to it, which ends
 * an otherwise endless wait, and joins the thread. The sockets remain the caller's: they are not
 * closed here and must stay open until Stop returns.
 */
#include "discovery/datagram_receiver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/thread/thread.h"

namespace scoutline {

bool DatagramReceiver::Start(std::vector<int> fds, Handler handler, const char* threadName,
                             bool oversizeIsError) {
    Stop();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    // Handler and flag are set before the thread exists, since it reads both from the start.
    handler_ = std::move(handler);
    running_ = true;
    try {
        thread_ = std::thread(&DatagramReceiver::Run, this, std::move(fds), threadName, oversizeIsError);
    } catch (...) {
        running_ = false;
        close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    return true;
}

void DatagramReceiver::Stop() {
    running_ = false;
    if (thread_.joinable()) {
        uint64_t one = 1;
        if (write(wakeFd_, &one, sizeof one) < 0) {
            // The thread also looks at the running flag after every poll.
        }
        thread_.join();
    }
    // Only after the join, as the thread polls this descriptor and calls handler_. A second Stop
    // finds nothing left to do.
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    handler_ = nullptr;
}

void DatagramReceiver::Run(std::vector<int> fds, const char* threadName, bool oversizeIsError) {
    platform::SetThreadName(threadName);
    std::vector<pollfd> polled;
    polled.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (int fd : fds)
        polled.push_back(pollfd{fd, POLLIN, 0});
    char buffer[kBufferSize];

    while (running_) {
        int ready = poll(polled.data(), polled.size(), -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (polled[0].revents) break;
        for (size_t i = 1; i < polled.size() && running_; ++i) {
            if (polled[i].revents & POLLNVAL) {
                // poll skips negative descriptors; an invalid one left in place would make it
                // return at once, over and over.
                polled[i].fd = -1;
                continue;
            }
            if (!(polled[i].revents & (POLLIN | POLLERR))) continue;
            // Drain what is queued, a bounded number at a time so no socket starves the others.
            for (int n = 0; n < 64 && running_; ++n) {
                // One byte is held back for the zero written behind the data.
                iovec io{buffer, kBufferSize - 1};
                msghdr message{};
                message.msg_iov = &io;
                message.msg_iovlen = 1;
                message.msg_name = &sender_;
                message.msg_namelen = sizeof sender_;
                ssize_t got = recvmsg(polled[i].fd, &message, MSG_DONTWAIT);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    break;  // EAGAIN, or an error report that this read has cleared
                }
                // An empty datagram is valid in UDP and does not mean the end, so reading goes on
                // without calling the handler.
                if (got == 0) continue;
                buffer[got] = '\0';
                // The rest of a datagram too long for the buffer is lost. Without oversizeIsError
                // the handler gets the cut data with error 0.
                bool cut = (message.msg_flags & MSG_TRUNC) != 0;
                handler_(buffer, static_cast<int>(got), cut && oversizeIsError ? EMSGSIZE : 0);
            }
        }
    }
}

}  // namespace scoutline
