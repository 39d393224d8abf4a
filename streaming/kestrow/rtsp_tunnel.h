#pragma once
// The POST half of an RTSP-over-HTTP tunnel: a plain connection on which the
// RTSP client writes its Base64-encoded requests. What the device sends back
// on it is ignored; its failure ends the whole session. It connects
// overlapped (through the proxy's CONNECT when there is one) and then tells
// its session, which goes on with the set-up.

#include <atomic>
#include <string>

#include "streaming/kestrow/rtp.h"

namespace Live5::RTSP {

class CRTSPClient;

class COverHTTP : public CSubChannel {
public:
    COverHTTP(int sessionIndex, CIOService* service, CRTSPClient* session, _IStreamReceiver5* receiver);

    int OnConnected() override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;

    int IsBusy() override { return busy_.load(); }
    void SetBusy(int value) override { busy_.store(value); }

private:
    static constexpr size_t kMaxHead = 8191;

    CRTSPClient* session_;
    bool awaitingProxy_ = false;  // the proxy's reply to CONNECT is still coming
    std::string proxyHead_;
    std::atomic<int> busy_{1};
};

}  // namespace Live5::RTSP
