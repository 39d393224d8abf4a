#pragma once
// Stream keys route a channel's frames to the preview slots that show them.
// A key is 8 bytes (pages use six '0' bytes, the channel and the stream); its
// text form, 16 upper-case hexadecimal digits, is the table key.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace preview {

std::string StreamKeyText(const uint8_t key[8]);

// Buckets by the djb2 hash of the key text. A bucket holds its bindings in
// insertion order (the head first); there is no duplicate check, so two slots
// bound to one key both get its frames.
class StreamKeyTable {
public:
    struct Binding {
        std::string key;
        int slot = -1;
    };
    struct Bucket {
        std::mutex lock;  // held while a frame walks the bucket
        std::vector<Binding> bindings;
    };

    explicit StreamKeyTable(unsigned bucketCount);

    unsigned HashKey(const std::string& text) const;
    void Insert(unsigned bucket, int slot, const std::string& text);
    void Clear();
    Bucket& At(unsigned bucket) { return buckets_[bucket]; }
    unsigned BucketCount() const { return static_cast<unsigned>(buckets_.size()); }

private:
    std::vector<Bucket> buckets_;
};

}  // namespace preview
