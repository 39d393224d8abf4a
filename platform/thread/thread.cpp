#include "platform/thread/thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace platform {

void SetThreadName(const char* name) {
    if (name == nullptr) return;
    constexpr size_t kMax = 15;  // the kernel's limit, without the terminator
    std::string cut(name, strnlen(name, kMax + 1));
    if (cut.size() > kMax) {
        size_t end = kMax;
        // Step back over continuation bytes so a multi-byte character is not split.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.resize(end);
    }
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace platform
