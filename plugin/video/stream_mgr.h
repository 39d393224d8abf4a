#pragma once
// The live picture inside a setup page. One object per page with a preview:
// the receiver a page hands to libMarlock, a frame queue that decouples the
// library's delivery thread from decoding, the owner of the frame dispatcher,
// and the child window the pictures are painted in.
//
// Frames are copied and queued on the delivery thread; each frame posts one
// decode job (key 0, tag 0) to the setup dialog's pool, so every preview of a
// setup window is decoded by the same worker, one frame at a time.

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/protocol/keyed_thread_pool.h"
#include "plugin/video/frame_dispatcher.h"
#include "plugin/video/stream_editor.h"
#include "streaming/marlock/marlock.h"

namespace preview {

class PreviewWindow;

constexpr unsigned kWsChild = 0x40000000;
constexpr unsigned kWsVisible = 0x10000000;

class CStreamMgr : public _IStreamReceiver2 {
public:
    // Window messages the preview answers.
    static constexpr unsigned kSizeMessage = 0x0005;  // lParam: width low word, height high word
    static constexpr unsigned kSizeRestored = 0;
    static constexpr unsigned kRepaintMessage = 1024 + 480;  // a cell drawn by the worker
    // Frames whose delivery second is more than this behind now are dropped with the queue.
    static constexpr int64_t kStaleSeconds = 2;
    static constexpr int kYieldEvery = 30;

    using Clock = std::function<int64_t()>;  // seconds since 1970

    // lParam of the size message.
    static std::intptr_t PackSize(int width, int height) {
        return static_cast<std::intptr_t>((static_cast<uint32_t>(width) & 0xFFFF) |
                                          ((static_cast<uint32_t>(height) & 0xFFFF) << 16));
    }

    CStreamMgr(void* module, protocol::KeyedThreadPool* pool);
    virtual ~CStreamMgr();
    CStreamMgr(const CStreamMgr&) = delete;
    CStreamMgr& operator=(const CStreamMgr&) = delete;

    // Makes the child window of parent at the rectangle, the slots and the
    // view; null on failure.
    QWidget* Create(int slotCount, unsigned style, int left, int top, int right, int bottom, void* module,
                    QWidget* parent);
    QWidget* Window() const;

    // Drops the queued frames and jobs, waits for the running decode job of
    // this manager, blanks the slots and applies the size again.
    void ResetStream();
    void OnStreamFrame(const LiveFrameInfo* frame) override;
    void OnStreamStatus(int, int, int, int) override {}
    // The body of one decode job: takes the oldest queued frame.
    void DecodeNextFrame();
    void FlushQueue();

    FrameDispatcher& Dispatcher() { return dispatcher_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int FrameCount() const { return frameCount_; }
    size_t QueuedFrames();
    // ---- the editor (GUI thread; stream_editor.h) ----
    // The right-click menu set (0: none; 1 until a page chooses); 8 and above are ignored.
    void SetMenuMode(int set) { editor_.SetMenuMode(set); }
    int MenuMode() const { return editor_.MenuMode(); }
    StreamEditor& Editor() { return editor_; }
    // Regions and masks.
    void SetEditMode(int enable, int keep, int kind, int columns, int rows) {
        editor_.SetEditMode(enable, keep, kind, columns, rows);
    }
    void SetRegionLimits(int maxRegions, int maxMasks) {
        editor_.Regions().SetRegionLimits(maxRegions, maxMasks);
    }
    int AddRegion(int slot, const RegionInfo& region) { return editor_.Regions().AddRegion(slot, region); }
    int SelectRegion(int slot, int id) { return editor_.Regions().SelectRegion(slot, id); }
    void SetRegionName(int slot, int id, const QString& name) {
        editor_.Regions().SetRegionName(slot, id, name);
    }
    void SetMotionPage(MotionRegionPage* page) { editor_.Regions().SetMotionPage(page); }
    void SetMovesKeptByPage(bool kept) { editor_.Regions().SetMovesKeptByPage(kept); }
    void SetMaskPage(PrivacyMaskPage* page) { editor_.Regions().SetMaskPage(page); }
    int BuildRegionGrid() { return editor_.Regions().BuildRegionGrid(); }
    int ViewRectToCells(const Rect& view, Rect* cells) const {
        return editor_.Context().grid.ViewRectToCells(view, cells);
    }
    int CellsToViewRect(const Rect& cells, Rect* view) const {
        return editor_.Context().grid.CellsToViewRect(cells, view);
    }
    // Analytics rules and spot cells.
    void SetAnalyticPage(AnalyticRulePage* page) { editor_.Rules().SetAnalyticPage(page); }
    void SetRuleType(int type) { editor_.Rules().SetRuleType(type); }
    void StartRuleEdit(int type, int on) { editor_.Rules().StartRuleEdit(type, on); }
    void LoadMotionCells(int type, const uint8_t* cells) { editor_.Rules().LoadMotionCells(type, cells); }
    void SetRuleShape(int type, int left, int top, int right, int bottom) {
        editor_.Rules().SetRuleShape(type, left, top, right, bottom);
    }
    void ShowSizeGuide(int step) { editor_.Rules().ShowSizeGuide(step); }
    void HideSizeGuide() { editor_.Rules().HideSizeGuide(); }
    void SendRule(int type) { editor_.Rules().SendRule(type); }
    static bool HitTestRuleLine(QPoint start, QPoint end, QPoint point, int width) {
        return RuleEditor::HitTestRuleLine(start, end, point, width);
    }
    void BuildSpotGrid() { editor_.Rules().BuildSpotGrid(); }
    void EnableSpotGrid(int on) { editor_.Rules().EnableSpotGrid(on); }
    void SelectSpotCell(int column, int row) { editor_.Rules().SelectSpotCell(column, row); }
    void SelectSpotCellAt(int x, int y) { editor_.Rules().SelectSpotCellAt(x, y); }
    int GetSpotCell(int* column, int* row) const { return editor_.Rules().GetSpotCell(column, row); }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Applies a new view size (GUI thread).
    void ApplySize(int width, int height);

    // Figures for the benchmark and the tests: frames the library delivered,
    // paints that showed a new picture, and for each of those the
    // milliseconds from the arrival of the frame behind it to the paint.
    int FramesReceived() const { return framesReceived_; }
    int PicturesPainted() const { return picturesPainted_; }
    const std::vector<double>& DeliveryToPaintMs() const { return deliveryToPaintMs_; }
    // The window painted that many pictures (GUI thread).
    void NotePaint(int pictures);

private:
    struct QueuedFrame {
        LiveFrameInfo info;
        std::unique_ptr<uint8_t[]> payload;
        int64_t arrivalNs = 0;  // steady clock
    };
    static void DecodeJob(void* argument);
    void WaitForRunningJob();

    FrameDispatcher dispatcher_;
    StreamEditor editor_{dispatcher_};
    void* module_;
    std::mutex queueLock_;
    std::deque<QueuedFrame> queue_;
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    int slotCount_ = 0;
    protocol::KeyedThreadPool* pool_;
    std::atomic<int> frameCount_{0};  // counted by the decoding worker
    Clock clock_;
    std::atomic<int> framesReceived_{0};
    std::atomic<int64_t> drawnArrivalNs_{0};  // arrival of the frame behind the latest picture
    // GUI thread.
    int picturesPainted_ = 0;
    uint64_t paintedDrawn_ = 0;
    std::vector<double> deliveryToPaintMs_;
    QPointer<PreviewWindow> window_;
};

}  // namespace preview
