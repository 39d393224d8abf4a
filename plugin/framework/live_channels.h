#pragma once
// The live-video channel calls of the streaming library (Marlock) that the
// setup window makes. Until that library is built, a stand-in with the same
// names and arguments answers them: it keeps a session object and connects
// nothing, so previews stay dark and everything else behaves.

extern "C" {
// A session of channelCount channels; never null unless out of memory.
void* Live_Initialize(int channelCount, int workerThreads);
void Live_Destroy(void* handle);
void Live_Disconnect(void* handle, int channel);
}
