#pragma once
// One media stream of a server-family session: its own connection to the
// session's address, one XML start request, then framed messages whose binary
// records arrive with their leading words converted to host order.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/server_family_messages.h"

namespace Live5::Brevant {

class CBVClient;

class CBVStream : public CClient {
public:
    static constexpr int kSocketReceiveBuffer = 512000;

    CBVStream(int sessionIndex, CIOService* service, const std::shared_ptr<CBVClient>& parent,
              _IStreamReceiver5* receiver);
    ~CBVStream() override;

    void SetRequest(const std::string& xml);
    void SetUseTunnel(bool on) { useTunnel_ = on; }
    std::string StreamId() const;
    std::string LastReply() const;

    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int error) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendRequest(const void* data, uint32_t length) override;
    void OnClosed() override;
    int IsBusy() override { return busy_.load(); }
    void SetBusy(int value) override { busy_.store(value); }

    // One framed message of any type.
    int SendMessage(uint32_t type, const void* data, uint32_t length);

private:
    void Deliver(uint32_t type, const uint8_t* payload, uint32_t length);

    std::weak_ptr<CBVClient> parent_;
    mutable std::recursive_mutex lock_;
    std::mutex sendLock_;
    uint32_t messageType_ = kXmlType;
    std::string request_;
    std::string streamId_;
    std::string lastReply_;
    ByteBuffer sendBuffer_{512};
    MessageSplitter receiveBuffer_{false};
    std::vector<uint8_t> record_;  // the message being delivered, converted in place
    bool useTunnel_ = false;
    int replyResult_ = 0;
    bool startReported_ = false;  // a failed start posted its own notification
    std::atomic<int> busy_{1};
};

}  // namespace Live5::Brevant
