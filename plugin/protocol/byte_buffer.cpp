/*
 * Keeps a growing run of bytes in one heap block. The live bytes lie from readPos_ up to
 * writePos_, length_ is their count, and a zero byte is kept behind them so that the data can be
 * read as a C string. Append and Assign get their room from EnsureSpace; Erase removes from the
 * front by moving readPos_, and compacts or shrinks the block when worthwhile. A pointer from
 * GetData is therefore good only until the next call that changes the buffer.
 */
#include "plugin/protocol/byte_buffer.h"

#include <cstdlib>
#include <cstring>

namespace protocol {
namespace {

// What GetData shows when there is no storage; nothing writes into it.
uint8_t gEmpty[1] = {0};

// Sizes are worked out in 64 bits; one past the 32-bit fields counts as an
// allocation failure rather than wrapping.
bool Fits(uint64_t size) {
    return size <= UINT32_MAX;
}

}  // namespace

ByteBuffer::ByteBuffer(uint32_t size) {
    const uint64_t total = uint64_t{size} + 32;
    if (Fits(total)) storage_ = static_cast<uint8_t*>(std::malloc(total));
    // Without storage the counters stay unset and GetData shows gEmpty; a later EnsureSpace can
    // still allocate, since realloc of a null pointer acts as malloc.
    if (storage_ != nullptr) {
        capacity_ = static_cast<uint32_t>(total);
        storage_[0] = 0;
    }
    shrinkFloor_ = size <= kShrinkFloor ? kShrinkFloor : static_cast<uint32_t>(total);
    compactionPoint_ = static_cast<uint32_t>(total / 2);
}

ByteBuffer::~ByteBuffer() {
    std::free(storage_);
}

uint8_t* ByteBuffer::GetData() {
    return storage_ != nullptr ? storage_ + readPos_ : gEmpty;
}

const uint8_t* ByteBuffer::GetData() const {
    return storage_ != nullptr ? storage_ + readPos_ : gEmpty;
}

void ByteBuffer::Drop() {
    std::free(storage_);
    storage_ = nullptr;
    capacity_ = length_ = readPos_ = writePos_ = 0;
}

void ByteBuffer::Terminate() {
    // Needs writePos_ below capacity_. Append and Assign ensure this by asking for 32 bytes more
    // than they store.
    if (storage_ != nullptr) storage_[writePos_] = 0;
}

uint32_t ByteBuffer::Reserve(uint32_t n) {
    if (capacity_ < n) {
        auto* grown = static_cast<uint8_t*>(std::realloc(storage_, n));
        // A failed reserve leaves the buffer as it was; the caller sees the old capacity.
        if (grown != nullptr) {
            if (storage_ == nullptr) grown[0] = 0;
            storage_ = grown;
            capacity_ = n;
        }
    }
    return capacity_;
}

// The live range restarts at the front of the block, and its n bytes are whatever lies there, not
// cleared. For n = 100 a new block has 100 + 4 + 32 = 136 bytes. If the allocation fails, nothing
// changes, the length included.
void ByteBuffer::SetLength(uint32_t n) {
    if (storage_ == nullptr || uint64_t{capacity_} < uint64_t{n} + 1) {
        const uint64_t size = uint64_t{n} + n % 32 + 32;
        uint8_t* grown = Fits(size) ? static_cast<uint8_t*>(std::realloc(storage_, size)) : nullptr;
        if (grown == nullptr) return;
        storage_ = grown;
        capacity_ = static_cast<uint32_t>(size);
    }
    readPos_ = 0;
    length_ = writePos_ = n;
    storage_[n] = 0;
}

// Returns 1 when k bytes fit behind writePos_, and 0 after a failed allocation, which also drops
// the whole content, unlike Reserve. With k = 40, capacity 64 and write position 30, s is 166, the
// new size 172 and the compaction point 83.
int ByteBuffer::EnsureSpace(uint32_t k) {
    if (storage_ != nullptr && uint64_t{capacity_} >= uint64_t{writePos_} + k) return 1;
    const uint64_t s = uint64_t{k} + capacity_ + writePos_ + 32;
    const uint64_t size = s + s % 32;
    uint8_t* grown = Fits(size) ? static_cast<uint8_t*>(std::realloc(storage_, size)) : nullptr;
    if (grown == nullptr) {
        Drop();
        return 0;
    }
    storage_ = grown;
    capacity_ = static_cast<uint32_t>(size);
    compactionPoint_ = static_cast<uint32_t>(s / 2);
    return 1;
}

void ByteBuffer::Assign(const void* data, uint32_t n) {
    if (data != nullptr) {
        // Copying from inside this buffer must survive the reallocation.
        const auto* src = static_cast<const uint8_t*>(data);
        const bool inside = storage_ != nullptr && src >= storage_ && src < storage_ + capacity_;
        const size_t offset = inside ? static_cast<size_t>(src - storage_) : 0;
        // Room is measured from the write position, as if appending.
        if (n > UINT32_MAX - 32 || !EnsureSpace(n + 32)) return;
        if (inside) src = storage_ + offset;
        std::memmove(storage_, src, n);
    } else if (storage_ == nullptr || uint64_t{n} + 1 > capacity_) {
        // Without data only the counters change, and they must stay inside the storage.
        if (storage_ == nullptr) return;
        n = 0;
    }
    readPos_ = 0;
    length_ = writePos_ = n;
    Terminate();
}

// Null data counts as success and adds nothing. On 0, an n too large for the size check leaves the
// content alone, but a failed allocation has emptied the buffer.
int ByteBuffer::Append(const void* data, uint32_t n) {
    if (data == nullptr) return 1;
    const auto* src = static_cast<const uint8_t*>(data);
    const bool inside = storage_ != nullptr && src >= storage_ && src < storage_ + capacity_;
    const size_t offset = inside ? static_cast<size_t>(src - storage_) : 0;
    if (n > UINT32_MAX - 32 || !EnsureSpace(n + 32)) return 0;
    if (inside) src = storage_ + offset;
    std::memmove(storage_ + writePos_, src, n);
    writePos_ += n;
    length_ += n;
    Terminate();
    return 1;
}

// position counts from the first live byte; one past the length is ignored.
void ByteBuffer::Erase(uint32_t position, uint32_t n) {
    if (position > length_) return;
    if (n == kAll) n = length_;
    const uint64_t end = uint64_t{readPos_} + position + n;
    // Removing up to the end only pulls writePos_ back: with readPos_ 5, length 10, position 4 and
    // n 20, it becomes 9 and the length 4. An empty buffer without storage also leaves here,
    // before any pointer is used.
    if (end >= writePos_) {
        writePos_ = readPos_ + position;
        length_ = position;
        if (length_ == 0) readPos_ = writePos_ = 0;
        Terminate();
        return;
    }
    if (position == 0) {
        readPos_ += n;
        length_ -= n;
        // Removed front bytes are reclaimed only past this point, so that many small reads do not
        // each move the rest.
        if (readPos_ > compactionPoint_) {
            std::memmove(storage_, storage_ + readPos_, length_);
            readPos_ = 0;
            writePos_ = length_;
            Terminate();
        }
    } else {
        uint8_t* gap = storage_ + readPos_ + position;
        std::memmove(gap, gap + n, writePos_ - static_cast<uint32_t>(end));
        writePos_ -= n;
        length_ -= n;
        Terminate();
    }
    // The remainder is also the room for the closing zero: length 70 gives 76 bytes, but 64 would
    // give exactly 64 and leave none, so multiples of 32 are not shrunk.
    if (capacity_ > shrinkFloor_ && length_ % 32 != 0) {
        const uint32_t size = length_ + length_ % 32;
        auto* smaller = static_cast<uint8_t*>(std::malloc(size));
        // A failed shrink only means the memory is not given back yet.
        if (smaller == nullptr) return;
        std::memcpy(smaller, storage_ + readPos_, length_);
        smaller[length_] = 0;
        std::free(storage_);
        storage_ = smaller;
        capacity_ = size;
        readPos_ = 0;
        writePos_ = length_;
    }
}

}  // namespace protocol
