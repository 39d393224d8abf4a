/*
 * Lays out four grids that share one legend and keeps the week's values in the content grid's
 * cells. A pick in a header or the corner arrives as kWmSchedulePick and is copied into the
 * matching content cells, while a pick in the content grid stays inside that grid. The sizes
 * worked out in CreateSchedule place the grids and the legend strip below them.
 */
#include "nvr/controls/schedule.h"

#include <QPainter>

#include "nvr/core/multi_lang.h"

namespace nvr {

CSchedule::CSchedule(QWidget* parent)
    : ui::Wnd(parent),
      content_(new CGridContent(this)),
      hours_(new CGridHeader(this)),
      days_(new CGridHeader(this)),
      corner_(new CGridHeader(this)) {
    // Hidden explicitly, so that showing the schedule does not bring up grids that have no rows or
    // columns yet; CreateGrid shows each one.
    for (QWidget* grid : std::initializer_list<QWidget*>{content_, hours_, days_, corner_})
        grid->hide();
}

bool CSchedule::CreateSchedule(const ScheduleLegend* legend, const QRect& rect, QWidget* parent) {
    if (legend == nullptr || legend->count > kMaxLegendEntries) return false;
    setParent(parent);
    ui::SetControlId(this, 0);
    setGeometry(rect);
    show();
    // A copy, so the caller's legend need not outlive this call.
    legend_ = *legend;
    width_ = rect.width();
    headerRow_ = rect.height() / 10;
    // The hour columns get whole pixels and the day column takes the rest: a width of 550 gives 20
    // per hour, 480 for the day, and leaves 70 here.
    dayColumn_ = width_ - kScheduleHours * (width_ / 27);
    gridBottom_ = 8 * headerRow_;
    if (!CreateGrids(rect)) return false;

    std::vector<std::wstring> hours;
    for (int h = 0; h < kScheduleHours; ++h)
        hours.push_back(std::to_wstring(h));
    std::vector<std::wstring> days;
    // Without a language there are still seven empty names, because SetTexts refuses a list
    // shorter than the grid.
    for (int d = 0; d < kScheduleDays; ++d)
        days.push_back(lang_ != nullptr ? lang_->GetString(kFirstDayString + d) : std::wstring());
    return hours_->SetTexts(hours) && days_->SetTexts(days) && corner_->SetTexts({std::wstring()});
}

bool CSchedule::CreateGrids(const QRect& client) {
    const int w = client.width();
    const int a = headerRow_;
    const int c = dayColumn_;
    const LegendEntry* entries = legend_.entries.data();
    const int n = legend_.count;
    // Edges as (left, top, right, bottom), right and bottom one past.
    auto edges = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
    // All four share the edges c and a, which keeps the header cells in line with the content
    // cells.
    return content_->CreateGrid(edges(c, a, w, 8 * a), this, kScheduleContent, kScheduleDays, kScheduleHours,
                                n, entries) &&
           hours_->CreateGrid(edges(c, 0, w, a), this, kScheduleHourHeader, 1, kScheduleHours, n, entries) &&
           days_->CreateGrid(edges(0, a, c, 8 * a), this, kScheduleDayHeader, kScheduleDays, 1, n, entries) &&
           corner_->CreateGrid(edges(0, 0, c, a), this, kScheduleCorner, 1, 1, n, entries);
}

std::intptr_t CSchedule::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmSchedulePick && lParam != 0) {
        // The pick is a local of the sending header's CellChanged, so it is read during the call
        // and must not be kept.
        OnHeaderPick(static_cast<int>(wParam), *reinterpret_cast<const SchedulePick*>(lParam));
        return 0;
    }
    return ui::Wnd::OnMessage(msg, wParam, lParam);
}

void CSchedule::OnHeaderPick(int id, const SchedulePick& pick) {
    std::uint8_t* cells = content_->Cells();
    const auto value = static_cast<std::uint8_t>(pick.value);
    for (int d = 0; d < kScheduleDays; ++d)
        for (int h = 0; h < kScheduleHours; ++h) {
            const bool hit = (id == kScheduleHourHeader && h == pick.column) ||
                             (id == kScheduleDayHeader && d == pick.row) || id == kScheduleCorner;
            // Row-major, as in the grid: day 2, hour 5 is cell 2 * 24 + 5 = 53. A drag over
            // several header cells sends one pick for each, so every call sets a single hour or
            // day, or the whole week for the corner.
            if (hit) cells[d * kScheduleHours + h] = value;
        }
    content_->update();
}

void CSchedule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kGridFill);
    painter.setPen(kGridLine);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // No entries, no legend: its layout divides the width among them.
    if (legend_.count > 0) DrawLegend(painter);
}

void CSchedule::DrawLegend(QPainter& painter) const {
    const int column = width() / legend_.count;
    const int top = gridBottom_ + (height() - gridBottom_ - 20) / 2;
    for (int i = 0; i < legend_.count; ++i) {
        const QRect swatch(40 + i * column, top, 20, 20);
        painter.fillRect(swatch, legend_.entries[static_cast<std::size_t>(i)].colour);
        painter.setPen(kGridLine);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setPen(kGridText);
        // The label ends where the next entry's column starts: with 5 entries on 600 pixels, entry
        // 2 has its swatch at 280 and its label from 310 to 360.
        const QRect label(70 + i * column, top, (i + 1) * column - (70 + i * column), 20);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdWString(legend_.entries[static_cast<std::size_t>(i)].label));
    }
}

}  // namespace nvr
