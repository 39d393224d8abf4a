#pragma once
// The object behind a Marlock handle: one Kestrow service, and one record per
// channel with the channel's receiver, status target, reused frame record and
// the media descriptions seen last. It is Kestrow's receiver for every channel.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "streaming/kestrow/live5_types.h"
#include "streaming/marlock/marlock.h"

namespace Marlock {

class CBVLib final : public _IStreamReceiver5 {
public:
    // Tries of one status message that keep failing for a passing reason.
    static constexpr int kPostAttempts = 5;

    // Null only when memory runs out; without a Kestrow service when it could not start.
    static CBVLib* Create(int channelCount, int workerThreads);
    ~CBVLib();
    CBVLib(const CBVLib&) = delete;
    CBVLib& operator=(const CBVLib&) = delete;

    void* Kestrow() const { return kestrow_; }
    int ChannelCount() const { return channelCount_; }

    // Kestrow's result (1 opened or issued), or 0.
    int Connect(const LiveConnectInfo& info, bool allowBlockStream, bool allowProxy);
    // 1, or 0 for a channel outside the table.
    int GetMediaInfo(int channel, int media, LiveMediaInfo* out);
    // 1 posted; 0 dropped (no such channel, no target, or the target refused).
    int PostChannelMessage(int channel, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    void OnStreamNotify(Live5NotifyInfo* info) override;
    void OnStreamData(Live5FrameInfo* info) override;

    // Kestrow protocol code of a stream type, or -1.
    static int ProtocolOf(int streamType, bool allowBlockStream);
    // Marlock status value of a Kestrow notification value.
    static int StatusOf(int value);

private:
    struct Description {
        int codec = -1;
        int first = 0;
        int second = 0;
        std::vector<uint8_t> config;  // length bytes and a zero byte
        int32_t length = 0;
    };
    struct Channel {
        Channel();
        std::atomic<_IStreamReceiver*> receiver{nullptr};
        std::mutex targetLock;
        std::shared_ptr<ILiveWindow> window;
        uint32_t threadId = 0;
        std::atomic<uint64_t> streamKey{0};
        LiveFrameInfo frame{};  // only the delivering worker touches it
        std::mutex mediaLock;
        Description video;
        Description audio;
    };

    CBVLib() = default;
    Channel* ChannelAt(int channel);
    void DeliverMedia(Channel& channel, const Live5FrameInfo& info);
    void StoreDescription(Channel& channel, const Live5MediaDescription& description);
    void DeliverText(Channel& channel, const Live5FrameInfo& info, int codec);
    static void StampTimes(LiveFrameInfo& frame, const Live5FrameInfo& info);
    static void Call(Channel& channel);

    void* kestrow_ = nullptr;
    int channelCount_ = 0;
    std::unique_ptr<Channel[]> channels_;
};

}  // namespace Marlock
