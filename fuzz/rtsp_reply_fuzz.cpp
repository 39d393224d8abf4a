// Feeds a device's reply to the RTSP message layer: parsed whole with a media
// and an ANNOUNCE target, and read in pieces through the blocking reader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "streaming/kestrow/rtsp_messages.h"

namespace rtsp_reply_fuzz {

using namespace Live5::RTSP;

// Stands in for the control connection: requests go nowhere, and reads are served from the input,
// so the layer takes the input as the device's answers.
class Replay : public CRTSPMessageLayer {
public:
    Replay(const uint8_t* data, size_t size, size_t piece) : data_(data), size_(size), piece_(piece) {}

protected:
    int SendRequestText(const void*, uint32_t length) override { return length < kBufferSize ? 0 : -1; }
    int ReceiveControl(void* out, uint32_t length) override {
        // A read gives the least of the space offered, the bytes left and the piece size. With
        // piece 5 and 12 bytes they come as 5, 5 and 2, then 0 for the end. at_ never passes
        // size_, so the subtraction cannot wrap.
        size_t n = std::min({static_cast<size_t>(length), size_ - at_, piece_});
        if (n == 0) return 0;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }
    bool SendsOverlapped() const override { return false; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t piece_;
    size_t at_ = 0;
};

void Check(int result) {
    if (result != 0 && result != -1 && result != 234 && result != 1244) __builtin_trap();
}

}  // namespace rtsp_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rtsp_reply_fuzz;
    if (size == 0) return 0;
    // Gives 1 to 61: a first byte of 61 yields 1. A piece of zero would make each read look like
    // the end of the input.
    const size_t piece = 1 + data[0] % 61;
    {
        Replay layer(data + 1, size - 1, piece);
        layer.m_url = "rtsp://127.0.0.1/stream";
        ParseSdp("m=video 0 RTP/AVP 96\na=control:track1\nm=audio 0 RTP/AVP 0\na=control:track2\n",
                 layer.m_sdp);
        SdpSession target;
        MessageInfo info;
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        Check(layer.ParseReply(layer.m_sdp.media[0].get(), &target, text.c_str(),
                               static_cast<int>(text.size()), &info));
        // The body must keep a zero just past its length, so it can be read as a C string.
        if (layer.m_body.GetReadPtr()[layer.m_body.GetLength()] != 0) __builtin_trap();
        // What a reply left behind must still make well-formed requests.
        Check(layer.SendSetup(*layer.m_sdp.media[1], 8000));
        Check(layer.SendPlay());
    }
    {
        // A new layer reads the input from its start again; DESCRIBE then goes on from wherever
        // OPTIONS stopped reading.
        Replay layer(data + 1, size - 1, piece);
        layer.m_url = "rtsp://127.0.0.1/stream";
        layer.SetAuthorization("admin", "pw");
        Check(layer.SendOptions());
        Check(layer.SendDescribe());
    }
    return 0;
}
