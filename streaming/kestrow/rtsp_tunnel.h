#pragma once
// The POST half of an RTSP-over-HTTP tunnel: a plain connection on which the
// RTSP client writes its Base64-encoded requests. What the device sends back
// on it is ignored; its failure ends the whole session.

#include <atomic>

#include "streaming/kestrow/rtp.h"

namespace Live5::RTSP {

class COverHTTP : public CSubChannel {
public:
    COverHTTP(int sessionIndex, CIOService* service, CClient* parent, _IStreamReceiver5* receiver);

    int IsBusy() override { return busy_.load(); }
    void SetBusy(int value) override { busy_.store(value); }

private:
    std::atomic<int> busy_{1};
};

}  // namespace Live5::RTSP
