#pragma once
// The live picture of a setup page: every page with a preview owns one
// LivePreview and calls it from its own OnInitDialog, LoadSetup, ShowSetup and
// HideSetup. It lays a stream manager over the page's control 2002, binds the
// page's stream key to slot 0, connects the channel each time the page is
// shown (after the page's load, or during it: ShowWhileLoading) and
// disconnects it each time it is hidden; destroying it disconnects, resets and
// deletes the manager.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "plugin/video/stream_mgr.h"
#include "streaming/marlock/marlock.h"

namespace setup {

class CSetupInterface;

// What differs between the pages with a preview.
struct PreviewStyle {
    enum class Connect { kEx, kEx2 };
    Connect connect = Connect::kEx2;
    int option = 0;           // the record's option word with "Ex2" ("Ex" always sends 1)
    int menuSet = 1;          // the preview's right-click menu (0: none)
    bool resetAtLoad = true;  // a load blanks the slot until the next key frame
    bool motionPage = false;  // a second connection brings the event text
    int channel = 1;
    int stream = 1;  // the Ostrel dome pages use stream 0
};

// The Live_ calls of the previews; tests put a recording double in their place.
struct LiveCalls {
    int (*connectEx)(void* handle, const LiveConnectInfo* info) = &Live_ConnectEx;
    int (*connectEx2)(void* handle, const LiveConnectInfo* info) = &Live_ConnectEx2;
    void (*disconnect)(void* handle, int channel) = &Live_Disconnect;
    std::chrono::steady_clock::time_point (*now)() = &std::chrono::steady_clock::now;
};
// Null restores the library's own calls.
void SetLiveCalls(const LiveCalls* calls);
// Live_Disconnect through the calls in place (the window's close-down uses it too).
void DisconnectLiveChannel(void* handle, int channel);
// Live_ConnectEx2 through the calls in place, for pages that connect a picture of their own.
int ConnectLiveChannelEx2(void* handle, const LiveConnectInfo* info);

class LivePreview {
public:
    static constexpr int kIdPreviewArea = 2002;
    static constexpr int kConnectAttempts = 5;
    // No attempt starts once this much has passed since the channel's first:
    // each attempt may wait out the library's connect or reply time-out.
    static constexpr std::chrono::seconds kConnectBudget{30};

    LivePreview(CSetupInterface& page, PreviewStyle style);
    ~LivePreview();
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // Before Create: the channel and stream a page was given after its construction.
    void SetChannelStream(int channel, int stream) {
        style_.channel = channel;
        style_.stream = stream;
    }
    // OnInitDialog, after the page's own controls. prepare, when given, sees the
    // manager before its first size message (an editing page names itself there).
    void Create(const std::function<void(preview::CStreamMgr&)>& prepare = {});
    // LoadSetup, where the page's load says. The first load of a ShowWhileLoading keeps the slot.
    void ResetAtLoad();
    // ShowSetup, with the result of the base ShowSetup; returns the page's result.
    int Show(int baseResult);
    // ShowSetup of a page whose load reads the device: the picture's connect starts first and runs
    // while showPage (the base ShowSetup: place and load) waits for those reads, so the first
    // picture does not wait for them. The slot is blanked before the connect, so all it shows is
    // this showing's, and the showing's first load draws over the picture instead of blanking it.
    // Returns showPage's result; a 0 disconnects again.
    int ShowWhileLoading(const std::function<int()>& showPage);
    // HideSetup, after the base HideSetup.
    void Hide();

    // What the last connect of the picture's channel gave (1: connected or, with option 1, under way).
    int LastConnectResult() const { return lastConnectResult_; }
    preview::CStreamMgr* Manager() const { return manager_.get(); }
    const uint8_t* Key() const { return key_; }
    const PreviewStyle& Style() const { return style_; }

private:
    struct PictureRecord;
    // The picture's record for this showing; the proxy block only with Ex2.
    void FillRecord(PictureRecord& record) const;
    void PrepareSlot();
    int Connect(LiveConnectInfo& info) const;
    // The motion page's event stream, after the picture.
    void ConnectEvents(PictureRecord& record) const;
    void Disconnect();
    void Destroy();

    CSetupInterface& page_;
    PreviewStyle style_;
    std::unique_ptr<preview::CStreamMgr> manager_;
    uint8_t key_[24];
    int lastConnectResult_ = 0;
    bool loadKeepsSlot_ = false;  // within ShowWhileLoading, until its first ResetAtLoad
};

}  // namespace setup
