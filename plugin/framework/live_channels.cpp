/*
 * Initialize allocates a record holding the channel count and Destroy frees it; the worker count
 * and disconnects are ignored.
 */
#include "plugin/framework/live_channels.h"

#include <new>

namespace {

struct LiveSession {
    int channels;
};

}  // namespace

extern "C" {

void* Live_Initialize(int channelCount, int) {
    return new (std::nothrow) LiveSession{channelCount};
}

void Live_Destroy(void* handle) {
    delete static_cast<LiveSession*>(handle);
}

void Live_Disconnect(void*, int) {}

}  // extern "C"
