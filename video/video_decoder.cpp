/*
 * Feeds compressed data to libavcodec in chunks and turns the last decoded frame into planes or
 * packed pixels. Input goes from the caller's memory through a padded copy into the codec, and a
 * received frame replaces the last one only after the output buffer has been fitted to it. The
 * functions that hand out pictures start from one shared step, which may halve the chroma and
 * deinterlace. The decoder must be open first, and the caller's data must stay in place while part
 * of it is pending, since only a pointer to it is kept.
 */
#include "video/video_decoder.h"

#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include "video/access_unit.h"
#include "video/motion_list.h"
#include "video/sps_size.h"

namespace video {
namespace {

AVCodecID LibavcodecId(int codecId) {
    switch (codecId) {
        case kCodecMpeg4:
            return AV_CODEC_ID_MPEG4;
        case kCodecH264:
            return AV_CODEC_ID_H264;
        case kCodecMotionJpeg:
            return AV_CODEC_ID_MJPEG;
        default:
            return AV_CODEC_ID_NONE;
    }
}

bool IsPlanar422(int format) {
    return format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUV422P;
}

// Clears bit 31 in unsigned arithmetic, so 0x80000040 gives 64, the code kBgra.
int CodeOf(int pixelFormat) {
    return static_cast<int>(static_cast<uint32_t>(pixelFormat) & ~kFlipFlag);
}

// Borrows the frame's planes without taking a reference; the pointers last only as long as the
// frame keeps its buffers.
Picture PictureOf(const AVFrame& frame) {
    Picture picture;
    for (int i = 0; i < 4; ++i) {
        picture.plane[i] = frame.data[i];
        picture.stride[i] = frame.linesize[i];
    }
    return picture;
}

}  // namespace

VideoDecoder::VideoDecoder(int) {}

VideoDecoder::~VideoDecoder() {
    Close();
}

int VideoDecoder::OpenDecoder(int width, int height, int codecId) {
    // A size out of range returns before Close, so a decoder that is already open stays as it was.
    // A failure further down leaves it closed.
    if (width == 0 || height == 0 || !PictureSizeAllowed(width, height)) return 0;
    auto held = lock_.Hold();
    // Close takes the lock again while it is held here, so the lock has to be re-entrant.
    Close();
    if (!AllocateOpenState(width, height, codecId)) {
        Close();
        return 0;
    }
    isOpen_ = 1;
    previousLuma_.clear();
    return 1;
}

bool VideoDecoder::AllocateOpenState(int width, int height, int codecId) {
    const AVCodec* codec = avcodec_find_decoder(LibavcodecId(codecId));
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    decodedFrame_ = av_frame_alloc();
    receivedFrame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    // Tested together, as the caller's Close releases whichever of the four were allocated.
    if (!context_ || !decodedFrame_ || !receivedFrame_ || !packet_) return false;
    context_->width = width;
    context_->height = height;
    // With frame threading libavcodec would hold pictures back for several packets.
    context_->thread_count = 1;
    // Makes libavcodec itself refuse larger pictures, which also covers MPEG-4 and Motion JPEG,
    // whose data is not scanned before sending.
    context_->max_pixels = kMaxPicturePixels;
    codecId_ = codecId;
    if (avcodec_open2(context_, codec, nullptr) < 0) return false;
    return FitOutput(context_->width, context_->height);
}

int VideoDecoder::Close() {
    {
        auto held = lock_.Hold();
        ReleaseAll();
        codecId_ = 0;
    }
    isOpen_ = 0;
    previousLuma_ = {};
    return 1;
}

// The libav free functions accept null and set the pointer to null, so this works on a half-opened
// decoder and on one already closed. The pictures that point into the buffers freed here are
// cleared along with them.
void VideoDecoder::ReleaseAll() {
    av_frame_free(&decodedFrame_);
    av_frame_free(&receivedFrame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
    mjpegWork_ = {};
    workPicture_ = {};
    output_.reset();
    outputCapacity_ = 0;
    outputWidth_ = outputHeight_ = 0;
    converter_.Release();
    scaler_.Release();
    input_ = {};
    deinterlacer_.reset();
    deinterlaceOn_ = 0;
    deinterlaceMode_ = 0;
    filtered_ = {};
    pendingData_ = nullptr;
    pendingSize_ = 0;
    framesWaiting_ = false;
    hasPicture_ = false;
    gotPicture_ = 0;
}

bool VideoDecoder::FitOutput(int width, int height) {
    if (!PictureSizeAllowed(width, height) ||
        av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0, nullptr) < 0)
        return false;
    // Four bytes per pixel: 1920 × 1080 needs 8,294,400. The buffer only grows, so a change to a
    // smaller picture keeps it.
    const size_t needed = static_cast<size_t>(width) * height * 4;
    if (needed > outputCapacity_) {
        // The last picture's buffer stays when a larger one cannot be had.
        std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[needed]);
        if (!larger) return false;
        output_ = std::move(larger);
        outputCapacity_ = needed;
    }
    // Reached only when the buffer is large enough, so a failed allocation leaves the old size
    // together with the old buffer. The luma history and the deinterlacer belong to one size and
    // start again.
    if (width != outputWidth_ || height != outputHeight_) {
        outputWidth_ = width;
        outputHeight_ = height;
        previousLuma_.clear();
        if (deinterlaceOn_) deinterlacer_ = Deinterlacer::Create(width, height);
    }
    return true;
}

void VideoDecoder::DropPending() {
    pendingData_ = nullptr;
    pendingSize_ = 0;
}

bool VideoDecoder::SendChunk(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) return false;
    // libavcodec's bit readers may read past the end of the data, so the copy carries zeroed
    // padding that the caller's memory need not have.
    input_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input_.data(), data, size);
    std::memset(input_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = input_.data();
    packet_->size = static_cast<int>(size);
    const int result = avcodec_send_packet(context_, packet_);
    // packet_ only borrows input_, which the next resize may move, so the pointer is not kept
    // beyond the send.
    packet_->data = nullptr;
    packet_->size = 0;
    return result >= 0;
}

// Received into a frame of its own: libavcodec empties the frame it is given
// whatever the outcome, and the last picture must stay for GetPicture.
int VideoDecoder::ReceiveFrame() {
    const int result = avcodec_receive_frame(context_, receivedFrame_);
    if (result == AVERROR(EAGAIN)) return 0;
    // The frame is dropped before decodedFrame_ is touched when the output cannot be fitted, so
    // the last picture and the output size still agree.
    if (result < 0 || !FitOutput(receivedFrame_->width, receivedFrame_->height)) {
        av_frame_unref(receivedFrame_);
        return -1;
    }
    // av_frame_move_ref overwrites its target without releasing it; leaving out the unref would
    // leak the previous picture.
    av_frame_unref(decodedFrame_);
    av_frame_move_ref(decodedFrame_, receivedFrame_);
    framesWaiting_ = true;
    hasPicture_ = true;
    return 1;
}

int VideoDecoder::Decode(const uint8_t* data, int length, int) {
    if (!context_ || !decodedFrame_) return 0;
    // New data replaces whatever was still pending; a null pointer or a length of 0 carries on
    // with the rest.
    if (length > 0 && data) {
        pendingData_ = data;
        pendingSize_ = static_cast<size_t>(length);
    }
    gotPicture_ = 0;
    // A packet may have left a second picture inside the decoder.
    if (framesWaiting_) {
        // Cleared first because ReceiveFrame sets it again on success. Taking waiting pictures
        // before sending matters, as avcodec_send_packet can refuse input while output is unread.
        // New data then stays pending for a later call.
        framesWaiting_ = false;
        if (ReceiveFrame() == 1) return gotPicture_ = 1;
    }
    // Stops at the first complete picture and leaves the rest pending. If each of two access units
    // yields a picture, the first call returns one and a call with length 0 returns the other.
    while (pendingSize_ > 0) {
        const size_t chunk =
            codecId_ == kCodecH264 ? FirstAccessUnitLength(pendingData_, pendingSize_) : pendingSize_;
        // An SPS naming a picture past the limit goes no further than here.
        if ((codecId_ == kCodecH264 && !SpsSizesAllowed(pendingData_, chunk)) ||
            !SendChunk(pendingData_, chunk)) {
            // The rest of the record is given up too; otherwise a call with length 0 would try the
            // same chunk again.
            DropPending();
            return 0;
        }
        pendingData_ += chunk;
        pendingSize_ -= chunk;
        const int received = ReceiveFrame();
        if (received < 0) {
            DropPending();
            return 0;
        }
        if (received == 1) return gotPicture_ = 1;
    }
    return 0;
}

bool VideoDecoder::HasPendingData() const {
    return context_ && codecId_ == kCodecH264 && pendingSize_ > 0;
}

// 4:2:2 chroma has as many lines as luma, so every second one is kept: a height of 5 gives 3
// lines, taken from 0, 2 and 4. Strides stay those of the frame, and workPicture_ points into
// mjpegWork_ until the next call.
void VideoDecoder::HalveChroma(const AVFrame& frame) {
    const int h = frame.height;
    const int chromaLines = (h + 1) / 2;
    const size_t luma = static_cast<size_t>(frame.linesize[0]) * h;
    const size_t chroma = static_cast<size_t>(frame.linesize[1]) * chromaLines;
    mjpegWork_.resize(luma + 2 * chroma + kReadPadding);
    workPicture_ = {};
    workPicture_.plane[0] = mjpegWork_.data();
    workPicture_.plane[1] = mjpegWork_.data() + luma;
    workPicture_.plane[2] = mjpegWork_.data() + luma + chroma;
    for (int i = 0; i < 3; ++i)
        workPicture_.stride[i] = frame.linesize[i];
    std::memcpy(workPicture_.plane[0], frame.data[0], luma);
    for (int p = 1; p < 3; ++p)
        for (int i = 0; i < chromaLines; ++i)
            std::memcpy(workPicture_.plane[p] + static_cast<size_t>(i) * frame.linesize[p],
                        frame.data[p] + static_cast<size_t>(2 * i) * frame.linesize[p],
                        static_cast<size_t>(frame.linesize[p]));
}

// With deinterlacing on, each call pushes the picture into the deinterlacer and moves it on by
// one, so one call per decoded picture keeps its sequence of neighbours right.
bool VideoDecoder::SourcePicture(Picture* picture, AVPixelFormat* format) {
    if (!isOpen_ || !hasPicture_) return false;
    const AVFrame& frame = *decodedFrame_;
    *picture = PictureOf(frame);
    *format = static_cast<AVPixelFormat>(frame.format);
    // HalveChroma turns the strides into unsigned sizes, so they must be positive.
    if (codecId_ == kCodecMotionJpeg && IsPlanar422(frame.format) && frame.linesize[0] > 0 &&
        frame.linesize[1] > 0) {
        HalveChroma(frame);
        *picture = workPicture_;
        *format = frame.format == AV_PIX_FMT_YUVJ422P ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    }
    if (deinterlaceOn_ && deinterlacer_ && IsPlanar420(*format)) {
        // The size matches the one given to Create, because FitOutput builds a new deinterlacer
        // whenever the output size changes.
        deinterlacer_->Process(*picture, &filtered_, 0, outputWidth_, outputHeight_);
        if (!filtered_.plane[0]) return false;
        *picture = filtered_;
    }
    return true;
}

void VideoDecoder::ConvertTo(uint8_t* dst, const Picture& source, AVPixelFormat format, int pixelFormat,
                             int interlaced) {
    const int code = CodeOf(pixelFormat);
    const bool flip = (static_cast<uint32_t>(pixelFormat) & kFlipFlag) != 0;
    if (code == kRgb555 || code == kRgb565 || code == kBgraScaled || code == kRgba) {
        // These rows always read the decoded frame itself.
        uint8_t* target[4] = {dst, nullptr, nullptr, nullptr};
        const int strides[4] = {LineLength(code, outputWidth_), 0, 0, 0};
        // ReceiveFrame fitted the output to this frame, so source and target have the same size.
        scaler_.Convert(PictureOf(*decodedFrame_), static_cast<AVPixelFormat>(decodedFrame_->format),
                        outputWidth_, outputHeight_, PackedFormat(code), target, strides);
        return;
    }
    ConvertPicture(converter_, source, format, outputWidth_, outputHeight_, code, flip, interlaced != 0, dst);
}

uint8_t* VideoDecoder::GetPicture(int pixelFormat, int interlaced, std::vector<MotionBox>* motion) {
    Picture source;
    AVPixelFormat format;
    if (!SourcePicture(&source, &format)) return nullptr;
    ConvertTo(output_.get(), source, format, pixelFormat, interlaced);
    if (motion) AppendMotion(motion);
    return output_.get();
}

// previousLuma_ comes from the last call that asked for motion, so the boxes cover all change
// since then, even across several decoded pictures.
void VideoDecoder::AppendMotion(std::vector<MotionBox>* motion) {
    // Decoded frames carry no macroblock types here, so motion is told by luma differences.
    const AVFrame& frame = *decodedFrame_;
    AppendLumaMotion(frame.data[0], frame.linesize[0], frame.height, previousLuma_, motion);
}

int VideoDecoder::SetDeinterlace(int mode) {
    if (!isOpen_) return 0;
    // Repeating the current mode keeps the deinterlacer and its stored pictures; another nonzero
    // mode starts a new one, which has no output for its first picture.
    if (mode == deinterlaceMode_) return 1;
    deinterlacer_.reset();
    deinterlaceOn_ = 0;
    deinterlaceMode_ = 0;
    const int width = outputWidth_;
    const int height = outputHeight_;
    if (mode != 0 && width > 0 && height > 0) {
        deinterlacer_ = Deinterlacer::Create(width, height);
        deinterlaceOn_ = deinterlacer_ ? 1 : 0;
        deinterlaceMode_ = mode;
    }
    return 1;
}

int VideoDecoder::GetPlanes(int pixelFormat, uint8_t* planes[3], int strides[3],
                            std::vector<MotionBox>* motion) {
    Picture source;
    AVPixelFormat format;
    if (!SourcePicture(&source, &format)) return 0;
    const int code = CodeOf(pixelFormat);
    if (code == kPlanarYvu) {
        // Swaps only the local copy, so the decoder's own pictures keep their order.
        std::swap(source.plane[1], source.plane[2]);
        std::swap(source.stride[1], source.stride[2]);
    }
    for (int i = 0; i < 3; ++i) {
        // The caller gets pointers into the decoder's own buffers, to be used before the next
        // Decode, picture request or Close.
        planes[i] = source.plane[i];
        strides[i] = source.stride[i];
    }
    if (motion) AppendMotion(motion);
    return 1;
}

int VideoDecoder::ConvertToNewBuffer(uint8_t** out, int pixelFormat, int interlaced) {
    *out = nullptr;
    // gotPicture_ tells of the latest Decode alone, so after a call that completed nothing this
    // fails, while GetPicture still returns the older picture.
    if (!isOpen_ || !gotPicture_) return 0;
    const int code = CodeOf(pixelFormat);
    const size_t size = PictureBytes(code, outputWidth_, outputHeight_);
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer) return 0;
    // Fails while the deinterlacer has no output; the buffer is freed here and *out stays null.
    if (!ConvertInto(buffer, pixelFormat, interlaced)) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(size);
}

int VideoDecoder::ConvertInto(uint8_t* dst, int pixelFormat, int interlaced) {
    if (!gotPicture_) return 0;
    Picture source;
    AVPixelFormat format;
    if (!SourcePicture(&source, &format)) return 0;
    ConvertTo(dst, source, format, pixelFormat, interlaced);
    return 1;
}

// Releases the conversion state alone; the codec and the last picture stay.
void VideoDecoder::ReleaseScaler() {
    converter_.Release();
    scaler_.Release();
}

}  // namespace video
