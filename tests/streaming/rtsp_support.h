/*
 * Drives a streaming service from a test and keeps what comes out of it. A test takes its peer's
 * port, wraps a URL and a Recorder into a connect record, starts the service with StartFast and
 * opens the session. From then on the service's callbacks fill the Recorder while the test polls
 * its getters, usually through WaitUntil, so one mutex guards everything stored there. The connect
 * record holds a bare pointer to the Recorder, which therefore has to outlive the service.
 */
#pragma once
// Shared pieces of the RTSP session tests: GStreamer's RTSP server and the
// scripted replay peer as child processes, and a receiver that keeps what the
// session delivers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/live5_types.h"
#include "streaming/kestrow/sdp.h"
#include "tests/streaming/peer_support.h"
#include "tests/support/process.h"

namespace rtsptest {

using namespace std::chrono_literals;
using peertest::PythonPeer;
using peertest::WaitUntil;

inline PythonPeer GstServer(std::vector<std::string> args = {}) {
    return PythonPeer("tests/fakes/rtsp_server.py", std::move(args));
}

// What one session delivered.
class Recorder : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        notes.emplace_back(info->kind, info->value);
    }
    void OnStreamData(Live5FrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        // Kind 101 ends here, so these records count neither as frames nor in the byte total. The
        // body is copied by length, which keeps zero bytes inside it.
        if (info->recordKind == 101) {
            bodies.emplace_back(reinterpret_cast<const char*>(info->data), static_cast<size_t>(info->length));
            return;
        }
        // This filter has to stay ahead of the cast below: mediaRecord is read as a
        // Live5MediaFrame only for kind 100 with subKind 1.
        if (info->recordKind != 100 || info->subKind != 1) return;
        const auto* media = static_cast<const Live5MediaFrame*>(info->mediaRecord);
        ++framesByCodec[media->codec];
        if (media->codec == Live5::RTSP::kCodecH264) h264Types.push_back(media->frameType);
        // H.264 records that are not parameter sets of their own (types 3 and 4).
        if (media->codec == Live5::RTSP::kCodecH264 && media->frameType != 3 && media->frameType != 4)
            ++pictures;
        bytes += info->length;
    }
    int Frames(int codec) {
        std::lock_guard<std::mutex> guard(lock_);
        // operator[] adds a zero entry for a codec not seen yet, so even this read changes the map
        // and needs the lock.
        return framesByCodec[codec];
    }
    int H264Pictures() {
        std::lock_guard<std::mutex> guard(lock_);
        return pictures;
    }
    // The frame type of every H.264 record, in order.
    std::vector<int> H264Types() {
        std::lock_guard<std::mutex> guard(lock_);
        return h264Types;
    }
    bool Noted(int kind, int value) {
        std::lock_guard<std::mutex> guard(lock_);
        // Searches the whole history: once a pair has arrived the answer stays true, whatever is
        // noted later.
        for (auto& note : notes)
            if (note.first == kind && note.second == value) return true;
        return false;
    }
    std::vector<std::pair<int, int>> Notes() {
        std::lock_guard<std::mutex> guard(lock_);
        return notes;
    }
    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> guard(lock_);
        return bodies;
    }
    // Bytes of every media record.
    int64_t Bytes() {
        std::lock_guard<std::mutex> guard(lock_);
        return bytes;
    }

private:
    std::mutex lock_;
    std::vector<std::pair<int, int>> notes;
    std::map<int, int> framesByCodec;
    int pictures = 0;
    std::vector<int> h264Types;
    std::vector<std::string> bodies;
    int64_t bytes = 0;
};

inline Live5ConnectInfo ConnectRecord(int index, const std::string& url, int code,
                                      _IStreamReceiver5* receiver) {
    Live5ConnectInfo info{};
    info.sessionIndex = index;
    // Only the pointer is stored, so the string behind url must live until the record has been
    // used. A temporary Url(...) is enough when the record is built inside the OpenSession call
    // itself.
    info.url = url.c_str();
    info.protocol = code;
    info.receiver = receiver;
    return info;
}

inline std::string Url(uint16_t port, const std::string& path) {
    return "rtsp://127.0.0.1:" + std::to_string(port) + path;
}

// A service with a fast watchdog: checks every 200 ms.
inline void StartFast(Live5::CIOService& service, int receiveTimeout = 5, int keepAlive = 10) {
    Live5::CIOService::Timing timing;
    timing.tickMs = 100;
    timing.checkEvery = 2;
    timing.receiveTimeout = receiveTimeout;
    timing.keepAlive = keepAlive;
    service.SetTiming(timing);
    // ASSERT_EQ needs a void function and returns from this one only; the calling test carries on
    // after a failed start.
    ASSERT_EQ(service.Start(4, 2), 1);
}

}  // namespace rtsptest
