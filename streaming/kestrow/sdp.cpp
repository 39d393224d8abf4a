/*
 * Turns the text of an SDP description into an SdpSession, line by line. ParseSdp keeps a pointer
 * to the current media: while it is null, c= and a= lines describe the session, and after an m=
 * line they describe that media, which started out with copies of the session's values. The media
 * objects belong to session.media, while payloadTypeMap and controlMap hold plain pointers to
 * them, so what the lookup functions return is good only until the next parse of that session.
 * Nothing here takes a lock.
 */
#include "streaming/kestrow/sdp.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/text_scanner.h"
#include "streaming/kestrow/codec_config.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/text_search.h"

namespace Live5::RTSP {
namespace {

// Four bytes without a terminator, the first of them zero: strings must be built from it with the
// explicit length 4, since as a C string it would be empty.
const char kStartCode[4] = {0, 0, 0, 1};

std::string Cut(const std::string& text, size_t chars) {
    return text.size() > chars ? text.substr(0, chars) : text;
}

// Splits at runs of whitespace, so doubled or leading blanks give no empty words and callers can
// count fields by index.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

// Leading decimal digits as a number (0 without any); saturates.
int32_t LeadingNumber(const char* text) {
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        // Stops growing at INT32_MAX but still walks over the digits, so 64 bits always suffice:
        // 2147483648 is reached from 214748364 and cut to 2147483647 at the return.
        if (value < INT32_MAX) value = value * 10 + (*text - '0');
        ++text;
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The text after name (searched anywhere, any case) up to the stop character or
// the end; false when the name is absent.
bool ValueAfter(const std::string& line, const char* name, char stop, std::string& out) {
    int at = SearchTextNoCase(line.c_str(), static_cast<int>(line.size()), name,
                              static_cast<int>(std::strlen(name)));
    if (at < 0) return false;
    size_t from = static_cast<size_t>(at) + std::strlen(name);
    size_t end = line.find(stop, from);
    out = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return true;
}

// Runs for each format number of an m= line, so these payload types get a codec without an rtpmap
// line. Unknown numbers change nothing; of several known ones the last wins.
void SetStatic(SdpMedia& media, uint16_t payloadType) {
    switch (payloadType) {
        case 0:
        case 8:
            media.mediaKind = kMediaAudio;
            media.codec = payloadType == 0 ? kCodecPcmu : kCodecPcma;
            media.audioValue = 16;
            media.clockRate = 8000;
            break;
        case 26:
            media.mediaKind = kMediaVideo;
            media.codec = kCodecJpeg;
            break;
        default:
            break;
    }
}

void SetFromEncodingName(SdpMedia& media) {
    const std::string& name = media.encodingName;
    struct Named {
        const char* name;
        int32_t kind, codec, audio;
    };
    static const Named kExact[] = {
        {"MP4V-ES", kMediaVideo, kCodecMpeg4, -1},   {"H264", kMediaVideo, kCodecH264, -1},
        {"JPEG", kMediaVideo, kCodecJpeg, -1},       {"PCMU", kMediaAudio, kCodecPcmu, 8000},
        {"PCMA", kMediaAudio, kCodecPcma, 8000},     {"G726-16", kMediaAudio, kCodecG726, 16000},
        {"G726-24", kMediaAudio, kCodecG726, 24000}, {"G726-32", kMediaAudio, kCodecG726, 32000},
        {"G726-40", kMediaAudio, kCodecG726, 40000},
    };
    // The table is compared case-sensitively, the two names after it in any case. An unknown name
    // leaves kind and codec as they were, so a codec set from the m= line survives.
    for (const Named& n : kExact) {
        if (name == n.name) {
            media.mediaKind = n.kind;
            media.codec = n.codec;
            if (n.audio >= 0) media.audioValue = n.audio;
            return;
        }
    }
    if (strcasecmp(name.c_str(), "mpeg4-generic") == 0) {
        media.mediaKind = kMediaAudio;
        media.codec = kCodecAac;
    } else if (strcasecmp(name.c_str(), "vnd.onvif.metadata") == 0) {
        media.mediaKind = kMediaMetadata;
        media.codec = kCodecMetadata;
    } else if (!name.empty() && name[0] == 'L') {
        media.mediaKind = kMediaAudio;
        media.codec = kCodecLinear;
        // "L16" gives 16; without digits after the L the value is 0.
        media.audioValue = LeadingNumber(name.c_str() + 1);
    }
}

// "config=" hex: digit pairs up to the first non-hex character; an odd last
// digit becomes the high half of a last byte.
std::string HexBytes(const std::string& text) {
    std::string bytes;
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | v));
            high = -1;
        }
    }
    // "1210" ends with nothing pending and gives the bytes 12 10; "121" leaves its last 1 pending
    // and gives the same two.
    if (high >= 0) bytes.push_back(static_cast<char>(high << 4));
    return bytes;
}

// Takes the whole a= line. The parameter sets are read whatever the codec is, the other values
// only for AAC, so an AAC media's rtpmap line must come before its fmtp line or they are skipped.
void ParseFmtp(SdpMedia& media, const std::string& line) {
    std::string first;
    if (ValueAfter(line, "sprop-parameter-sets=", ',', first)) {
        std::string sps;
        if (DecodeBase64(first, sps) && !sps.empty()) {
            // config[0] first holds the SPS alone, then, once the PPS has decoded too, both in
            // that order, each behind its own start code. Without a usable PPS it stays the SPS
            // alone.
            media.config[0] = std::string(kStartCode, 4) + sps;
            media.config[1] = media.config[0];
            std::string rest, pps;
            int at =
                SearchTextNoCase(line.c_str(), static_cast<int>(line.size()), "sprop-parameter-sets=", 21);
            // at can't be negative, because ValueAfter has just found the same name; 21 is that
            // name's length. Searching from behind it keeps an earlier comma from being taken for
            // the one between SPS and PPS.
            size_t comma = line.find(',', static_cast<size_t>(at) + 21);
            if (comma != std::string::npos) {
                size_t end = line.find(';', comma + 1);
                rest = line.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
                if (DecodeBase64(rest, pps) && !pps.empty()) {
                    media.config[2] = std::string(kStartCode, 4) + pps;
                    media.config[0] += media.config[2];
                }
            }
        }
    }
    if (media.codec == kCodecAac) {
        std::string value;
        if (ValueAfter(line, "mode=", ';', value)) media.aacMode = Cut(value, kAacModeChars);
        if (ValueAfter(line, "config=", ';', value)) {
            std::string bytes = HexBytes(value);
            ParseAudioSpecificConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     media.aacObjectType, media.aacSamplingRate, media.aacChannelConfig);
            media.config[0] = bytes;
        }
        if (ValueAfter(line, "Sizelength=", ';', value)) media.aacSizeLength = LeadingNumber(value.c_str());
        // This can't match "IndexDeltaLength=", which has another word in the middle. An absent
        // parameter keeps its earlier value, 0 at first.
        if (ValueAfter(line, "Indexlength=", ';', value)) media.aacIndexLength = LeadingNumber(value.c_str());
        if (ValueAfter(line, "IndexDeltaLength=", ';', value))
            media.aacIndexDeltaLength = LeadingNumber(value.c_str());
        if (ValueAfter(line, "bitrate=", ';', value)) media.audioValue = LeadingNumber(value.c_str());
    }
}

// A full rtsp URL stands as it is, a text starting with a letter goes behind the base URL, and one
// starting with a digit is kept bare. Everything else is appended to the session's control, which
// ParseMediaLine has already copied into controlUrl.
void ParseControl(SdpMedia& media, SdpSession& session, const std::string& v) {
    if (BeginsNoCase(v, "rtsp://")) {
        media.controlUrl = v;
    } else if (!v.empty() && std::isalpha(static_cast<unsigned char>(v[0]))) {
        const std::string& base = session.baseUrl;
        media.controlUrl = base;
        if (!base.empty() && base.back() != '/') media.controlUrl += '/';
        media.controlUrl += v;
    } else if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) {
        media.controlUrl = v;
    } else {
        bool sessionSlash = !session.sessionControl.empty() && session.sessionControl.back() == '/';
        bool leadingSlash = !v.empty() && v[0] == '/';
        // Puts one slash at the joint: "live/" and "/t1" lose one, "live" and "/t1" join as they
        // are, and "live" and "_1" get one added, giving "live/_1".
        if (sessionSlash && leadingSlash) {
            media.controlUrl += v.substr(1);
        } else if (sessionSlash || leadingSlash) {
            media.controlUrl += v;
        } else {
            media.controlUrl += '/' + v;
        }
    }
    // emplace keeps the first entry, so of two media with the same control URL only the first can
    // be found. A media without a control line never enters this map.
    session.controlMap.emplace(media.controlUrl, &media);
}

void ParseAttributeLine(SdpMedia* media, SdpSession& session, const std::string& line,
                        const std::string& value) {
    if (BeginsNoCase(value, "control:")) {
        std::string v = value.substr(8);
        if (media != nullptr) {
            ParseControl(*media, session, v);
        } else if (v.empty() || v[0] != '*') {
            session.sessionControl = v;
        }
    } else if (BeginsNoCase(value, "rtpmap:")) {
        if (media == nullptr) return;
        media->rtpmapLines.push_back(line);
        // "rtpmap:<pt> <name>/<rate>[/<channels>]"
        size_t afterWord = value.find_first_of(" \t", 7);
        if (afterWord == std::string::npos) return;
        // "rtpmap:96 H264/90000" leaves "H264/90000", hence the name H264 and the rate 90000. The
        // payload number isn't compared with the media's formats, so of several rtpmap lines the
        // last sets the name.
        std::string rest = value.substr(afterWord + 1);
        size_t slash = rest.find('/');
        media->encodingName = Cut(rest.substr(0, slash), kEncodingNameChars);
        SetFromEncodingName(*media);
        if (slash != std::string::npos) media->clockRate = LeadingNumber(rest.c_str() + slash + 1);
    } else if (BeginsNoCase(value, "tool:")) {
        session.tool = value.substr(5);
    } else if (BeginsNoCase(value, "fmtp:")) {
        if (media != nullptr) ParseFmtp(*media, line);
    } else if (BeginsNoCase(value, "sendonly")) {
        if (media != nullptr) media->sendOnly = 1;
    } else if (media != nullptr) {
        media->otherAttributes.push_back(line);
    } else {
        session.sessionAttributes.push_back(line);
    }
}

// "<nettype> <addrtype> <address>[/<ttl>[/<count>]]"
void ParseConnectionLine(SdpSession& session, const std::string& value, SdpMedia* media) {
    std::vector<std::string> words = Words(value);
    if (words.size() < 3) return;
    std::string word = Cut(words[2], kAddressWordChars);
    size_t slash = word.find('/');
    std::string address = Cut(word.substr(0, slash), kAddressChars);
    // Before the first m= line the session changes, whose values later media copy; after it, just
    // the current media. "a/127/3" gives the address a, TTL 127 and count 3, and missing parts
    // keep their earlier values.
    int32_t* ttl = media ? &media->ttl : &session.sessionTtl;
    int32_t* count = media ? &media->addressCount : &session.sessionAddressCount;
    (media ? media->connectionAddress : session.sessionAddress) = address;
    if (slash == std::string::npos) return;
    *ttl = LeadingNumber(word.c_str() + slash + 1);
    size_t second = word.find('/', slash + 1);
    if (second != std::string::npos) *count = LeadingNumber(word.c_str() + second + 1);
}

// "<media> <port>[/<count>] <proto> <fmt> ..."
void ParseMediaLine(SdpSession& session, const std::string& value, std::unique_ptr<SdpMedia> media) {
    media->controlUrl = session.sessionControl;
    media->connectionAddress = session.sessionAddress;
    media->ttl = session.sessionTtl;
    media->addressCount = session.sessionAddressCount;
    std::vector<std::string> words = Words(value);
    if (!words.empty()) media->type = Cut(words[0], kMediaTypeChars);
    if (words.size() > 1) {
        media->port = LeadingNumber(words[1].c_str());
        size_t slash = words[1].find('/');
        if (slash != std::string::npos) media->portCount = LeadingNumber(words[1].c_str() + slash + 1);
    }
    if (words.size() > 2) media->protocol = Cut(words[2], kProtocolChars);
    for (size_t i = 3; i < words.size(); ++i) {
        // A format that is not a number counts as 0.
        auto payloadType = static_cast<uint16_t>(LeadingNumber(words[i].c_str()));
        media->payloadTypes.push_back(payloadType);
        SetStatic(*media, payloadType);
        // The first media to name a payload type keeps it. The pointer survives the move below,
        // which hands over ownership without moving the object itself.
        session.payloadTypeMap.emplace(payloadType, media.get());
    }
    session.media.push_back(std::move(media));
}

}  // namespace

// In seconds, three ahead of the clock, so an age computed as now minus this value starts out
// negative.
SdpMedia::SdpMedia() : lastPacketTime(static_cast<int64_t>(std::time(nullptr)) + 3) {}

void ParseSdp(const char* text, SdpSession& session) {
    // The base URL doesn't come from the text, so it is carried across the reset. The reset
    // destroys the old media: SdpMedia pointers taken earlier are dead from here on, even when the
    // new text is empty.
    std::string base = std::move(session.baseUrl);
    session = SdpSession{};
    session.baseUrl = std::move(base);
    if (text == nullptr || *text == '\0') return;
    common::TextScanner scanner(text);
    SdpMedia* current = nullptr;
    for (;;) {
        scanner.ReadUntilAny(common::LineEndStops());
        const std::string& line = scanner.token;
        // Drops the type letter and the character after it, which isn't checked; a line of one or
        // two characters has an empty value.
        std::string value = line.size() > 2 ? line.substr(2) : std::string();
        switch (line.empty() ? '\0' : line[0]) {
            case 'a':
                ParseAttributeLine(current, session, line, value);
                break;
            case 'c':
                ParseConnectionLine(session, value, current);
                break;
            case 'i':
                if (line.compare(0, 10, "i=current:") == 0) session.currentInformation = line.substr(10);
                break;
            case 'm': {
                auto media = std::make_unique<SdpMedia>();
                // Counted before the media joins the list: 0 for the first, 2 for the second, 4
                // for the third.
                media->channelBase = static_cast<int32_t>(2 * session.media.size());
                // Must be taken before the move below, which leaves the local pointer null.
                current = media.get();
                ParseMediaLine(session, value, std::move(media));
                break;
            }
            case 's':
                session.sessionName = value;
                break;
            case 't': {
                unsigned long start = 0, stop = 0;
                char* end = nullptr;
                start = std::strtoul(value.c_str(), &end, 10);
                // strtoul leaves end behind the first number, so the second call goes on from
                // there; a missing number gives 0.
                if (end != nullptr) stop = std::strtoul(end, nullptr, 10);
                session.startTime = static_cast<uint32_t>(start);
                session.stopTime = static_cast<uint32_t>(stop);
                break;
            }
            default:
                break;
        }
        // Asked only after the line was handled, so a last line without a line end still counts.
        if (!scanner.NextLine()) break;
    }
}

SdpMedia* MediaAt(SdpSession& session, size_t index) {
    return index < session.media.size() ? session.media[index].get() : nullptr;
}

SdpMedia* FindMediaByPayloadType(SdpSession& session, uint16_t payloadType) {
    auto it = session.payloadTypeMap.find(payloadType);
    return it == session.payloadTypeMap.end() ? nullptr : it->second;
}

// The text must match exactly: a different case or a trailing slash makes another key.
SdpMedia* FindMediaByControl(SdpSession& session, const std::string& url) {
    auto it = session.controlMap.find(url);
    return it == session.controlMap.end() ? nullptr : it->second;
}

// Transport values, type and encoding name of the current media stay as they are, and announced
// media without a match are skipped. Relative controls were resolved with announced.baseUrl, so
// that has to equal the current base URL before the announced text is parsed, or they find no
// partner.
void ApplyAnnouncedSdp(SdpSession& current, const SdpSession& announced) {
    for (const auto& from : announced.media) {
        SdpMedia* to = FindMediaByControl(current, from->controlUrl);
        if (to == nullptr) continue;
        to->codec = from->codec;
        to->audioValue = from->audioValue;
        to->clockRate = from->clockRate;
        if (from->codec == kCodecAac) {
            to->aacSizeLength = from->aacSizeLength;
            to->aacIndexLength = from->aacIndexLength;
            to->aacIndexDeltaLength = from->aacIndexDeltaLength;
            to->aacObjectType = from->aacObjectType;
            to->aacSamplingRate = from->aacSamplingRate;
            to->aacChannelConfig = from->aacChannelConfig;
            to->aacMode = from->aacMode;
            to->config[0] = from->config[0];
        } else if (from->codec == kCodecH264) {
            for (int i = 0; i < 3; ++i)
                to->config[i] = from->config[i];
        }
    }
}

}  // namespace Live5::RTSP
