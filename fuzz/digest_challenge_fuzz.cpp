// The WWW-Authenticate value every ONVIF device with HTTP Digest sends, as the
// client reads it before answering.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "onvif/http_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onvif::ParseDigestChallenge(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
