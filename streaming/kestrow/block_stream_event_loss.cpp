/*
 * Asks a device for its event-loss records and forwards them. OnConnected sets the receive watch
 * and sends the start message, SendKeepAlive repeats it, and Close sends the stop message before
 * the socket goes. OnReceive gathers the bytes into records, converts two fields and delivers
 * them. The event text is part of each message and has its own lock, so it can be changed while
 * another thread builds one.
 */
#include "streaming/kestrow/block_stream_event_loss.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/record_delivery.h"

namespace Live5::Vardex {

EventLossMessage BuildEventLossMessage(uint32_t command, const std::string& eventText) {
    // Zeroed first, so that the bytes not set below are 0 and the event text ends in a zero byte.
    EventLossMessage m{};
    m[0] = 0x44;
    m[1] = 0x4C;
    m[2] = 0;
    m[3] = 1;
    m[4] = 0x48;
    // Big-endian at bytes 8 to 11: command 1 gives 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i)
        m[8 + i] = static_cast<uint8_t>(command >> (24 - 8 * i));
    std::memcpy(&m[44], eventText.data(), std::min(eventText.size(), kEventTextField - 1));
    return m;
}

void ConvertEventLossRecord(uint8_t* record) {
    // The values are put together from their bytes and copied back in host order; bytes 1 and 2
    // make 258. The record is changed in place, so it must be converted once: on a little-endian
    // host a second call would swap the fields back.
    uint16_t shortValue = static_cast<uint16_t>((record[2] << 8) | record[3]);
    uint32_t longValue = (uint32_t{record[8]} << 24) | (uint32_t{record[9]} << 16) |
                         (uint32_t{record[10]} << 8) | uint32_t{record[11]};
    std::memcpy(record + 2, &shortValue, 2);
    std::memcpy(record + 8, &longValue, 4);
}

std::shared_ptr<CClient> CVXEventLoss::Make(CIOService& service, const Live5ConnectInfo& info) {
    if (info.protocol != 108) return nullptr;
    auto client = std::make_shared<CVXEventLoss>(info.sessionIndex, &service, info.receiver);
    // modeData is read as event-loss parameters in mode 3 only; otherwise the event text stays
    // empty.
    if (info.mode == 3 && info.modeData != nullptr) {
        const char* text = static_cast<const Live5EventLossParameters*>(info.modeData)->eventText;
        if (text != nullptr) client->SetEventText(text);
    }
    return client;
}

CVXEventLoss::CVXEventLoss(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver) {
    SetKind(kKindEventLoss);
}

CVXEventLoss::~CVXEventLoss() = default;

void CVXEventLoss::SetEventText(const std::string& text) {
    std::lock_guard<std::mutex> guard(textLock_);
    eventText_ = text;
}

std::string CVXEventLoss::EventText() const {
    std::lock_guard<std::mutex> guard(textLock_);
    return eventText_;
}

int CVXEventLoss::SendCommand(uint32_t command) {
    EventLossMessage message = BuildEventLossMessage(command, EventText());
    return CClient::SendRequest(message.data(), kEventLossBytes);
}

int CVXEventLoss::Close() {
    // OnConnected sets the watch just before it sends the start message, so a connection that did
    // not get that far sends no stop.
    if (ReceiveWatch() && HasSocket() && SendCommand(kEventLossStop) == 0) {
        // The socket closes with a reset: give the queued stop message a moment to leave.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopDrainMs);
        while (QueuedSendBytes() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return CClient::Close();
}

int CVXEventLoss::Notify(int kind, int value) {
    if (kind != 0) Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CVXEventLoss::OnError(int error) {
    Notify(0, 0);
    Service()->PostNotify(SessionIndex(), Receiver(), error, 2, nullptr);
    return 0;
}

int CVXEventLoss::OnConnected() {
    if (ProxyConnect() != 0) {
        Close();
        return -1;
    }
    EnableOverlappedSend();
    Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
    SetReceiveWatch(1);
    SendCommand(kEventLossStart);
    return PostReceive();
}

int CVXEventLoss::SendKeepAlive() {
    return SendCommand(kEventLossStart);
}

int CVXEventLoss::OnReceive(const uint8_t* data, uint32_t length, int) {
    TouchReceiveTime();
    if (!receiveBuffer_.Append(data, length)) return -1;
    _IStreamReceiver5* receiver = Receiver();
    while (receiveBuffer_.GetLength() >= kEventLossBytes) {
        // Copied out first, since the buffer's read pointer is const and the conversion writes in
        // place.
        std::memcpy(record_.data(), receiveBuffer_.GetReadPtr(), kEventLossBytes);
        receiveBuffer_.ConsumeFront(kEventLossBytes);
        ConvertEventLossRecord(record_.data());
        if (receiver != nullptr)
            DeliverRecord(receiver, frame_, SessionIndex(), kRecordKind, record_.data(), kEventLossBytes);
    }
    return 0;
}

}  // namespace Live5::Vardex
