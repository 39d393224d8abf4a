#pragma once
// Decodes the compressed frames of one live channel (MPEG-4 part 2, H.264 or
// Motion JPEG) with libavcodec and converts the last picture into the pixel
// code a caller asks for, in the decoder's own output buffer.
//
// Open, Decode and GetPicture run on one thread at a time (the caller's
// lock); OpenDecoder and Close of all decoders share one re-entrant lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "video/conversion.h"
#include "video/decoder_lock.h"
#include "video/deinterlacer.h"
#include "video/picture.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace video {

class VideoDecoder {
public:
    explicit VideoDecoder(int unused = 0);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // 1 on success. codecId is kCodecMpeg4, kCodecH264 or kCodecMotionJpeg.
    int OpenDecoder(int width, int height, int codecId);
    int Close();  // always 1

    // 1 when a picture is complete. A length of 0 continues with the input
    // left from earlier calls (an H.264 record holding several pictures).
    int Decode(const uint8_t* data, int length, int ignored);
    bool HasPendingData() const;

    // Converts the last decoded picture into the output buffer and returns it
    // (PictureWidth() × PictureHeight() × 4 bytes of capacity), valid until the
    // next GetPicture, OpenDecoder or Close. Null when no picture was decoded
    // since the open, or when a new deinterlacer has no output yet. A failed
    // Decode leaves the last picture as it was.
    uint8_t* GetPicture(int pixelFormat, int interlaced, std::vector<MotionBox>* motion);

    int GetCodecId() const { return codecId_; }
    int IsOpen() const { return isOpen_; }
    // The size of the last decoded picture, which may differ from the open size.
    int PictureWidth() const { return outputWidth_; }
    int PictureHeight() const { return outputHeight_; }

    int SetDeinterlace(int mode);

    // The source picture's planes (U and V exchanged for code 4); 0 when the
    // deinterlacer has no output yet or no picture was decoded.
    int GetPlanes(int pixelFormat, uint8_t* planes[3], int strides[3], std::vector<MotionBox>* motion);
    // Converts into a new malloc'ed buffer the caller frees; returns its size, 0 on failure.
    int ConvertToNewBuffer(uint8_t** out, int pixelFormat, int interlaced);
    // Converts into dst (PictureBytes of the code); 0 when no picture is complete.
    int ConvertInto(uint8_t* dst, int pixelFormat, int interlaced);
    void ReleaseScaler();

private:
    bool AllocateOpenState(int width, int height, int codecId);
    void ReleaseAll();
    bool SendChunk(const uint8_t* data, size_t size);
    int ReceiveFrame();  // 1 a picture, 0 more input needed, -1 an error
    void DropPending();
    bool FitOutput(int width, int height);
    // The picture the conversions other than the libswscale rows read; false
    // when closed, before the first picture, or when the deinterlacer has none yet.
    bool SourcePicture(Picture* picture, AVPixelFormat* format);
    void HalveChroma(const AVFrame& frame);
    void ConvertTo(uint8_t* dst, const Picture& source, AVPixelFormat format, int pixelFormat,
                   int interlaced);
    void AppendMotion(std::vector<MotionBox>* motion);

    DecoderLock lock_;
    AVCodecContext* context_ = nullptr;
    AVFrame* decodedFrame_ = nullptr;   // the last picture
    AVFrame* receivedFrame_ = nullptr;  // what the next receive gives
    AVPacket* packet_ = nullptr;
    Scaler converter_;                // the rows that read the source picture
    Scaler scaler_;                   // the rows that always read the decoded frame
    std::vector<uint8_t> input_;      // the chunk sent, with libavcodec's padding
    std::vector<uint8_t> mjpegWork_;  // 4:2:2 Motion JPEG as 4:2:0
    Picture workPicture_;
    std::vector<uint8_t> previousLuma_;  // for the motion list
    std::unique_ptr<uint8_t[]> output_;
    size_t outputCapacity_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    const uint8_t* pendingData_ = nullptr;
    size_t pendingSize_ = 0;
    bool framesWaiting_ = false;
    bool hasPicture_ = false;
    int gotPicture_ = 0;
    int codecId_ = 0;
    int isOpen_ = 0;
    int deinterlaceMode_ = 0;
    int deinterlaceOn_ = 0;
    std::unique_ptr<Deinterlacer> deinterlacer_;
    Picture filtered_;
};

}  // namespace video
