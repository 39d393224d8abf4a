// Parses a device's stream description, then looks media up and merges the
// description into itself the way an ANNOUNCE would.

#include <cstddef>
#include <cstdint>
#include <string>

#include "streaming/kestrow/sdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Live5::RTSP;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SdpSession session;
    session.baseUrl = "rtsp://127.0.0.1/stream/";
    ParseSdp(text.c_str(), session);
    for (size_t i = 0; i < session.media.size(); ++i) {
        SdpMedia* media = MediaAt(session, i);
        if (media == nullptr) __builtin_trap();
        if (media->channelBase != static_cast<int32_t>(2 * i)) __builtin_trap();
        if (media->type.size() > kMediaTypeChars || media->encodingName.size() > kEncodingNameChars)
            __builtin_trap();
        for (uint16_t pt : media->payloadTypes)
            if (FindMediaByPayloadType(session, pt) == nullptr) __builtin_trap();
        // A media with two control lines stays entered under its first URL.
        SdpMedia* byControl = FindMediaByControl(session, media->controlUrl);
        bool known = byControl == nullptr;
        for (const auto& m : session.media)
            known = known || m.get() == byControl;
        if (!known) __builtin_trap();
    }
    SdpSession announced;
    ParseSdp(text.substr(size / 2).c_str(), announced);
    ApplyAnnouncedSdp(session, announced);
    ApplyAnnouncedSdp(session, session);
    return 0;
}
