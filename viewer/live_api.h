#pragma once
// The live client calls the viewer makes, as a table, so tests can watch them.

#include "streaming/marlock/marlock.h"

namespace viewer {

struct LiveApi {
    void* (*initialize)(int channelCount, int workerThreads);
    int (*connectEx)(void* handle, const LiveConnectInfo* info);
    int (*connectEx2)(void* handle, const LiveConnectInfo* info);
    void (*disconnect)(void* handle, int channel);
    void (*destroy)(void* handle);
};

// libMarlock.so's functions.
const LiveApi& MarlockLive();

}  // namespace viewer
