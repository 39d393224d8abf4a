/*
 * Lays out an event search form: two optional time limits, a two-row criteria table, page buttons
 * and a result list. Clicks on the criteria table arrive in OnMessage and open a modal picker,
 * whose text goes into the clicked cell; other commands are routed to the handlers bound to their
 * controls. The chosen criteria are held nowhere but in the table cells. Captions and the page
 * total are painted, not made as controls, so their coordinates must be kept in line with the
 * controls by hand.
 */
#include "nvr/pages/evt_log.h"

#include <QDateTimeEdit>
#include <QPainter>

#include "nvr/controls/messages.h"
#include "nvr/controls/table.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/controls/toggle_button.h"
#include "nvr/core/date_time.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/pages/evt_pickers.h"
#include "nvr/pages/evt_table.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr std::array<int, 3> kLogButtonImages = {1028, 1028, 1029};
constexpr int kLogAllString = 42;
constexpr int kLogPageTotal = 0;

// " <date>  HH':'mm':'ss" with the date in the user's order.
QString LogTimeFormat() {
    // Order 1 puts the year first, 3 the day first, and any other value falls back to month first.
    // The quotes in the time part make the colons literal text in Qt's format, so they are shown
    // as they stand.
    const int order = GetLocaleDateOrder();
    const char* date = order == 1 ? "yyyy-MM-dd" : order == 3 ? "dd-MM-yyyy" : "MM-dd-yyyy";
    return QStringLiteral(" ") + QString::fromLatin1(date) + QStringLiteral("  HH':'mm':'ss");
}

}  // namespace

CEvtLog::CEvtLog() : CSubSetup(PageTemplate(kTemplateId)) {}

bool CEvtLog::OnInitDialog() {
    MakeTimeFilter(kFromToggleId, kFromTimeId, 45);
    MakeTimeFilter(kToToggleId, kToTimeId, 75);
    MakeCriteria();
    MakeTextButton(this, 200, QPoint(555, 105), kLogButtonImages, LangString(35));
    MakeTextButton(this, 202, QPoint(180, 187), kLogButtonImages, LangString(191));
    MakeTextButton(this, 203, QPoint(420, 187), kLogButtonImages, LangString(192));
    MakePageEdit(*this, kPageNumberId, QRect(290, 188, 70, 20), 4, kEditNumber | kEditCentred);
    MakeResults();
    return false;
}

// Makes one time limit: a toggle and a date and time field that can be edited while the toggle is
// pressed. The field starts disabled to match the unpressed toggle. The bound handler keeps plain
// pointers to both widgets, which is sound because both are children of the page.
void CEvtLog::MakeTimeFilter(int toggleId, int timeId, int top) {
    auto* toggle = new CTButton(this);
    toggle->SetStateImages({1101, 1101, 1102, kNoImage, kNoImage, kNoImage});
    toggle->Create(this, toggleId, QPoint(40, top));
    toggle->FitToBitmap();
    auto* time = new QDateTimeEdit(this);
    // The field is raised 3 pixels above the toggle's top so that the two line up on one line.
    time->setGeometry(120, top - 3, 145, 22);
    time->setDisplayFormat(LogTimeFormat());
    time->setEnabled(false);
    AttachControl(time, timeId);
    Bind(toggleId, ui::kClicked, [toggle, time] { time->setEnabled(toggle->IsToggled()); });
}

void CEvtLog::MakeCriteria() {
    criteria_ = new CTable(this);
    criteria_->Create(QRect(QPoint(270, 42), QPoint(689, 96)), this, 2, 2, kGroupPanelColor,
                      QColor(130, 130, 130), QColor(220, 220, 220), kCriteriaTableId);
    criteria_->SetColumnWidth(0, 70);
    SetEventTitles(*criteria_, *this, {60});
    // This table has a caption in each row instead of a title line, so the second one is set cell
    // by cell.
    criteria_->SetCell(1, 0, LangString(54), SmallFont(), 0, QColor(172, 172, 172), QColor(130, 130, 130),
                       QColor(60, 60, 60), kCellCentre);
    for (int row = 0; row < 2; ++row) {
        SetEventButton(*criteria_, row, 1);
        criteria_->SetText(row, 1, LangString(kLogAllString));
    }
}

void CEvtLog::MakeResults() {
    auto* list = new CTextLV(this);
    // Leaves a margin of 20 pixels on both sides, hence the 40 taken off the page width.
    list->setGeometry(20, 215, width() - 40, 345);
    AttachControl(list, kResultListId);
    ListInsertColumns(list, {{LangString(37), 90}, {LangString(33), 150}, {LangString(41), 400}});
}

// The cell changes on OK alone; Cancel keeps the earlier choice. The record picker returns narrow
// text and the event picker wide text, so the two SetText calls differ.
void CEvtLog::OnCriteriaClick(int row) {
    if (row == 0) {
        CEvtRecord picker(PageLang(*this), PageLogo(*this), std::string(), PageChannels(*this), this);
        if (picker.DoModal() == ui::kIdOk) criteria_->SetText(0, 1, picker.Text().c_str());
    } else if (row == 1) {
        CEvtEvent picker(PageLang(*this), PageLogo(*this), this);
        if (picker.DoModal() == ui::kIdOk) criteria_->SetText(1, 1, picker.Text());
    }
}

// Any click on the criteria table is consumed here, but only column 1 opens a picker. The table
// test comes before RouteCommand, which gets the remaining messages first and passes on to the
// base class what it does not handle.
std::intptr_t CEvtLog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (IsTableClick(msg, lParam, kCriteriaTableId)) {
        if (HiWord(wParam) == 1) OnCriteriaClick(LoWord(wParam));
        return 0;
    }
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CEvtLog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(193), 0, 140);
    PaintPageGroup(painter, rect(), LangString(194), 150, 570);
    DrawLabel(LangString(68), painter, Rect{60, 40, 510, 65}, nullptr, Qt::AlignLeft);
    DrawLabel(LangString(69), painter, Rect{60, 70, 550, 95}, nullptr, Qt::AlignLeft);
    // With the total fixed at 0 this paints "/  0000" to the right of the page number field.
    std::string total;
    FormatStringA(total, "/  %04d", kLogPageTotal);
    DrawLabelA(total, painter, Rect{365, 190, 465, 205}, nullptr, Qt::AlignLeft);
}

}  // namespace nvr
