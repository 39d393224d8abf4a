#pragma once
// Rebuilds the JFIF header that RTP/JPEG (RFC 2435) leaves out, for one RTP
// receiver: the fixed parts are kept between frames, the variable fields rewritten.

#include <cstddef>
#include <cstdint>

namespace Live5::RTSP {

class CDecodeMjpeg {
public:
    static constexpr size_t kHeaderLength = 623;     // types 0 to 63
    static constexpr size_t kDriHeaderLength = 629;  // types 64 to 127, with DRI

    // The header for the first packet of a frame (valid until the next call) and
    // its length; null when the packet cannot start a frame: shorter than its
    // headers, a dynamic type (128 and up), a zero size, or table data that is
    // absent, of another length than 64 or 128, or of 16-bit precision. A
    // refused packet leaves the state as it was.
    const uint8_t* BuildHeader(const uint8_t* payload, size_t length, size_t& headerLength);
    // Where the scan data of the last accepted first packet begin.
    size_t PayloadOffset() const { return payloadOffset_; }

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 320;
    int height_ = 240;
    int type_ = 1;
    int q_ = 75;
    int restartInterval_ = 0;
    size_t payloadOffset_ = 8;
    int tableMode_ = 0;
    bool initialised_ = false;
    bool driTemplate_ = false;
    uint8_t lumaTable_[64] = {};
    uint8_t chromaTable_[64] = {};
    uint8_t header_[kDriHeaderLength] = {};
};

}  // namespace Live5::RTSP
