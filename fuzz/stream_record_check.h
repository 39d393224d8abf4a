#pragma once
// What every stream fuzz target asks of a delivered record: a sane length,
// and every byte it points to readable (so the sanitizers see a bad pointer).

#include <cstdint>

#include "streaming/kestrow/live5_types.h"

namespace fuzzcheck {

inline void ReadAll(const uint8_t* data, int32_t length, volatile uint32_t& sum) {
    if (length < 0 || (length > 0 && data == nullptr)) __builtin_trap();
    for (int32_t i = 0; i < length; ++i)
        sum = sum + data[i];
}

// A record of kind 100 carries a media frame (sub kind 1) or description (2).
inline void ReadMediaRecord(const Live5FrameInfo& info, volatile uint32_t& sum) {
    if (info.recordKind != 100 || info.mediaRecord == nullptr) return;
    if (info.subKind == 2) {
        auto* d = static_cast<const Live5MediaDescription*>(info.mediaRecord);
        ReadAll(d->config, d->configLength, sum);
    } else if (info.subKind == 1) {
        auto* f = static_cast<const Live5MediaFrame*>(info.mediaRecord);
        ReadAll(f->config, f->configLength, sum);
        if (f->extension != nullptr && f->extension->data != nullptr)
            ReadAll(f->extension->data, f->extension->length, sum);
    }
}

}  // namespace fuzzcheck
