#pragma once
// Bytes of a downloaded file or of a file to upload.

#include <cstddef>
#include <memory>

namespace nvr {

class CBuffer {
public:
    CBuffer() = default;
    virtual ~CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    // Appends n bytes: 1, or 0 with the buffer unchanged when memory is short.
    // The capacity grows at least twofold, so appending in pieces stays linear.
    int Append(const void* bytes, int n);
    // Room for n bytes in all, so that appending up to it moves nothing:
    // 1, or 0 with the buffer unchanged when memory is short.
    int Reserve(int n);
    void Clear() { length_ = 0; }

    const unsigned char* Data() const { return data_.get(); }
    int Length() const { return length_; }
    int Capacity() const { return capacity_; }

private:
    struct Free {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char[], Free> data_;
    int capacity_ = 0;
    int length_ = 0;
};

}  // namespace nvr
