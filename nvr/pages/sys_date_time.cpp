#include "nvr/pages/sys_date_time.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "nvr/controls/edit2.h"
#include "nvr/controls/messages.h"
#include "nvr/core/date_time.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"
#include "nvr/pages/time_zones.h"

namespace nvr {

namespace {

int clockTickMilliseconds = 1000;

constexpr int kDateTimeDefaultZone = 26;
constexpr int kDateTimeAllowedDrift = 10;
const std::vector<std::string> kNtpIntervalMinutes = {"60", "120", "180", "360", "720", "1440"};
constexpr int kNtpDefaultIntervalRow = 4;  // "12"
constexpr const wchar_t* kDstWeekdayNames[] = {L"SUN", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT"};

// A daylight-saving list: its id, key, and the row a missing key shows.
struct DstList {
    int id;
    const char* key;
    int rows;
    int defaultRow;
};
constexpr DstList kDstLists[] = {
    {1053, "dst_smonth", 12, 3},  {1054, "dst_sweek", 5, 0}, {1055, "dst_sdayofweek", 7, 1},
    {1057, "dst_emonth", 12, 10}, {1058, "dst_eweek", 5, 0}, {1059, "dst_edayofweek", 7, 1},
};
constexpr int kDstFields[] = {1053, 1054, 1055, 1016, 1057, 1058, 1059, 1017, 1015};

// Both pieces of the "%s   %s" display of the clocks and the picker.
constexpr const char* kDateTimePickerDates[] = {"yyyy-MM-dd", "MM-dd-yyyy", "dd-MM-yyyy"};
constexpr const char* kDateTimePickerTimes[] = {"HH':'mm':'ss", "hh':'mm':'ss AP"};

std::vector<std::wstring> DstNumberRows(int count) {
    std::vector<std::wstring> rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(std::to_wstring(n));
    return rows;
}

// The pieces of text between runs of separator.
std::vector<std::string> ClockPieces(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

QDateTime WallToDateTime(int64_t seconds) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

int64_t DateTimeToWall(const QDateTime& time) {
    return QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch();
}

// The decimal value when it is low..high, else -1 (low is not negative).
int DateTimeNumberIn(const std::string& value, int low, int high) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    return !value.empty() && *end == '\0' && n >= low && n <= high ? static_cast<int>(n) : -1;
}

// A value n of 1..rows gives row n - 1; anything else no row.
int DateTimeRowOfNumber(const std::string& value, int rows) {
    const int n = DateTimeNumberIn(value, 1, rows);
    return n < 0 ? -1 : n - 1;
}

bool DateTimeHasKey(const TokenTable* table, const char* key) {
    if (table == nullptr) return false;
    for (const CTokenA& token : *table)
        if (EqualsNoCase(token.key, key)) return true;
    return false;
}

// The format row: each list stands past its label, further right where the language's label needs it,
// so the labels keep their font; the time format's list no further than the group allows.
constexpr int kFormatLabelX = 70;
constexpr int kDateFormatListX = 200;
constexpr int kFormatListWidth = 150;
constexpr int kTimeFormatLabelAfter = 20;
constexpr int kTimeFormatLabelRoom = 120;
constexpr int kTimeFormatListMostX = 550;
constexpr int kFormatLabelGap = 8;

struct FormatRowPlaces {
    int dateListX;
    int timeLabelX;
    int timeListX;
};

FormatRowPlaces FormatRowLayout(const CSubSetup& page) {
    const auto need = [&page](int id) { return MeasureText(RegularFont(), page.LangString(id)).width(); };
    FormatRowPlaces places{};
    places.dateListX = std::max(kDateFormatListX, kFormatLabelX + need(328) + kFormatLabelGap);
    places.timeLabelX = places.dateListX + kFormatListWidth + kTimeFormatLabelAfter;
    places.timeListX =
        std::min(kTimeFormatListMostX,
                 places.timeLabelX + std::max(kTimeFormatLabelRoom, need(329) + kFormatLabelGap));
    return places;
}

// A daylight saving row: month, week, day and time, each label as wide as the language needs (at least its
// own room), its control right after it.
constexpr std::array<int, 4> kDstLabelStrings{457, 458, 459, 460};
constexpr std::array<int, 4> kDstLabelRoom{48, 58, 68, 78};
constexpr std::array<int, 4> kDstControlWidths{50, 50, 60, 60};
constexpr int kDstRowX = 70;
// Between a label and its control, as on the format row.
constexpr int kDstLabelGap = kFormatLabelGap;
constexpr int kDstPartGap = 10;

struct DstRowPart {
    int labelX;
    int labelWidth;
    int controlX;
};

std::array<DstRowPart, 4> DstRowLayout(const CSubSetup& page) {
    std::array<DstRowPart, 4> parts{};
    int x = kDstRowX;
    for (size_t i = 0; i < parts.size(); ++i) {
        const int need = MeasureText(RegularFont(), page.LangString(kDstLabelStrings[i])).width();
        const int width = std::max(kDstLabelRoom[i], need);
        parts[i] = {x, width, x + width + kDstLabelGap};
        x = parts[i].controlX + kDstControlWidths[i] + kDstPartGap;
    }
    return parts;
}

void DrawDateTimeLabel(QPainter& painter, const std::wstring& text, int x, int y, int width) {
    DrawLabel(text, painter, Rect{x, y, x + width, y + 20}, nullptr, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

CSysDateTime::CSysDateTime() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(0);
}

void CSysDateTime::SetTickForTest(int milliseconds) {
    clockTickMilliseconds = milliseconds;
}

bool CSysDateTime::OnInitDialog() {
    MakePageEdit(*this, kRecorderTimeId, QRect(200, 45, 250, 20), 0, kEditReadOnly);
    std::vector<std::wstring> zones(kRecorderTimeZones.begin(), kRecorderTimeZones.end());
    MakePageList(*this, kZoneId, QRect(200, 118, 450, 200), zones);
    ShowListRow(*this, kZoneId, kDateTimeDefaultZone);
    MakePageCheck(*this, kDstEnableId, QRect(70, 148, 400, 18), 372);
    MakePageCheck(*this, kDstUserId, QRect(70, 170, 400, 18), 453);
    MakeDaylightSavingRows();
    MakeSyncControls();
    MakeFormatLists();
    ApplyDaylightSavingRule();
    recorderClock_ = LocalWallClockNow();
    ShowClocks();
    ShowSyncMode(kSyncComputerId);
    Bind(kDstEnableId, ui::kClicked, [this] { ApplyDaylightSavingRule(); });
    Bind(kDstUserId, ui::kClicked, [this] { ApplyDaylightSavingRule(); });
    for (int radio : {kSyncComputerId, kSyncNtpId, kSyncManualId})
        Bind(radio, ui::kClicked, [this, radio] { ShowSyncMode(radio); });
    return false;
}

void CSysDateTime::MakeDaylightSavingRows() {
    const std::vector<std::wstring> weekdays(std::begin(kDstWeekdayNames), std::end(kDstWeekdayNames));
    for (int row = 0; row < 2; ++row) {
        const int y = 214 + 50 * row;
        const DstList* lists = &kDstLists[3 * row];
        const std::array<DstRowPart, 4> parts = DstRowLayout(*this);
        MakePageList(*this, lists[0].id, QRect(parts[0].controlX, y, kDstControlWidths[0], 200),
                     DstNumberRows(12));
        MakePageList(*this, lists[1].id, QRect(parts[1].controlX, y, kDstControlWidths[1], 120),
                     DstNumberRows(5));
        MakePageList(*this, lists[2].id, QRect(parts[2].controlX, y, kDstControlWidths[2], 150), weekdays);
        for (int i = 0; i < 3; ++i)
            ShowListRow(*this, lists[i].id, lists[i].defaultRow);
        MakePageEdit(*this, row == 0 ? kDstStartTimeId : kDstEndTimeId,
                     QRect(parts[3].controlX, y, kDstControlWidths[3], 20), 0);
    }
    SetDlgItemText(kDstStartTimeId, QStringLiteral("00:00"));
    SetDlgItemText(kDstEndTimeId, QStringLiteral("00:00"));
    MakePageEdit(*this, kDstOffsetId, QRect(200, 294, 50, 20), 0, kEditNumber);
    SetDlgItemText(kDstOffsetId, QStringLiteral("0"));
}

void CSysDateTime::MakeSyncControls() {
    QAbstractButton* computer = MakePageRadio(*this, kSyncComputerId, QRect(70, 340, 260, 18), 373);
    PlaceBesideCaption(*MakePageEdit(*this, kComputerTimeId, QRect(350, 338, 250, 20), 0, kEditReadOnly),
                       *computer);
    MakePageRadio(*this, kSyncNtpId, QRect(70, 368, 260, 18), 374);
    MakePageEdit(*this, kNtpServerId, QRect(250, 393, 250, 20), 63);
    const std::wstring hours[] = {L"1", L"2", L"3", L"6", L"12", L"24"};
    MakePageList(*this, kIntervalId, QRect(250, 420, 80, 150), {std::begin(hours), std::end(hours)});
    ShowListRow(*this, kIntervalId, kNtpDefaultIntervalRow);
    QAbstractButton* manual = MakePageRadio(*this, kSyncManualId, QRect(70, 450, 260, 18), 375);
    auto* picker = new QDateTimeEdit(this);
    picker->setGeometry(350, 448, 250, 20);
    PlaceBesideCaption(*picker, *manual);
    AttachControl(picker, kPickerId);
    FollowRecorderClock();
}

bool CSysDateTime::PickerEdited() const {
    const auto* picker = Item<QDateTimeEdit>(kPickerId);
    return picker != nullptr && picker->dateTime() != pickerShown_;
}

void CSysDateTime::FollowRecorderClock(bool always) {
    auto* picker = Item<QDateTimeEdit>(kPickerId);
    // A picker the user moved stays where it is; one moved and set back follows again.
    if (!picker || (!always && PickerEdited())) return;
    pickerShown_ = WallToDateTime(recorderClock_);
    picker->setDateTime(pickerShown_);
}

void CSysDateTime::MakeFormatLists() {
    const FormatRowPlaces places = FormatRowLayout(*this);
    MakePageList(*this, kDateFormatId, QRect(places.dateListX, 523, kFormatListWidth, 80),
                 {L"YYYY-MM-DD", L"MM-DD-YYYY", L"DD-MM-YYYY"});
    const std::wstring hour = LangString(220);
    MakePageList(*this, kTimeFormatId, QRect(places.timeListX, 523, kFormatListWidth, 60),
                 {L"24 " + hour, L"12 " + hour + L" " + LangString(319) + L"/" + LangString(320)});
    ShowListRow(*this, kDateFormatId, 0);
    ShowListRow(*this, kTimeFormatId, 0);
    Bind(kDateFormatId, ui::kSelChange, [this] { OnFormatChanged(); });
    Bind(kTimeFormatId, ui::kSelChange, [this] { OnFormatChanged(); });
    OnFormatChanged();
}

std::intptr_t CSysDateTime::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CSysDateTime::ApplyDaylightSavingRule() {
    const bool automatic = IsDlgButtonChecked(kDstEnableId) != 0;
    EnableDlgItem(kDstUserId, automatic);
    const bool byUser = automatic && IsDlgButtonChecked(kDstUserId) != 0;
    for (int id : kDstFields)
        EnableDlgItem(id, byUser);
}

void CSysDateTime::ShowSyncMode(int radioId) {
    CheckRadioButton(kSyncComputerId, kSyncManualId, radioId);
    EnableDlgItem(kComputerTimeId, radioId == kSyncComputerId);
    EnableItems(*this, {kNtpServerId, kIntervalId}, radioId == kSyncNtpId);
    EnableDlgItem(kPickerId, radioId == kSyncManualId);
}

void CSysDateTime::OnFormatChanged() {
    // No row (a recorder value the list lacks) displays as the first format.
    dateFormat_ = std::max(0, SelectedRow(*this, kDateFormatId));
    timeFormat_ = std::max(0, SelectedRow(*this, kTimeFormatId));
    if (auto* picker = Item<QDateTimeEdit>(kPickerId))
        picker->setDisplayFormat(
            QStringLiteral("%1   %2").arg(QLatin1String(kDateTimePickerDates[dateFormat_]),
                                          QLatin1String(kDateTimePickerTimes[timeFormat_])));
    ShowClocks();
}

std::wstring CSysDateTime::ClockText(int64_t wallSeconds) const {
    SystemTime t;
    TimeToSystemTimeUtc(wallSeconds, t);
    std::string date;
    if (dateFormat_ == 0)
        FormatStringA(date, "%04d-%02d-%02d", t.year, t.month, t.day);
    else
        FormatStringA(date, "%02d-%02d-%04d", dateFormat_ == 1 ? t.month : t.day,
                      dateFormat_ == 1 ? t.day : t.month, t.year);
    std::string time;
    if (timeFormat_ == 0) {
        FormatStringA(time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    } else {
        // Midnight is 12 AM and noon 12 PM.
        const int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
        FormatStringA(time, "%02d:%02d:%02d %s", hour, t.minute, t.second, t.hour < 12 ? "AM" : "PM");
    }
    return ToWide(date + "   " + time);
}

void CSysDateTime::ShowClocks() {
    SetDlgItemText(kRecorderTimeId, QString::fromStdWString(ClockText(recorderClock_)));
    SetDlgItemText(kComputerTimeId, QString::fromStdWString(ClockText(LocalWallClockNow())));
}

void CSysDateTime::OnTimer(int id) {
    if (id != kClockTimer) return CSubSetup::OnTimer(id);
    ++recorderClock_;
    ShowClocks();
    FollowRecorderClock();
}

void CSysDateTime::showEvent(QShowEvent* event) {
    SetTimer(kClockTimer, clockTickMilliseconds);
    CSubSetup::showEvent(event);
}

void CSysDateTime::hideEvent(QHideEvent* event) {
    KillTimer(kClockTimer);
    CSubSetup::hideEvent(event);
}

int CSysDateTime::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    clockMarked_ = false;
    CheckDlgButton(kDstEnableId, IntOfValue(GetValue(std::string("dst_enable"))) != 0);
    ApplyDaylightSavingRule();
    CheckDlgButton(kDstUserId, IntOfValue(GetValue(std::string("dst_user_enable"))) != 0);
    ApplyDaylightSavingRule();
    LoadDaylightSavingLists();
    LoadText(*this, kDstStartTimeId, "dst_stm");
    LoadText(*this, kDstEndTimeId, "dst_etm");
    LoadText(*this, kDstOffsetId, "dst_tm");
    LoadClock();
    LoadListRow(kZoneId, "tzone", DateTimeNumberIn(GetValue(std::string("tzone")), 0, kZoneCount - 1));
    LoadSyncMode();
    LoadListRow(kDateFormatId, "date_format", DateTimeRowOfNumber(GetValue(std::string("date_format")), 3));
    LoadListRow(kTimeFormatId, "time_format", DateTimeRowOfNumber(GetValue(std::string("time_format")), 2));
    OnFormatChanged();
    LoadText(*this, kNtpServerId, "ntp_server");
    FollowRecorderClock(true);
    return 1;
}

void CSysDateTime::LoadListRow(int id, const char* key, int row) {
    // A key the recorder did not send leaves the list as it was.
    if (DateTimeHasKey(LoadedTable(), key)) ShowListRow(*this, id, row);
}

void CSysDateTime::LoadDaylightSavingLists() {
    for (const DstList& list : kDstLists) {
        // A missing key shows the usual rule; it is not written either.
        const int row = DateTimeHasKey(LoadedTable(), list.key)
                            ? DateTimeRowOfNumber(GetValue(std::string(list.key)), list.rows)
                            : list.defaultRow;
        ShowListRow(*this, list.id, row);
    }
}

void CSysDateTime::LoadClock() {
    clockLoaded_ = false;
    const std::vector<std::string> date = ClockPieces(GetValue(std::string("dt")), '-');
    const std::vector<std::string> time = ClockPieces(GetValue(std::string("tm")), ':');
    if (date.size() != 3 || time.size() != 3) return;
    int year = IntOfValue(date[0]);
    if (year <= 1970) year = 2000;
    const QDate day(year, IntOfValue(date[1]), IntOfValue(date[2]));
    const QTime clock(IntOfValue(time[0]), IntOfValue(time[1]), IntOfValue(time[2]));
    // A date or time the calendar has not leaves the clock as it was.
    if (!day.isValid() || !clock.isValid()) return;
    recorderClock_ = DateTimeToWall(QDateTime(day, clock));
    clockLoaded_ = true;
    ShowClocks();
}

void CSysDateTime::LoadSyncMode() {
    const std::string& mode = GetValue(std::string("tsyncmode"));
    if (mode == "2") {
        ShowSyncMode(kSyncNtpId);
        LoadText(*this, kNtpServerId, "ntp_server");
        const std::string& interval = GetValue(std::string("ntp_interval"));
        if (IntOfValue(interval) > 0)
            ShowListRow(*this, kIntervalId, RowOfValue(interval, kNtpIntervalMinutes));
    } else if (mode == "1") {
        ShowSyncMode(kSyncComputerId);
    } else if (mode == "0") {
        ShowSyncMode(kSyncManualId);
    } else {
        // A mode no button stands for shows none and goes back as it came.
        for (int id : {kSyncComputerId, kSyncNtpId, kSyncManualId})
            if (auto* radio = Item<QAbstractButton>(id)) {
                radio->setAutoExclusive(false);
                radio->setChecked(false);
                radio->setAutoExclusive(true);
            }
    }
}

int CSysDateTime::ApplyControls() {
    ApplyListRow(*this, kZoneId, "tzone", [](int row) { return std::to_string(row); });
    const auto shownChecked = [](const std::string& value) { return IntOfValue(value) != 0; };
    const bool boxesAsLoaded =
        (IsDlgButtonChecked(kDstEnableId) != 0) == shownChecked(GetValue(std::string("dst_enable"))) &&
        (IsDlgButtonChecked(kDstUserId) != 0) == shownChecked(GetValue(std::string("dst_user_enable")));
    ApplyCheck(*this, kDstEnableId, "dst_enable", shownChecked);
    // The user's own rule counts only with daylight saving on, but while neither box
    // changed the recorder keeps its choice for the day daylight saving is turned on.
    if (!boxesAsLoaded) {
        const bool byUser = IsDlgButtonChecked(kDstEnableId) && IsDlgButtonChecked(kDstUserId);
        SetValue(std::string("dst_user_enable"), std::string(byUser ? "1" : "0"));
    }
    const auto rowNumber = [](int row) { return std::to_string(row + 1); };
    for (int i = 0; i < 3; ++i)
        ApplyListRow(*this, kDstLists[i].id, kDstLists[i].key, rowNumber);
    ApplyText(*this, kDstStartTimeId, "dst_stm");
    for (int i = 3; i < 6; ++i)
        ApplyListRow(*this, kDstLists[i].id, kDstLists[i].key, rowNumber);
    ApplyText(*this, kDstEndTimeId, "dst_etm");
    ApplyText(*this, kDstOffsetId, "dst_tm");
    ApplyListRow(*this, kDateFormatId, "date_format", rowNumber);
    ApplyListRow(*this, kTimeFormatId, "time_format", rowNumber);
    const int mode = GetCheckedRadioButton(kSyncComputerId, kSyncManualId);
    // Without a mode (one the recorder named that no button stands for) its clock is left alone.
    if (mode == 0) return 1;
    int64_t sent = LocalWallClockNow();
    switch (mode) {
        case kSyncManualId:
            SetValue(std::string("tsyncmode"), std::string("0"));
            if (auto* picker = Item<QDateTimeEdit>(kPickerId); picker && PickerEdited()) {
                sent = DateTimeToWall(picker->dateTime());
                break;
            }
            // Untouched, the recorder's clock is its own: it runs on where it is, whoever set it.
            return KeepRecorderClock();
        case kSyncNtpId:
            SetValue(std::string("tsyncmode"), std::string("2"));
            ApplyText(*this, kNtpServerId, "ntp_server");
            ApplyListRow(*this, kIntervalId, "ntp_interval",
                         [](int row) { return kNtpIntervalMinutes[row]; });
            // The server sets the clock: the page's copy of it is not sent.
            return KeepRecorderClock();
        default:
            SetValue(std::string("tsyncmode"), std::string("1"));
            break;
    }
    SystemTime t;
    TimeToSystemTimeUtc(sent, t);
    std::string date;
    std::string time;
    FormatStringA(date, "%04d-%02d-%02d", t.year, t.month, t.day);
    FormatStringA(time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    SetOwnValue("dt", date);
    SetOwnValue("tm", time);
    return 1;
}

int CSysDateTime::KeepRecorderClock() {
    SetOwnValue("dt", GetLoadedValue("dt"));
    SetOwnValue("tm", GetLoadedValue("tm"));
    return 1;
}

int CSysDateTime::SaveSetup() {
    return SaveAndReload();
}

bool CSysDateTime::KeyEdited(size_t index) const {
    // A date and a time the user set are one moment, both the user's.
    const std::string& key = (*CurrentTable())[index].key;
    if (EqualsNoCase(key, "dt") || EqualsNoCase(key, "tm")) return clockSet_;
    // The clock the user set goes in the mode the page shows it in.
    if (EqualsNoCase(key, "tsyncmode") && clockSet_) return true;
    return CSubSetup::KeyEdited(index);
}

std::vector<UnitDecl> CSysDateTime::Units() const {
    // The mode, the date and the time are one clock; a time server with its interval; a DST start, a
    // DST end.
    return {{"clock", {"tsyncmode", "dt", "tm"}},
            {"ntp", {"ntp_server", "ntp_interval"}},
            {"dst_start", {"dst_smonth", "dst_sweek", "dst_sdayofweek", "dst_stm"}},
            {"dst_end", {"dst_emonth", "dst_eweek", "dst_edayofweek", "dst_etm"}},
            EachKey({"tzone", "date_format", "time_format", "dst_enable", "dst_user_enable", "dst_tm"})};
}

std::wstring CSysDateTime::UnitText(const std::string& unit, const TokenTable& fresh) const {
    if (unit != "clock") return CSubSetup::UnitText(unit, fresh);
    const std::string& mode = TokenTableGet(&fresh, std::string("tsyncmode"));
    const int modeString = mode == "0" ? 375 : mode == "1" ? 373 : mode == "2" ? 374 : 0;
    return LangString(324) + L": " + (modeString != 0 ? LangString(modeString) : ToWide(mode)) + L", " +
           ToWide(TokenTableGet(&fresh, std::string("dt"))) + L" " +
           ToWide(TokenTableGet(&fresh, std::string("tm")));
}

bool CSysDateTime::TakeFreshValues(const TokenTable& fresh) {
    const auto changed = [this](const char* key) {
        return GetValue(std::string(key)) != GetLoadedValue(std::string(key));
    };
    // Synchronised with this computer as loaded, while another client chose another mode: the mode
    // goes as theirs, and this computer's time with it no more.
    const bool otherModeNow = GetLoadedValue(std::string("tsyncmode")) == "1" && !changed("tsyncmode") &&
                              TokenTableGet(&fresh, std::string("tsyncmode")) != "1";
    if (otherModeNow) KeepRecorderClock();
    const bool computerTime = GetValue(std::string("tsyncmode")) == "1" && !otherModeNow;
    clockSet_ = computerTime || changed("dt") || changed("tm");
    if (clockSet_) {
        if (CSubSetup::TakeFreshValues(fresh)) return true;
        // The clock the user set goes whole at the next Apply, in the mode the page shows (the merge
        // keeps a unit in conflict whole).
        clockMarked_ = !Conflicts().empty();
        update();
        return false;
    }
    // A clock the user did not set is not sent, so the recorder's runs on as it is (never a clock made
    // of one read's date and another's time, never a manual clock over a server's).
    TokenTable withoutClock;
    for (const CTokenA& token : fresh)
        if (!EqualsNoCase(token.key, "dt") && !EqualsNoCase(token.key, "tm")) withoutClock.Add(token);
    return CSubSetup::TakeFreshValues(withoutClock);
}

int CSysDateTime::IsModified() {
    if (LoadedTable() == nullptr || CurrentTable() == nullptr) return 0;
    // The clock keys follow the recorder's advancing clock (or the computer's):
    // only a clock the user set, or a drifting computer clock, is a change.
    if (IsModifiedExcept({"dt", "tm"})) return 1;
    if (GetValue(std::string("tsyncmode")) == "0") return PickerEdited() ? 1 : 0;
    if (GetValue(std::string("tsyncmode")) != "1") return 0;
    return std::llabs(LocalWallClockNow() - recorderClock_) > kDateTimeAllowedDrift ? 1 : 0;
}

void CSysDateTime::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(321), 10, 80);
    PaintPageGroup(painter, rect(), LangString(322), 90, 480);
    PaintPageGroup(painter, rect(), LangString(327), 490, 560);
    DrawDateTimeLabel(painter, L"- " + LangString(323), 50, 120, 140);
    DrawDateTimeLabel(painter, L"[ " + LangString(454) + L" ]", 70, 192, 300);
    DrawDateTimeLabel(painter, L"[ " + LangString(455) + L" ]", 70, 242, 300);
    for (int row = 0; row < 2; ++row) {
        const int y = 214 + 50 * row;
        const std::array<DstRowPart, 4> parts = DstRowLayout(*this);
        for (size_t i = 0; i < parts.size(); ++i)
            DrawDateTimeLabel(painter, LangString(kDstLabelStrings[i]), parts[i].labelX, y,
                              parts[i].labelWidth);
    }
    DrawDateTimeLabel(painter, L"[ " + LangString(456) + L" ]", 70, 294, 128);
    // A unit stands a label's gap after its field.
    const auto after = [this](int id) {
        const QWidget* field = GetDlgItem(id);
        return field != nullptr ? field->geometry().right() + 1 + kFormatLabelGap : 0;
    };
    DrawDateTimeLabel(painter, L"[" + LangString(219) + L"]", after(kDstOffsetId), 294, 100);
    DrawDateTimeLabel(painter, L"- " + LangString(324) + (clockMarked_ ? L" *" : L""), 50, 315, 400);
    DrawDateTimeLabel(painter, LangString(325), 90, 393, 158);
    DrawDateTimeLabel(painter, LangString(326), 90, 420, 158);
    DrawDateTimeLabel(painter, L"[" + LangString(220) + L"]", after(kIntervalId), 420, 100);
    const FormatRowPlaces places = FormatRowLayout(*this);
    DrawDateTimeLabel(painter, LangString(328), kFormatLabelX, 523, places.dateListX - kFormatLabelX - 2);
    DrawDateTimeLabel(painter, LangString(329), places.timeLabelX, 523,
                      places.timeListX - places.timeLabelX - 2);
}

}  // namespace nvr
