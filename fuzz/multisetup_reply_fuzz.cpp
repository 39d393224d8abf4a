// A device's "k=v&k=v" reply as the multi-device setup reads its values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/byte_buffer.h"
#include "multisetup/device_requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    common::ByteBuffer body(0);
    body.Assign(data, static_cast<uint32_t>(size));
    for (const char* key : {"res", "ver", "model", ""})
        multisetup::ReplyValue(body, key);
    return 0;
}
