#pragma once
// How far the process's heap grew past its size when a watch opened: how a
// test shows that hostile input was refused before anything of its size was
// allocated. Under AddressSanitizer the live heap is read at every allocation
// through the runtime's hooks; elsewhere the growth of the peak resident size
// stands in for it.

#include <cstddef>

namespace testsupport {

class AllocationWatch {
public:
    AllocationWatch();
    // Bytes the heap's peak rose above its size at the opening.
    size_t PeakGrowth() const;
    // False under ThreadSanitizer, whose shadow of every byte touched the resident
    // size counts too, so that it bounds nothing of the heap there.
    bool MeasuresHeap() const {
#if defined(__SANITIZE_THREAD__)
        return hooked_;
#else
        return true;
#endif
    }

private:
    size_t atStart_ = 0;
    bool hooked_ = false;
};

}  // namespace testsupport
