#pragma once
// Growable byte store with a read position. The byte after the valid data is
// always zero, so the contents can be read as text.

#include <cstdint>

namespace common {

class ByteBuffer {
public:
    static constexpr uint32_t kAll = 0xFFFFFFFFu;  // ConsumeFront: drop everything
    static constexpr uint32_t kShrinkFloor = 307200;

    explicit ByteBuffer(uint32_t size);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void Free();
    void Assign(const void* src, uint32_t len);
    void Append(const void* src, uint32_t len);
    void ConsumeFront(uint32_t n);
    // After text was written into the storage from position 0.
    void SetLength(uint32_t n);
    // Makes room for n bytes (and the zero byte) from position 0 before a
    // caller formats text straight into the storage.
    void Reserve(uint32_t n);

    // The valid bytes: data + readPos, length bytes, zero-terminated.
    const uint8_t* Begin() const { return data + readPos; }
    const char* Text() const { return reinterpret_cast<const char*>(data + readPos); }
    uint32_t Length() const { return length; }
    bool Empty() const { return length == 0; }

    uint8_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t length = 0;
    uint32_t readPos = 0;
    uint32_t writePos = 0;
    uint32_t initialSize = 0;
    uint32_t shrinkFloor = kShrinkFloor;
    uint32_t compactionPoint = 0;
};

}  // namespace common
