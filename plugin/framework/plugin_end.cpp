/*
 * Keeps one list of wait functions for the whole plug-in, guarded by a mutex: WaitAtPluginEnd adds
 * to it and RunPluginEndWaits calls them in turn.
 */
#include "plugin/framework/plugin_end.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace setup {

namespace {

struct EndWaits {
    std::mutex mutex;
    std::vector<void (*)()> waits;
};

EndWaits& Waits() {
    static EndWaits waits;
    return waits;
}

}  // namespace

void WaitAtPluginEnd(void (*wait)()) {
    EndWaits& all = Waits();
    std::lock_guard lock(all.mutex);
    if (std::find(all.waits.begin(), all.waits.end(), wait) == all.waits.end()) all.waits.push_back(wait);
}

void RunPluginEndWaits() {
    std::vector<void (*)()> waits;
    {
        EndWaits& all = Waits();
        std::lock_guard lock(all.mutex);
        // The waits run on a copy, outside the lock, so one that registers another does not
        // deadlock.
        waits = all.waits;
    }
    for (auto wait : waits)
        wait();
}

}  // namespace setup
