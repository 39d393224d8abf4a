#pragma once
// A session with the maker's P2P relay service: logs in with a device identity,
// reports its own address, answers the service's action messages and hands each
// action (the two ends' addresses) to the receiver as XML text. No media.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/p2p_session_messages.h"

namespace Live5::VSaaS {

class CVXVSaaS : public CClient {
public:
    static constexpr int kActionRecordKind = 103;

    // Protocol code 106; null for any other.
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    CVXVSaaS(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CVXVSaaS() override;

    void SetP2pParameters(const Live5P2PParameters& parameters);

    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int error) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendKeepAlive() override;

    uint32_t Session() const;
    int Action() const;

private:
    int SendMessage(const Message& message);
    int OnLoginReply(const uint8_t* message);
    int OnAction(const uint8_t* message, uint16_t answer, bool connected);
    void DeliverAction(const ActionMessage& action);

    mutable std::mutex lock_;  // the fields below
    std::string deviceId_;
    int32_t option1_ = 0;
    int32_t option2_ = 0;
    int32_t option3_ = 0;
    uint32_t session_ = 0;
    bool loggedIn_ = false;
    int32_t action_ = 0;
    ByteBuffer receiveBuffer_{512};
};

}  // namespace Live5::VSaaS
