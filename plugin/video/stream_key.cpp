/*
 * Writes stream keys as text and keeps slot bindings in hash buckets, each with its own lock.
 */
#include "plugin/video/stream_key.h"

#include <cstdio>

namespace preview {

std::string StreamKeyText(const uint8_t key[8]) {
    // Sixteen digits and a terminator; each pair overwrites the terminator of the pair before.
    char text[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", key[i]);
    return std::string(text, 16);
}

StreamKeyTable::StreamKeyTable(unsigned bucketCount) : buckets_(bucketCount) {}

unsigned StreamKeyTable::HashKey(const std::string& text) const {
    uint32_t h = 5381;
    for (unsigned char c : text)
        h = h * 33 + c;
    // Without buckets the result is 0, which avoids a division by zero, and Insert then rejects
    // it.
    return buckets_.empty() ? 0 : h % static_cast<uint32_t>(buckets_.size());
}

void StreamKeyTable::Insert(unsigned bucket, int slot, const std::string& text) {
    if (bucket >= buckets_.size()) return;
    std::lock_guard guard(buckets_[bucket].lock);
    buckets_[bucket].bindings.push_back({text, slot});
}

void StreamKeyTable::Clear() {
    for (auto& bucket : buckets_) {
        std::lock_guard guard(bucket.lock);
        bucket.bindings.clear();
    }
}

}  // namespace preview
