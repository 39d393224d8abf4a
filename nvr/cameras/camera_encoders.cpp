/*
 * Turns the numbered "encoder<n>_" keys of a recorder reply into video and audio encoder objects,
 * and answers which resolutions, rates and sample rates a codec offers. A codec word is first
 * mapped to a position in a word table, and that position selects the entry in the per-codec
 * arrays, both when reading and when asking. The copy and compare methods work on what Read
 * stored, so a loaded copy can be held against an edited one. Numbers that came as text are kept
 * in both forms, and the two have to be moved together.
 */
#include "nvr/cameras/camera_encoders.h"

#include "nvr/cameras/camera_lists.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

// The order fixes the meaning of the array positions: Read fills resolutions and framerates by it
// and ResolutionsFor and FrameRatesFor look up by it. A new word also needs longer arrays in
// CVEncoder.
constexpr const char* kVideoCodecWords[] = {"jpeg", "mpeg4", "h264"};
constexpr const char* kAudioCodecWords[] = {"g711", "g726", "aac"};

// N comes from the table itself, so the loop follows its length. "H264" gives 2 with the video
// words and -1 with the audio words.
template <size_t N>
int CameraCodecOptionsOf(const std::string& codec, const char* const (&words)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (EqualsNoCase(codec, words[i])) return static_cast<int>(i);
    return -1;
}

// "encoder<n>_<suffix>"
std::string EncoderKey(int n, const std::string& suffix) {
    return EntryKey("encoder", n, ("_" + suffix).c_str());
}

// The current codec and its place among the codec list's items.
void ReadEncoderCodecs(const CParseUtil& parser, const TokenTable* tokens, int n, CListValue& codecs) {
    parser.SplitList(parser.FindValue(tokens, EncoderKey(n, "codec_list")), codecs.items);
    codecs.value = parser.FindValue(tokens, EncoderKey(n, "codec"));
    // Assigned directly, unlike in SetValue: a codec missing from the list gives -1 here instead
    // of keeping an earlier index.
    codecs.index = codecs.PositionOf(codecs.value);
}

}  // namespace

int VideoCodecOptions(const std::string& codec) {
    return CameraCodecOptionsOf(codec, kVideoCodecWords);
}

int AudioCodecOptions(const std::string& codec) {
    return CameraCodecOptionsOf(codec, kAudioCodecWords);
}

std::vector<std::string> RangeItems(const CRangeValue& range) {
    std::vector<std::string> items;
    // Needed apart from the loop's own test: a range from -5 to 0 would otherwise yield six items.
    // A range from 1 to 3 gives "1", "2", "3", and one from 5 to 3 gives none.
    if (range.maximum <= 0) return items;
    // Counted in 64 bits: a maximum of INT_MAX must not wrap; and no longer than a camera's list.
    for (long long value = range.minimum; value <= range.maximum && items.size() < kMostCameraListItems;
         ++value)
        items.push_back(std::to_string(value));
    return items;
}

int CListValue::PositionOf(const std::string& text) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (EqualsNoCase(items[i], text)) return static_cast<int>(i);
    return -1;
}

// The index is not copied but searched again in the copied items, so items must be set before
// SetValue runs. When the value is not among them, the target keeps the index it had, whatever
// other's index is.
void CListValue::CopyFrom(const CListValue& other) {
    items = other.items;
    SetValue(other.value);
}

void CListValue::SetValue(const std::string& text) {
    value = text;
    const int position = PositionOf(value);
    if (position >= 0) index = position;
}

// The sizes are compared first because the loop indexes both lists by the same i. Order counts
// too: the same items in another order are unequal.
bool CListValue::operator==(const CListValue& other) const {
    if (items.size() != other.items.size() || index != other.index || !EqualsNoCase(value, other.value))
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!EqualsNoCase(items[i], other.items[i])) return false;
    return true;
}

void CVEncoder::Read(const TokenTable* tokens, int n) {
    tok.Read(tokens, EncoderKey(n, "token"), EncoderKey(n, "name"));
    ReadEncoderCodecs(*this, tokens, n, codecs);
    quality.minimum = FindInt(tokens, EncoderKey(n, "quality_min"));
    quality.maximum = FindInt(tokens, EncoderKey(n, "quality_max"));
    qualityText = FindValue(tokens, EncoderKey(n, "quality"));
    quality.value = IntOfValue(qualityText);
    bitrateText = FindValue(tokens, EncoderKey(n, "bitrate"));
    bitrate = IntOfValue(bitrateText);
    for (size_t i = 0; i < resolutions.size(); ++i) {
        // The word becomes part of the key: for n = 1 and i = 2 the lists come from
        // "encoder1_h264_resolution_list" and the range from "encoder1_h264_framerate_min" and
        // "_max".
        const std::string word = kVideoCodecWords[i];
        SplitList(FindValue(tokens, EncoderKey(n, word + "_resolution_list")), resolutions[i].items);
        framerates[i].minimum = FindInt(tokens, EncoderKey(n, word + "_framerate_min"));
        framerates[i].maximum = FindInt(tokens, EncoderKey(n, word + "_framerate_max"));
    }
    resolution = FindValue(tokens, EncoderKey(n, "resolution"));
    framerateText = FindValue(tokens, EncoderKey(n, "framerate"));
    framerate = IntOfValue(framerateText);
}

void CVEncoder::CopyFrom(const CVEncoder& other) {
    tok = other.tok;
    codecs.CopyFrom(other.codecs);
    quality = other.quality;
    bitrate = other.bitrate;
    for (size_t i = 0; i < resolutions.size(); ++i)
        resolutions[i].CopyFrom(other.resolutions[i]);
    resolution = other.resolution;
    framerates = other.framerates;
    framerate = other.framerate;
    // The texts go along with their numbers: without bitrateText a copy of an encoder whose bit
    // rate was sent would show an empty field and compare unequal to its source.
    qualityText = other.qualityText;
    bitrateText = other.bitrateText;
    framerateText = other.framerateText;
}

// Whether a bit rate was sent counts beside its number, so a number typed into an empty field is a
// change even if it equals the one already held. The text of quality or frame rate alone makes no
// difference.
bool CVEncoder::operator==(const CVEncoder& other) const {
    return tok == other.tok && codecs == other.codecs && quality == other.quality &&
           bitrate == other.bitrate && bitrateText.empty() == other.bitrateText.empty() &&
           EqualsNoCase(resolution, other.resolution) && framerate == other.framerate;
}

std::vector<std::string> CVEncoder::ResolutionsFor(const std::string& codec) const {
    const int options = VideoCodecOptions(codec);
    // The test for -1 must come before the subscript, since an unknown codec word has no entry in
    // the array.
    return options < 0 ? std::vector<std::string>() : resolutions[options].items;
}

std::string CVEncoder::ShownBitrate() const {
    return bitrateText.empty() ? std::string() : std::to_string(bitrate);
}

// Comparing with the shown text first keeps an untouched field from being parsed again. With no
// bit rate sent, "" changes nothing, while "512" sets both number and text. With "2048" sent,
// typing "1024" changes the number only, and the text stays as the recorder's.
void CVEncoder::TakeBitrate(const std::string& shown) {
    if (shown == ShownBitrate()) return;
    bitrate = IntOfValue(shown);
    if (bitrateText.empty()) bitrateText = shown;
}

std::vector<std::string> CVEncoder::FrameRatesFor(const std::string& codec) const {
    const int options = VideoCodecOptions(codec);
    return options < 0 ? std::vector<std::string>() : RangeItems(framerates[options]);
}

// Bit rate and sample rate stay texts here, so no second form is kept as in CVEncoder, and they
// compare as words rather than numbers.
void CAEncoder::Read(const TokenTable* tokens, int n) {
    tok.Read(tokens, EncoderKey(n, "token"), EncoderKey(n, "name"));
    ReadEncoderCodecs(*this, tokens, n, codecs);
    for (size_t i = 0; i < bitrates.size(); ++i) {
        const std::string word = kAudioCodecWords[i];
        SplitList(FindValue(tokens, EncoderKey(n, word + "_bitrate_list")), bitrates[i].items);
        SplitList(FindValue(tokens, EncoderKey(n, word + "_samplerate_list")), samplerates[i].items);
    }
    bitrate = FindValue(tokens, EncoderKey(n, "bitrate"));
    samplerate = FindValue(tokens, EncoderKey(n, "samplerate"));
}

void CAEncoder::CopyFrom(const CAEncoder& other) {
    tok = other.tok;
    codecs.CopyFrom(other.codecs);
    for (size_t i = 0; i < bitrates.size(); ++i) {
        bitrates[i].CopyFrom(other.bitrates[i]);
        samplerates[i].CopyFrom(other.samplerates[i]);
    }
    bitrate = other.bitrate;
    samplerate = other.samplerate;
}

bool CAEncoder::operator==(const CAEncoder& other) const {
    return tok == other.tok && codecs == other.codecs && EqualsNoCase(bitrate, other.bitrate) &&
           EqualsNoCase(samplerate, other.samplerate);
}

std::vector<std::string> CAEncoder::BitratesFor(const std::string& codec) const {
    const int options = AudioCodecOptions(codec);
    return options < 0 ? std::vector<std::string>() : bitrates[options].items;
}

std::vector<std::string> CAEncoder::SampleRatesFor(const std::string& codec) const {
    const int options = AudioCodecOptions(codec);
    return options < 0 ? std::vector<std::string>() : samplerates[options].items;
}

// With no encoders it returns before the clear, so list still holds its earlier entries and only
// the 0 tells the caller so.
template <class Encoder, int kReadCode>
int CEncoderDetail<Encoder, kReadCode>::GetTokenList(CTokenList& list) const {
    if (encoders.empty()) return 0;
    list.entries.clear();
    for (const Encoder& encoder : encoders)
        list.entries.push_back(encoder.tok);
    return Count();
}

// The template's body is in this source file, so other files link against these two
// instantiations; a further encoder kind needs its own line here.
template class CEncoderDetail<CVEncoder, kVideoEncodersCode>;
template class CEncoderDetail<CAEncoder, kAudioEncodersCode>;

}  // namespace nvr
