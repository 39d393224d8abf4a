/*
 * Lets a job's threads drive a device connection that lives on a thread of its own. A caller
 * writes the arguments under mutex_, queues a command and wakes the thread through the eventfd;
 * WaitForWork then serves the socket and the queue in turn. Connect and Close wait on condition
 * variables for the outcome, while SendFirmware returns at once and the transfer goes on as the
 * device answers.
 */
#include "multisetup/rivo_setup_api.h"

#include "common/text.h"
#include "platform/thread/thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace multisetup {

CRivoSetupAPI::CRivoSetupAPI(std::shared_ptr<platform::net::Cancellation> cancellation)
    : cancellation_(std::move(cancellation)) {
    // Made before the thread starts, because the thread polls it from its first pass.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

CRivoSetupAPI::~CRivoSetupAPI() {
    Post(Command::kStop);
    manager_.Shutdown();  // a send that blocks ends now
    // The thread uses both the manager and the eventfd, so it must have ended before the
    // descriptor is closed.
    thread_.join();
    if (wake_ >= 0) close(wake_);
}

int CRivoSetupAPI::Connect(const std::wstring& address, int commandPort, const std::wstring& user,
                           const std::wstring& password) {
    std::unique_lock<std::mutex> lock(mutex_);
    host_ = common::WideToAnsi(address);
    port_ = static_cast<uint16_t>(commandPort);
    user_ = common::WideToAnsi(user);
    password_ = common::WideToAnsi(password);
    login_ = CRivoSetupCmdManager::kLoginPending;
    // One deadline bounds both this wait and the thread's own connect and log-in.
    connectDeadline_ = std::chrono::steady_clock::now() + kConnectWait;
    lock.unlock();
    Post(Command::kConnect);
    lock.lock();
    loginChanged_.wait_until(lock, connectDeadline_,
                             [this] { return login_ != CRivoSetupCmdManager::kLoginPending; });
    return login_ == CRivoSetupCmdManager::kLoggedIn ? 1 : 0;
}

bool CRivoSetupAPI::LoginRefused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return login_ == CRivoSetupCmdManager::kLoginRefused;
}

int CRivoSetupAPI::SendFirmware(const ui::WndHandle& window, int deviceIndex,
                                const std::wstring& firmwarePath) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        window_ = window;
        deviceIndex_ = deviceIndex;
        firmwarePath_ = common::WideToUtf8(firmwarePath);  // the file system's encoding
    }
    Post(Command::kSendFirmware);
    return 1;
}

void CRivoSetupAPI::Close() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Each call waits for its own number: if an earlier close is still queued when this one gets
    // 2, closesDone_ reaching 1 does not end this wait.
    const uint64_t mine = ++closesAsked_;
    lock.unlock();
    Post(Command::kClose);
    lock.lock();
    closed_.wait_for(lock, kStopWait, [&] { return closesDone_ >= mine; });
}

void CRivoSetupAPI::Post(Command command) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        commands_.push_back(command);
    }
    const uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {
        // The counter is full only when the thread has far more to read already.
    }
}

// Waits for a command or the device; false once the thread is to stop.
bool CRivoSetupAPI::WaitForWork() {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {manager_.Socket(), POLLIN, 0}};
    const nfds_t count = manager_.Socket() >= 0 ? 2 : 1;
    // After an interrupted poll both revents are still 0, so the caller simply comes round again.
    if (poll(fds, count, -1) < 0 && errno != EINTR) return false;
    if (count == 2 && fds[1].revents != 0) manager_.OnReadable();
    if (fds[0].revents == 0) return true;
    uint64_t posted = 0;
    if (read(wake_, &posted, sizeof posted) < 0) {
        // Nothing was posted after all.
    }
    // The read above reset the counter for all posts so far, so the queue is emptied here; a
    // command left in it would wait for the next post.
    for (;;) {
        Command command;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (commands_.empty()) return true;
            command = commands_.front();
            commands_.pop_front();
        }
        if (command == Command::kStop) return false;
        RunCommand(command);
    }
}

void CRivoSetupAPI::RunCommand(Command command) {
    // The arguments are copied under the lock and the manager is called without it, since a
    // connect may take seconds and Post and LoginRefused need the same mutex.
    std::unique_lock<std::mutex> lock(mutex_);
    switch (command) {
        case Command::kConnect: {
            const std::string host = host_, user = user_, password = password_;
            const uint16_t port = port_;
            const auto deadline = connectDeadline_;
            lock.unlock();
            const auto result = manager_.ConnectAndLogin(host, port, user, password, deadline);
            lock.lock();
            login_ = result;
            loginChanged_.notify_all();
            return;
        }
        case Command::kSendFirmware: {
            const ui::WndHandle window = window_;
            const int index = deviceIndex_;
            const std::string path = firmwarePath_;
            lock.unlock();
            manager_.LoadFirmware(window, index, path);
            return;
        }
        case Command::kClose:
        case Command::kStop:
            lock.unlock();
            manager_.Close();
            lock.lock();
            ++closesDone_;
            closed_.notify_all();
            return;
    }
}

void CRivoSetupAPI::Run() {
    platform::SetThreadName("RivoSetup");
    // Ties this thread's sockets to the job's cancellation for as long as the loop runs.
    const platform::net::CancelScope scope(cancellation_);
    while (WaitForWork()) {
    }
    manager_.Close();
}

}  // namespace multisetup
