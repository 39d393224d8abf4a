/*
 * Searches the recorder's log, pages through the answer, filters it and writes it to a text file.
 * Search builds a query from the toggles and pickers, then keeps the reply twice: raw in logText_
 * and parsed in records_, from which ShowPage fills the list. A filter replaces records_ but
 * leaves logText_ whole, so an export carries the full reply. The controls must exist before
 * PlaceRows, which moves them and stores in labels_ the rectangles paintEvent draws captions in.
 */
#include "nvr/pages/sys_log.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "nvr/controls/edit2.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/text_list.h"
#include "nvr/controls/toggle_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/date_time.h"
#include "nvr/core/files.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

// Counts the "all" toggle and the four single kinds after it. The toggles' ids run on from
// kAllKindsId and their captions from string 473, so a new kind needs the next id, the next string
// and a key in kLogKindKeys.
constexpr int kLogKindCount = 5;
constexpr std::array<int, 6> kLogToggleImages = {1101, 1101, 1102, kNoImage, kNoImage, kNoImage};
constexpr std::array<int, 3> kLogWideImages = {1026, 1026, 1027};
constexpr std::array<int, 3> kLogSmallImages = {1118, 1118, 1117};
// In the order of the toggles after "all", which has no entry here: toggle kAllKindsId + i uses
// element i - 1.
constexpr const char* kLogKindKeys[] = {"access=1", "event=1", "setup=1", "control=1"};
constexpr int kLogNoMatchString = 2;
// The period row's labels: at least the room they always had.
constexpr int kLogLabelLeast = 50;
constexpr int kLogPeriodGap = 4;
// The search rows end inside the page's panel.
constexpr int kLogRowRight = 700;
// The rows' headings end at least this far before the rows' first check box.
constexpr int kLogHeadingGap = 8;
constexpr int kLogHeadingLeft = 25;
constexpr int kLogRowLeft = 100;
// A check box's label starts this far after the box.
constexpr int kLogBoxToLabel = 20;
// The kinds' row, which also holds the search button at its end: a kind takes at least a step.
constexpr int kLogKindStep = 95;
constexpr wchar_t kLogTilde[] = L"~";
constexpr int kLogSavedString = 22;
constexpr int kLogNotSavedString = 536;
constexpr int kLogHeadingUnreadString = 537;

constexpr int kLogCutString = 524;
constexpr wchar_t kLogExportFilter[] = L"Text Files (*.txt)|*.txt";

struct LogColumn {
    int title;
    int width;
};
// Titles are string numbers. The order must match the cells ShowPage puts in a row: number, date,
// address, user, menu, message.
constexpr LogColumn kLogColumns[] = {{37, 40}, {33, 120}, {161, 110}, {56, 60}, {481, 120}, {41, 300}};

// Gives one end of the period as two query fields, such as sdate=YYYY-MM-DD&stime=HH:MM:SS. The
// order is fixed, whatever order the pickers display.
std::string LogDateTimeText(const QDateTime& time, const char* dateKey, const char* timeKey) {
    const QDate d = time.date();
    const QTime t = time.time();
    std::string text;
    FormatStringA(text, "%s=%04d-%02d-%02d&%s=%02d:%02d:%02d", dateKey, d.year(), d.month(), d.day(), timeKey,
                  t.hour(), t.minute(), t.second());
    return text;
}

std::string LogRangeEnd(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    std::string text;
    FormatStringA(text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                  t.second());
    return text;
}

// The locale's order picks the date part and is clamped to 1..3 before it indexes the table, so a
// 0 gives the year-first format and a 4 the day-first one.
QString LogPickerFormat() {
    static const char* const dates[] = {"yyyy-MM-dd", "MM-dd-yyyy", "dd-MM-yyyy"};
    const int order = std::clamp(GetLocaleDateOrder(), 1, 3);
    return QStringLiteral("%1 HH':'mm':'ss").arg(QLatin1String(dates[order - 1]));
}

void DrawLogLabel(QPainter& painter, const std::wstring& text, int x, int y, int width = 200) {
    DrawLabel(text, painter, Rect{x, y, x + width, y + 20}, nullptr, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

CSysLog::CSysLog() : CSubSetup(PageTemplate(kTemplateId)) {}

// The order matters: PlaceRows measures and moves what the Make calls created, and the toggles
// must exist before SetOn can reach them. The page starts with an open period and all kinds on, so
// EnablePickers disables both pickers, and ShowFilter then matches the filter controls to their
// toggle.
bool CSysLog::OnInitDialog() {
    for (int id : {kStartPickerId, kEndPickerId}) {
        auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), this);
        picker->setGeometry(id == kStartPickerId ? 174 : 424, 42, 150, 20);
        picker->setDisplayFormat(LogPickerFormat());
        AttachControl(picker, id);
    }
    MakeList();
    auto* pageBox = MakePageEdit(*this, kPageNumberId, QRect(500, 151, 50, 18), 0, kEditNumber);
    connect(pageBox, &QLineEdit::returnPressed, this, [this] { ShowTypedPage(); });
    MakePageEdit(*this, kFilterTextId, QRect(230, 151, 80, 18), 0);
    MakeToggles();
    MakeButtons();
    PlaceRows();
    SetOn(kFromFirstId, true);
    SetOn(kToLastId, true);
    SetOn(kAllKindsId, true);
    OnKindToggle(kAllKindsId);
    EnablePickers();
    ShowFilter();
    return false;
}

// The search rows after their texts: the headings' column as wide as its longer heading, each label
// as wide as it reads, the pickers as wide as their date and time and no wider than the row leaves
// them, each label centred on its check box.
void CSysLog::PlaceRows() {
    const auto textWidth = [](const std::wstring& text) {
        return MeasureText(RegularFont(), text).width() + 4;
    };
    // A label's rectangle beside the check box toggleId, on its centre line.
    const auto besideBox = [this](int toggleId, int x, int width) {
        // The label takes only its height from the box, so it makes no difference whether the box
        // has already been moved sideways. Without a box the centre line is taken as 53.
        const QWidget* box = GetDlgItem(toggleId);
        const int middle = box != nullptr ? box->geometry().center().y() + 1 : 53;
        return QRect(x, middle - 10, width, 20);
    };
    const int headings = std::max(textWidth(L"- " + LangString(472)), textWidth(L"- " + LangString(187)));
    // Both rows share this left edge. It is 100 until a heading is wider than 67: a heading of 90
    // gives 25 + 90 + 8 = 123.
    const int rowLeft = std::max(kLogRowLeft, kLogHeadingLeft + headings + kLogHeadingGap);
    auto* start = Item<QDateTimeEdit>(kStartPickerId);
    auto* end = Item<QDateTimeEdit>(kEndPickerId);
    QWidget* fromBox = GetDlgItem(kFromFirstId);
    QWidget* toBox = GetDlgItem(kToLastId);
    const int fromWidth = std::max(kLogLabelLeast, textWidth(LangString(38)));
    const int toWidth = std::max(kLogLabelLeast, textWidth(LangString(39)));
    const int tildeWidth = textWidth(kLogTilde);
    // Everything in the period row but the two pickers, measured from the page's left edge; the
    // four gaps follow the first label, the first picker, the tilde and the second label. With
    // rowLeft 100, both labels 50 and a tilde of 12 this is 268, which leaves (700 - 268) / 2 =
    // 216 for each picker.
    const int fixed = rowLeft + 2 * kLogBoxToLabel + fromWidth + tildeWidth + toWidth + 4 * kLogPeriodGap;
    // Where the row has no room for the pickers' arrows, they go: the keys and the wheel still step a part.
    const int room = (kLogRowRight - fixed) / 2;
    if (start->sizeHint().width() > room)
        for (QDateTimeEdit* edit : {start, end})
            edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The size hint is asked for again because removing the buttons above can change it. The cap
    // at room keeps the second picker from passing kLogRowRight.
    const int picker = std::min(start->sizeHint().width(), room);

    if (fromBox != nullptr) fromBox->move(rowLeft, fromBox->y());
    labels_.periodHeading =
        besideBox(kFromFirstId, kLogHeadingLeft, rowLeft - kLogHeadingGap - kLogHeadingLeft);
    labels_.fromLabel = besideBox(kFromFirstId, rowLeft + kLogBoxToLabel, fromWidth);
    // QRect::right() is the last column inside the rectangle, so the next free one is right() + 1.
    // With a 50 wide label and rowLeft 100, the label covers 120 to 169 and the picker starts at
    // 174.
    int x = labels_.fromLabel.right() + 1 + kLogPeriodGap;
    start->setGeometry(x, 42, picker, start->height());
    labels_.tilde = QRect(start->geometry().right() + 1 + kLogPeriodGap, 42, tildeWidth, 20);
    x = labels_.tilde.right() + 1 + kLogPeriodGap;
    if (toBox != nullptr) toBox->move(x, toBox->y());
    labels_.toLabel = besideBox(kToLastId, x + kLogBoxToLabel, toWidth);
    end->setGeometry(labels_.toLabel.right() + 1 + kLogPeriodGap, 42, picker, end->height());

    // The kinds take their step where the row has room for it and the search button after them.
    labels_.kindHeading = besideBox(kAllKindsId, kLogHeadingLeft, rowLeft - kLogHeadingGap - kLogHeadingLeft);
    QWidget* search = GetDlgItem(kSearchId);
    int natural = 0;
    int widths[kLogKindCount] = {};
    for (int i = 0; i < kLogKindCount; ++i) {
        widths[i] = textWidth(LangString(473 + i));
        // This must use the same advance per kind as the placing loop below, or the fit test would
        // judge a different row from the one laid out. A label of 40 needs 20 + 40 + 4 = 64 and so
        // takes the step of 95; one of 90 needs 114.
        natural += std::max(kLogKindStep, kLogBoxToLabel + widths[i] + kLogPeriodGap);
    }
    // Stepping is decided for the row as a whole. Five short labels end at 100 + 5 * 95 = 575, so
    // they stay stepped with a search button up to 125 wide; otherwise every kind is packed to its
    // own width.
    const bool stepped = rowLeft + natural + (search != nullptr ? search->width() : 0) <= kLogRowRight;
    x = rowLeft;
    for (int i = 0; i < kLogKindCount; ++i) {
        if (QWidget* toggle = GetDlgItem(kAllKindsId + i)) toggle->move(x, toggle->y());
        labels_.kinds[i] = besideBox(kAllKindsId + i, x + kLogBoxToLabel, widths[i]);
        x = labels_.kinds[i].right() + 1 + kLogPeriodGap;
        // The label's left less kLogBoxToLabel is where this kind's box stands, so the next box
        // comes at least one step after it.
        if (stepped) x = std::max(x, labels_.kinds[i].left() - kLogBoxToLabel + kLogKindStep);
    }
    // The period row now reaches where the search button was: it goes to the end of the kinds' row.
    if (search != nullptr) search->move(x, 70);
    labels_.filter = besideBox(kFilterToggleId, 50, 170);
}

void CSysLog::MakeList() {
    list_ = new CTextLV(this);
    list_->setGeometry(30, 180, 660, 354);
    AttachControl(list_, kListId);
    std::vector<std::pair<std::wstring, int>> columns;
    for (const LogColumn& column : kLogColumns)
        columns.emplace_back(LangString(column.title), column.width);
    ListInsertColumns(list_, columns);
}

// PlaceRows later replaces the x of the period and kind toggles but keeps the y given here. The
// filter toggle is not moved: its label at 50 relies on the box being at 30.
void CSysLog::MakeToggles() {
    const auto make = [this](int id, QPoint at) {
        auto* toggle = new CTButton(this);
        toggle->SetStateImages(kLogToggleImages);
        toggle->Create(this, id, at);
        toggle->FitToBitmap();
        toggle->SetHandCursor();
    };
    make(kFromFirstId, QPoint(100, 45));
    make(kToLastId, QPoint(350, 45));
    for (int i = 0; i < kLogKindCount; ++i)
        make(kAllKindsId + i, QPoint(100 + kLogKindStep * i, 75));
    make(kFilterToggleId, QPoint(30, 152));
    Bind(kFromFirstId, ui::kClicked, [this] { EnablePickers(); });
    Bind(kToLastId, ui::kClicked, [this] { EnablePickers(); });
    // The index is captured by value because the handler runs long after the loop has ended.
    for (int i = 0; i < kLogKindCount; ++i)
        Bind(kAllKindsId + i, ui::kClicked, [this, i] { OnKindToggle(kAllKindsId + i); });
    Bind(kFilterToggleId, ui::kClicked, [this] { ShowFilter(); });
}

// The search button's place here is provisional, since PlaceRows moves it to the end of the kinds'
// row. The previous and next handlers check the bounds themselves, as ShowPage does not.
void CSysLog::MakeButtons() {
    MakeTextButton(this, kSearchId, QPoint(585, 40), kLogWideImages, LangString(35));
    MakeTextButton(this, kApplyFilterId, QPoint(315, 148), kLogSmallImages, LangString(479));
    MakeTextButton(this, kPreviousId, QPoint(425, 148), kLogSmallImages, LangString(191));
    MakeTextButton(this, kNextId, QPoint(620, 148), kLogSmallImages, LangString(192));
    MakeTextButton(this, kExportId, QPoint(575, 540), kLogWideImages, LangString(482));
    Bind(kSearchId, ui::kClicked, [this] { Search(); });
    Bind(kApplyFilterId, ui::kClicked, [this] { ApplyFilter(); });
    Bind(kPreviousId, ui::kClicked, [this] {
        if (currentPage_ > 0) ShowPage(currentPage_ - 1);
    });
    Bind(kNextId, ui::kClicked, [this] {
        if (currentPage_ < pageCount_ - 1) ShowPage(currentPage_ + 1);
    });
    Bind(kExportId, ui::kClicked, [this] { Export(); });
}

std::intptr_t CSysLog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

// A toggle that does not exist counts as off.
bool CSysLog::IsOn(int toggleId) const {
    auto* toggle = Item<CTButton>(toggleId);
    return toggle != nullptr && toggle->IsToggled();
}

void CSysLog::SetOn(int toggleId, bool on) {
    if (auto* toggle = Item<CTButton>(toggleId)) toggle->SetToggled(on);
}

// Keeps "all" and the single kinds consistent. Clicking "all" copies its state to the four others;
// clicking one of those sets "all" only if all four are on. With everything on, switching off the
// second kind also clears "all", and KindQuery then gives access=1&setup=1&control=1.
void CSysLog::OnKindToggle(int toggleId) {
    if (toggleId == kAllKindsId) {
        for (int i = 1; i < kLogKindCount; ++i)
            SetOn(kAllKindsId + i, IsOn(kAllKindsId));
        return;
    }
    bool all = true;
    for (int i = 1; i < kLogKindCount; ++i)
        all = all && IsOn(kAllKindsId + i);
    SetOn(kAllKindsId, all);
}

// A picker is usable only while its end of the period is not left open by its toggle.
void CSysLog::EnablePickers() {
    EnableDlgItem(kStartPickerId, !IsOn(kFromFirstId));
    EnableDlgItem(kEndPickerId, !IsOn(kToLastId));
}

void CSysLog::ShowFilter() {
    ShowDlgItem(kFilterTextId, IsOn(kFilterToggleId));
    ShowDlgItem(kApplyFilterId, IsOn(kFilterToggleId));
}

QDateTime CSysLog::PickerTime(int id) const {
    auto* picker = Item<QDateTimeEdit>(id);
    return picker != nullptr ? picker->dateTime() : QDateTime();
}

// "all" stands for the whole set and is sent alone. With no kind on the result is empty, which
// Search allows for when it joins the parts.
std::string CSysLog::KindQuery() const {
    if (IsOn(kAllKindsId)) return "all=1";
    std::string query;
    for (int i = 1; i < kLogKindCount; ++i)
        if (IsOn(kAllKindsId + i)) query += (query.empty() ? "" : "&") + std::string(kLogKindKeys[i - 1]);
    return query;
}

// An open end is left out of the query, so an open period gives an empty string. If only the start
// is open, the text begins with edate and has no leading "&".
std::string CSysLog::PeriodQuery() const {
    const bool fromFirst = IsOn(kFromFirstId);
    const bool toLast = IsOn(kToLastId);
    std::string query;
    if (!fromFirst) query = LogDateTimeText(PickerTime(kStartPickerId), "sdate", "stime");
    if (!toLast)
        query += (query.empty() ? "" : "&") + LogDateTimeText(PickerTime(kEndPickerId), "edate", "etime");
    return query;
}

std::string CSysLog::TimeRangeText() const {
    const std::string start = IsOn(kFromFirstId) ? "Start" : LogRangeEnd(PickerTime(kStartPickerId));
    const std::string end = IsOn(kToLastId) ? "End" : LogRangeEnd(PickerTime(kEndPickerId));
    return start + " ~ " + end;
}

// Only resets the page to an empty result; the log itself is requested by Search.
int CSysLog::LoadSetup() {
    records_.clear();
    currentPage_ = 0;
    pageCount_ = 0;
    if (list_ != nullptr) list_->DeleteAllItems();
    SetDlgItemText(kPageNumberId, QString());
    // The page total is painted and not held by a control, so it needs a repaint whenever
    // pageCount_ changes.
    update();
    return 1;
}

void CSysLog::Search() {
    records_.clear();
    const std::string kinds = KindQuery();
    const std::string period = PeriodQuery();
    // The "&" goes in only between two parts that both have text, so neither an empty kind list
    // nor an open period leaves a stray separator.
    const std::string path =
        "/system/log.txt?" + kinds + (kinds.empty() || period.empty() ? "" : "&") + period;
    logText_.clear();
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
    const int read = MainDialog()->HttpRequest(path.c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    // Comes before the check on read so that a failed request does not leave the page busy.
    SetBusy(0);
    if (!read) return;
    logText_ = reply;
    bool cut = false;
    records_ = ParseLogRecords(reply, &cut);
    // Rounds up: a single record past a full page adds a page, and no records give 0 pages.
    pageCount_ = (static_cast<int>(records_.size()) + kRowsPerPage - 1) / kRowsPerPage;
    // A shorter result shows its last page rather than an empty one.
    ShowPage(std::max(0, std::min(currentPage_, pageCount_ - 1)));
    EnablePickers();
    update();
    // Told last, when the records that were kept are already in the list. The message names
    // kMaxLogRecords as the limit.
    if (cut) TellText(FillPlaceholder(LangString(kLogCutString), std::to_wstring(kMaxLogRecords)));
}

// Takes a page number counted from 0, while the box shows it from 1. Callers keep it within 0 to
// pageCount_ - 1, or pass 0 when there are no records; then rows is 0, the list stays empty and
// the box reads 1.
void CSysLog::ShowPage(int page) {
    currentPage_ = page;
    SetDlgItemText(kPageNumberId, QString::number(page + 1));
    list_->DeleteAllItems();
    const int first = page * kRowsPerPage;
    // The last page may be short, so the count stops at the records left after first.
    const int rows = std::min(kRowsPerPage, static_cast<int>(records_.size()) - first);
    for (int i = 0; i < rows; ++i) {
        const LogRecord& r = records_[first + i];
        ListInsertRow(list_, i,
                      {ToWide(r.number), ToWide(r.date), ToWide(r.address), ToWide(r.user), ToWide(r.menu),
                       ToWide(r.message)});
    }
    // A record's date and time and its description are read whole.
    std::vector<int> columns(std::size(kLogColumns));
    std::iota(columns.begin(), columns.end(), 0);
    // Has to follow the inserting loop, since the widths depend on the texts now in the list. All
    // the columns are passed, 0 to 5.
    ListWidenColumnsToTexts(list_, columns);
}

// Runs when Enter is pressed in the page box. Text that is no number, or a number outside 1 to
// pageCount_, is ignored and the current page stays in the list.
void CSysLog::ShowTypedPage() {
    bool ok = false;
    const long long number = GetDlgItemInt(kPageNumberId, &ok);
    if (ok && number >= 1 && number <= pageCount_) ShowPage(static_cast<int>(number - 1));
}

void CSysLog::ApplyFilter() {
    const std::string text = GetCtrlTextA(*this, kFilterTextId);
    // Filters what records_ holds now, so a second filter narrows the result of the first; a new
    // search brings the other records back. An empty text keeps the records as they are.
    std::vector<LogRecord> kept = text.empty() ? records_ : FilterLogRecords(records_, text);
    // Returns before anything is replaced, so a filter without a match leaves the list and the
    // page number alone.
    if (kept.empty() && !text.empty()) return Tell(kLogNoMatchString);
    records_ = std::move(kept);
    pageCount_ = (static_cast<int>(records_.size()) + kRowsPerPage - 1) / kRowsPerPage;
    // With pageCount_ 0 the inner minimum is -1, and the outer maximum turns it into page 0.
    ShowPage(std::max(0, std::min(currentPage_, pageCount_ - 1)));
    update();
}

// Reads the heading values from the recorder first and asks for a file name only once they have
// arrived, so a failed read is told before the user has chosen a file.
void CSysLog::Export() {
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
    const int read =
        MainDialog()->HttpRequest(BuildReadPath(kHeaderCode).c_str(), nullptr, &rawHeaders, &reply, 1, 0);
    SetBusy(0);
    if (!read) return Tell(kLogNoMatchString);
    // A heading the recorder did not give is not written as an empty one.
    if (const int status = HttpStatus(rawHeaders); !StatusTaken(status))
        return TellText(WithStatus(LangString(kLogHeadingUnreadString), status));
    const LogHeader header = ParseLogHeaderText(reply);
    const std::string text = "[NVR Information]\r\n Model name        : " + header.model +
                             "\r\n Firmware version  : " + header.firmware +
                             "\r\n MAC address       : " + header.mac +
                             "\r\n Time range        : " + TimeRangeText() + "\r\n\r\n" + logText_;
    std::wstring path;
    // Ends without a message when no path was chosen, as nothing was written.
    if (!BrowseFile(false, L"txt", L"", kLogExportFilter, path)) return;
    const bool written = WriteFileBytes(path, text.data(), static_cast<long long>(text.size()));
    Tell(written ? kLogSavedString : kLogNotSavedString);
}

// Each caption must be the same string PlaceRows measured for its rectangle; a text changed in one
// place only would no longer fit its room. The slash and the page total stand at fixed places
// beside the page box, in the row PlaceRows does not move.
void CSysLog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(193), 5, 103);
    PaintPageGroup(painter, rect(), LangString(332), 115, 570);
    const auto draw = [&painter](const std::wstring& text, const QRect& at) {
        DrawLogLabel(painter, text, at.x(), at.y(), at.width());
    };
    draw(L"- " + LangString(472), labels_.periodHeading);
    draw(LangString(38), labels_.fromLabel);
    DrawLogLabel(painter, kLogTilde, labels_.tilde.x(), labels_.tilde.y(), labels_.tilde.width());
    draw(LangString(39), labels_.toLabel);
    draw(L"- " + LangString(187), labels_.kindHeading);
    for (int i = 0; i < kLogKindCount; ++i)
        draw(LangString(473 + i), labels_.kinds[i]);
    draw(LangString(478), labels_.filter);
    DrawLogLabel(painter, L"/", 560, 150, 10);
    DrawLogLabel(painter, std::to_wstring(pageCount_), 575, 150, 40);
}

}  // namespace nvr
