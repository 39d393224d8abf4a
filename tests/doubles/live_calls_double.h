#pragma once
// A recording double of the previews' Live_ calls: while one lives, every
// connect is recorded field by field with the result it gave (scripted, 1 by
// default), every disconnect by its channel, and the previews' clock moves on
// by a set step with every connect. Each call also goes to double_record.h.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace doubles {

struct ConnectRecord {
    std::string function;  // "Live_ConnectEx" or "Live_ConnectEx2"
    void* handle = nullptr;
    int channel = 0;
    std::string url;
    int port = 0;
    int streamType = 0;
    const void* receiver = nullptr;
    std::string user;
    std::string password;
    int overlappedConnect = 0;
    bool hasWindow = false;
    uint32_t threadId = 0;
    std::array<int32_t, 2> reserved1{};
    std::array<uint8_t, 8> streamKey{};
    int32_t reserved2 = 0;
    bool hasProxy = false;
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    int result = 0;
};

class LiveCallsRecorder {
public:
    LiveCallsRecorder();  // puts itself in place of the library's calls
    ~LiveCallsRecorder();
    LiveCallsRecorder(const LiveCallsRecorder&) = delete;
    LiveCallsRecorder& operator=(const LiveCallsRecorder&) = delete;

    std::vector<ConnectRecord> connects;
    std::vector<int> disconnects;
    std::deque<int> results;  // given in turn; then defaultResult
    int defaultResult = 1;
    std::chrono::milliseconds stepPerConnect{0};
    // Every call in order, as "connect <channel>" or "disconnect <channel>".
    std::vector<std::string> order;
};

}  // namespace doubles
