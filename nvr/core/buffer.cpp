#include "nvr/core/buffer.h"

#include <sys/mman.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace nvr {

namespace {

constexpr size_t kHugePage = 2u << 20;

// Large blocks on huge pages where the system offers them: a download of many
// megabytes then costs a few page faults instead of one per 4 KiB.
unsigned char* Allocate(size_t n) {
    if (n < kHugePage) return static_cast<unsigned char*>(std::malloc(n));
    const size_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(p);
}

}  // namespace

void CBuffer::Free::operator()(unsigned char* p) const {
    std::free(p);
}

int CBuffer::Reserve(int n) {
    if (n <= capacity_) return 1;
    std::unique_ptr<unsigned char[], Free> data(Allocate(static_cast<size_t>(n)));
    if (!data) return 0;
    if (length_ > 0) std::memcpy(data.get(), data_.get(), length_);
    data_ = std::move(data);
    capacity_ = n;
    return 1;
}

int CBuffer::Append(const void* bytes, int n) {
    if (n < 0 || (n > 0 && bytes == nullptr) || n > INT_MAX - length_) return 0;
    const int needed = length_ + n;
    if (needed > capacity_) {
        const int grown = capacity_ > INT_MAX / 2 ? INT_MAX : capacity_ * 2;
        if (!Reserve(needed > grown ? needed : grown)) return 0;
    }
    if (n > 0) std::memcpy(data_.get() + length_, bytes, n);
    length_ = needed;
    return 1;
}

}  // namespace nvr
