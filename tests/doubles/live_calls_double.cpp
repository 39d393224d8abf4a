/*
 * Stands in for the table of live preview calls: building a recorder installs four plain
 * functions, which write what they were called with into that recorder. The functions have no
 * context argument for it, so they reach the recorder through one file-wide pointer that the
 * constructor sets and the destructor clears. They use that pointer unchecked, so they may run
 * only while a recorder lives. A connect copies the info block, picks its result, moves the fake
 * clock on and then logs the call; the clock moves in no other way.
 */
#include "tests/doubles/live_calls_double.h"

#include <cstring>

#include "plugin/framework/live_preview.h"
#include "tests/doubles/double_record.h"

namespace doubles {
namespace {

// Not owned. At most one recorder may live at a time: a second would take over the calls, and the
// first one destroyed would clear the pointer for both.
LiveCallsRecorder* current = nullptr;
// A new recorder does not reset it, so tests should compare differences rather than absolute
// times.
std::chrono::steady_clock::time_point clockNow{};

int Connect(const char* function, void* handle, const LiveConnectInfo* info) {
    ConnectRecord r;
    r.function = function;
    r.handle = handle;
    r.channel = info->channel;
    // A std::string cannot be built from a null pointer, and the marker keeps null apart from an
    // empty string.
    r.url = info->url != nullptr ? info->url : "(null)";
    r.port = info->port;
    r.streamType = info->streamType;
    r.receiver = info->receiver;
    r.user = info->user != nullptr ? info->user : "(null)";
    r.password = info->password != nullptr ? info->password : "(null)";
    r.overlappedConnect = info->overlappedConnect;
    r.hasWindow = info->window != nullptr;
    r.threadId = info->threadId;
    r.reserved1 = {info->reserved1[0], info->reserved1[1]};
    std::memcpy(r.streamKey.data(), info->streamKey, 8);
    r.reserved2 = info->reserved2;
    r.hasProxy = info->proxyHost != nullptr;
    if (r.hasProxy) {
        r.proxyHost = info->proxyHost;
        r.proxyUser = info->proxyUser != nullptr ? info->proxyUser : "(null)";
        r.proxyPassword = info->proxyPassword != nullptr ? info->proxyPassword : "(null)";
    }
    r.proxyPort = info->proxyPort;
    // With results {0, 5} and a default of 1, three connects return 0, 5 and 1.
    if (!current->results.empty()) {
        r.result = current->results.front();
        current->results.pop_front();
    } else {
        r.result = current->defaultResult;
    }
    clockNow += current->stepPerConnect;
    Record("Marlock", function,
           {{"channel", Number(r.channel)},
            {"url", r.url},
            {"port", Number(r.port)},
            {"streamType", Number(r.streamType)},
            {"option", Number(r.overlappedConnect)},
            {"proxy", r.hasProxy ? r.proxyHost : "(null)"},
            {"result", Number(r.result)}});
    current->order.push_back("connect " + std::to_string(r.channel));
    current->connects.push_back(r);
    return r.result;
}

int ConnectEx(void* handle, const LiveConnectInfo* info) {
    return Connect("Live_ConnectEx", handle, info);
}
int ConnectEx2(void* handle, const LiveConnectInfo* info) {
    return Connect("Live_ConnectEx2", handle, info);
}
void Disconnect(void*, int channel) {
    Record("Marlock", "Live_Disconnect", {{"channel", Number(channel)}});
    current->disconnects.push_back(channel);
    current->order.push_back("disconnect " + std::to_string(channel));
}
std::chrono::steady_clock::time_point Now() {
    return clockNow;
}

const setup::LiveCalls kRecordingCalls{&ConnectEx, &ConnectEx2, &Disconnect, &Now};

}  // namespace

LiveCallsRecorder::LiveCallsRecorder() {
    current = this;
    setup::SetLiveCalls(&kRecordingCalls);
}

LiveCallsRecorder::~LiveCallsRecorder() {
    // The table is withdrawn before the pointer is cleared, so that no call through it meets a
    // null recorder.
    setup::SetLiveCalls(nullptr);
    current = nullptr;
}

}  // namespace doubles
