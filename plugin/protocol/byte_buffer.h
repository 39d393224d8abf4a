#pragma once
// Growable byte buffer with a read position, under the plug-ins' HTTP client,
// TLS channel and PTZ code. A zero byte always follows the held bytes, so text
// contents can be read as a C string. Storage comes from the C heap.

#include <cstdint>

namespace protocol {

class ByteBuffer {
public:
    static constexpr uint32_t kAll = 0xFFFFFFFFu;  // Erase: every byte
    static constexpr uint32_t kShrinkFloor = 30720;

    explicit ByteBuffer(uint32_t size);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    uint32_t GetLength() const { return length_; }
    uint32_t GetCapacity() const { return capacity_; }
    // Storage + read position. After an allocation failure the buffer has no
    // storage and this points at an empty text instead.
    uint8_t* GetData();
    const uint8_t* GetData() const;
    const char* GetText() const { return reinterpret_cast<const char*>(GetData()); }

    // Reallocates to exactly n bytes when the capacity is below n; returns the capacity.
    uint32_t Reserve(uint32_t n);
    // The first n bytes of the storage become the contents (read position 0).
    void SetLength(uint32_t n);
    void Assign(const void* data, uint32_t n);
    // 1, or 0 when the room could not be made (the buffer is then empty, without storage).
    int Append(const void* data, uint32_t n);
    // Removes n bytes (kAll: all) starting position bytes after the read position.
    void Erase(uint32_t position, uint32_t n);
    // Room for k bytes after the write position: 1, or 0 after an allocation failure.
    int EnsureSpace(uint32_t k);

    uint32_t GetReadPosition() const { return readPos_; }
    uint32_t GetWritePosition() const { return writePos_; }
    uint32_t GetShrinkFloor() const { return shrinkFloor_; }
    uint32_t GetCompactionPoint() const { return compactionPoint_; }

private:
    void Drop();
    void Terminate();

    uint8_t* storage_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
    uint32_t readPos_ = 0;
    uint32_t writePos_ = 0;
    uint32_t shrinkFloor_ = kShrinkFloor;
    uint32_t compactionPoint_ = 0;
};

}  // namespace protocol
