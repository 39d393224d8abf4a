#pragma once
// Kestrow's growable byte buffer: a read position, a write end and a zero byte
// kept after the data. Storage starts at the asked size plus 32 bytes; it is
// compacted once the read position passes half the storage and given back when
// it is far larger than the data (never below the shrink floor).

#include <cstdint>

namespace Live5 {

class ByteBuffer {
public:
    static constexpr uint32_t kSlack = 32;
    static constexpr uint32_t kMinShrinkFloor = 30720;

    explicit ByteBuffer(uint32_t size);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Replaces the contents with n bytes (read position 0). Null data keeps the
    // bytes already in the storage and sets the length only. 1, or 0 when the
    // storage could not grow (the buffer is then empty).
    int Assign(const void* data, uint32_t n);
    // Adds n bytes at the write end; null data advances the end only (after the
    // caller wrote into GetWritePtr). 1 or 0 as Assign.
    int Append(const void* data, uint32_t n);
    // Drops n bytes from the front; kAll drops everything.
    static constexpr int64_t kAll = -1;
    void ConsumeFront(int64_t n);
    // Room for n more bytes after the write end: 1, or 0 and an emptied buffer.
    int EnsureSpace(uint32_t n);

    const uint8_t* GetReadPtr() const { return data_ + readPos_; }
    uint8_t* GetWritePtr() { return data_ + end_; }
    uint32_t GetLength() const { return end_ - readPos_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t CompactionPoint() const { return compactionPoint_; }
    uint32_t ShrinkFloor() const { return shrinkFloor_; }

private:
    void Empty();
    void Terminate() { data_[end_] = 0; }

    uint8_t* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t readPos_ = 0;
    uint32_t end_ = 0;
    uint32_t shrinkFloor_ = 0;
    uint32_t compactionPoint_ = 0;
};

}  // namespace Live5
