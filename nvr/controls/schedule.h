#pragma once
// CSchedule: the weekly plan of the recording pages, 7 days by 24 hours of
// legend indexes, with an hour header, a day header and a corner that set
// whole hours, days or the week, and the colour legend underneath.

#include <array>

#include "nvr/controls/schedule_grid.h"

namespace nvr {

class CMultiLang;

inline constexpr int kMaxLegendEntries = 10;
inline constexpr int kScheduleDays = 7;
inline constexpr int kScheduleHours = 24;
// The language strings of the day names, Sunday... in row order.
inline constexpr int kFirstDayString = 70;

enum ScheduleGridId : int {
    kScheduleContent = 1,
    kScheduleHourHeader = 2,
    kScheduleDayHeader = 3,
    kScheduleCorner = 4
};

struct ScheduleLegend {
    std::array<LegendEntry, kMaxLegendEntries> entries;
    int count = 0;
};

class CSchedule : public ui::Wnd {
    Q_OBJECT
public:
    explicit CSchedule(QWidget* parent = nullptr);

    // Set before CreateSchedule: the day names come from it (none: empty names).
    void SetLanguage(const CMultiLang* lang) { lang_ = lang; }
    // False for no legend or more than 10 entries, or when a grid refuses
    // (a legend without entries).
    bool CreateSchedule(const ScheduleLegend* legend, const QRect& rect, QWidget* parent);

    // The 168 cell bytes, days by hours; a page repaints with Content().update() after writing.
    CGridContent& Content() { return *content_; }
    CGridHeader& HourHeader() { return *hours_; }
    CGridHeader& DayHeader() { return *days_; }
    CGridHeader& Corner() { return *corner_; }
    int DayColumnWidth() const { return dayColumn_; }
    int HeaderRowHeight() const { return headerRow_; }
    int GridBottom() const { return gridBottom_; }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHeaderPick(int id, const SchedulePick& pick);
    bool CreateGrids(const QRect& client);
    void DrawLegend(QPainter& painter) const;

    const CMultiLang* lang_ = nullptr;
    CGridContent* content_;
    CGridHeader* hours_;
    CGridHeader* days_;
    CGridHeader* corner_;
    int dayColumn_ = 0;
    int headerRow_ = 0;
    int width_ = 0;
    int gridBottom_ = 0;
    ScheduleLegend legend_;
};

}  // namespace nvr
