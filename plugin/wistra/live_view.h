#pragma once
// The live picture of the Wistra motion page with its 8 x 8 motion grid.
//
// Frames reach OnStreamFrame on the streaming library's thread: an MPEG-4
// frame is copied into a slot of a fixed pool and queued, and one draw job
// (key 0, tag 0) goes to the page's thread pool, so every view of the window
// is drawn by one worker, one frame at a time, in arrival order. The worker
// decodes, burns the grid and the selected cells' markers into the YUY2
// picture, scales it to 320 x 240 and posts the image to the GUI thread,
// which paints it at the view's top left. The mouse edits the cells (GUI
// thread); the worker takes the mask once per frame.

#include <QImage>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/window.h"
#include "plugin/protocol/keyed_thread_pool.h"
#include "plugin/wistra/frame_buffer_pool.h"
#include "plugin/wistra/motion_grid.h"
#include "plugin/wistra/picture_scaler.h"
#include "streaming/marlock/marlock.h"
#include "video/video_decoder.h"

namespace wistra {

class PictureStock;

class CLiveView : public ui::Wnd, public _IStreamReceiver2 {
    Q_OBJECT
public:
    static constexpr int kOutputWidth = 320;
    static constexpr int kOutputHeight = 240;
    static constexpr int kMpeg4 = 13;                        // the decoder's id of MPEG-4 part 2
    static constexpr unsigned kPictureMessage = 1024 + 481;  // lParam: a scaled picture

    explicit CLiveView(QWidget* parent);
    ~CLiveView() override;

    // Set before frames arrive; null: frames are queued and never drawn.
    void SetThreadPool(protocol::KeyedThreadPool* pool) { pool_ = pool; }
    protocol::KeyedThreadPool* ThreadPool() const { return pool_; }
    void EnableMotionGrid(bool on) { gridOn_ = on; }

    void OnStreamFrame(const LiveFrameInfo* frame) override;
    void OnStreamStatus(int, int, int, int) override {}
    // One worker step: draws the oldest queued frame.
    void RenderNextFrame();
    // Drops the queued frames (GUI thread); slots a worker step or a delivery
    // still holds stay theirs.
    void Flush();

    uint64_t GetMotionMask() const { return MaskFromCells(cells_); }
    void SetMotionMask(uint32_t low, uint32_t high);

    // ---- for the tests and the benchmark ----
    // Sees every picture with its grid burnt in, before scaling (worker thread).
    using PictureObserver = std::function<void(const uint8_t* yuy2, int width, int height)>;
    void SetPictureObserver(PictureObserver observer) { observer_ = std::move(observer); }
    // GUI thread: the last picture that reached it, its count, and for each
    // the milliseconds from the frame's arrival to then.
    const QImage* Picture() const { return shown_.get(); }
    int PicturesShown() const { return picturesShown_; }
    const std::vector<double>& ArrivalToShownMs() const { return arrivalToShownMs_; }
    // The size the decoder was opened for (0 x 0: closed).
    int DecoderWidth() const { return lastWidth_; }
    int DecoderHeight() const { return lastHeight_; }
    size_t QueuedFrames();
    int FreeSlots() { return slots_.FreeCount(); }
    int FramesDropped() const { return framesDropped_; }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static void RenderJob(void* argument);
    void QueueFrame(const LiveFrameInfo& frame);
    void Render(const FrameBuffer& slot);
    void SetCell(int cell, uint8_t value);
    void ShowPicture(struct ShownPicture& picture);

    // Deliveries: a view being destroyed takes no more and waits for one in progress.
    std::atomic<bool> accepting_{true};
    std::atomic<int> delivering_{0};
    std::atomic<protocol::KeyedThreadPool*> pool_{nullptr};
    std::atomic<bool> gridOn_{false};
    std::atomic<uint64_t> rendererMask_{0};  // the cells as the worker draws them
    std::atomic<int> framesDropped_{0};
    FrameBufferPool slots_;
    std::mutex queueLock_;
    std::deque<FrameBuffer*> queue_;
    // Worker.
    video::VideoDecoder decoder_;
    PictureScaler scaler_;
    std::atomic<int> lastWidth_{0};  // atomic only for the tests' reads
    std::atomic<int> lastHeight_{0};
    PictureObserver observer_;
    std::shared_ptr<PictureStock> stock_;
    const ui::WndHandle handle_;
    // GUI thread.
    MotionCells cells_{};
    bool painting_ = false;
    uint8_t paintValue_ = 0;
    QRect client_;
    std::unique_ptr<QImage> shown_;
    int picturesShown_ = 0;
    std::vector<double> arrivalToShownMs_;
};

}  // namespace wistra
