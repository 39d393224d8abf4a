/*
 * Keeps one heap peak for the whole process, which the allocation hook raises and each new watch
 * resets to the current size; PeakGrowth subtracts the size at the opening. Without hooks, both
 * readings are the peak resident size instead. As the peak is shared, opening a second watch
 * restarts the measurement of one still open.
 */
#include "tests/support/allocation_watch.h"

#include <sys/resource.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own calls (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define CORVEXA_ALLOCATION_HOOKS 1
#endif

namespace testsupport {
namespace {

std::atomic<size_t> heapPeak{0};

#ifdef CORVEXA_ALLOCATION_HOOKS
void NoteHeapSize(const volatile void*, size_t) {
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t seen = heapPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this thread has stored its value or
    // another has stored one at least as large.
    while (now > seen && !heapPeak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void IgnoreFree(const volatile void*) {}
#endif

size_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes.
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace

AllocationWatch::AllocationWatch() {
#ifdef CORVEXA_ALLOCATION_HOOKS
    // Static, so the hooks are installed once however many watches are opened.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteHeapSize, IgnoreFree) != 0;
    hooked_ = installed;
    atStart_ = __sanitizer_get_current_allocated_bytes();
    heapPeak = atStart_;
#endif
    if (!hooked_) atStart_ = PeakResidentBytes();
}

size_t AllocationWatch::PeakGrowth() const {
    const size_t peak = hooked_ ? heapPeak.load() : PeakResidentBytes();
    return peak > atStart_ ? peak - atStart_ : 0;
}

}  // namespace testsupport
