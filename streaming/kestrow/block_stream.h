#pragma once
// The Duskwell device family's stream: nothing is sent, the received bytes are
// cut into 996-byte blocks and each block goes to the receiver as it is.

#include <cstdint>
#include <memory>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"

namespace Live5::Duskwell {

class CDuskwellStream : public CClient {
public:
    static constexpr uint32_t kBlockBytes = 996;
    static constexpr int kBlockRecordKind = 104;

    // Protocol code 107; null for any other.
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    CDuskwellStream(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CDuskwellStream() override;

    int Notify(int kind, int value) override;
    int OnConnected() override;
    int OnError(int error) override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;

private:
    ByteBuffer receiveBuffer_{kBlockBytes};
};

}  // namespace Live5::Duskwell
