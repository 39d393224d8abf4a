#pragma once
// The viewer window: one device's streams in a list, a transport choice for
// ONVIF streams, Play/Stop, and the live view above them. Modeless; it
// deletes itself when closed.

#include <memory>
#include <string>
#include <vector>

#include "app/devices/model_list_db.h"
#include "platform/ui/dialog.h"
#include "viewer/live_view.h"
#include "viewer/stream_lists.h"

class COnvifManage;

namespace viewer {

// How the streams are found.
enum QuickViewMode : int {
    kQuickViewConfig = 1,          // the device's "/config.txt" and the model database
    kQuickViewOnvif = 0x10000000,  // the device's ONVIF media profiles
    kQuickViewUriList = -1,        // the caller's list
};

bool IsQuickViewMode(int mode);

struct QuickViewSettings {
    std::string address;  // "http(s)://host:port/config.txt", or an ONVIF device service address
    std::string user;
    std::string password;
    int mode = kQuickViewConfig;
    std::wstring modelListFile;
    ProxySettings proxy;
    std::vector<std::string> givenUris;  // kQuickViewUriList
};

class QuickViewer : public ui::Dialog {
    Q_OBJECT
public:
    enum ControlId { kIdStreams = 1000, kIdPlayStop = 1001, kIdVideoArea = 1002, kIdTransport = 1003 };

    QuickViewer(QuickViewSettings settings, const LiveApi& live = MarlockLive(),
                SecondsClock clock = MonotonicSeconds);
    ~QuickViewer() override;

    const std::vector<StreamChoice>& Streams() const { return streams_; }
    LiveView* View() const { return view_; }
    bool Playing() const { return playing_; }
    const std::string& Address() const { return settings_.address; }
    // The streams are listed, or finding them has failed or was given up.
    bool StreamsSought() const { return sought_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadConfigStreams();
    void OpenOnvif();
    void LoadOnvifStreams();
    void ShowStreams(std::vector<StreamChoice> streams);
    void ConnectSelected();
    void OnPlayStop();
    void OnStreamEnd(StreamEnd end);
    void StopShowing(StreamEnd why);
    void OnListingFailed();
    void ShowOnvifError(int code);
    void FollowSize();

    QuickViewSettings settings_;
    const LiveApi& live_;
    SecondsClock clock_;
    std::string deviceHost_;  // of the address given, for aiming ONVIF stream addresses
    std::unique_ptr<COnvifManage> onvif_;
    std::shared_ptr<const devices::ModelListDB> models_;
    void* handle_ = nullptr;
    LiveView* view_ = nullptr;
    bool playing_ = true;
    bool sought_ = false;
    std::vector<StreamChoice> streams_;
    // The size and control places the window was shown with; resizing moves from there.
    QSize baseSize_;
    std::vector<std::pair<QWidget*, QRect>> basePlaces_;
};

}  // namespace viewer
