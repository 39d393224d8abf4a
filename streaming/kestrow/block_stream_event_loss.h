#pragma once
// A device's event-loss records: a start message asks for them (and, repeated,
// keeps the connection alive), a stop message ends them; each received 80-byte
// record goes to the receiver with its two counters in host order.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"

namespace Live5::Vardex {

inline constexpr uint32_t kEventLossBytes = 80;
inline constexpr size_t kEventTextField = 32;
inline constexpr uint32_t kEventLossStart = 0;
inline constexpr uint32_t kEventLossStop = 1;

using EventLossMessage = std::array<uint8_t, kEventLossBytes>;

// The event text is cut to 31 characters so that its field stays terminated.
EventLossMessage BuildEventLossMessage(uint32_t command, const std::string& eventText);
// The 16-bit field at 2 and the 32-bit field at 8 from big-endian to host order.
void ConvertEventLossRecord(uint8_t* record);

class CVXEventLoss : public CClient {
public:
    static constexpr int kRecordKind = 105;
    // How long Close waits for the stop message to leave.
    static constexpr int kStopDrainMs = 200;

    // Protocol code 108; null for any other.
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    CVXEventLoss(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CVXEventLoss() override;

    void SetEventText(const std::string& text);
    std::string EventText() const;

    int Close() override;
    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int error) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendKeepAlive() override;

private:
    int SendCommand(uint32_t command);

    mutable std::mutex textLock_;
    std::string eventText_;
    ByteBuffer receiveBuffer_{kEventLossBytes};
    std::array<uint8_t, kEventLossBytes> record_{};
};

}  // namespace Live5::Vardex
