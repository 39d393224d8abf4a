// Feeds a recording server's byte stream, cut at input-chosen points, to a
// session and to one of its media streams, and checks every delivered record.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/server_family_client.h"
#include "streaming/kestrow/server_family_messages.h"
#include "streaming/kestrow/server_family_stream.h"

namespace server_family_record_fuzz {

class CheckingReceiver : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->length < 0 || info->length > static_cast<int32_t>(Live5::Brevant::kMaxBufferedBytes))
            __builtin_trap();
        if (info->length > 0 && info->data == nullptr) __builtin_trap();
        // Binary records reach the receiver only whole.
        uint32_t words = Live5::Brevant::BigEndianWords(static_cast<uint32_t>(info->recordKind));
        if (convertedOnly && words != 0 && static_cast<uint32_t>(info->length) < 4 * words) __builtin_trap();
        if (info->reserved1 != 0) __builtin_trap();
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < info->length; ++i)
            sum = static_cast<uint8_t>(sum + info->data[i]);
    }
    bool convertedOnly = false;
};

}  // namespace server_family_record_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace server_family_record_fuzz;
    using namespace Live5::Brevant;
    static Live5::CIOService service;
    if (size == 0) return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    CheckingReceiver sessionReceiver, streamReceiver;
    streamReceiver.convertedOnly = true;
    auto client = std::make_shared<CBVClient>(0, &service, &sessionReceiver);
    auto stream = std::make_shared<CBVStream>(0, &service, client, &streamReceiver);
    bool clientOpen = true, streamOpen = true;
    for (size_t at = 0; at < size; at += piece) {
        auto n = static_cast<uint32_t>(std::min(piece, size - at));
        if (clientOpen) clientOpen = client->OnReceive(data + at, n, 0) == 0;
        if (streamOpen) streamOpen = stream->OnReceive(data + at, n, 0) == 0;
    }
    LoginValues values;
    int result = EvaluateReply(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &values);
    if (result != -1 && result != 0 && result != 5 && (result < 7 || result > 10)) __builtin_trap();
    if (values.present && result != 0) __builtin_trap();
    return 0;
}
