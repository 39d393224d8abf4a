#pragma once
// A camera's video and audio encoder configurations as the recorder reports
// them (read codes 1010205 and 1010208), with the options each codec offers.
// Each collection reads itself, and copies and compares as the edit tabs
// need to find what changed.

#include <array>
#include <string>
#include <vector>

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

class CTokenList;

// Items of one "|" list and the current value among them.
class CListValue {
public:
    virtual ~CListValue() = default;
    int Count() const { return static_cast<int>(items.size()); }
    // Items and value from other, the index as SetValue leaves it.
    void CopyFrom(const CListValue& other);
    // The index becomes the value's position among the items (any case), or
    // stays as it was when none matches.
    void SetValue(const std::string& text);
    // Count, value, index and every item equal (texts in any case).
    bool operator==(const CListValue& other) const;
    // The first item equal to value (any case), or -1.
    int PositionOf(const std::string& text) const;

    std::vector<std::string> items;
    std::string value;
    int index = -1;
};

class CRangeValue {
public:
    virtual ~CRangeValue() = default;
    bool operator==(const CRangeValue& other) const = default;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};

// The option set of a video codec word ("jpeg" 0, "mpeg4" 1, "h264" 2, any
// case), or -1 for any other word.
int VideoCodecOptions(const std::string& codec);
// The same for audio: "g711" 0, "g726" 1, "aac" 2.
int AudioCodecOptions(const std::string& codec);
// "%d" of every integer from minimum to maximum, at most kMostCameraListItems;
// none when the maximum is not positive or lies below the minimum.
std::vector<std::string> RangeItems(const CRangeValue& range);

class CVEncoder : public CParseUtil {
public:
    // Entry n (from 1) of a 1010205 reply.
    void Read(const TokenTable* tokens, int n);
    void CopyFrom(const CVEncoder& other);
    // Token and name, codec list, quality, bit rate (and whether it was sent), resolution (any case)
    // and frame rate; the resolution lists and frame-rate ranges do not count.
    bool operator==(const CVEncoder& other) const;
    // The resolutions and frame rates a codec word offers; none for another word.
    std::vector<std::string> ResolutionsFor(const std::string& codec) const;
    std::vector<std::string> FrameRatesFor(const std::string& codec) const;
    // The bit rate as a field shows it: empty where the camera sent none.
    std::string ShownBitrate() const;
    // A field's text taken back: one left as ShownBitrate keeps the value (one the camera did not send
    // stays unsent); a number typed where the camera sent none goes out as typed.
    void TakeBitrate(const std::string& shown);

    CTok tok;
    CListValue codecs;
    CRangeValue quality;
    int bitrate = 0;
    std::array<CListValue, 3> resolutions;  // by VideoCodecOptions, items only
    std::string resolution;
    std::array<CRangeValue, 3> framerates;  // by VideoCodecOptions, minimum and maximum
    int framerate = 0;
    // The recorder's own texts of quality, bit rate and frame rate: a write
    // sends each back while its number still reads the same ("4.5" stays).
    std::string qualityText;
    std::string bitrateText;
    std::string framerateText;
};

class CAEncoder : public CParseUtil {
public:
    // Entry n (from 1) of a 1010208 reply.
    void Read(const TokenTable* tokens, int n);
    void CopyFrom(const CAEncoder& other);
    // Token and name, codec list, bit rate and sample rate (any case); the
    // lists of bit rates and sample rates do not count.
    bool operator==(const CAEncoder& other) const;
    // The bit rates and sample rates a codec word offers; none for another word.
    std::vector<std::string> BitratesFor(const std::string& codec) const;
    std::vector<std::string> SampleRatesFor(const std::string& codec) const;

    CTok tok;
    CListValue codecs;
    std::array<CListValue, 3> bitrates;  // by AudioCodecOptions, items only
    std::string bitrate;
    std::array<CListValue, 3> samplerates;
    std::string samplerate;
};

// The encoders of one camera. A failed read keeps the previous ones.
template <class Encoder, int kReadCode>
class CEncoderDetail : public COnvifParser {
public:
    using COnvifParser::COnvifParser;
    int Read(const std::string& address, int port, const std::string& user,
             const std::string& password) override {
        const auto tokens = LoadCamera(kReadCode, address, port, user, password);
        if (tokens == nullptr) return 0;
        encoders.assign(FindCount(tokens.get(), "encoder_count"), Encoder());
        for (size_t i = 0; i < encoders.size(); ++i)
            encoders[i].Read(tokens.get(), static_cast<int>(i) + 1);
        return 1;
    }
    int Count() const { return static_cast<int>(encoders.size()); }
    // Each encoder's token and name into list: the count (0 fills nothing).
    int GetTokenList(CTokenList& list) const;
    // The encoders become fresh copies of other's.
    void CopyFrom(const CEncoderDetail& other) {
        std::vector<Encoder> copies(other.encoders.size());
        for (size_t i = 0; i < copies.size(); ++i)
            copies[i].CopyFrom(other.encoders[i]);
        encoders = std::move(copies);
    }
    bool operator==(const CEncoderDetail& other) const { return encoders == other.encoders; }

    std::vector<Encoder> encoders;
};

using CVEncoderDetail = CEncoderDetail<CVEncoder, kVideoEncodersCode>;
using CAEncoderDetail = CEncoderDetail<CAEncoder, kAudioEncodersCode>;

}  // namespace nvr
