// Runs the named fuzz target over every file of the corpus folders (or files)
// given on the command line, so each corpus replays as an ordinary test:
//   fuzz_replay [--most-heap-mb N] [--most-seconds S] TARGET CORPUS...
// With a bound, an input that grows the heap more than N MiB past its size
// before the input, or runs longer than S seconds, ends the replay at once
// with a failure that names it. The heap is watched as it grows through the
// sanitizer's allocation hooks; without them the peak resident size is
// compared after each input.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_targets.h"

#if defined(__SANITIZE_ADDRESS__)
#define REPLAY_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPLAY_HEAP_HOOKS 1
#endif
#endif

#ifdef REPLAY_HEAP_HOOKS
// The sanitizer runtime's own calls (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fuzz_replay {

// The input being replayed, for the failure messages (written from a signal handler or an allocation).
char replaying[4096];
// The heap size an input may not pass; 0 while none is watched.
std::atomic<size_t> heapCeiling{0};

void WriteText(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t n = ::write(2, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

[[noreturn]] void FailReplay(const char* why) {
    WriteText("replay: ");
    WriteText(replaying);
    WriteText(why);
    _exit(1);
}

void OnAlarm(int) {
    FailReplay(" ran past its time bound\n");
}

#ifdef REPLAY_HEAP_HOOKS
void OnAllocate(const volatile void*, size_t) {
    const size_t ceiling = heapCeiling.load(std::memory_order_relaxed);
    if (ceiling != 0 && __sanitizer_get_current_allocated_bytes() > ceiling)
        FailReplay(" grew the heap past its bound\n");
}

void OnFree(const volatile void*) {}
#endif

size_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

size_t Number(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' ? static_cast<size_t>(value) : 0;
}

}  // namespace fuzz_replay

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace fuzz_replay;
    size_t mostHeapBytes = 0;
    unsigned mostSeconds = 0;
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (std::strcmp(argv[at], "--most-heap-mb") == 0) {
            mostHeapBytes = Number(argv[at + 1]) << 20;
        } else if (std::strcmp(argv[at], "--most-seconds") == 0) {
            mostSeconds = static_cast<unsigned>(Number(argv[at + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[at]);
            return 2;
        }
    }
    const ReplayTarget* target = nullptr;
    for (const ReplayTarget& t : ReplayTargets())
        if (at < argc && std::strcmp(t.name, argv[at]) == 0) target = &t;
    if (target == nullptr) {
        std::fprintf(stderr,
                     "usage: fuzz_replay [--most-heap-mb N] [--most-seconds S] TARGET CORPUS...; targets:");
        for (const ReplayTarget& t : ReplayTargets())
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = at + 1; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& entry : fs::directory_iterator(p))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    bool hooked = false;
#ifdef REPLAY_HEAP_HOOKS
    if (mostHeapBytes != 0) hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
#endif
    if (mostSeconds != 0) signal(SIGALRM, OnAlarm);
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::snprintf(replaying, sizeof replaying, "%s", path.c_str());
        const size_t residentBefore = PeakResidentBytes();
#ifdef REPLAY_HEAP_HOOKS
        if (hooked) heapCeiling = __sanitizer_get_current_allocated_bytes() + mostHeapBytes;
#endif
        if (mostSeconds != 0) alarm(mostSeconds);
        target->testOneInput(bytes.data(), bytes.size());
        alarm(0);
        heapCeiling = 0;
        if (mostHeapBytes != 0 && !hooked && PeakResidentBytes() - residentBefore > mostHeapBytes)
            FailReplay(" grew the resident size past its bound\n");
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
