#include "plugin/framework/live_preview.h"

#include <QVBoxLayout>

#include <cstring>
#include <string>

#include "live_window/live_window_target.h"
#include "platform/net/cancel.h"
#include "platform/ui/live_wait.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"

namespace setup {
namespace {

const LiveCalls kLibraryCalls;
const LiveCalls* liveCalls = &kLibraryCalls;

// The narrow texts of one connect record, alive during the call.
struct RecordTexts {
    std::string url, user, password, proxyHost, proxyUser, proxyPassword;
};

}  // namespace

void SetLiveCalls(const LiveCalls* calls) {
    liveCalls = calls != nullptr ? calls : &kLibraryCalls;
}

void DisconnectLiveChannel(void* handle, int channel) {
    liveCalls->disconnect(handle, channel);
}

int ConnectLiveChannelEx2(void* handle, const LiveConnectInfo* info) {
    return liveCalls->connectEx2(handle, info);
}

LivePreview::LivePreview(CSetupInterface& page, PreviewStyle style) : page_(page), style_(style) {
    std::memset(key_, '0', sizeof key_);
}

LivePreview::~LivePreview() {
    Destroy();
}

void LivePreview::Create(const std::function<void(preview::CStreamMgr&)>& prepare) {
    if (manager_) return;
    // The picture lives inside its frame and fills it, wherever the page's layout or scrolling puts the
    // frame and whatever size it is given later.
    QWidget* placeholder = page_.GetDlgItem(kIdPreviewArea);
    QWidget* host = placeholder ? placeholder : &page_;
    const QRect area = placeholder ? placeholder->contentsRect() : QRect();
    manager_ = std::make_unique<preview::CStreamMgr>(nullptr, &page_.Owner()->WorkerPool());
    manager_->Create(1, preview::kWsChild | preview::kWsVisible, area.left(), area.top(),
                     area.left() + area.width(), area.top() + area.height(), nullptr, host);
    if (QWidget* window = manager_->Window(); window && placeholder) {
        auto* fill = qobject_cast<QBoxLayout*>(placeholder->layout());
        if (!placeholder->layout()) {
            fill = new QVBoxLayout(placeholder);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        if (fill) fill->addWidget(window);
    }
    preview::FrameDispatcher& dispatcher = manager_->Dispatcher();
    dispatcher.SetLayout(0);
    dispatcher.SetViewSize(area.width(), area.height());
    manager_->SetMenuMode(style_.menuSet);
    if (prepare) prepare(*manager_);
    if (style_.motionPage) dispatcher.SetRegionOverlay(style_.channel - 1, 1, 16);
    if (QWidget* window = manager_->Window())
        if (auto* wnd = dynamic_cast<ui::WndBase*>(window))
            wnd->SendMessage(preview::CStreamMgr::kSizeMessage, preview::CStreamMgr::kSizeRestored,
                             preview::CStreamMgr::PackSize(area.width(), area.height()));
    key_[6] = static_cast<uint8_t>(style_.channel);
    key_[7] = static_cast<uint8_t>(style_.stream);
    dispatcher.BindStreamKey(style_.channel - 1, 0, key_);
}

void LivePreview::ResetAtLoad() {
    if (manager_ && style_.resetAtLoad) manager_->Dispatcher().ResetSlot(style_.channel - 1, 1);
}

int LivePreview::Show(int baseResult) {
    const bool ex = style_.connect == PreviewStyle::Connect::kEx;
    if (baseResult == 0 || !manager_) return ex ? 1 : baseResult;
    const DeviceConnection& connection = page_.Owner()->Connection();
    RecordTexts texts;
    texts.user = connection.user.toStdString();
    texts.password = connection.password.toStdString();
    texts.url = QStringLiteral("%1/%2/stream%3")
                    .arg(connection.host)
                    .arg(style_.channel)
                    .arg(style_.stream)
                    .toStdString();
    livewindow::LiveWindowTarget window(page_.Handle());

    LiveConnectInfo info{};
    info.channel = style_.channel - 1;
    info.url = texts.url.c_str();
    info.port = connection.secondPort;
    info.streamType = 3;
    info.receiver = manager_.get();
    info.user = texts.user.c_str();
    info.password = texts.password.c_str();
    info.overlappedConnect = ex ? 1 : style_.option;
    info.window = &window;
    info.threadId = 0;
    std::memcpy(info.streamKey, key_, sizeof info.streamKey);

    preview::FrameDispatcher& dispatcher = manager_->Dispatcher();
    dispatcher.SetSlotOptions(0, 1, 1);
    // However its frame is shaped, the picture keeps its proportions between black bars.
    dispatcher.SetAspectMode(0, 1);

    if (ex) {
        // Overlapped, but the names are looked up before the call returns.
        void* session = page_.Owner()->LiveSession();
        lastConnectResult_ = ui::WaitLiveFor(
            &page_, [&] { return liveCalls->connectEx(session, &info); }, 0);
        return 1;
    }
    if (!connection.proxyHost.isEmpty()) {
        texts.proxyHost = connection.proxyHost.toStdString();
        texts.proxyUser = connection.proxyUser.toStdString();
        texts.proxyPassword = connection.proxyPassword.toStdString();
        info.proxyHost = texts.proxyHost.c_str();
        info.proxyPort = connection.proxyPort;
        info.proxyUser = texts.proxyUser.c_str();
        info.proxyPassword = texts.proxyPassword.c_str();
    }
    lastConnectResult_ = Connect(info);
    if (style_.motionPage) {
        if (preview::ChannelSlot* slot = dispatcher.GetSlot(static_cast<unsigned>(style_.channel - 1))) {
            slot->eventChannel = style_.channel;
            slot->eventStream = style_.stream;
        }
        texts.url = QStringLiteral("%1/stream/event_stream.php?ch=%2&strm=%3&motion=1")
                        .arg(connection.host)
                        .arg(style_.channel)
                        .arg(style_.stream)
                        .toStdString();
        info.channel = style_.channel;
        info.url = texts.url.c_str();
        info.port = connection.httpPort;
        info.streamType = 5;
        info.window = nullptr;
        Connect(info);
    }
    return baseResult;
}

int LivePreview::Connect(LiveConnectInfo& info) const {
    void* session = page_.Owner()->LiveSession();
    const int channel = info.channel;
    // Each attempt may wait out the stream library's time-outs: the window paints meanwhile.
    // Its sockets are the library's own, so a close ends the attempt by disconnecting the
    // channel, and no further attempt starts.
    int result = 0;
    const bool ran = ui::WaitLive(
        &page_,
        [&] {
            const auto first = liveCalls->now();
            for (int attempt = 0; attempt < kConnectAttempts && result != 1; ++attempt) {
                if (platform::net::CancelRequested()) break;
                if (attempt > 0 && liveCalls->now() - first >= kConnectBudget) break;
                result = liveCalls->connectEx2(session, &info);
            }
        },
        [session, channel] { liveCalls->disconnect(session, channel); });
    return ran ? result : 0;
}

void LivePreview::Hide() {
    // Disconnected first, so no frame arrives between the reset and the disconnect.
    Disconnect();
    if (manager_) manager_->ResetStream();
}

void LivePreview::Disconnect() {
    void* session = page_.Owner()->LiveSession();
    liveCalls->disconnect(session, style_.channel - 1);
    if (style_.motionPage) liveCalls->disconnect(session, style_.channel);
}

void LivePreview::Destroy() {
    if (!manager_) return;
    // Every channel that delivers into the manager ends before it goes.
    Disconnect();
    manager_->ResetStream();
    delete manager_->Window();
    manager_.reset();
}

}  // namespace setup
