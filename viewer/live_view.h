#pragma once
// The viewer's video area: receives channel 0's frames on the live client's
// thread, decodes them on a worker of its own and paints the last picture
// with its aspect ratio kept, black elsewhere (black before the first one),
// with a notice line over it once the stream has stopped.

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "platform/ui/window.h"
#include "viewer/dest_rect.h"
#include "viewer/frame_pipeline.h"
#include "viewer/live_api.h"
#include "viewer/stream_end.h"

class QPainter;

namespace viewer {

struct ProxySettings {
    std::string host;  // empty: no proxy
    int port = 0;
    std::string user;
    std::string password;
};

class LiveView : public ui::Wnd, public _IStreamReceiver2 {
    Q_OBJECT
public:
    LiveView(QWidget* parent, const LiveApi& live, SecondsClock clock = MonotonicSeconds);
    ~LiveView() override;

    // Closes channel 0 and connects it to uri with the view as receiver and
    // status window, through the proxy when one is set. The live client's
    // answer: 0 when it refused at once (no notice follows then).
    int Connect(void* handle, const std::string& uri, const std::string& user, const std::string& password,
                int transport, const ProxySettings& proxy);
    // Disconnects channel 0, empties the queue and joins the worker; before
    // the live client goes.
    void Shutdown();

    // Told on the GUI thread when the live client reports that the stream
    // stopped or could not be opened.
    using StreamEndObserver = std::function<void(StreamEnd)>;
    void SetStreamEndObserver(StreamEndObserver observer) { streamEnd_ = std::move(observer); }
    // The line shown over the picture; empty for none.
    void SetNotice(const QString& text);
    // Black again: the picture shown and any picture or frame still waiting go.
    void ClearPicture();
    const QString& Notice() const { return notice_; }

    void OnStreamFrame(const LiveFrameInfo* info) override;
    void OnStreamStatus(int, int, int, int) override {}

    // What the worker and the painting share, for tests and the benchmark.
    FrameQueue& Queue() { return queue_; }
    const FrameWorker& Worker() const { return worker_; }
    DestRect CurrentRect() const { return rect_.Current(); }
    const QImage& Shown() const { return shown_; }
    uint64_t PicturesShown() const { return picturesShown_; }
    // Called on the GUI thread when a new picture was painted, with the time
    // from its frame's arrival (the benchmark's delay figure).
    using PaintObserver = std::function<void(std::chrono::steady_clock::duration delay)>;
    void SetPaintObserver(PaintObserver observer) { paintObserver_ = std::move(observer); }

    // Posted by the worker when a new picture waits.
    static constexpr unsigned kMsgPicture = 1024 + 120;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TakePicture(const uint8_t* pixels, int width, int height,
                     std::chrono::steady_clock::time_point arrived);
    void ShowPending();
    void PaintNotice(QPainter& painter);

    const LiveApi& live_;
    void* handle_ = nullptr;
    FrameQueue queue_;
    FrameWorker worker_;
    DestRectKeeper rect_;
    ui::WndHandle selfHandle_;  // for the worker's posts
    std::mutex pendingLock_;
    QImage pending_;  // the newest picture the GUI has not taken yet
    std::chrono::steady_clock::time_point pendingArrived_;
    bool pendingSet_ = false;
    QImage shown_;
    std::chrono::steady_clock::time_point shownArrived_;
    bool shownPainted_ = true;
    uint64_t picturesShown_ = 0;
    PaintObserver paintObserver_;
    StreamEndObserver streamEnd_;
    QString notice_;
};

}  // namespace viewer
