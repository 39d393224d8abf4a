/*
 * Carries live frames from the library's delivery thread to the painted child window. Delivery
 * copies each frame into a locked queue and posts a job; the job takes the oldest frame, discards
 * it with the rest of the queue if it is stale, and otherwise hands it to the dispatcher. Repaint
 * requests travel to the window as posted messages, so painting stays on the GUI thread. The
 * window also passes mouse, key, size and command events to the manager, which it must be detached
 * from before the manager goes.
 */
#include "plugin/video/stream_mgr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/ui/window.h"
#include "plugin/protocol/job_targets.h"

namespace preview {
namespace {

// Managers alive: a decode job left in a pool after its manager was deleted
// does nothing, and deleting waits for a running one.
protocol::JobTargets& Managers() {
    // Allocated once and left alive, so a job running while the program exits still finds it.
    static auto* managers = new protocol::JobTargets;
    return *managers;
}

int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The child window: paints the renderer's view, passes sizes on and answers
// the library's status messages with 0.
class PreviewWindow : public ui::Wnd {
public:
    PreviewWindow(QWidget* parent, CStreamMgr* manager) : ui::Wnd(parent), manager_(manager) {
        // Qt does not clear the background first, so paintEvent has to cover the window itself, in
        // black when there is no manager.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves without a button set the editor's cursors.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    void Detach() { manager_ = nullptr; }
    void Attach(CStreamMgr* manager) { manager_ = manager; }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        switch (msg) {
            case WM_LIVE_CONNECTION:
            case WM_LIVE_CLOSED:
                return 0;
            case CStreamMgr::kSizeMessage:
                if (manager_ != nullptr)
                    manager_->ApplySize(static_cast<int16_t>(lParam & 0xFFFF),
                                        static_cast<int16_t>((lParam >> 16) & 0xFFFF));
                return 0;
            case CStreamMgr::kRepaintMessage:
                // The message carries right and bottom as exclusive edges, while a QRect made from
                // two points includes both. A right edge of 320 therefore becomes column 319.
                update(
                    QRect(QPoint(static_cast<int16_t>(wParam & 0xFFFF), static_cast<int16_t>(wParam >> 16)),
                          QPoint(static_cast<int16_t>(lParam & 0xFFFF) - 1,
                                 static_cast<int16_t>((lParam >> 16) & 0xFFFF) - 1)));
                return 0;
            default:
                return ui::Wnd::OnMessage(msg, wParam, lParam);
        }
    }
    bool OnCommand(int id, int code) override {
        if (manager_ != nullptr && code == ui::kClicked && manager_->Editor().OnCommand(id)) return true;
        return ui::Wnd::OnCommand(id, code);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (manager_ == nullptr) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        manager_->NotePaint(manager_->Dispatcher().Paint(painter));
        // The guides come after the picture, which would otherwise cover them.
        manager_->Editor().Rules().PaintGuides(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (manager_ != nullptr && event->button() == Qt::LeftButton)
            manager_->Editor().ButtonDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (manager_ != nullptr)
            manager_->Editor().MouseMove(event->position().toPoint(),
                                         (event->buttons() & Qt::LeftButton) != 0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (manager_ == nullptr) return;
        if (event->button() == Qt::LeftButton) manager_->Editor().ButtonUp(event->position().toPoint());
        if (event->button() == Qt::RightButton) manager_->Editor().RightButtonUp(event->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (manager_ != nullptr && event->button() == Qt::LeftButton)
            manager_->Editor().DoubleClick(event->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Control is the one key translated for the editor; the base class still receives every
        // key.
        if (manager_ != nullptr && event->key() == Qt::Key_Control)
            manager_->Editor().KeyDown(RuleEditor::kCtrlKey);
        ui::Wnd::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        // A move alone never gets here; a size change does, also without a size message.
        if (manager_ != nullptr && event->size() != event->oldSize())
            manager_->ApplySize(event->size().width(), event->size().height());
    }

private:
    CStreamMgr* manager_;
};

CStreamMgr::CStreamMgr(void* module, protocol::KeyedThreadPool* pool)
    : module_(module), pool_(pool), clock_([] { return static_cast<int64_t>(std::time(nullptr)); }) {
    Managers().Add(this);
}

CStreamMgr::~CStreamMgr() {
    // This comes first: it waits for a running decode job and turns later ones into no-ops, so no
    // job meets the members being taken down below.
    Managers().Remove(this);
    // The widget may outlive the manager, so it must forget the pointer. window_ is already null
    // if Qt deleted the widget earlier.
    if (window_ != nullptr) window_->Detach();
    editor_.Attach(nullptr);
    FlushQueue();
}

QWidget* CStreamMgr::Create(int slotCount, unsigned style, int left, int top, int right, int bottom,
                            void* module, QWidget* parent) {
    module_ = module;
    slotCount_ = slotCount;
    if (window_ != nullptr) return nullptr;
    // The window starts without a manager, so size events or paints cannot reach the dispatcher
    // before its slots exist. Attach below connects the two.
    auto* window = new PreviewWindow(parent, nullptr);
    window->setGeometry(left, top, right - left, bottom - top);
    window_ = window;
    width_ = right - left;
    height_ = bottom - top;
    const ui::WndHandle handle = window->Handle();
    // The renderer may ask from the decoding worker, where a widget must not be updated, so the
    // request is posted to the window.
    dispatcher_.Renderer().SetRepaintRequest([handle](const Rect& r) {
        handle.Post(kRepaintMessage, static_cast<std::uintptr_t>(PackSize(r.left, r.top)),
                    PackSize(std::min(r.right, 0x7FFF), std::min(r.bottom, 0x7FFF)));
    });
    const QSize client = window->size();
    dispatcher_.CreateSlots(slotCount, client.width(), client.height());
    dispatcher_.SetViewSize(client.width(), client.height());
    window->Attach(this);
    editor_.Attach(window);
    if (style & kWsVisible) window->show();
    return window;
}

QWidget* CStreamMgr::Window() const {
    return window_.data();
}

// Width and height are atomic because the decoding worker reads them while the GUI thread sets
// them here.
void CStreamMgr::ApplySize(int width, int height) {
    width_ = width;
    height_ = height;
    dispatcher_.SetViewSize(width, height);
}

void CStreamMgr::OnStreamFrame(const LiveFrameInfo* frame) {
    if (frame == nullptr) return;
    QueuedFrame entry;
    entry.info = *frame;
    // Null data or a negative length counts as an empty payload, and the copy below is skipped.
    const int length = frame->data != nullptr ? std::max(frame->length, 0) : 0;
    entry.info.length = length;
    entry.payload = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    if (length > 0) std::memcpy(entry.payload.get(), frame->data, static_cast<size_t>(length));
    // The copied info still points at the library's bytes, so it is turned to the owned copy.
    // Moving the entry into the queue leaves that heap block in place, and the pointer stays good.
    entry.info.data = entry.payload.get();
    entry.info.codecConfig = nullptr;  // the library's bytes end with this call
    entry.info.codecConfigLength = 0;
    entry.arrivalNs = SteadyNs();
    ++framesReceived_;
    {
        std::lock_guard guard(queueLock_);
        queue_.push_back(std::move(entry));
    }
    // A refused post leaves the frame queued for a later job.
    if (pool_ != nullptr) pool_->Post(&CStreamMgr::DecodeJob, this, 0, 0);
}

void CStreamMgr::DecodeJob(void* argument) {
    auto* manager = static_cast<CStreamMgr*>(argument);
    // The pointer is used only inside Run, because the manager may be gone by the time the job
    // starts.
    Managers().Run(manager, [manager] { manager->DecodeNextFrame(); });
}

void CStreamMgr::DecodeNextFrame() {
    QueuedFrame entry;
    {
        std::lock_guard guard(queueLock_);
        // A flush may have emptied the queue after this job was posted.
        if (queue_.empty()) return;
        // The frame is moved out under the lock and decoded after it, so delivery need not wait
        // for decoding.
        entry = std::move(queue_.front());
        queue_.pop_front();
    }
    // With a capture second of 100, a frame is still decoded at 102 and dropped at 103. The rest
    // of the queue goes too, and later frames may depend on the lost ones, hence the key frame
    // request.
    if (clock_() > entry.info.captureSeconds + kStaleSeconds) {
        entry.payload.reset();
        FlushQueue();
        dispatcher_.RequestKeyFrame();
        return;
    }
    if (width_ <= 0 || height_ <= 0) return;
    const uint64_t drawn = dispatcher_.Renderer().PicturesDrawn();
    dispatcher_.DispatchFrame(&entry.info);
    // Not every frame yields a picture. The arrival time is taken over only when the count of
    // drawn pictures changed.
    if (dispatcher_.Renderer().PicturesDrawn() != drawn) drawnArrivalNs_ = entry.arrivalNs;
    if (++frameCount_ % kYieldEvery == 0) std::this_thread::yield();
}

void CStreamMgr::FlushQueue() {
    std::lock_guard guard(queueLock_);
    queue_.clear();
    if (pool_ != nullptr) pool_->RemoveJobs(0, 0);
}

void CStreamMgr::NotePaint(int pictures) {
    const uint64_t drawn = dispatcher_.Renderer().PicturesDrawn();
    // Painting the same picture again is not counted: if the drawn count is 5 at two paints, only
    // the first passes.
    if (pictures == 0 || drawn == paintedDrawn_) return;
    paintedDrawn_ = drawn;
    ++picturesPainted_;
    constexpr size_t kKept = 1 << 16;
    // Sampling stops at 65536 entries to bound the memory, while the paint count goes on.
    // Nanoseconds become milliseconds, so 25000000 gives 25.
    if (deliveryToPaintMs_.size() < kKept)
        deliveryToPaintMs_.push_back(static_cast<double>(SteadyNs() - drawnArrivalNs_) / 1e6);
}

size_t CStreamMgr::QueuedFrames() {
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

void CStreamMgr::WaitForRunningJob() {
    Managers().WaitIdle(this);
}

void CStreamMgr::ResetStream() {
    // Waiting jobs and frames go first, then the running job is waited for, so the slots are not
    // reset in the middle of a decode.
    if (pool_ != nullptr) pool_->ClearAll();
    FlushQueue();
    WaitForRunningJob();
    dispatcher_.ResetSlots();
    // The size takes the window's message path back to ApplySize, which sets the view size anew
    // after the reset.
    if (window_ != nullptr) window_->SendMessage(kSizeMessage, kSizeRestored, PackSize(width_, height_));
}

}  // namespace preview
