/*
 * Keeps bytes in one malloc block, the data lying between readPos_ and end_ with a zero byte at
 * end_. Appends grow the block through EnsureSpace; ConsumeFront moves the read position, then
 * compacts or shrinks. Both can move the data, so a pointer from GetReadPtr or GetWritePtr holds
 * only until the next call that changes the buffer.
 */
#include "streaming/kestrow/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Live5 {

ByteBuffer::ByteBuffer(uint32_t size) {
    uint64_t storage = uint64_t{size} + kSlack;
    if (storage > UINT32_MAX) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(std::malloc(storage));
    if (data_ == nullptr) throw std::bad_alloc();
    capacity_ = static_cast<uint32_t>(storage);
    shrinkFloor_ = std::max<uint32_t>(kMinShrinkFloor, capacity_);
    compactionPoint_ = capacity_ / 2;
    data_[0] = 0;
}

ByteBuffer::~ByteBuffer() {
    std::free(data_);
}

void ByteBuffer::Empty() {
    readPos_ = 0;
    end_ = 0;
    Terminate();
}

int ByteBuffer::EnsureSpace(uint32_t n) {
    // The extra 1 is the zero byte; the sum is taken in 64 bits so that it cannot wrap.
    if (uint64_t{end_} + n + 1 <= capacity_) return 1;
    // Grows by more than the request so that a run of appends reallocates rarely.
    uint64_t s = uint64_t{capacity_} + end_ + n + kSlack;
    uint64_t size = s + s % 32;
    auto* grown = size <= UINT32_MAX ? static_cast<uint8_t*>(std::realloc(data_, size)) : nullptr;
    if (grown == nullptr) {
        // A failed realloc leaves the old storage valid, so the buffer loses its contents but
        // stays usable.
        Empty();
        return 0;
    }
    data_ = grown;
    capacity_ = static_cast<uint32_t>(size);
    compactionPoint_ = static_cast<uint32_t>(s / 2);
    return 1;
}

int ByteBuffer::Assign(const void* data, uint32_t n) {
    if (uint64_t{n} + 1 > capacity_) {
        // Nothing held can be that long, so the source is not our own storage.
        Empty();
        if (!EnsureSpace(n)) return 0;
    }
    if (data != nullptr) std::memmove(data_, data, n);
    readPos_ = 0;
    end_ = n;
    Terminate();
    return 1;
}

int ByteBuffer::Append(const void* data, uint32_t n) {
    const auto* src = static_cast<const uint8_t*>(data);
    // The source may lie in this buffer. Growing can move the storage, so its place is kept as an
    // offset and the pointer is worked out again afterwards.
    bool inside = src != nullptr && src >= data_ && src < data_ + capacity_;
    size_t offset = inside ? static_cast<size_t>(src - data_) : 0;
    if (!EnsureSpace(n)) return 0;
    if (src != nullptr) {
        if (inside) src = data_ + offset;
        std::memmove(data_ + end_, src, n);
    }
    end_ += n;
    Terminate();
    return 1;
}

void ByteBuffer::ConsumeFront(int64_t n) {
    uint32_t length = GetLength();
    if (n < 0 || static_cast<uint64_t>(n) >= length) {
        Empty();
    } else {
        readPos_ += static_cast<uint32_t>(n);
        if (readPos_ > compactionPoint_) {
            std::memmove(data_, data_ + readPos_, end_ - readPos_);
            end_ -= readPos_;
            readPos_ = 0;
            Terminate();
        }
    }
    // Storage far above what is held goes back, down to the floor at most.
    uint32_t held = end_ - readPos_;
    // With a floor of 30,720 and nothing held, a storage of 40,000 bytes passes the test (128 <
    // 40,000) and shrinks to 30,720.
    if (capacity_ > shrinkFloor_ && (uint64_t{held} + kSlack) * 4 < capacity_) {
        uint32_t size = std::max<uint32_t>(shrinkFloor_, (held + kSlack) * 2);
        auto* smaller = static_cast<uint8_t*>(std::malloc(size));
        if (smaller == nullptr) return;  // keeps the larger storage
        std::memcpy(smaller, data_ + readPos_, held);
        std::free(data_);
        data_ = smaller;
        capacity_ = size;
        compactionPoint_ = size / 2;
        readPos_ = 0;
        end_ = held;
        Terminate();
    }
}

}  // namespace Live5
