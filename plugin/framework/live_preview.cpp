/*
 * Builds a connect record from the page's style and its owner's connection settings, and connects
 * the picture through one replaceable table of library calls. Show connects once the page is up,
 * while ShowWhileLoading connects on a thread of its own and joins it after the page's load; with
 * Ex2 both go through ConnectAttempts and then start the motion page's event stream. The record
 * lives on the stack of the showing call, so that thread must end before the call returns. Create
 * comes first: without a manager nothing is connected. Hide and Destroy disconnect before they
 * reset the stream.
 */
#include "plugin/framework/live_preview.h"

#include <QVBoxLayout>

#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "live_window/live_window_target.h"
#include "platform/net/cancel.h"
#include "platform/ui/live_wait.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"

namespace setup {
namespace {

const LiveCalls kLibraryCalls;
const LiveCalls* liveCalls = &kLibraryCalls;

// Up to kConnectAttempts within kConnectBudget, until one connects or the request is given up.
int ConnectAttempts(void* session, LiveConnectInfo& info) {
    const auto first = liveCalls->now();
    int result = 0;
    for (int attempt = 0; attempt < LivePreview::kConnectAttempts && result != 1; ++attempt) {
        if (platform::net::CancelRequested()) break;
        // The first attempt ignores the budget, and a running attempt is not cut short by it. If
        // each failing attempt takes 12 seconds, they start at 0, 12 and 24; a fourth would start
        // at 36, past the 30, so the loop ends with the third's result. A request cancelled before
        // the first attempt gives 0.
        if (attempt > 0 && liveCalls->now() - first >= LivePreview::kConnectBudget) break;
        result = liveCalls->connectEx2(session, &info);
    }
    return result;
}

}  // namespace

// Keeps the pointer and not a copy, so the table must outlive its use here. Connecting threads
// read it without a lock: change it only while no connect runs.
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
    // Fills the key with the character '0', not with zero bytes; Create later overwrites bytes 6
    // and 7.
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
    // Without the frame control the page itself is the host and the area is empty, so the picture
    // starts at size 0 by 0.
    QWidget* host = placeholder ? placeholder : &page_;
    const QRect area = placeholder ? placeholder->contentsRect() : QRect();
    manager_ = std::make_unique<preview::CStreamMgr>(nullptr, &page_.Owner()->WorkerPool());
    // The right and bottom edges are left plus width and top plus height: a frame 320 wide from 0
    // passes 320, where QRect::right() would give 319.
    manager_->Create(1, preview::kWsChild | preview::kWsVisible, area.left(), area.top(),
                     area.left() + area.width(), area.top() + area.height(), nullptr, host);
    if (QWidget* window = manager_->Window(); window && placeholder) {
        // A box layout already in the frame is reused. A layout of another kind leaves fill null,
        // and the window is then not added to it.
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
    // Set before the key is bound, since FillRecord copies the same bytes into each connect
    // record. A channel changed after Create would alter the record's address but not this key.
    key_[6] = static_cast<uint8_t>(style_.channel);
    key_[7] = static_cast<uint8_t>(style_.stream);
    dispatcher.BindStreamKey(style_.channel - 1, 0, key_);
}

void LivePreview::ResetAtLoad() {
    // The exchange uses the flag up, so only the first load within ShowWhileLoading spares the
    // slot; a second load in the same showing blanks it as usual.
    if (std::exchange(loadKeepsSlot_, false)) return;
    if (manager_ && style_.resetAtLoad) manager_->Dispatcher().ResetSlot(style_.channel - 1, 1);
}

// The connect record and the texts and window it points to, alive while a connect may read them.
struct LivePreview::PictureRecord {
    struct {
        std::string url, user, password, proxyHost, proxyUser, proxyPassword;
    } texts;
    std::unique_ptr<livewindow::LiveWindowTarget> window;
    LiveConnectInfo info{};
};

void LivePreview::FillRecord(PictureRecord& record) const {
    const DeviceConnection& connection = page_.Owner()->Connection();
    auto& texts = record.texts;
    texts.user = connection.user.toStdString();
    texts.password = connection.password.toStdString();
    // The path carries the channel counted from 1 and the record counts from 0: channel 2 with
    // stream 1 gives "host/2/stream1" and info.channel 1.
    texts.url = QStringLiteral("%1/%2/stream%3")
                    .arg(connection.host)
                    .arg(style_.channel)
                    .arg(style_.stream)
                    .toStdString();
    record.window = std::make_unique<livewindow::LiveWindowTarget>(page_.Handle());

    const bool ex = style_.connect == PreviewStyle::Connect::kEx;
    LiveConnectInfo& info = record.info;
    info.channel = style_.channel - 1;
    // The record borrows these buffers, so a text must not be changed while a connect may still
    // read it.
    info.url = texts.url.c_str();
    info.port = connection.secondPort;
    info.streamType = 3;
    info.receiver = manager_.get();
    info.user = texts.user.c_str();
    info.password = texts.password.c_str();
    info.overlappedConnect = ex ? 1 : style_.option;
    info.window = record.window.get();
    info.threadId = 0;
    std::memcpy(info.streamKey, key_, sizeof info.streamKey);
    if (ex || connection.proxyHost.isEmpty()) return;
    texts.proxyHost = connection.proxyHost.toStdString();
    texts.proxyUser = connection.proxyUser.toStdString();
    texts.proxyPassword = connection.proxyPassword.toStdString();
    info.proxyHost = texts.proxyHost.c_str();
    info.proxyPort = connection.proxyPort;
    info.proxyUser = texts.proxyUser.c_str();
    info.proxyPassword = texts.proxyPassword.c_str();
}

void LivePreview::PrepareSlot() {
    preview::FrameDispatcher& dispatcher = manager_->Dispatcher();
    dispatcher.SetSlotOptions(0, 1, 1);
    // However its frame is shaped, the picture keeps its proportions between black bars.
    dispatcher.SetAspectMode(0, 1);
}

int LivePreview::Show(int baseResult) {
    const bool ex = style_.connect == PreviewStyle::Connect::kEx;
    // An Ex page reports 1 even when the base showing gave 0; an Ex2 page passes the base result
    // on. Neither connects in that case.
    if (baseResult == 0 || !manager_) return ex ? 1 : baseResult;
    PictureRecord record;
    FillRecord(record);
    PrepareSlot();
    if (ex) {
        // Overlapped, but the names are looked up before the call returns.
        void* session = page_.Owner()->LiveSession();
        lastConnectResult_ = ui::WaitLiveFor(
            &page_, [&] { return liveCalls->connectEx(session, &record.info); }, 0);
        return 1;
    }
    lastConnectResult_ = Connect(record.info);
    ConnectEvents(record);
    return baseResult;
}

int LivePreview::ShowWhileLoading(const std::function<int()>& showPage) {
    if (style_.connect == PreviewStyle::Connect::kEx || !manager_) return Show(showPage());
    PictureRecord record;
    FillRecord(record);
    PrepareSlot();
    // Done before the thread starts; a reset after it could wipe frames the new connection had
    // already delivered.
    if (style_.resetAtLoad) manager_->Dispatcher().ResetSlot(style_.channel - 1, 1);
    void* session = page_.Owner()->LiveSession();
    const int channel = record.info.channel;
    auto cancellation = std::make_shared<platform::net::Cancellation>();
    int result = 0;
    std::thread connect([&] {
        // The scope is opened inside the thread because ConnectAttempts asks there whether the
        // request was cancelled.
        const platform::net::CancelScope scope(cancellation);
        result = ConnectAttempts(session, record.info);
    });
    const auto giveUp = [&] {
        // Cancelled before disconnecting, so that the attempt the disconnect ends is not followed
        // by another.
        cancellation->Cancel();
        liveCalls->disconnect(session, channel);
    };
    // However the showing ends, the connect has ended before its record goes.
    struct Ending {
        std::thread& connect;
        const std::function<void()> giveUp;
        ~Ending() {
            // Declared after the thread and the record, so it is destroyed before them, also when
            // showPage throws. Destroying a thread that is still joinable would end the program.
            if (!connect.joinable()) return;
            giveUp();
            connect.join();
        }
    } ending{connect, giveUp};
    loadKeepsSlot_ = true;
    const int shown = showPage();
    loadKeepsSlot_ = false;
    // Cleared before the exits below, so a showing that is given up does not report an earlier
    // connect's result.
    lastConnectResult_ = 0;
    if (shown == 0) {
        giveUp();
        connect.join();
        Hide();
        return shown;
    }
    // A window given up before this wait does not run it: the ending gives the connect up.
    const bool waited = ui::WaitLive(
        &page_, [&] { connect.join(); }, giveUp);
    // Still joinable means the wait never ran its join, so result may still be written by the
    // thread and must not be read here.
    if (connect.joinable()) return shown;
    lastConnectResult_ = waited ? result : 0;
    ConnectEvents(record);
    return shown;
}

void LivePreview::ConnectEvents(PictureRecord& record) const {
    if (!style_.motionPage) return;
    const DeviceConnection& connection = page_.Owner()->Connection();
    if (preview::ChannelSlot* slot =
            manager_->Dispatcher().GetSlot(static_cast<unsigned>(style_.channel - 1))) {
        slot->eventChannel = style_.channel;
        slot->eventStream = style_.stream;
    }
    // The new text may move the buffer record.info.url points to, so this comes after the
    // picture's connect has ended, and the copy below gets the fresh pointer.
    record.texts.url = QStringLiteral("%1/stream/event_stream.php?ch=%2&strm=%3&motion=1")
                           .arg(connection.host)
                           .arg(style_.channel)
                           .arg(style_.stream)
                           .toStdString();
    LiveConnectInfo info = record.info;
    // The picture uses channel - 1 and the events use channel: for channel 1 they are 0 and 1, and
    // Disconnect ends both. This connect's result is dropped, so LastConnectResult speaks of the
    // picture alone.
    info.channel = style_.channel;
    info.url = record.texts.url.c_str();
    info.port = connection.httpPort;
    info.streamType = 5;
    info.window = nullptr;
    Connect(info);
}

int LivePreview::Connect(LiveConnectInfo& info) const {
    void* session = page_.Owner()->LiveSession();
    const int channel = info.channel;
    // Each attempt may wait out the stream library's time-outs: the window paints meanwhile.
    // Its sockets are the library's own, so a close ends the attempt by disconnecting the
    // channel, and no further attempt starts.
    int result = 0;
    const bool ran = ui::WaitLive(
        &page_, [&] { result = ConnectAttempts(session, info); },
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
    // Returns at once when Create never ran or the manager is already gone, so the destructor may
    // call this in either state.
    if (!manager_) return;
    // Every channel that delivers into the manager ends before it goes.
    Disconnect();
    manager_->ResetStream();
    delete manager_->Window();
    manager_.reset();
}

}  // namespace setup
