#include "plugin/wistra/live_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <chrono>
#include <thread>

#include "plugin/protocol/job_targets.h"

namespace wistra {

namespace {

// Views alive: a draw job left in a pool after its view went does nothing,
// and destroying a view waits for its running step.
protocol::JobTargets& LiveViews() {
    static auto* views = new protocol::JobTargets;
    return *views;
}

int64_t LiveViewSteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr size_t kKeptLatencies = 1 << 16;

}  // namespace

// Output images, reused: the worker scales into one taken from here and the
// GUI thread gives the one it replaces back. Shared with the messages in
// flight, so an image posted to a view that is gone still comes home.
class PictureStock {
public:
    std::unique_ptr<QImage> Take() {
        {
            std::lock_guard guard(lock_);
            if (!free_.empty()) {
                std::unique_ptr<QImage> image = std::move(free_.back());
                free_.pop_back();
                return image;
            }
        }
        return std::make_unique<QImage>(CLiveView::kOutputWidth, CLiveView::kOutputHeight,
                                        QImage::Format_RGB32);
    }
    void Give(std::unique_ptr<QImage> image) {
        if (!image) return;
        std::lock_guard guard(lock_);
        if (free_.size() < kKept) free_.push_back(std::move(image));
    }

private:
    static constexpr size_t kKept = 4;
    std::mutex lock_;
    std::vector<std::unique_ptr<QImage>> free_;
};

// The payload of kPictureMessage.
struct ShownPicture {
    std::shared_ptr<PictureStock> stock;
    std::unique_ptr<QImage> image;
    int64_t arrivalNs = 0;
    ~ShownPicture() { stock->Give(std::move(image)); }
};

CLiveView::CLiveView(QWidget* parent)
    : ui::Wnd(parent), stock_(std::make_shared<PictureStock>()), handle_(Handle()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    client_ = rect();
    LiveViews().Add(this);
}

CLiveView::~CLiveView() {
    accepting_ = false;
    while (delivering_.load() != 0)
        std::this_thread::yield();
    LiveViews().Remove(this);
    Flush();
}

void CLiveView::OnStreamFrame(const LiveFrameInfo* frame) {
    ++delivering_;
    if (accepting_.load() && frame != nullptr && frame->codec == 0) QueueFrame(*frame);
    --delivering_;
}

void CLiveView::QueueFrame(const LiveFrameInfo& frame) {
    FrameBuffer* slot = slots_.Get();
    if (slot == nullptr) {
        ++framesDropped_;
        return;
    }
    slot->CopyFrom(frame);
    slot->arrivalNs = LiveViewSteadyNs();
    {
        std::lock_guard guard(queueLock_);
        queue_.push_back(slot);
    }
    // A refused post leaves the frame for a later job.
    if (protocol::KeyedThreadPool* pool = pool_.load()) pool->Post(&CLiveView::RenderJob, this, 0, 0);
}

void CLiveView::RenderJob(void* argument) {
    auto* view = static_cast<CLiveView*>(argument);
    LiveViews().Run(view, [view] { view->RenderNextFrame(); });
}

void CLiveView::RenderNextFrame() {
    FrameBuffer* slot = nullptr;
    {
        std::lock_guard guard(queueLock_);
        if (queue_.empty()) return;
        slot = queue_.front();
        queue_.pop_front();
    }
    Render(*slot);
    slots_.Release(slot);
}

void CLiveView::Render(const FrameBuffer& slot) {
    const LiveFrameInfo& frame = slot.info;
    if (frame.width != lastWidth_ || frame.height != lastHeight_) {
        // A failed open leaves the decoder closed and forgets the old size too,
        // so the next frame tries again, also one of the size before.
        const bool opened = decoder_.OpenDecoder(frame.width, frame.height, kMpeg4) == 1;
        lastWidth_ = opened ? frame.width : 0;
        lastHeight_ = opened ? frame.height : 0;
    }
    if (!decoder_.IsOpen() || decoder_.Decode(frame.data, frame.length, 0) != 1) return;
    uint8_t* yuy2 = decoder_.GetPicture(video::kYuy2, 0, nullptr);
    if (yuy2 == nullptr) return;
    // The picture's own size: a record may claim another than the stream carries.
    const int width = decoder_.PictureWidth();
    const int height = decoder_.PictureHeight();
    if (gridOn_) DrawMotionGrid(yuy2, width, height, rendererMask_.load());
    if (observer_) observer_(yuy2, width, height);
    auto picture = std::make_unique<ShownPicture>();
    picture->stock = stock_;
    picture->image = stock_->Take();
    picture->arrivalNs = slot.arrivalNs;
    if (!scaler_.Scale(yuy2, width, height, *picture->image)) return;
    handle_.Post(kPictureMessage, 0, std::move(picture));
}

void CLiveView::Flush() {
    std::lock_guard guard(queueLock_);
    for (FrameBuffer* slot : queue_)
        slots_.Release(slot);
    queue_.clear();
}

size_t CLiveView::QueuedFrames() {
    std::lock_guard guard(queueLock_);
    return queue_.size();
}

void CLiveView::SetMotionMask(uint32_t low, uint32_t high) {
    cells_ = CellsFromMask((uint64_t{high} << 32) | low);
    rendererMask_ = MaskFromCells(cells_);
}

void CLiveView::SetCell(int cell, uint8_t value) {
    cells_[cell] = value;
    rendererMask_ = MaskFromCells(cells_);
}

std::intptr_t CLiveView::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kPictureMessage) {
        ShowPicture(*reinterpret_cast<ShownPicture*>(lParam));
        return 0;
    }
    return ui::Wnd::OnMessage(msg, wParam, lParam);
}

void CLiveView::ShowPicture(ShownPicture& picture) {
    // The replaced image goes back to the stock with the message.
    std::swap(shown_, picture.image);
    ++picturesShown_;
    if (arrivalToShownMs_.size() < kKeptLatencies)
        arrivalToShownMs_.push_back(static_cast<double>(LiveViewSteadyNs() - picture.arrivalNs) / 1e6);
    update(0, 0, kOutputWidth, kOutputHeight);
}

void CLiveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (shown_) painter.drawImage(0, 0, *shown_);
}

void CLiveView::resizeEvent(QResizeEvent* event) {
    client_ = QRect(QPoint(0, 0), event->size());
    ui::Wnd::resizeEvent(event);
}

void CLiveView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !client_.contains(point)) return ui::Wnd::mousePressEvent(event);
    const int cell = CellFromPoint(client_, point);
    painting_ = true;
    paintValue_ = cells_[cell] == 1 ? 0 : 1;
    SetCell(cell, paintValue_);
    event->accept();
}

void CLiveView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!painting_ || !client_.contains(point)) return ui::Wnd::mouseMoveEvent(event);
    SetCell(CellFromPoint(client_, point), paintValue_);
    event->accept();
}

void CLiveView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !painting_) return ui::Wnd::mouseReleaseEvent(event);
    painting_ = false;
    event->accept();
}

}  // namespace wistra
