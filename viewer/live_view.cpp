/*
 * Moves pictures from the live client to the screen in three steps. OnStreamFrame copies a frame
 * into the queue; the worker decodes it, and TakePicture stores the result in pending_ and posts
 * kMsgPicture; ShowPending, on the GUI thread, moves it to shown_ and asks for a repaint.
 * pendingLock_ guards the pending fields, which both threads use, while shown_ and the notice
 * belong to the GUI thread. Connect and Shutdown disconnect before they empty the queue, as a
 * frame delivered in between would otherwise stay in it.
 */
#include "viewer/live_view.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "live_window/live_window_target.h"
#include "platform/ui/live_wait.h"

namespace viewer {

LiveView::LiveView(QWidget* parent, const LiveApi& live, SecondsClock clock)
    : ui::Wnd(parent),
      live_(live),
      queue_(std::move(clock)),
      worker_(queue_,
              [this](const uint8_t* pixels, int width, int height,
                     std::chrono::steady_clock::time_point arrived) {
                  TakePicture(pixels, width, height, arrived);
              }),
      selfHandle_(Handle()) {
    setObjectName("live view");
    // Tells Qt that paintEvent covers the whole area, so Qt does not erase it first; the black
    // fill there is what removes old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Started in the body, when all members exist: the sink uses selfHandle_ and the pending
    // fields, which are declared after worker_.
    worker_.Start();
}

LiveView::~LiveView() {
    // Joins the worker while all members are alive. Those declared after worker_ are destroyed
    // before it, and its sink still uses them.
    Shutdown();
}

int LiveView::Connect(void* handle, const std::string& uri, const std::string& user,
                      const std::string& password, int transport, const ProxySettings& proxy) {
    handle_ = handle;
    // A connect on an open channel closes it anyway; saying so keeps the order plain.
    live_.disconnect(handle, 0);
    // Frames of the closed stream are not shown as the new one's.
    queue_.Clear();
    livewindow::LiveWindowTarget target(Handle());
    // info holds pointers into the arguments and to target on this stack, so all of them have to
    // stay alive while the connect call reads them.
    LiveConnectInfo info{};
    info.channel = 0;
    info.url = uri.c_str();
    info.port = 0;
    info.streamType = transport;
    info.receiver = this;
    info.user = user.c_str();
    info.password = password.c_str();
    // The connect runs on the stream library's workers, so the window paints
    // meanwhile; a failure comes back as its notice (1094). The names are looked
    // up before the call returns, which is waited for painting too.
    info.overlappedConnect = 1;
    info.window = &target;
    info.threadId = 0;
    // Without a proxy these fields keep the zeros of info{}; the same test picks connectEx or
    // connectEx2 below.
    if (!proxy.host.empty()) {
        info.proxyHost = proxy.host.c_str();
        info.proxyPort = static_cast<uint16_t>(proxy.port);
        info.proxyUser = proxy.user.c_str();
        info.proxyPassword = proxy.password.c_str();
    }
    return ui::WaitLiveFor(
        this,
        [&] { return proxy.host.empty() ? live_.connectEx(handle, &info) : live_.connectEx2(handle, &info); },
        0);
}

void LiveView::Shutdown() {
    // A second call is harmless: the null handle skips the disconnect and Stop joins only a
    // joinable thread. The queue stays closed afterwards, so a view that was shut down shows no
    // further stream.
    if (handle_ != nullptr) live_.disconnect(handle_, 0);
    handle_ = nullptr;
    queue_.Clear();
    worker_.Stop();
}

void LiveView::OnStreamFrame(const LiveFrameInfo* info) {
    if (info != nullptr) queue_.Offer(*info);
}

void LiveView::TakePicture(const uint8_t* pixels, int width, int height,
                           std::chrono::steady_clock::time_point arrived) {
    // The decoder reuses its buffer: the picture is copied out here, on the worker.
    QImage picture = QImage(pixels, width, height, width * 4, QImage::Format_RGB32).copy();
    bool posted;
    {
        std::lock_guard lock(pendingLock_);
        // At most one message is under way for a waiting picture. If three pictures are decoded
        // before the GUI thread gets to ShowPending, the first posts, the other two just replace
        // pending_, and only the third is shown.
        posted = pendingSet_;
        pending_ = std::move(picture);
        pendingArrived_ = arrived;
        pendingSet_ = true;
    }
    if (!posted) selfHandle_.Post(kMsgPicture);
}

void LiveView::ShowPending() {
    {
        std::lock_guard lock(pendingLock_);
        // ClearPicture may have taken the picture away after its message was posted.
        if (!pendingSet_) return;
        shown_ = std::move(pending_);
        shownArrived_ = pendingArrived_;
        pending_ = QImage();
        pendingSet_ = false;
    }
    shownPainted_ = false;
    rect_.SetPictureSize(shown_.width(), shown_.height());
    ++picturesShown_;
    update();
}

std::intptr_t LiveView::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case WM_LIVE_CONNECTION:
        case WM_LIVE_CLOSED: {
            // Frames of a closed stream that still wait are dropped, so the picture on show stays
            // the last one.
            if (msg == WM_LIVE_CLOSED) queue_.Clear();
            const StreamEnd end = StreamEndOf(msg, lParam);
            if (end != StreamEnd::kNone && streamEnd_) streamEnd_(end);
            return 0;
        }
        case kMsgPicture:
            ShowPending();
            return 0;
        default:
            return ui::Wnd::OnMessage(msg, wParam, lParam);
    }
}

void LiveView::resizeEvent(QResizeEvent* event) {
    rect_.SetWindowSize(event->size().width(), event->size().height());
    ui::Wnd::resizeEvent(event);
}

void LiveView::ClearPicture() {
    queue_.Clear();
    {
        std::lock_guard lock(pendingLock_);
        pending_ = QImage();
        pendingSet_ = false;
    }
    shown_ = QImage();
    shownPainted_ = true;
    update();
}

void LiveView::SetNotice(const QString& text) {
    if (text == notice_) return;
    notice_ = text;
    update();
}

// A band across the foot of the view, light text on a dark ground, so that it
// reads over any picture.
void LiveView::PaintNotice(QPainter& painter) {
    constexpr int kMargin = 6;
    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // Measures the text as wrapped to the view's width, so a long notice makes a taller band. In a
    // view 200 high, text 32 high starts the band at 200 - 32 - 12 = 156; text taller than the
    // view starts it at 0.
    const QRect needed = painter.fontMetrics().boundingRect(room, flags, notice_);
    QRect band = rect();
    band.setTop(std::max(0, height() - needed.height() - 2 * kMargin));
    painter.fillRect(band, QColor(0, 0, 0, 190));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(kMargin, kMargin, -kMargin, -kMargin), flags, notice_);
}

void LiveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!shown_.isNull()) {
        const Rect r = rect_.Current().window;
        painter.drawImage(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), shown_);
    }
    if (!notice_.isEmpty()) PaintNotice(painter);
    // Resizes and notices repaint the same picture; the flag lets the observer hear of each
    // picture once, at its first painting.
    if (shown_.isNull() || shownPainted_) return;
    shownPainted_ = true;
    if (paintObserver_) paintObserver_(std::chrono::steady_clock::now() - shownArrived_);
}

}  // namespace viewer
