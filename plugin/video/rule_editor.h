#pragma once
// Drawing the analytics rule on the live picture: grid cells for the
// "Motion" and "Tracking" rules, a line for "Cross", a rectangle for "Enter",
// "Abandon" and "Removal", kept in the renderer's editor overlays; every
// finished rule goes to the analytics page as key=value pairs. Also the 16 x 16
// spot-exposure grid.
//
// Guides drawn during a drag are painted straight over the picture and last
// until the renderer next presents or draws a picture.

#include <QLine>
#include <QPoint>

#include <cstdint>
#include <vector>

#include "plugin/video/editor_context.h"
#include "plugin/video/editor_pages.h"

class QMenu;
class QPainter;

namespace ui {
class WndBase;
}

namespace preview {

class RuleEditor {
public:
    static constexpr int kNone = 3000;
    static constexpr int kMotion = 3001;
    static constexpr int kTracking = 3002;
    static constexpr int kCross = 3003;
    static constexpr int kEnter = 3004;
    static constexpr int kRemoval = 3006;
    static constexpr int kRuleColumns = 24;
    static constexpr int kRuleRows = 16;
    static constexpr int kSpotColumns = 16;
    static constexpr int kSpotRows = 16;
    static constexpr int kSpotSet = 4001;
    static constexpr int kSpotDelete = 4002;
    static constexpr int kCtrlKey = 17;

    explicit RuleEditor(EditorContext& context) : c_(context) {}

    void SetAnalyticPage(AnalyticRulePage* page) { page_ = page; }
    void SetRuleType(int type);
    void StartRuleEdit(int type, int on);
    // cells: 24 columns of 16 bytes, 1 for a chosen cell.
    void LoadMotionCells(int type, const uint8_t* cells);
    void SetRuleShape(int type, int left, int top, int right, int bottom);
    void ShowSizeGuide(int step);
    void HideSizeGuide();
    void BuildRuleGrid();
    // The grid was laid again over a new base: the chosen cells, the shape and the spot cell
    // move with the picture (before: the grid and base they were laid on).
    void FollowBase(const CellGrid& before, const Rect& beforeBase);
    void SendRule(int type);
    // Whether point lies within width / 2 (at least 1) of the unbounded line through start and end.
    static bool HitTestRuleLine(QPoint start, QPoint end, QPoint point, int width);
    int HitTestRule(int x, int y, bool grab);

    void BuildSpotGrid();
    void EnableSpotGrid(int on);
    void SelectSpotCellAt(int x, int y);
    void SelectSpotCell(int column, int row);
    int GetSpotCell(int* column, int* row) const;

    // The mouse; ButtonUp only on slots that are not region slots.
    void ButtonDown(QPoint p);
    void DragMove(QPoint p);
    void HoverMove(QPoint p);
    void ButtonUp(QPoint p);
    void KeyDown(int key, QPoint cursor);

    void BuildRuleMenu(QMenu& menu);
    void BuildSpotMenu(QMenu& menu);
    // window: where "Set all" sends its "Set mode" first.
    bool OnCommand(int id, ui::WndBase* window);
    void PaintGuides(QPainter& painter);

    bool RuleOn() const { return ruleOn_ != 0; }
    int RuleType() const { return ruleType_; }
    bool ClearMode() const { return clearMode_; }
    bool SpotOn() const { return spotOn_ != 0; }
    const std::vector<Rect>& LineHandles() const { return lineHandles_; }
    const std::vector<Rect>& RectHandles() const { return rectHandles_; }

private:
    static bool IsRect(int type) { return type >= kEnter && type <= kRemoval; }
    void BuildRuleHandles(int type, int left, int top, int right, int bottom);
    void SetCellsInRect(int left, int top, int right, int bottom, int clear);
    void SetRuleRect(int left, int top, int right, int bottom);
    void NormalizeRule();
    void FinishRect(QPoint p);
    void FinishLine(QPoint p);
    void AddGuide(QPoint to);
    Rect KeptInside(Rect shape) const;
    // The picture's place on the view, or the whole window before there is one.
    Rect PictureBase() const;
    void Changed();

    EditorContext& c_;
    AnalyticRulePage* page_ = nullptr;
    int ruleOn_ = 0;
    int ruleType_ = kNone;
    QPoint ruleStart_, ruleEnd_;
    bool clearMode_ = false;
    std::vector<Rect> lineHandles_;
    std::vector<Rect> rectHandles_;
    int lineGrab_ = -1;
    int rectGrab_ = -1;
    int spotOn_ = 0;
    // Guides drawn since the renderer's last present or picture.
    struct Guides {
        std::vector<QLine> lines;
        uint64_t presents = 0;
        uint64_t pictures = 0;
    } guides_;
};

}  // namespace preview
