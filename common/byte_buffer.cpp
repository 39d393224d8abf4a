#include "common/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace common {
namespace {

// Sizes are worked out in 64 bits; the fields are 32-bit, so anything past
// them is treated as out of memory rather than wrapped.
uint32_t CheckedSize(uint64_t size) {
    if (size > UINT32_MAX) throw std::bad_alloc();
    return static_cast<uint32_t>(size);
}

// Rounds the way the growth rule wants: base + (base mod 32).
uint32_t GrownSize(uint64_t base) {
    return CheckedSize(base + base % 32);
}

// Reallocation keeps the old storage when it fails, so the buffer stays usable.
uint8_t* Reallocate(uint8_t* data, uint32_t size) {
    auto* grown = static_cast<uint8_t*>(std::realloc(data, size));
    if (grown == nullptr) throw std::bad_alloc();
    return grown;
}

// Grows an Assign or Append target; src is moved along when it points into
// the storage being reallocated.
void GrowFor(ByteBuffer& b, uint64_t base, const void*& src) {
    uint32_t size = GrownSize(base);
    auto from = reinterpret_cast<uintptr_t>(src);
    auto start = reinterpret_cast<uintptr_t>(b.data);
    bool inside = b.data != nullptr && from >= start && from < start + b.capacity;
    size_t offset = inside ? from - start : 0;
    b.data = Reallocate(b.data, size);
    b.capacity = size;
    b.compactionPoint = static_cast<uint32_t>(base / 2);
    if (inside) src = b.data + offset;
}

}  // namespace

ByteBuffer::ByteBuffer(uint32_t size) {
    uint32_t total = CheckedSize(uint64_t{size} + 4);
    data = static_cast<uint8_t*>(std::malloc(total));
    if (data == nullptr) throw std::bad_alloc();
    data[0] = 0;
    capacity = total;
    initialSize = total;
    compactionPoint = total / 2;
}

ByteBuffer::~ByteBuffer() {
    std::free(data);
}

void ByteBuffer::Free() {
    std::free(data);
    data = nullptr;
    capacity = 0;
    length = 0;
    readPos = 0;
    writePos = 0;
}

void ByteBuffer::Assign(const void* src, uint32_t len) {
    if (src == nullptr) {
        // Nothing to copy: the buffer is simply emptied.
        ConsumeFront(kAll);
        return;
    }
    // Room is measured from the old write position even though the copy starts at 0.
    if (uint64_t{writePos} + len + 1 > capacity || data == nullptr)
        GrowFor(*this, uint64_t{capacity} + writePos + len + 1 + 1024, src);
    std::memmove(data, src, len);
    data[len] = 0;
    length = len;
    writePos = len;
    readPos = 0;
}

void ByteBuffer::Append(const void* src, uint32_t len) {
    if (src == nullptr) return;
    if (uint64_t{writePos} + len + 1 > capacity || data == nullptr)
        GrowFor(*this, uint64_t{capacity} + writePos + len + 1 + 1024, src);
    // Length and write position stay within 32 bits because the capacity does.
    std::memmove(data + writePos, src, len);
    writePos += len;
    length += len;
    data[writePos] = 0;
}

void ByteBuffer::ConsumeFront(uint32_t n) {
    if (n == kAll) n = length;
    if (uint64_t{readPos} + n >= writePos) {
        length = 0;
        readPos = 0;
        writePos = 0;
        if (data != nullptr) data[0] = 0;
        return;
    }
    length -= n;
    readPos += n;
    if (readPos > compactionPoint) {
        std::memmove(data, data + readPos, length);
        readPos = 0;
        writePos = length;
        data[length] = 0;
    }
    if (capacity > shrinkFloor) {
        uint32_t size = length + length % 32;
        if (size > length) {
            // A failed shrink only means the memory is not given back yet.
            auto* smaller = static_cast<uint8_t*>(std::malloc(size));
            if (smaller != nullptr) {
                std::memcpy(smaller, data + readPos, length);
                smaller[length] = 0;
                std::free(data);
                data = smaller;
                readPos = 0;
                writePos = length;
                capacity = size;
            }
        }
    }
}

void ByteBuffer::SetLength(uint32_t n) {
    Reserve(n);
    length = n;
    writePos = n;
    data[n] = 0;
}

void ByteBuffer::Reserve(uint32_t n) {
    if (uint64_t{n} + 1 > capacity || data == nullptr) {
        uint64_t base = uint64_t{n} + 1024;
        uint32_t size = GrownSize(base);
        data = Reallocate(data, size);
        capacity = size;
    }
}

}  // namespace common
