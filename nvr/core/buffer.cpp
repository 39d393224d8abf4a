#include "nvr/core/buffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace nvr {

int CBuffer::Append(const void* bytes, int n) {
    if (n < 0 || (n > 0 && bytes == nullptr) || n > INT_MAX - length_) return 0;
    const int needed = length_ + n;
    if (needed > capacity_) {
        const int grown = capacity_ > INT_MAX / 2 ? INT_MAX : capacity_ * 2;
        const int capacity = needed > grown ? needed : grown;
        std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[capacity]);
        if (!data) return 0;
        if (length_ > 0) std::memcpy(data.get(), data_.get(), length_);
        data_ = std::move(data);
        capacity_ = capacity;
    }
    if (n > 0) std::memcpy(data_.get() + length_, bytes, n);
    length_ = needed;
    return 1;
}

}  // namespace nvr
