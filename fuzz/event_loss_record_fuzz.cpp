// Feeds a device's byte stream, cut at input-chosen points, to a block stream
// and an event-loss stream and checks the records they deliver.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "streaming/kestrow/block_stream.h"
#include "streaming/kestrow/block_stream_event_loss.h"
#include "streaming/kestrow/io_service.h"

namespace event_loss_record_fuzz {

class CheckingReceiver : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        if (info->recordKind == 104 && info->length != 996) __builtin_trap();
        if (info->recordKind == 105 && info->length != 80) __builtin_trap();
        delivered += static_cast<size_t>(info->length);
    }
    size_t delivered = 0;
};

}  // namespace event_loss_record_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace event_loss_record_fuzz;
    static Live5::CIOService service;
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 128;
    ++data;
    --size;
    CheckingReceiver blocks, records;
    auto block = std::make_shared<Live5::Duskwell::CDuskwellStream>(0, &service, &blocks);
    auto loss = std::make_shared<Live5::Vardex::CVXEventLoss>(0, &service, &records);
    for (size_t at = 0; at < size; at += piece) {
        auto n = static_cast<uint32_t>(std::min(piece, size - at));
        if (block->OnReceive(data + at, n, 0) != 0) __builtin_trap();
        if (loss->OnReceive(data + at, n, 0) != 0) __builtin_trap();
    }
    // Whole records only, and none held back.
    if (blocks.delivered != size - size % 996) __builtin_trap();
    if (records.delivered != size - size % 80) __builtin_trap();
    // Start and stop requests never overflow the text field.
    std::string text(reinterpret_cast<const char*>(data), size);
    auto message = Live5::Vardex::BuildEventLossMessage(1, text);
    if (message[75] != 0 || message[11] != 1) __builtin_trap();
    return 0;
}
