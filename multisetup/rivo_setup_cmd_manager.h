#pragma once
// One "Quorrin2" device's command connection: log-in, then the firmware
// transfer driven by the device's answers, with progress to the result
// window. Runs on its client's thread only (CRivoSetupAPI), except for the
// state the job reads and the shutdown that ends a blocked send.

#include "multisetup/rivo_protocol.h"
#include "multisetup/setup_job.h"
#include "platform/ui/window.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace multisetup {

class CRivoSetupCmdManager {
public:
    enum LoginResult { kLoginPending, kLoggedIn, kLoginRefused, kLoginFailed };

    CRivoSetupCmdManager() = default;
    ~CRivoSetupCmdManager();
    CRivoSetupCmdManager(const CRivoSetupCmdManager&) = delete;
    CRivoSetupCmdManager& operator=(const CRivoSetupCmdManager&) = delete;

    // Connects and logs in before the deadline; the result is also kept (LastLogin).
    LoginResult ConnectAndLogin(const std::string& host, uint16_t port, const std::string& user,
                                const std::string& password, std::chrono::steady_clock::time_point deadline);
    // Opens the file and sends the upgrade start; the rest follows the device's answers.
    void LoadFirmware(const ui::WndHandle& window, int deviceIndex, const std::string& path);
    // Reads what the device sent and answers it; false once the connection is closed.
    bool OnReadable();
    void Close();
    // From any thread: ends a send that blocks, so the client thread can stop.
    void Shutdown();

    int Socket() const { return socket_; }
    // True once the device closed the connection before its final answer (or
    // the transfer failed here) and nothing more will come.
    bool Broken() const { return broken_; }

private:
    void OnHeader(const rivo::Header& header);
    void OnFileNameAnswer(const rivo::Header& header);
    void OnSizeAnswer(const rivo::Header& header);
    void OnChunkAnswer(const rivo::Header& header);
    bool SendChunk();
    bool SendBytes(const void* data, size_t length);
    void Progress(int kind, int percent);
    void Finish(int kind, int percent);
    void CloseFile();
    void Break();

    std::mutex socketLock_;  // the descriptor against Shutdown from another thread
    int socket_ = -1;
    std::string path_;
    int file_ = -1;
    uint64_t total_ = 0;
    uint64_t sent_ = 0;
    size_t chunkBytes_ = 0;
    uint32_t sequence_ = 0;
    bool transferring_ = false;
    ui::WndHandle window_;
    int deviceIndex_ = 0;
    rivo::HeaderReceiver receiver_;
    std::atomic<bool> broken_{false};
};

}  // namespace multisetup
