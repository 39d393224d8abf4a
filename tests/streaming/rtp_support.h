/*
 * Lets a test push RTP packets into a receiver, capture what comes out and have ffmpeg judge it.
 * ReadPackets loads a fixture, Feed passes its packets to CRTP::OnReceive, and the Recorder given
 * to that receiver stores copies from which Frames() picks the media. Owner answers the receiver's
 * payload type lookups from its sdp member, so a test fills that before it feeds media. WriteBytes
 * then puts the collected bytes on disk, where DecodeErrors and ProbeVideo examine them through
 * RunTool.
 */
#pragma once
// Shared pieces of the RTP tests: the recorded packet fixtures, a stand-in for
// the RTSP session that owns the receivers, a receiver that keeps copies of
// what it is given, and the ffmpeg/ffprobe runs that judge assembled media.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "streaming/kestrow/client.h"
#include "streaming/kestrow/rtp.h"
#include "streaming/kestrow/sdp.h"
#include "tests/support/process.h"

extern char** environ;

namespace rtptest {

using Bytes = std::vector<uint8_t>;

inline std::string FixturePath(const std::string& name) {
    return testsupport::SourcePath("tests/streaming/fixtures/" + name);
}

inline std::string ReadText(const std::string& name) {
    return testsupport::ReadFile(FixturePath(name));
}

// Packets of a fixture: each behind its 16-bit big-endian length.
inline std::vector<Bytes> ReadPackets(const std::string& name) {
    std::string data = testsupport::ReadFile(FixturePath(name));
    std::vector<Bytes> packets;
    size_t at = 0;
    while (at + 2 <= data.size()) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise extend its
        // sign into the length. Bytes 0x01 0x2C give 300.
        size_t length = static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]);
        // A length that runs past the end of the file stops the reading; the packets before it are
        // kept.
        if (at + 2 + length > data.size()) break;
        packets.emplace_back(data.begin() + static_cast<long>(at) + 2,
                             data.begin() + static_cast<long>(at + 2 + length));
        at += 2 + length;
    }
    EXPECT_FALSE(packets.empty()) << name;
    return packets;
}

// One record as the receiver saw it, with copies of everything pointed to.
struct Record {
    int subKind = 0;
    Live5MediaFrame frame{};
    Live5MediaDescription description{};
    Bytes data;
    Bytes config;
    uint16_t sequence = 0;
};

// Callbacks may come from a service's worker thread while the test polls, so records_ is touched
// only under lock_ and readers get a snapshot by value.
class Recorder : public _IStreamReceiver5 {
public:
    void OnStreamNotify(Live5NotifyInfo*) override {}
    void OnStreamData(Live5FrameInfo* info) override {
        Record r;
        r.subKind = info->subKind;
        EXPECT_EQ(info->recordKind, 100);
        if (info->data != nullptr) r.data.assign(info->data, info->data + info->length);
        // subKind tells which structure mediaRecord points to. The structure is copied as it
        // stands, so its pointers still lead to the sender's memory; config holds the bytes
        // themselves.
        if (info->subKind == 1) {
            r.frame = *static_cast<Live5MediaFrame*>(info->mediaRecord);
            if (r.frame.config != nullptr)
                r.config.assign(r.frame.config, r.frame.config + r.frame.configLength);
        } else {
            r.description = *static_cast<Live5MediaDescription*>(info->mediaRecord);
            const auto& d = r.description;
            if (d.config != nullptr) r.config.assign(d.config, d.config + d.configLength);
        }
        // The record is complete by now, so the lock covers only the append.
        std::lock_guard<std::mutex> guard(lock_);
        records_.push_back(std::move(r));
    }
    std::vector<Record> Records() {
        std::lock_guard<std::mutex> guard(lock_);
        return records_;
    }
    // Takes no lock of its own: Records() does, and std::mutex cannot be locked twice by one
    // thread.
    std::vector<Record> Frames() {
        std::vector<Record> out;
        for (auto& r : Records())
            if (r.subKind == 1) out.push_back(r);
        return out;
    }
    // Counts descriptions as well as frames, so zero means that nothing at all was delivered.
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return records_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        records_.clear();
    }

private:
    std::mutex lock_;
    std::vector<Record> records_;
};

// What an RTSP session is to its sub-channels.
class Owner : public Live5::CClient, public Live5::RTSP::ISubChannelOwner {
public:
    explicit Owner(Live5::CIOService* service, _IStreamReceiver5* receiver = nullptr)
        : CClient(0, service, nullptr, receiver) {}
    Live5::RTSP::SdpMedia* FindMediaByPayloadType(uint16_t pt) override {
        return Live5::RTSP::FindMediaByPayloadType(sdp, pt);
    }
    void MarkFrameTime() override { frameMarks++; }
    void StampReceiveTime() override { receiveStamps++; }
    void RemoveChannel(CClient* channel) override {
        // The count rises before the close, so a test that polls removed may see it while the
        // channel is still closing.
        removed++;
        channel->Close();
    }
    void DetachChannel(CClient*) override { detached++; }

    Live5::RTSP::SdpSession sdp;
    std::atomic<int> frameMarks{0}, receiveStamps{0}, removed{0}, detached{0};
};

// Each packet must be accepted with 0, which includes those dropped quietly. A packet expected to
// fail has to go to OnReceive directly.
inline void Feed(Live5::RTSP::CRTP& rtp, const std::vector<Bytes>& packets) {
    for (const Bytes& p : packets)
        EXPECT_EQ(rtp.OnReceive(p.data(), static_cast<uint32_t>(p.size()), 0), 0);
}

// Bytes 2 and 3 of a plain RTP header, high byte first: 0xFF 0xFA is 65530. It does not fit
// interleaved packets, which have four bytes in front.
inline uint16_t SequenceOf(const Bytes& packet) {
    return static_cast<uint16_t>(packet[2] << 8 | packet[3]);
}

// Interleaved RTP packets (channel 0, payload type 96) of H.264 units, one
// NAL unit each, numbered from firstSequence; a unit's last packet has the marker.
inline Bytes InterleavedUnits(const std::vector<std::vector<Bytes>>& units, uint16_t firstSequence) {
    Bytes stream;
    uint16_t sequence = firstSequence;
    uint32_t timestamp = 0;
    for (const auto& unit : units) {
        for (size_t i = 0; i < unit.size(); ++i) {
            Live5::RTSP::RtpPacketSpec spec;
            spec.interleaved = 1;
            spec.payloadType = 96;
            spec.marker = i + 1 == unit.size() ? 1 : 0;
            spec.sequence = sequence++;
            spec.timestamp = timestamp;
            spec.payload = unit[i].data();
            spec.payloadLength = static_cast<uint16_t>(unit[i].size());
            const Bytes packet = Live5::RTSP::BuildRtpPacket(spec);
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        // 3000 ticks of a 90 kHz clock are one thirtieth of a second; the packets of one unit
        // share their time stamp.
        timestamp += 3000;
    }
    return stream;
}

// Runs a program to its end; its stdout and stderr are returned in output.
inline int RunTool(const std::vector<std::string>& argv, std::string& output) {
    testsupport::TempDir dir;
    std::string logPath = dir.File("out.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Duplicating descriptor 1 makes both streams share one file offset. Opening the log twice
    // would let them overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The argument array needs writable strings that stay in place, so copy must outlive the spawn
    // call.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    output = testsupport::ReadFile(logPath);
    // A tool ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Decodes the whole file; empty when ffmpeg reported nothing at all.
inline std::string DecodeErrors(const std::string& path, const std::vector<std::string>& inputOptions = {}) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
    // Options such as -f mjpeg apply to the input only when they stand before -i.
    argv.insert(argv.end(), inputOptions.begin(), inputOptions.end());
    argv.insert(argv.end(), {"-i", path, "-f", "null", "-"});
    std::string output;
    int rc = RunTool(argv, output);
    // A silent failure would otherwise look like a clean decode, since callers compare with the
    // empty string.
    if (rc != 0 && output.empty()) output = "ffmpeg failed with " + std::to_string(rc);
    return output;
}

struct VideoProbe {
    int frames = -1;
    int width = -1;
    int height = -1;
};

// The first video stream as ffprobe decodes and counts it.
inline VideoProbe ProbeVideo(const std::string& path, const std::vector<std::string>& inputOptions = {}) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), inputOptions.begin(), inputOptions.end());
    argv.insert(argv.end(), {"-count_frames", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_frames,width,height", "-of", "default=nw=1", path});
    std::string output;
    // The exit status is not used: a value that ffprobe did not print stays -1 and fails the
    // caller's comparison.
    RunTool(argv, output);
    VideoProbe probe;
    auto value = [&](const char* key) {
        size_t at = output.find(key);
        return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + std::strlen(key));
    };
    probe.frames = value("nb_read_frames=");
    probe.width = value("width=");
    probe.height = value("height=");
    return probe;
}

}  // namespace rtptest
