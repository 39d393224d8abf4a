// Feeds a device's multipart stream reply (head and parts) to the HTTP stream
// session in pieces whose size the first byte picks, as receives would cut it.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/stream_record_check.h"
#include "streaming/kestrow/http_stream.h"
#include "streaming/kestrow/io_service.h"

namespace http_stream_fuzz {

using Live5::HTTP::CHTTPStream;

class Reader : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->recordKind != CHTTPStream::kRecordKind) __builtin_trap();
        if (static_cast<uint32_t>(info->length) > CHTTPStream::kMaxBuffered) __builtin_trap();
        fuzzcheck::ReadAll(info->data, info->length, sum);
    }
    volatile uint32_t sum = 0;
};

}  // namespace http_stream_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace http_stream_fuzz;
    static Live5::CIOService service;  // never started: only the parser runs
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 97;
    Reader reader;
    CHTTPStream stream(0, &service, &reader);
    for (size_t at = 1; at < size;) {
        size_t n = std::min(piece, size - at);
        int result = stream.OnReceive(data + at, static_cast<uint32_t>(n), 0);
        if (result == -1) break;  // the session would end here
        if (result != 0) __builtin_trap();
        at += n;
    }
    return 0;
}
