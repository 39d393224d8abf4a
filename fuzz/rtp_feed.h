#pragma once
// Feeds RTP packets (each behind a 16-bit big-endian length, as in the test
// fixtures) to the RTP receiver of a session with the given description, once
// with and once without the SSRC check, and reads every byte it delivers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/stream_record_check.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtp.h"

namespace fuzzcheck {

class RtpOwner : public Live5::CClient, public Live5::RTSP::ISubChannelOwner {
public:
    RtpOwner(Live5::CIOService* service, const std::string& description)
        : CClient(0, service, nullptr, nullptr) {
        sdp.baseUrl = "rtsp://127.0.0.1/stream";
        Live5::RTSP::ParseSdp(description.c_str(), sdp);
    }
    Live5::RTSP::SdpMedia* FindMediaByPayloadType(uint16_t pt) override {
        return Live5::RTSP::FindMediaByPayloadType(sdp, pt);
    }
    void MarkFrameTime() override {}
    void StampReceiveTime() override {}
    void RemoveChannel(CClient*) override {}
    void DetachChannel(CClient*) override {}
    Live5::RTSP::SdpSession sdp;
};

class RtpReader : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (static_cast<uint32_t>(info->length) > Live5::RTSP::CRTP::kMaxFrameBytes + 2) __builtin_trap();
        ReadAll(info->data, info->length, sum);
        ReadMediaRecord(*info, sum);
    }
    volatile uint32_t sum = 0;
};

// The next 16-bit length, cut to what is left.
inline size_t TakeLength(const uint8_t* data, size_t size, size_t& at) {
    size_t length = static_cast<size_t>(data[at] << 8 | data[at + 1]);
    at += 2;
    return length > size - at ? size - at : length;
}

inline void FeedRtpPackets(const std::string& description, const uint8_t* data, size_t size) {
    static Live5::CIOService service;  // never started: the receiver is fed directly
    for (int checkSsrc = 0; checkSsrc < 2; ++checkSsrc) {
        RtpReader reader;
        auto owner = std::make_shared<RtpOwner>(&service, description);
        auto rtp = std::make_shared<Live5::RTSP::CRTP>(0, &service, owner.get(), &reader);
        rtp->m_checkSsrc = checkSsrc;
        for (size_t at = 0; at + 2 <= size;) {
            size_t length = TakeLength(data, size, at);
            int result = rtp->OnReceive(data + at, static_cast<uint32_t>(length), 0);
            if (result != 0 && result != -1) __builtin_trap();
            at += length;
        }
    }
}

}  // namespace fuzzcheck
