#pragma once
// The fixed set of frame slots of a live view: a frame from the streaming
// library is copied into a free slot and queued; a full pool drops the frame.
// Free slots are handed out oldest-freed first. A slot's byte buffer only
// grows, so a running stream stops allocating once its largest frame came.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "streaming/marlock/marlock.h"

namespace wistra {

struct FrameBuffer {
    LiveFrameInfo info{};  // the record; info.data points into bytes
    std::vector<uint8_t> bytes;
    int64_t arrivalNs = 0;  // steady clock, when the frame came

    // Copies the record and exactly its length of payload.
    void CopyFrom(const LiveFrameInfo& frame);
};

class FrameBufferPool {
public:
    static constexpr int kSlots = 30;
    static constexpr size_t kInitialCapacity = 512;

    FrameBufferPool();
    FrameBufferPool(const FrameBufferPool&) = delete;
    FrameBufferPool& operator=(const FrameBufferPool&) = delete;

    // The oldest free slot; null when every slot is taken.
    FrameBuffer* Get();
    // Gives a taken slot back; a slot of another pool or one already free is ignored.
    void Release(FrameBuffer* buffer);
    int FreeCount();
    int IndexOf(const FrameBuffer* buffer) const;  // -1: not a slot of this pool

private:
    std::array<FrameBuffer, kSlots> slots_;
    std::mutex lock_;
    std::array<int, kSlots> freeRing_{};  // free indices, oldest first from freeHead_
    int freeHead_ = 0;
    int freeCount_ = 0;
    std::array<bool, kSlots> taken_{};
};

}  // namespace wistra
