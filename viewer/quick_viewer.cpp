/*
 * Runs the viewer window: finds the streams, lists them and plays the chosen one in a LiveView.
 * Whatever the mode, found streams go through ShowStreams, which fills the list and connects the
 * first entry. Given addresses are listed at once in OnInitDialog; the device modes ask the device
 * later from the event loop, and a config reply can lead on to ONVIF. playing_ decides whether a
 * selection connects, and StopShowing is the common end for failed connects, stopped streams and
 * empty lists.
 */
#include "viewer/quick_viewer.h"

#include <QComboBox>
#include <QPushButton>
#include <QResizeEvent>

#include "app/devices/model_list_path.h"
#include "common/http_request.h"
#include "common/text.h"
#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/prompts.h"
#include "viewer/config_text.h"
#include "viewer/onvif_streams.h"
#include "viewer/shared_models.h"
#include "viewer/url_split.h"

namespace viewer {

namespace {

constexpr uint32_t kConfigTimeoutMs = 5000;
constexpr int kOnvifTimeoutSeconds = 10;
constexpr const char* kCaption = "Viewer";

// Rectangles are left, top, width and height in dialog units, which MapDialogRect turns into
// pixels. The video and the button both end at 218 (7 + 211 and 168 + 50), 7 short of the width of
// 225.
ui::DialogTemplate ViewerTemplate() {
    using ui::Ctl;
    ui::DialogTemplate t;
    t.id = 1000;
    t.caption = kCaption;
    t.cx = 225;
    t.cy = 180;
    t.style = ui::kResizable;
    t.controls = {
        {QuickViewer::kIdVideoArea, Ctl::Static, {}, {7, 7, 211, 149}, ui::kHidden},
        {QuickViewer::kIdTransport, Ctl::Combo, {}, {7, 161, 50, 12}},
        {QuickViewer::kIdStreams, Ctl::Combo, {}, {61, 161, 103, 12}},
        {QuickViewer::kIdPlayStop, Ctl::Button, "Stop", {168, 160, 50, 14}},
    };
    return t;
}

QString Text(const std::string& narrow) {
    return QString::fromStdWString(common::AnsiToWide(narrow));
}

}  // namespace

bool IsQuickViewMode(int mode) {
    return mode == kQuickViewConfig || mode == kQuickViewOnvif || mode == kQuickViewUriList;
}

QuickViewer::QuickViewer(QuickViewSettings settings, const LiveApi& live, SecondsClock clock)
    : ui::Dialog(ViewerTemplate()),
      settings_(std::move(settings)),
      live_(live),
      clock_(std::move(clock)),
      onvif_(std::make_unique<COnvifManage>(kOnvifTimeoutSeconds)) {
    UrlParts parts;
    SplitUrl(settings_.address, parts);
    // Comes from the address the window was opened with; it does not follow when LoadConfigStreams
    // puts an ONVIF address into settings_.address.
    deviceHost_ = parts.host;
    handle_ = live_.initialize(2, 1);
    // The device's answers are awaited while the window paints; its close gives them up.
    onvif_->SetExchangeWait(ui::LiveWaiter(this));
    Bind(kIdPlayStop, ui::kClicked, [this] { OnPlayStop(); });
    Bind(kIdStreams, ui::kSelChange, [this] { ConnectSelected(); });
    Bind(kIdTransport, ui::kSelChange, [this] { LoadOnvifStreams(); });
}

QuickViewer::~QuickViewer() {
    // The order matters: Shutdown disconnects through the handle and joins the worker, so it has
    // to come before destroy. The view is a child widget that Qt deletes later, and Shutdown has
    // by then cleared its copy of the handle, so its own destructor does not use the destroyed
    // one.
    if (view_ != nullptr) view_->Shutdown();
    if (handle_ != nullptr) live_.destroy(handle_);
    onvif_.reset();
}

bool QuickViewer::OnInitDialog() {
    view_ = new LiveView(this, live_, clock_);
    // Set before anything connects, so that the end of the first stream is heard too.
    view_->SetStreamEndObserver([this](StreamEnd end) { OnStreamEnd(end); });
    // The hidden video area is only a placeholder whose rectangle places the view. It is looked up
    // by position, so it has to stay the first control in the template.
    view_->setGeometry(MapDialogRect(ViewerTemplate().controls[0].rect));
    view_->show();
    // The transport choice serves ONVIF only; LoadConfigStreams enables it again when the reply
    // points there.
    if (settings_.mode == kQuickViewConfig) EnableDlgItem(kIdTransport, false);
    if (settings_.mode != kQuickViewConfig && settings_.mode != kQuickViewOnvif) {
        ShowStreams(ListGivenStreams(settings_.givenUris));
        sought_ = true;
        return true;
    }
    // The device is asked once the window shows, so it can be watched and closed meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Nothing unwinds into the event loop, as nothing unwinds out of the exports.
            try {
                if (settings_.mode == kQuickViewConfig)
                    LoadConfigStreams();
                else
                    OpenOnvif();
            } catch (...) {
            }
            // However the finding ended (a failed request, an unreadable reply, an exception),
            // a window with nothing listed says so, unless it is closing.
            try {
                // Runs after a good listing too, but OnListingFailed acts only while streams_ is
                // empty.
                if (!ui::WaitGivenUp(this)) OnListingFailed();
            } catch (...) {
            }
            // Set on both paths once the search for streams has ended, whether it found any or
            // not.
            sought_ = true;
        },
        Qt::QueuedConnection);
    return true;
}

void QuickViewer::LoadConfigStreams() {
    models_ = SharedModelList(devices::FindModelList(common::WideToAnsi(settings_.modelListFile)));
    UrlParts device;
    SplitUrl(settings_.address, device);
    // Nothing to ask without a host; the list stays empty, and the queued call in OnInitDialog
    // then shows the notice for no stream.
    if (device.host.empty()) return;
    setWindowTitle(Text(device.host));
    common::CHTTPRequest request;
    request.SetBodyLimit(common::CHTTPRequest::kMaxConfigText);
    const ProxySettings& proxy = settings_.proxy;
    if (!proxy.host.empty())
        request.SetProxy(proxy.host.c_str(), static_cast<uint16_t>(proxy.port), proxy.user.c_str(),
                         proxy.password.c_str());
    const auto read = [&] {
        return request.ExecuteRequest("/config.txt", nullptr, device.host.c_str(), device.port, 0,
                                      common::CHTTPRequest::kGet, settings_.user.c_str(),
                                      settings_.password.c_str(), device.secure, kConfigTimeoutMs);
    };
    if (!ui::WaitLiveFor(this, read, 0)) return;
    const std::string body(request.Body().Text(), request.Body().Length());
    ConfigListing listing = ListConfigStreams(ConfigText(body), *models_, device.host, device.port);
    if (listing.onvif) {
        // OpenOnvif reads the address from settings_, so the one found in the reply has to be
        // stored before the call.
        settings_.address = listing.onvifAddress;
        EnableDlgItem(kIdTransport, true);
        OpenOnvif();
        return;
    }
    ShowStreams(std::move(listing.streams));
}

void QuickViewer::OpenOnvif() {
    const ProxySettings& proxy = settings_.proxy;
    onvif_->Open(settings_.address.c_str(), settings_.user.c_str(), settings_.password.c_str(),
                 proxy.host.c_str(), static_cast<unsigned short>(proxy.port), proxy.user.c_str(),
                 proxy.password.c_str());
    setWindowTitle(Text(settings_.address));
    // The profiles are not used here. The call finds out whether the device answers before
    // transports are offered; on failure the user sees the error and the transport list is not
    // filled. ListOnvifStreams asks for the profiles again.
    _trt__GetProfilesResponse* profiles = nullptr;
    if (int code = onvif_->GetProfiles(profiles); code != 0) {
        ShowOnvifError(code);
        return;
    }
    auto* transport = Item<QComboBox>(kIdTransport);
    transport->clear();
    // Each row carries its protocol number as item data, which LoadOnvifStreams reads back; HTTP
    // is the one selected at the start.
    ui::AddString(transport, "UDP", tt__TransportProtocol__UDP);
    ui::AddString(transport, "TCP", tt__TransportProtocol__TCP);
    const int http = ui::AddString(transport, "HTTP", tt__TransportProtocol__HTTP);
    ui::SetCurSel(transport, http);
    LoadOnvifStreams();
}

void QuickViewer::LoadOnvifStreams() {
    auto* transport = Item<QComboBox>(kIdTransport);
    const int protocol = static_cast<int>(ui::GetItemData(transport, ui::GetCurSel(transport)));
    if (protocol < 0) return;
    std::vector<StreamChoice> streams;
    // Filled into a local list, so after a failure streams_ and the box on screen still match and
    // a stream that plays goes on.
    if (!ListOnvifStreams(
            *onvif_, protocol, deviceHost_, [this](int code) { ShowOnvifError(code); }, streams)) {
        OnListingFailed();
        return;
    }
    ShowStreams(std::move(streams));
}

void QuickViewer::ShowStreams(std::vector<StreamChoice> streams) {
    streams_ = std::move(streams);
    auto* list = Item<QComboBox>(kIdStreams);
    list->clear();
    // Row i of the box has to stay entry i of streams_, because ConnectSelected uses the row as
    // the index.
    for (size_t i = 0; i < streams_.size(); ++i)
        ui::AddString(list, Text(streams_[i].text), static_cast<int64_t>(i));
    if (streams_.empty()) return StopShowing(StreamEnd::kNoStream);
    ui::SetCurSel(list, 0);
    ConnectSelected();
}

// A listing that failed leaves the list as it was; with nothing in it, nothing plays.
void QuickViewer::OnListingFailed() {
    if (streams_.empty()) StopShowing(StreamEnd::kNoStream);
}

void QuickViewer::ConnectSelected() {
    const int row = ui::GetCurSel(Item<QComboBox>(kIdStreams));
    // While stopped, a new selection only stays in the box; OnPlayStop connects it when Play is
    // pressed.
    if (!playing_) return;
    if (row < 0 || static_cast<size_t>(row) >= streams_.size()) return StopShowing(StreamEnd::kNoStream);
    const StreamChoice& stream = streams_[static_cast<size_t>(row)];
    // Takes away the line that told why the previous stream ended.
    view_->SetNotice({});
    // 0 means refused at once, with no message to follow, so the failure is reported here. Later
    // failures arrive through the view's stream end observer.
    if (view_->Connect(handle_, stream.uri, settings_.user, settings_.password, stream.transport,
                       settings_.proxy) == 0)
        OnStreamEnd(StreamEnd::kFailed);
}

void QuickViewer::OnPlayStop() {
    // Flipped before the disconnect, so that OnStreamEnd ignores a closing message the disconnect
    // may cause. The last picture then stays without a notice.
    playing_ = !playing_;
    if (!playing_) {
        live_.disconnect(handle_, 0);
        SetDlgItemText(kIdPlayStop, "Play");
        return;
    }
    SetDlgItemText(kIdPlayStop, "Stop");
    ConnectSelected();
}

// A stopped stream stays stopped: the last picture keeps still under a line
// that says why, and Play starts it again.
void QuickViewer::OnStreamEnd(StreamEnd end) {
    // A message that comes after a stop changes nothing, so the notice keeps the reason that was
    // shown first.
    if (!playing_) return;
    StopShowing(end);
}

// Whatever stops the window: the button offers Play and the picture says why.
// A stream that could not be opened, or none at all, has no picture of its
// own: the last one, of another stream, goes.
void QuickViewer::StopShowing(StreamEnd why) {
    playing_ = false;
    SetDlgItemText(kIdPlayStop, "Play");
    if (why == StreamEnd::kFailed || why == StreamEnd::kNoStream) view_->ClearPicture();
    view_->SetNotice(StreamEndText(why));
}

void QuickViewer::ShowOnvifError(int code) {
    ui::TaskDialogRequest request;
    request.owner = this;
    request.title = kCaption;
    request.mainInstruction = QString::fromUtf8(COnvifManage::ErrorText(code));
    request.content = QString::fromUtf8(onvif_->GetLastErrorText());
    request.type = ui::kMbIconError;
    ui::TaskDialog(request);
}

void QuickViewer::showEvent(QShowEvent* event) {
    ui::Dialog::showEvent(event);
    // The layout is recorded at the first show only. Until then baseSize_ is empty and FollowSize
    // leaves the controls alone, so earlier resize events do no harm.
    if (!baseSize_.isEmpty()) return;
    baseSize_ = size();
    for (int id : {kIdTransport, kIdStreams, kIdPlayStop})
        if (QWidget* control = GetDlgItem(id)) basePlaces_.emplace_back(control, control->geometry());
    basePlaces_.emplace_back(view_, view_->geometry());
}

void QuickViewer::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    FollowSize();
}

// The video stretches both ways; the transport choice keeps to the bottom
// left, the stream list stretches along the bottom, the button keeps to the
// bottom right.
void QuickViewer::FollowSize() {
    if (baseSize_.isEmpty()) return;
    const int dx = width() - baseSize_.width();
    const int dy = height() - baseSize_.height();
    // Places are worked out from the recorded layout, not the current one, so repeated resizing
    // adds up no errors. If a 400x300 window grows to 500x350, dx is 100 and dy is 50: the view
    // gains both, the stream list moves down 50 and widens by 100, and the button moves by both.
    for (const auto& [control, base] : basePlaces_) {
        QRect place = base;
        const int id = ui::ControlId(control);
        if (control == view_) {
            // A window smaller than at the first show makes dx or dy negative; the size stops at 0
            // and comes back when the window grows.
            place.setSize(QSize(std::max(0, base.width() + dx), std::max(0, base.height() + dy)));
        } else if (id == kIdTransport) {
            place.translate(0, dy);
        } else if (id == kIdStreams) {
            place.translate(0, dy);
            place.setWidth(std::max(0, base.width() + dx));
        } else {
            place.translate(dx, dy);
        }
        control->setGeometry(place);
    }
}

}  // namespace viewer
