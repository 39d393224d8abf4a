/*
 * Connects numbered live channels to a Kestrow service and turns what comes back into Marlock
 * frames and status messages. Connect stores a channel's receiver and message target, then opens
 * the session with this object as Kestrow's receiver. After that, OnStreamNotify translates status
 * values and posts them, while OnStreamData either fills the channel's reused frame record for the
 * receiver or stores a media description, which later AAC frames and GetMediaInfo read. One lock
 * per channel guards the target and another the descriptions; receiver and stream key are atomics.
 */
#include "streaming/marlock/channel_lib.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

#include "streaming/kestrow/live5.h"

namespace Marlock {
namespace {

// Indexed by Kestrow's notification value, 0 to 11: 3 becomes 1, and 7 to 10 all become 4, so a
// status cannot be turned back into its source value.
constexpr int kStatusTable[12] = {0, 5, 10, 1, 5, 6, 2, 4, 4, 4, 4, 11};

// Marlock codec of a G.726 stream by its bit rate, or -1.
int G726Codec(int bitValue) {
    switch (bitValue) {
        case 16000:
            return 6;
        case 24000:
            return 7;
        case 32000:
            return 8;
        case 40000:
            return 9;
        default:
            return -1;
    }
}

// Types 0 to 2 pass unchanged. 3, 4 and 5 become 14, 15 and 13, which is not a fixed offset, so
// each needs its own case.
int FrameTypeOf(int kestrowType) {
    switch (kestrowType) {
        case 0:
        case 1:
        case 2:
            return kestrowType;
        case 3:
            return 14;
        case 4:
            return 15;
        case 5:
            return 13;
        case 10:
        case 11:
        // slice_type 5-9 mean the same slices as 0-4 (encoders such as x264 use them for
        // every P and B slice): a consumer must not see those frames as unknown.
        case 13:
        case 15:
        case 16:
        case 18:
            return 11;
        case 12:
            return 10;
        default:
            return -1;
    }
}

// Comes from the steady clock, so setting the system time does not disturb it. The 32-bit value
// wraps after about 49.7 days; unsigned subtraction of two ticks still gives the right distance
// across one wrap.
uint32_t TickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

// Room for a configuration of 95 bytes and its closing zero before StoreDescription has to grow
// the buffer.
CBVLib::Channel::Channel() {
    video.config.reserve(96);
    audio.config.reserve(96);
}

// A returned object may have no service: kestrow_ then stays null, Connect answers 0 and ChannelAt
// finds no record.
CBVLib* CBVLib::Create(int channelCount, int workerThreads) {
    auto* lib = new (std::nothrow) CBVLib();
    if (lib == nullptr) return nullptr;
    void* kestrow = Live5_Initialize(channelCount, workerThreads);
    if (kestrow == nullptr) return lib;
    // A negative count makes an empty array here; ChannelAt then refuses every index, because none
    // is below a negative channelCount_.
    lib->channels_.reset(new (std::nothrow)
                             Channel[static_cast<size_t>(channelCount > 0 ? channelCount : 0)]);
    if (!lib->channels_) {
        Live5_Destroy(kestrow);
        return lib;
    }
    // Set after the channel array exists, so a non-null kestrow_ implies that the records are
    // there too.
    lib->kestrow_ = kestrow;
    lib->channelCount_ = channelCount;
    return lib;
}

CBVLib::~CBVLib() {
    // Stops every delivery before the channel records go.
    if (kestrow_ != nullptr) Live5_Destroy(kestrow_);
    kestrow_ = nullptr;
}

CBVLib::Channel* CBVLib::ChannelAt(int channel) {
    if (!channels_ || channel < 0 || channel >= channelCount_) return nullptr;
    return &channels_[static_cast<size_t>(channel)];
}

// Types 1 to 6 map to 100 to 105, so 2 gives 101. Type 40 gives 107, and only for callers that
// allow block streams.
int CBVLib::ProtocolOf(int streamType, bool allowBlockStream) {
    if (streamType >= 1 && streamType <= 6) return 99 + streamType;
    if (streamType == 40 && allowBlockStream) return 107;
    return -1;
}

int CBVLib::StatusOf(int value) {
    return value >= 0 && value <= 11 ? kStatusTable[value] : -1;
}

// The checks come before the first write to the channel, so a call refused by them leaves the
// earlier receiver and target in place. A failure of Live5_ConnectEx comes later and does not
// restore them.
int CBVLib::Connect(const LiveConnectInfo& info, bool allowBlockStream, bool allowProxy) {
    if (kestrow_ == nullptr) return 0;
    Channel* channel = ChannelAt(info.channel);
    if (channel == nullptr) return 0;
    int protocol = ProtocolOf(info.streamType, allowBlockStream);
    if (protocol < 0) return 0;

    Live5ConnectInfo connect{};
    connect.sessionIndex = info.channel;
    connect.url = info.url;
    connect.port = info.port;
    connect.overlappedConnect = info.overlappedConnect;
    connect.protocol = protocol;
    connect.receiver = this;
    connect.user = info.user;
    connect.password = info.password;
    if (allowProxy && info.proxyHost != nullptr) {
        connect.useProxy = 1;
        connect.proxyHost = info.proxyHost;
        connect.proxyPort = info.proxyPort;
        connect.proxyUser = info.proxyUser;
        connect.proxyPassword = info.proxyPassword;
    }

    // Cloned before the lock is taken, so the caller's Clone code does not run while targetLock is
    // held.
    std::shared_ptr<ILiveWindow> window(info.window != nullptr ? info.window->Clone() : nullptr);
    {
        std::lock_guard<std::mutex> guard(channel->targetLock);
        channel->window = std::move(window);
        channel->threadId = info.threadId;
    }
    // Receiver, target and key are stored before the session opens, so that the first notification
    // or frame already finds them.
    channel->receiver.store(info.receiver);
    uint64_t key = 0;
    // The eight key bytes travel as one atomic integer, so Call on a delivering thread sees a
    // whole key, not half of an old and half of a new one.
    std::memcpy(&key, info.streamKey, sizeof key);
    channel->streamKey.store(key);
    return Live5_ConnectEx(kestrow_, &connect);
}

int CBVLib::PostChannelMessage(int channel, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Channel* record = ChannelAt(channel);
    if (record == nullptr) return 0;
    std::shared_ptr<ILiveWindow> window;
    uint32_t threadId;
    {
        // Copies the target and lets go of the lock before posting. The shared pointer keeps the
        // window object alive even if Connect replaces it meanwhile. A nonzero thread id takes
        // precedence over the window.
        std::lock_guard<std::mutex> guard(record->targetLock);
        window = record->window;
        threadId = record->threadId;
    }
    // A passing failure is tried again a few times; a target that is gone or
    // full cannot take it now, and the notify thread must never wait on it.
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
        int result;
        if (threadId != 0) {
            result = PostThreadMessage(threadId, message, wParam, lParam);
        } else if (window) {
            try {
                result = window->Post(message, wParam, lParam);
            } catch (...) {
                result = kLiveTargetGone;
            }
        } else {
            return 0;
        }
        if (result == kLivePosted) return 1;
        if (result != kLiveTryAgain) return 0;
        // Runs after each passing failure, the last included, so five of them cost about 5 ms or
        // somewhat more before the message is dropped.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

void CBVLib::OnStreamNotify(Live5NotifyInfo* info) {
    if (info == nullptr) return;
    unsigned message;
    if (info->kind == 1) {
        message = WM_LIVE_CONNECTION;
    } else if (info->kind == 2) {
        message = WM_LIVE_CLOSED;
    } else {
        return;
    }
    // Connect passed the channel number as the session index, so it serves both to find the record
    // and as wParam.
    PostChannelMessage(info->sessionIndex, message, static_cast<std::uintptr_t>(info->sessionIndex),
                       StatusOf(info->value));
}

void CBVLib::OnStreamData(Live5FrameInfo* info) {
    if (info == nullptr) return;
    Channel* channel = ChannelAt(info->sessionIndex);
    if (channel == nullptr) return;
    try {
        // Kind 100 carries media: subKind 1 is a frame to deliver, 2 a description to keep. Kinds
        // 101, 102 and 104 are text and reach the receiver as codecs 204, 202 and 205.
        switch (info->recordKind) {
            case 100:
                if (info->mediaRecord == nullptr) return;
                if (info->subKind == 1) {
                    DeliverMedia(*channel, *info);
                } else if (info->subKind == 2) {
                    StoreDescription(*channel, *static_cast<const Live5MediaDescription*>(info->mediaRecord));
                }
                return;
            case 101:
                return DeliverText(*channel, *info, 204);
            case 102:
                return DeliverText(*channel, *info, 202);
            case 104:
                return DeliverText(*channel, *info, 205);
            default:
                return;
        }
    } catch (...) {
        // A failing receiver loses this frame only.
    }
}

void CBVLib::StampTimes(LiveFrameInfo& frame, const Live5FrameInfo& info) {
    frame.channel = info.sessionIndex;
    frame.data = info.data;
    frame.length = info.length;
    frame.captureSeconds = info.receiveTime.time;
    frame.captureSeconds32 = static_cast<int32_t>(info.receiveTime.time);
    // Packs two 16-bit values. With 250 ms and a zone of -540 minutes the halves are 0x00FA and
    // 0xFDE4, giving 0xFDE400FA; a reader must take the upper half as signed.
    frame.captureMilliseconds =
        static_cast<int32_t>(uint32_t{info.receiveTime.millitm} |
                             (uint32_t{static_cast<uint16_t>(info.receiveTime.timezone)} << 16));
    frame.tickCount = TickCount();
    frame.time = static_cast<int32_t>(std::time(nullptr));
}

void CBVLib::Call(Channel& channel) {
    // Loaded once, so the null check and the call below use the same pointer even if Connect
    // stores another in between.
    _IStreamReceiver* receiver = channel.receiver.load();
    if (receiver == nullptr) return;
    uint64_t key = channel.streamKey.load();
    std::memcpy(channel.frame.streamKey, &key, sizeof key);
    receiver->OnStreamFrame(&channel.frame);
}

// Translates Kestrow's codec numbers into Marlock's and sets the media kind. GetMediaInfo repeats
// the codec mapping, so a change here belongs there too.
void CBVLib::DeliverMedia(Channel& channel, const Live5FrameInfo& info) {
    const auto& media = *static_cast<const Live5MediaFrame*>(info.mediaRecord);
    LiveFrameInfo& frame = channel.frame;
    switch (media.codec) {
        case 0:
            frame.codec = 3;
            frame.mediaKind = 0;
            break;
        case 1:
            frame.codec = 0;
            frame.mediaKind = 0;
            break;
        case 2:
            frame.codec = 1;
            frame.mediaKind = 0;
            break;
        case 3:
            frame.codec = 2;
            frame.mediaKind = 1;
            break;
        case 4:
        case 5:
            frame.codec = media.codec;
            frame.mediaKind = 1;
            break;
        case 6: {
            int codec = G726Codec(media.bitValue);
            if (codec >= 0) frame.codec = codec;
            frame.mediaKind = 1;
            break;
        }
        case 7: {
            frame.codec = 10;
            frame.mediaKind = 1;
            std::lock_guard<std::mutex> guard(channel.mediaLock);
            // Null with length 0 until a description with configuration bytes has been stored for
            // the audio stream.
            frame.codecConfig = channel.audio.length > 0 ? channel.audio.config.data() : nullptr;
            frame.codecConfigLength = channel.audio.length;
            break;
        }
        case 10:
            frame.codec = 203;
            frame.mediaKind = 2;
            break;
        default:
            // No consumer decodes it; a stale codec number would send it to the wrong decoder.
            frame.codec = -1;
            frame.mediaKind = 2;
            break;
    }
    StampTimes(frame, info);
    frame.width = media.width;
    frame.height = media.height;
    frame.rateValue = media.rateValue;
    frame.bitValue = media.bitValue;
    frame.frameType = FrameTypeOf(media.frameType);
    // Comes after the switch because it overrides the kind chosen by codec. It tests Kestrow's
    // types 3 to 5, which the receiver sees as 14, 15 and 13.
    if (media.frameType >= 3 && media.frameType <= 5) frame.mediaKind = 2;
    Call(channel);
}

void CBVLib::StoreDescription(Channel& channel, const Live5MediaDescription& description) {
    if (description.mediaType != 0 && description.mediaType != 1) return;
    std::lock_guard<std::mutex> guard(channel.mediaLock);
    Description& cached = description.mediaType == 0 ? channel.video : channel.audio;
    cached.codec = description.codec;
    cached.first = description.firstValue;
    cached.second = description.secondValue;
    // A description without configuration bytes updates the three numbers and keeps the bytes and
    // length stored before.
    if (description.config != nullptr && description.configLength > 0) {
        size_t n = static_cast<size_t>(description.configLength);
        // Makes room for the closing zero as well, so push_back does not reallocate. With a
        // capacity of 96, a 95-byte configuration fits and a 96-byte one asks for 128.
        if (cached.config.capacity() < n + 1) cached.config.reserve(n + 32);
        // A zero byte after the bytes, for readers that take them as text.
        cached.config.assign(description.config, description.config + n);
        cached.config.push_back(0);
        // Leaves out the closing zero: a 2-byte configuration fills 3 bytes of the vector but
        // reports 2.
        cached.length = description.configLength;
    }
}

// Writes the codec and the stamped fields; size, rates and media kind still hold the previous
// delivery's values, so a receiver has to recognise text by its codec.
void CBVLib::DeliverText(Channel& channel, const Live5FrameInfo& info, int codec) {
    channel.frame.codec = codec;
    StampTimes(channel.frame, info);
    Call(channel);
}

// Succeeds for a valid channel even before a description has arrived; the values are then 0 and
// the configuration null.
int CBVLib::GetMediaInfo(int channel, int media, LiveMediaInfo* out) {
    Channel* record = ChannelAt(channel);
    if (record == nullptr || out == nullptr || (media != 0 && media != 1)) return 0;
    std::lock_guard<std::mutex> guard(record->mediaLock);
    const Description& cached = media == 0 ? record->video : record->audio;
    out->firstValue = cached.first;
    out->secondValue = cached.second;
    out->config = cached.length > 0 ? cached.config.data() : nullptr;
    out->configLength = cached.length;
    int codec = -1;
    switch (cached.codec) {
        case 0:
            codec = 3;
            break;
        case 1:
            codec = 0;
            break;
        case 2:
            codec = 1;
            break;
        case 3:
            codec = 2;
            break;
        case 4:
        case 5:
            codec = cached.codec;
            break;
        case 6:
            // For G.726 the second value is read as the bit rate, so 32000 gives codec 8.
            codec = G726Codec(cached.second);
            break;
        case 7:
            codec = 10;
            break;
        default:
            break;
    }
    // With no known codec the caller's field stays as it was, so a caller that needs to notice
    // this should preset it.
    if (codec >= 0) out->codec = codec;
    return 1;
}

}  // namespace Marlock
