/*
 * Hands out a fixed set of slots through a ring of free indices: Get takes the index at the head,
 * Release appends one behind the last free entry, both under the same lock. The taken flag of a
 * slot lets a second Release pass without effect, so no index stands in the ring twice. CopyFrom
 * takes no lock, as it touches only the slot it is called on.
 */
#include "plugin/wistra/frame_buffer_pool.h"

#include <algorithm>
#include <cstring>

namespace wistra {

void FrameBuffer::CopyFrom(const LiveFrameInfo& frame) {
    info = frame;
    const size_t length = frame.data != nullptr ? static_cast<size_t>(std::max(frame.length, 0)) : 0;
    // resize keeps the capacity, so only a larger frame than any before allocates.
    bytes.resize(length);
    if (length > 0) std::memcpy(bytes.data(), frame.data, length);
    info.length = static_cast<int32_t>(length);
    // Taken after the resize, which may move the bytes.
    info.data = bytes.data();
    // The library's configuration bytes end with its call.
    info.codecConfig = nullptr;
    info.codecConfigLength = 0;
}

FrameBufferPool::FrameBufferPool() {
    for (int i = 0; i < kSlots; ++i) {
        slots_[i].bytes.reserve(kInitialCapacity);
        freeRing_[i] = i;
    }
    freeCount_ = kSlots;
}

FrameBuffer* FrameBufferPool::Get() {
    std::lock_guard guard(lock_);
    if (freeCount_ == 0) return nullptr;
    const int index = freeRing_[freeHead_];
    freeHead_ = (freeHead_ + 1) % kSlots;
    --freeCount_;
    taken_[index] = true;
    return &slots_[index];
}

void FrameBufferPool::Release(FrameBuffer* buffer) {
    const int index = IndexOf(buffer);
    if (index < 0) return;
    std::lock_guard guard(lock_);
    if (!taken_[index]) return;
    taken_[index] = false;
    // The tail wraps: head 28 with 5 free slots writes at (28 + 5) % 30 = 3.
    freeRing_[(freeHead_ + freeCount_) % kSlots] = index;
    ++freeCount_;
}

int FrameBufferPool::FreeCount() {
    std::lock_guard guard(lock_);
    return freeCount_;
}

int FrameBufferPool::IndexOf(const FrameBuffer* buffer) const {
    for (int i = 0; i < kSlots; ++i)
        if (&slots_[i] == buffer) return i;
    return -1;
}

}  // namespace wistra
