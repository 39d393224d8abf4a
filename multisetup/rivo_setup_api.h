#pragma once
// The client of one "Quorrin2" device's command socket, as a job uses it: a
// thread of its own owns the socket (poll-based) and takes three commands
// (connect, send the firmware, close) from a small queue. The thread starts
// with the object and stops cooperatively when it is destroyed.

#include "multisetup/rivo_setup_cmd_manager.h"
#include "platform/net/cancel.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace multisetup {

class CRivoSetupAPI {
public:
    static constexpr auto kConnectWait = std::chrono::milliseconds(5000);
    static constexpr auto kStopWait = std::chrono::milliseconds(2000);

    // cancellation, when given, shuts the client's sockets (a connect or log-in
    // in progress ends at once) once it is cancelled.
    explicit CRivoSetupAPI(std::shared_ptr<platform::net::Cancellation> cancellation = nullptr);
    virtual ~CRivoSetupAPI();
    CRivoSetupAPI(const CRivoSetupAPI&) = delete;
    CRivoSetupAPI& operator=(const CRivoSetupAPI&) = delete;

    // 1 when connected and logged in within 5000 ms, else 0 (at once when the
    // device refused the account or the connection failed).
    int Connect(const std::wstring& address, int commandPort, const std::wstring& user,
                const std::wstring& password);
    bool LoginRefused() const;
    // Starts the transfer; progress goes to window as kWmDeviceProgress for deviceIndex. Returns 1.
    int SendFirmware(const ui::WndHandle& window, int deviceIndex, const std::wstring& firmwarePath);
    // Closes the connection (and the file) before it returns.
    void Close();
    // The connection ended before the device's final answer.
    bool Broken() const { return manager_.Broken(); }

private:
    enum class Command { kConnect, kSendFirmware, kClose, kStop };
    void Post(Command command);
    void Run();
    void RunCommand(Command command);
    bool WaitForWork();

    CRivoSetupCmdManager manager_;
    std::shared_ptr<platform::net::Cancellation> cancellation_;
    mutable std::mutex mutex_;
    std::condition_variable loginChanged_;
    std::deque<Command> commands_;
    int wake_ = -1;  // eventfd that ends the thread's poll
    // What a command carries, written before it is posted.
    std::string host_, user_, password_, firmwarePath_;
    uint16_t port_ = 0;
    ui::WndHandle window_;
    int deviceIndex_ = 0;
    std::chrono::steady_clock::time_point connectDeadline_;
    CRivoSetupCmdManager::LoginResult login_ = CRivoSetupCmdManager::kLoginPending;
    std::condition_variable closed_;
    uint64_t closesAsked_ = 0, closesDone_ = 0;
    std::thread thread_;
};

}  // namespace multisetup
