/*
 * Turns mouse, key and menu input over the picture into analytics rules and a spot cell. A gesture
 * starts in ButtonDown, which notes the start point and the grabbed part, leaves guide lines while
 * dragging, and ends in ButtonUp, which stores the result in the renderer and sends it to the page
 * as a query. The renderer holds the shape, the blocks and the spot cell, while the editor keeps
 * the type, the handles and the grab state. Rules and spot share one grid and base rectangle in
 * c_, which must be built before cells can be marked or found.
 */
#include "plugin/video/rule_editor.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"

namespace preview {
namespace {

// Guide lines pile up during a drag for as long as no new picture or present comes, so their
// number needs a limit.
constexpr size_t kMaxGuideLines = 4096;
const QColor kGuide(0, 255, 0);

// Half the side of the start handle, by the larger of the shape's width and height.
int LineHandleSize(int larger) {
    // Callers pass signed differences, so a line drawn up and to the left arrives here as
    // negative: from (100, 100) to (40, 60) the larger is -40, which gives 6.
    if (larger <= 0) return 6;
    if (larger <= 8) return 1;
    if (larger <= 12) return 3;
    if (larger <= 24) return 4;
    if (larger <= 36) return 5;
    return 6;
}

Rect Square(int x, int y, int half) {
    return {x - half, y - half, x + half, y + half};
}

const char* TypeName(int type) {
    static constexpr std::array<const char*, 7> kNames = {"None",  "Motion",  "Tracking", "Cross",
                                                          "Enter", "Abandon", "Removal"};
    // The range check protects the table index, and an unknown type gives an empty name.
    return type >= 3000 && type <= 3006 ? kNames[static_cast<size_t>(type - 3000)] : "";
}

}  // namespace

void RuleEditor::Changed() {
    c_.Renderer().Present(nullptr);
}

// Falls back to the whole client area when the selected slot has no base rectangle or an empty
// one.
Rect RuleEditor::PictureBase() const {
    Rect base;
    if (c_.dispatcher.GetRegionBase(c_.dispatcher.Renderer().SelectedSlot(), &base) && !base.IsEmpty())
        return base;
    return c_.ClientRect();
}

void RuleEditor::BuildRuleGrid() {
    c_.baseRect = PictureBase();
    c_.grid.Build(c_.baseRect, kRuleColumns, kRuleRows);
}

// Overwrites the same c_.grid that BuildRuleGrid fills. Columns and rows therefore count in
// whichever grid was built last.
void RuleEditor::BuildSpotGrid() {
    c_.baseRect = PictureBase();
    c_.grid.Build(c_.baseRect, kSpotColumns, kSpotRows);
}

// Call it after the grid and base were rebuilt, passing the old ones. Blocks and the spot cell
// move over by their index in the grid, the shape by scaling. If the number of cells differs,
// blocks and spot are left as they are.
void RuleEditor::FollowBase(const CellGrid& before, const Rect& beforeBase) {
    VideoRenderer& r = c_.Renderer();
    const std::vector<Rect>& now = c_.grid.Cells();
    if (!before.Empty() && before.Cells().size() == now.size()) {
        // Finds a cell by exact equality in the old grid and returns the cell of the same index in
        // the new one, or an empty Rect when it was no old cell.
        const auto same = [&](const Rect& cell) {
            const auto at = std::find(before.Cells().begin(), before.Cells().end(), cell);
            return at == before.Cells().end() ? Rect{}
                                              : now[static_cast<size_t>(at - before.Cells().begin())];
        };
        // Copied before ClearBlocks, since the loop still needs the old list.
        const std::vector<Rect> blocks = r.GetBlocks();
        r.ClearBlocks();
        for (const Rect& block : blocks)
            if (const Rect cell = same(block); !cell.IsEmpty()) r.ToggleBlock(1, &cell);
        // Selecting through the centre of the new cell also recomputes the outline around it.
        if (const Rect spot = same(r.GetSpotCell()); !spot.IsEmpty())
            SelectSpotCellAt(spot.left + spot.Width() / 2, spot.top + spot.Height() / 2);
    }
    const Rect shape = r.GetShapeRect();
    const Rect& to = c_.baseRect;
    // An all-zero shape means none is drawn, and empty bases would make the scaling divide by zero
    // or collapse the shape.
    if (shape == Rect{} || beforeBase.IsEmpty() || to.IsEmpty()) return;
    // Scales the distance from the base's left edge: if the base grows from 400 to 800 wide, both
    // starting at 0, then 100 becomes 200. The product is 64-bit so that it cannot overflow.
    const auto x = [&](int v) {
        return to.left + static_cast<int>(static_cast<long long>(v - beforeBase.left) * to.Width() /
                                          beforeBase.Width());
    };
    const auto y = [&](int v) {
        return to.top + static_cast<int>(static_cast<long long>(v - beforeBase.top) * to.Height() /
                                         beforeBase.Height());
    };
    const Rect moved{x(shape.left), y(shape.top), x(shape.right), y(shape.bottom)};
    r.SetShapeRect(&moved);
    // Handles hold view coordinates, so they have to be rebuilt whenever the shape moves.
    BuildRuleHandles(ruleType_, moved.left, moved.top, moved.right, moved.bottom);
}

void RuleEditor::SetRuleType(int type) {
    ruleType_ = type;
    BuildRuleGrid();
}

// Old handles are dropped first, or HitTestRule could still grab parts of the shape that is being
// reset.
void RuleEditor::StartRuleEdit(int type, int on) {
    lineHandles_.clear();
    rectHandles_.clear();
    c_.dispatcher.ResetRuleShape(kNone);
    ruleType_ = type;
    ruleOn_ = on;
    c_.dispatcher.SetEditShape(type, on);
    Changed();
}

// Adds blocks for bytes equal to 1 and does not remove existing ones. The array must hold
// kRuleRows entries for each column read.
void RuleEditor::LoadMotionCells(int, const uint8_t* cells) {
    if (cells == nullptr) return;
    const int columns = std::min(c_.grid.Columns(), kRuleColumns), rows = std::min(c_.grid.Rows(), kRuleRows);
    if (c_.grid.Empty()) return;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            if (cells[column * kRuleRows + row] == 1) {
                // The bytes run column by column, the grid row by row: column 2, row 3 is byte 2 *
                // kRuleRows + 3 but grid cell 3 * Columns() + 2.
                const Rect& cell = c_.grid.Cells()[static_cast<size_t>(row * c_.grid.Columns() + column)];
                c_.Renderer().ToggleBlock(1, &cell);
            }
    Changed();
}

void RuleEditor::SetRuleShape(int type, int left, int top, int right, int bottom) {
    // Corners are sorted except for a crossing line, whose first point is its start: swapping
    // would turn its direction round.
    if (type != kCross) {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    const Rect shape{left, top, right, bottom};
    c_.Renderer().SetShapeRect(&shape);
    BuildRuleHandles(type, left, top, right, bottom);
    Changed();
}

void RuleEditor::ShowSizeGuide(int step) {
    c_.Renderer().SetSpotSize(step);
    Changed();
}

void RuleEditor::HideSizeGuide() {
    c_.Renderer().ClearSpot();
    Changed();
}

void RuleEditor::BuildRuleHandles(int type, int l, int t, int r, int b) {
    if (type == kCross) {
        lineHandles_.clear();
        // An end at (0, 0) counts as not set, and the line then gets no handles.
        if ((l == 0 && t == 0) || (r == 0 && b == 0)) return;
        const int s = LineHandleSize(std::max(r - l, b - t));
        // The end gets the larger square: with a larger side of 20 the half sizes are 4 and 7.
        lineHandles_ = {Square(l, t, s), Square(r, b, s + 3)};
    } else if (IsRect(type)) {
        // The order is a contract with HoverMove and FinishRect: 0 to 7 go clockwise from the
        // top-left corner, corners even and edges odd, and 8 is the inside.
        rectHandles_ = {
            {l - 2, t - 2, l + 2, t + 2}, {l + 2, t - 2, r - 2, t + 2}, {r - 2, t - 2, r + 2, t + 2},
            {r - 2, t + 2, r + 2, b - 2}, {r - 2, b - 2, r + 2, b + 2}, {l + 2, b - 2, r - 2, b + 2},
            {l - 2, b - 2, l + 2, b + 2}, {l - 2, t + 2, l + 2, b - 2}, {l + 2, t + 2, r - 2, b - 2}};
    }
}

// The first handle containing the point wins. With grab set, the index, or -1 for a miss, is
// stored for the current kind of shape. Hovering passes false so that it leaves the grab alone.
int RuleEditor::HitTestRule(int x, int y, bool grab) {
    const std::vector<Rect>* handles = ruleType_ == kCross ? &lineHandles_
                                       : IsRect(ruleType_) ? &rectHandles_
                                                           : nullptr;
    if (handles == nullptr) return 0;
    int found = -1;
    for (size_t i = 0; i < handles->size() && found < 0; ++i)
        if ((*handles)[i].Contains(x, y)) found = static_cast<int>(i);
    if (grab) (ruleType_ == kCross ? lineGrab_ : rectGrab_) = found;
    return found >= 0 ? 1 : 0;
}

// Projects the point onto the line and compares the perpendicular distance with half the width,
// rounded down. For (10, 10) to (110, 10) and point (50, 12), along is 0.4 and the distance 2, a
// hit at width 5. Points at (0, 0) mean no shape, and coinciding ends would divide by zero.
bool RuleEditor::HitTestRuleLine(QPoint start, QPoint end, QPoint point, int width) {
    if (start.isNull() || end.isNull()) return false;
    const double tolerance = std::max(width / 2, 1);
    const double dx = end.x() - start.x(), dy = end.y() - start.y();
    const double vx = point.x() - start.x(), vy = point.y() - start.y();
    const double dd = dx * dx + dy * dy;
    if (dd == 0) return false;
    const double along = (vx * dx + vy * dy) / dd;
    return std::hypot(vx - dx * along, vy - dy * along) <= tolerance;
}

void RuleEditor::SetCellsInRect(int left, int top, int right, int bottom, int clear) {
    // ToggleBlock gets an explicit state, 1 to mark and 0 to unmark, so cells already in that
    // state are not flipped.
    c_.grid.ForEachOverlapping({left, top, right, bottom},
                               [&](const Rect& cell) { c_.Renderer().ToggleBlock(clear ? 0 : 1, &cell); });
}

// Keeps the corners in the order given, as a line needs. It has to run before SendRule, which
// reads the shape back from the renderer.
void RuleEditor::SetRuleRect(int l, int t, int r, int b) {
    c_.grid.ClampLow(l, t);
    c_.grid.Clamp(r, b);
    const Rect shape{std::max(l, 0), std::max(t, 0), std::max(r, 0), std::max(b, 0)};
    c_.Renderer().SetShapeRect(&shape);
    BuildRuleHandles(ruleType_, shape.left, shape.top, shape.right, shape.bottom);
}

void RuleEditor::NormalizeRule() {
    // Both points are copied first because ruleStart_ is overwritten before ruleEnd_ is worked
    // out.
    const QPoint a = ruleStart_, b = ruleEnd_;
    ruleStart_ = {std::min(a.x(), b.x()), std::min(a.y(), b.y())};
    ruleEnd_ = {std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// Shifts without resizing, to one pixel within the border it crossed: with the base at 0, a left
// of -7 moves by 8 and ends at 1. Right and bottom come last, so they win when the rectangle is
// larger than the base.
Rect RuleEditor::KeptInside(Rect r) const {
    const Rect& base = c_.baseRect;
    if (r.left >= base.left && r.top > base.top && r.right <= base.right && r.bottom <= base.bottom) return r;
    if (r.left < base.left) r = r.Moved(base.left - r.left + 1, 0);
    if (r.top < base.top) r = r.Moved(0, base.top - r.top + 1);
    if (r.right > base.right) r = r.Moved(-(r.right - base.right + 1), 0);
    if (r.bottom > base.bottom) r = r.Moved(0, -(r.bottom - base.bottom + 1));
    return r;
}

void RuleEditor::SendRule(int type) {
    // Ends the gesture even when nothing is sent. Callers must therefore have used both points
    // already.
    ruleStart_ = ruleEnd_ = {};
    if (type == kNone || page_ == nullptr) return;
    QString query = QStringLiteral("event=%1&").arg(type - kNone);
    if (type >= kCross && type <= kRemoval) {
        const Rect r = c_.Renderer().GetShapeRect();
        Rect device;
        // Without the device's analytics size there is no rule to hand over; the page keeps its own.
        if (!page_->ConvertRect(r.left, r.top, r.right, r.bottom, &device, 1)) return;
        query += QStringLiteral("sx=%1&sy=%2&ex=%3&ey=%4")
                     .arg(device.left)
                     .arg(device.top)
                     .arg(device.right)
                     .arg(device.bottom);
    } else if (type == kMotion || type == kTracking) {
        const std::vector<Rect> blocks = c_.Renderer().GetBlocks();
        QStringList cells;
        // One flag for each grid cell, row by row. A block is recognised by exact equality with
        // the cell, so blocks set on a differently sized grid would not count.
        for (const Rect& cell : c_.grid.Cells())
            cells << (std::find(blocks.begin(), blocks.end(), cell) != blocks.end() ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
        query += QStringLiteral("exclusion_area=") + cells.join(QLatin1Char(','));
    }
    page_->ApplyRule(type - kNone, query);
}

void RuleEditor::BuildSpotMenu(QMenu& menu) {
    if (!spotOn_) return;
    ui::AddMenuCommand(&menu, kSpotSet, QStringLiteral("Spot Exposure Set"),
                       !c_.Renderer().GetSpotCell().IsEmpty());
    ui::AddMenuCommand(&menu, kSpotDelete, QStringLiteral("Delete"));
}

// Command ids are the type plus a multiple of ten, and OnCommand takes them apart by the same
// offsets, so both must change together.
void RuleEditor::BuildRuleMenu(QMenu& menu) {
    const auto check = [&](int id) {
        // In clear mode type 3001 ticks 3021, otherwise 3011. Types without a clear mode tick only
        // their set entry.
        if (ruleType_ == kMotion || ruleType_ == kTracking) return id == ruleType_ + (clearMode_ ? 20 : 10);
        return id == ruleType_ + 10;
    };
    const auto named = [&](QAction* action) {
        action->setCheckable(true);
        // The tick depends on the text matching TypeName, so a renamed entry loses it unless the
        // table changes too.
        action->setChecked(action->text() == QLatin1String(TypeName(ruleType_)));
    };
    named(ui::AddMenuCommand(&menu, kNone, QStringLiteral("None")));
    menu.addSeparator();
    for (int type = kMotion; type <= kRemoval; ++type) {
        QMenu* sub = menu.addMenu(QLatin1String(TypeName(type)));
        named(sub->menuAction());
        ui::AddMenuCommand(sub, type + 10, QStringLiteral("Set mode"), check(type + 10));
        if (type == kMotion || type == kTracking) {
            ui::AddMenuCommand(sub, type + 20, QStringLiteral("Clear mode"), check(type + 20));
            sub->addSeparator();
            ui::AddMenuCommand(sub, type + 30, QStringLiteral("Set all"));
            ui::AddMenuCommand(sub, type + 40, QStringLiteral("Clear all"));
        } else {
            ui::AddMenuCommand(sub, type + 20, QStringLiteral("Clear"));
        }
    }
}

// Returns true for the ids it knows, even where a command is ignored because it belongs to a type
// other than the current one. Such commands return early, without a redraw.
bool RuleEditor::OnCommand(int id, ui::WndBase* window) {
    const auto choose = [&](int type, bool ungrab) {
        if (page_ != nullptr) page_->OnAnalyticMenu(type);
        if (ungrab) lineGrab_ = rectGrab_ = -1;
        StartRuleEdit(type, 1);
    };
    if (id == kNone) {
        choose(kNone, true);
    } else if (id >= 3011 && id <= 3016) {
        // Choosing the active type again does not restart editing, which would reset the drawn
        // shape, but it still leaves clear mode.
        if (id != ruleType_ + 10) choose(id - 10, id <= 3012);
        clearMode_ = false;
    } else if (id == 3021 || id == 3022) {
        if (id == ruleType_ + 20) clearMode_ = true;
    } else if (id >= 3023 && id <= 3026) {
        if (id != ruleType_ + 20) return true;
        lineHandles_.clear();
        rectHandles_.clear();
        c_.dispatcher.ResetRuleShape(id - 20);
        SendRule(id - 20);
    } else if (id == 3031 || id == 3032) {
        // The set command of the same type goes out first, 3011 for 3031, because SendRule below
        // reports whatever type is then current.
        if (window != nullptr) window->SendCommand(id - 20);
        // Right and bottom step back to the last pixel inside the base.
        SetCellsInRect(c_.baseRect.left, c_.baseRect.top, c_.baseRect.right - 1, c_.baseRect.bottom - 1, 0);
        SendRule(ruleType_);
    } else if (id == 3041 || id == 3042) {
        if (id != ruleType_ + 40) return true;
        c_.dispatcher.ResetRuleShape(id - 40);
        SendRule(id - 40);
    } else if (id == kSpotSet) {
        EnableSpotGrid(1);
    } else if (id == kSpotDelete) {
        c_.Renderer().ClearSpotCell();
    } else {
        return false;
    }
    Changed();
    return true;
}

void RuleEditor::ButtonDown(QPoint p) {
    const bool inside = c_.baseRect.Contains(p.x(), p.y());
    if (ruleOn_ && inside) {
        ui::SetCursorShape(c_.window, ui::CursorShape::kHand);
        if (ruleType_ != kNone) ruleStart_ = p;
        if (ruleType_ == kCross) {
            const Rect shape = c_.Renderer().GetShapeRect();
            // The handle test must run first: it writes lineGrab_, -1 on a miss, and only then may
            // a hit on the line itself set 2, the whole line. Handles so take priority over the
            // line under them.
            if (!HitTestRule(p.x(), p.y(), true) &&
                HitTestRuleLine({shape.left, shape.top}, {shape.right, shape.bottom}, p, 5))
                lineGrab_ = 2;
        } else if (IsRect(ruleType_)) {
            HitTestRule(p.x(), p.y(), true);
        }
    }
    if (spotOn_ && inside) ui::SetCursorShape(c_.window, ui::CursorShape::kHand);
}

void RuleEditor::AddGuide(QPoint to) {
    if (ruleType_ == kNone) return;
    const QPoint from = ruleStart_;
    VideoRenderer& r = c_.Renderer();
    // Guides belong to one painted state. Once the renderer has presented or drawn a picture
    // since, the old lines are discarded and the new counts noted.
    if (guides_.presents != r.Presents() || guides_.pictures != r.PicturesDrawn()) {
        guides_.lines.clear();
        guides_.presents = r.Presents();
        guides_.pictures = r.PicturesDrawn();
    }
    std::vector<QLine> lines;
    // Marking cells and drawing a new rectangle show the full outline. Dragging a top or bottom
    // edge shows only the vertical travel, a side edge only the horizontal, and anything else a
    // straight line from the press point.
    const bool outline =
        ruleType_ == kMotion || ruleType_ == kTracking || (IsRect(ruleType_) && rectGrab_ == -1);
    if (outline) {
        const QPoint a(from.x(), to.y()), b(to.x(), from.y());
        lines = {{from, b}, {b, to}, {to, a}, {a, from}};
    } else if (IsRect(ruleType_) && (rectGrab_ == 1 || rectGrab_ == 5)) {
        lines = {{from, QPoint(from.x(), to.y())}};
    } else if (IsRect(ruleType_) && (rectGrab_ == 3 || rectGrab_ == 7)) {
        lines = {{from, QPoint(to.x(), from.y())}};
    } else {
        lines = {{from, to}};
    }
    // At the limit the whole list is emptied, then the newest lines are added.
    if (guides_.lines.size() + lines.size() > kMaxGuideLines) guides_.lines.clear();
    guides_.lines.insert(guides_.lines.end(), lines.begin(), lines.end());
    if (c_.window != nullptr) c_.window->update();
}

void RuleEditor::PaintGuides(QPainter& painter) {
    VideoRenderer& r = c_.Renderer();
    // Outdated lines are skipped here and removed by the next AddGuide.
    if (guides_.lines.empty() || guides_.presents != r.Presents() || guides_.pictures != r.PicturesDrawn())
        return;
    painter.setPen(QPen(kGuide, 1));
    for (const QLine& line : guides_.lines)
        painter.drawLine(line);
}

void RuleEditor::DragMove(QPoint p) {
    if (ruleOn_) AddGuide(p);
}

void RuleEditor::KeyDown(int key, QPoint cursor) {
    // SendRule zeroes ruleStart_, so a zero coordinate is taken as no gesture in progress.
    if (key == kCtrlKey && ruleStart_.x() != 0 && ruleStart_.y() != 0) AddGuide(cursor);
}

void RuleEditor::HoverMove(QPoint p) {
    if (!ruleOn_) return;
    if (ruleType_ == kCross) {
        const Rect shape = c_.Renderer().GetShapeRect();
        if (HitTestRule(p.x(), p.y(), false)) {
            ui::SetCursorShape(c_.window, ui::CursorShape::kSizeNS);
        } else if (HitTestRuleLine({shape.left, shape.top}, {shape.right, shape.bottom}, p, 5)) {
            ui::SetCursorShape(c_.window, ui::CursorShape::kSizeAll);
        }
        return;
    }
    if (!IsRect(ruleType_)) return;
    for (size_t part = 0; part < rectHandles_.size(); ++part) {
        if (!rectHandles_[part].Contains(p.x(), p.y())) continue;
        // One cursor for each part, in the order BuildRuleHandles lists them. Opposite corners and
        // edges share a shape.
        static constexpr ui::CursorShape kShapes[] = {
            ui::CursorShape::kSizeNWSE, ui::CursorShape::kSizeNS,   ui::CursorShape::kSizeNESW,
            ui::CursorShape::kSizeWE,   ui::CursorShape::kSizeNWSE, ui::CursorShape::kSizeNS,
            ui::CursorShape::kSizeNESW, ui::CursorShape::kSizeWE,   ui::CursorShape::kSizeAll};
        ui::SetCursorShape(c_.window, kShapes[part]);
        return;
    }
}

void RuleEditor::FinishRect(QPoint p) {
    const Rect shape = c_.Renderer().GetShapeRect();
    if (rectGrab_ >= 0 && rectGrab_ <= 7) {
        QPoint start(shape.left, shape.top), end(shape.right, shape.bottom);
        const int g = rectGrab_;
        // A corner moves two coordinates and an edge one: part 3, the right edge, changes only the
        // end's x.
        if (g == 0 || g == 6 || g == 7) start.setX(p.x());
        if (g == 0 || g == 1 || g == 2) start.setY(p.y());
        if (g == 2 || g == 3 || g == 4) end.setX(p.x());
        if (g == 4 || g == 5 || g == 6) end.setY(p.y());
        ruleStart_ = start, ruleEnd_ = end;
    } else if (rectGrab_ == 8) {
        // The shift is release minus press point: pressed at x 20 and released at 35, a rectangle
        // from 10 to 50 goes to 25 to 65. It is computed before ruleStart_ is reused for the
        // corner.
        const Rect moved = KeptInside(shape.Moved(p.x() - ruleStart_.x(), p.y() - ruleStart_.y()));
        ruleStart_ = {moved.left, moved.top}, ruleEnd_ = {moved.right, moved.bottom};
    } else {
        ruleEnd_ = p;
        NormalizeRule();
    }
    // Released here, so the next drag starts a new rectangle unless ButtonDown grabs a part again.
    rectGrab_ = -1;
    SetRuleRect(ruleStart_.x(), ruleStart_.y(), ruleEnd_.x(), ruleEnd_.y());
    SendRule(ruleType_);
}

void RuleEditor::FinishLine(QPoint p) {
    const Rect shape = c_.Renderer().GetShapeRect();
    const QPoint start(shape.left, shape.top), end(shape.right, shape.bottom);
    if (lineGrab_ == 0) {
        ruleStart_ = p, ruleEnd_ = end;
    } else if (lineGrab_ == 1) {
        ruleStart_ = start, ruleEnd_ = p;
    } else if (lineGrab_ == 2) {
        // The line's box is kept inside; both ends shift alike, so its direction stays.
        const QPoint by = p - ruleStart_;
        // KeptInside needs sorted edges, which a line running left or up does not have, so the
        // check is made on its bounding box.
        const Rect box{std::min(start.x(), end.x()), std::min(start.y(), end.y()),
                       std::max(start.x(), end.x()), std::max(start.y(), end.y())};
        const Rect kept = KeptInside(box.Moved(by.x(), by.y()));
        const QPoint shift(kept.left - box.left, kept.top - box.top);
        ruleStart_ = start + shift, ruleEnd_ = end + shift;
    } else {
        ruleEnd_ = p;
    }
    lineGrab_ = -1;
    SetRuleRect(ruleStart_.x(), ruleStart_.y(), ruleEnd_.x(), ruleEnd_.y());
    SendRule(ruleType_);
}

void RuleEditor::ButtonUp(QPoint p) {
    // Rule editing takes precedence: with both modes on, a release does not pick a spot cell.
    if (ruleOn_) {
        ui::SetCursorShape(c_.window, ui::CursorShape::kArrow);
        if (IsRect(ruleType_)) {
            FinishRect(p);
        } else if (ruleType_ == kCross) {
            FinishLine(p);
        } else if (ruleType_ == kMotion || ruleType_ == kTracking) {
            ruleEnd_ = p;
            NormalizeRule();
            SetCellsInRect(ruleStart_.x(), ruleStart_.y(), ruleEnd_.x(), ruleEnd_.y(), clearMode_ ? 1 : 0);
            SendRule(ruleType_);
        }
    } else if (spotOn_) {
        ui::SetCursorShape(c_.window, ui::CursorShape::kArrow);
        SelectSpotCellAt(p.x(), p.y());
    }
}

void RuleEditor::EnableSpotGrid(int on) {
    spotOn_ = on;
    c_.Renderer().ShowSpotCell(on);
    Changed();
}

// An empty grid, or a point for which CellAt finds no cell, leaves the previous selection in
// place.
void RuleEditor::SelectSpotCellAt(int x, int y) {
    if (c_.grid.Empty()) return;
    c_.grid.ClampLow(x, y);
    const int index = c_.grid.CellAt(x, y);
    if (index < 0) return;
    const Rect cell = c_.grid.Cells()[static_cast<size_t>(index)];
    const int w = c_.grid.CellWidth(), h = c_.grid.CellHeight();
    c_.Renderer().SetSpotCell(&cell, cell.left - 2 * w, cell.top - 2 * h, cell.right + w,
                              cell.bottom + 2 * w);
    Changed();
}

void RuleEditor::SelectSpotCell(int column, int row) {
    const int w = c_.grid.CellWidth(), h = c_.grid.CellHeight();
    if (w <= 0 || h <= 0 || column < 0 || row < 0 || c_.grid.Empty()) return;
    const Rect& first = c_.grid.Cells().front();
    // Aims at the cell's centre so that rounding at the borders cannot pick a neighbour. With 40
    // by 30 cells starting at (0, 0), column 2, row 1 gives (100, 45).
    SelectSpotCellAt(first.left + column * w + w / 2, first.top + row * h + h / 2);
}

int RuleEditor::GetSpotCell(int* column, int* row) const {
    if (c_.grid.CellWidth() <= 0 || c_.grid.CellHeight() <= 0 || column == nullptr || row == nullptr)
        return 0;
    *column = *row = -1;
    // The lookup is by exact equality, so a spot chosen on another grid is not found. The result
    // is then 0 with both outputs at -1.
    const Rect spot = c_.Renderer().GetSpotCell();
    if (spot.IsEmpty()) return 0;
    const auto& cells = c_.grid.Cells();
    const auto found = std::find(cells.begin(), cells.end(), spot);
    if (found == cells.end()) return 0;
    // Cells are stored row by row: with 16 columns, index 35 is column 3, row 2.
    const int index = static_cast<int>(found - cells.begin());
    *column = index % c_.grid.Columns();
    *row = index / c_.grid.Columns();
    return 1;
}

}  // namespace preview
