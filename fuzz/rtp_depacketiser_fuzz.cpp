// Feeds RTP packets (each behind a 16-bit big-endian length, as in the test
// fixtures) to the RTP receiver of a session that describes every codec it
// rebuilds, and reads every byte of what it delivers.

#include <cstddef>
#include <cstdint>

#include "fuzz/rtp_feed.h"

namespace rtp_depacketiser_fuzz {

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

}  // namespace rtp_depacketiser_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rtp_depacketiser_fuzz;
    fuzzcheck::FeedRtpPackets(kDescription, data, size);
    return 0;
}
