// Feeds RTP packets (each behind a 16-bit big-endian length, as in the test
// fixtures) to the RTP receiver of a session that describes every codec it
// rebuilds, and reads every byte of what it delivers.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/rtp.h"

namespace {

using namespace Live5::RTSP;

const char kDescription[] =
    "m=video 0 RTP/AVP 96\na=rtpmap:96 H264/90000\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0LAFdkCxOwFqDAwNSgAAAMACAAAAwCkeLFyQA==,aMuMsg==\n"
    "m=video 0 RTP/AVP 97\na=rtpmap:97 MP4V-ES/90000\n"
    "m=video 0 RTP/AVP 26\n"
    "m=audio 0 RTP/AVP 0\n"
    "m=audio 0 RTP/AVP 99\na=rtpmap:99 L16/8000/1\n"
    "m=audio 0 RTP/AVP 98\na=rtpmap:98 MPEG4-GENERIC/16000/1\n"
    "a=fmtp:98 mode=AAC-hbr;config=1408;sizelength=13;indexlength=3;indexdeltalength=3\n"
    "m=audio 0 RTP/AVP 100\na=rtpmap:100 mpeg4-generic/8000/1\n"
    "a=fmtp:100 mode=AAC-lbr;config=1588;sizelength=6;indexlength=2;indexdeltalength=2\n"
    "m=application 0 RTP/AVP 107\na=rtpmap:107 vnd.onvif.metadata/90000\n";

class Owner : public Live5::CClient, public ISubChannelOwner {
public:
    explicit Owner(Live5::CIOService* service) : CClient(0, service, nullptr, nullptr) {
        ParseSdp(kDescription, sdp);
    }
    SdpMedia* FindMediaByPayloadType(uint16_t pt) override {
        return Live5::RTSP::FindMediaByPayloadType(sdp, pt);
    }
    void MarkFrameTime() override {}
    void StampReceiveTime() override {}
    void RemoveChannel(CClient*) override {}
    void DetachChannel(CClient*) override {}
    SdpSession sdp;
};

class Reader : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->length < 0 || (info->length > 0 && info->data == nullptr)) __builtin_trap();
        if (static_cast<uint32_t>(info->length) > CRTP::kMaxFrameBytes + 2) __builtin_trap();
        for (int32_t i = 0; i < info->length; ++i)
            sum = sum + info->data[i];
        if (info->subKind == 2) {
            auto* d = static_cast<Live5MediaDescription*>(info->mediaRecord);
            for (int32_t i = 0; i < d->configLength; ++i)
                sum = sum + d->config[i];
        } else {
            auto* f = static_cast<Live5MediaFrame*>(info->mediaRecord);
            for (int32_t i = 0; i < f->configLength; ++i)
                sum = sum + f->config[i];
            for (int32_t i = 0; f->extension->data != nullptr && i < f->extension->length; ++i)
                sum = sum + f->extension->data[i];
        }
    }
    volatile uint32_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Live5::CIOService service;
    for (int checkSsrc = 0; checkSsrc < 2; ++checkSsrc) {
        Reader reader;
        auto owner = std::make_shared<Owner>(&service);
        auto rtp = std::make_shared<CRTP>(0, &service, owner.get(), &reader);
        rtp->m_checkSsrc = checkSsrc;
        size_t at = 0;
        while (at + 2 <= size) {
            size_t length = static_cast<size_t>(data[at] << 8 | data[at + 1]);
            at += 2;
            if (length > size - at) length = size - at;
            int result = rtp->OnReceive(data + at, static_cast<uint32_t>(length), 0);
            if (result != 0 && result != -1) __builtin_trap();
            at += length;
        }
    }
    return 0;
}
