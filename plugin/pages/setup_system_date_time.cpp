/*
 * Runs the device's clock beside the computer's and edits how the device keeps time: zone,
 * daylight-saving rule, clock source and display formats. OnInitDialog fills the lists and creates
 * the pickers, which LoadSetup relies on, and starts a one-second timer. LoadSetup puts the reply
 * into the controls and remembers the raw clock and rule texts; OnTimer then refreshes both
 * clocks. MakeSetupQuery joins zone, rule, clock and formats, using the remembered texts where the
 * user changed nothing, so that an untouched value can go back as the device wrote it.
 */
#include "plugin/pages/setup_system_date_time.h"

#include "common/device_time_zones.h"
#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/number_lists.h"

#include <QDateEdit>
#include <QLocale>
#include <QTimeEdit>

#include <cstdio>

namespace setup {

namespace {

using ui::Ctl;

// Display and picker formats by the index of the format lists.
constexpr const char* kDateDisplay[] = {"yyyy-MM-dd", "MM-dd-yyyy", "dd-MM-yyyy"};
// In Qt, hh together with AP counts from 01 to 12, while HH counts from 00 to 23: 13:05:09 shows
// as "13:05:09" in row 0 and "01:05:09 PM" in row 1.
constexpr const char* kTimeDisplay[] = {"HH:mm:ss", "hh:mm:ss AP"};
// Shown in hours but held in minutes: FillLists stores hours * 60 as the row's value, so the row
// "6" stands for an ntp_interval of 360.
constexpr int kNtpHours[] = {1, 2, 3, 6, 12, 24};
constexpr const char* kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

ui::ControlSpec Label(const char* text, ui::DlgRect rect) {
    return {-1, Ctl::Static, QString::fromLatin1(text), rect};
}

// The make callback builds the widget under the parent it is handed, so one template serves both
// QDateEdit and QTimeEdit. Picker needs a constructor that takes a QWidget parent, and setLocale.
template <class Picker>
ui::ControlSpec PickerSpec(int id, ui::DlgRect rect) {
    ui::ControlSpec spec{id, Ctl::Custom, {}, rect};
    spec.make = [](QWidget* parent) {
        auto* picker = new Picker(parent);
        picker->setLocale(QLocale::c());  // AM and PM in English
        return picker;
    };
    return spec;
}

// One row of a daylight-saving rule: month, week, day of week, hour : minute.
void AddRuleRow(std::vector<ui::ControlSpec>& c, int y, const std::array<int, 5>& ids) {
    c.push_back(Label("Month:", {15, y + 2, 28, 8}));
    c.push_back({ids[0], Ctl::Combo, {}, {44, y, 36, 120}});
    c.push_back(Label("Week:", {88, y + 2, 24, 8}));
    c.push_back({ids[1], Ctl::Combo, {}, {113, y, 36, 80}});
    c.push_back(Label("Day of week:", {157, y + 2, 48, 8}));
    c.push_back({ids[2], Ctl::Combo, {}, {206, y, 44, 100}});
    c.push_back(Label("Time:", {258, y + 2, 22, 8}));
    // Rule times are entered on the 24-hour clock whatever time format the page is set to, because
    // RuleTime writes these two numbers out without AM or PM.
    c.push_back(Placed(NumEditSpec(ids[3], 0, 23), {281, y, 24, 12}));
    c.push_back(Label(":", {308, y + 2, 4, 8}));
    c.push_back(Placed(NumEditSpec(ids[4], 0, 59), {314, y, 24, 12}));
}

// The ids given here are the ones the load, the save and the timer look up later; captions that no
// code touches carry -1. Both daylight-saving rows come from AddRuleRow, so a change there moves
// the start and the end row alike.
ui::DialogTemplate DateTimeTemplate() {
    ui::DialogTemplate tpl{CSetupSystemDateTime::kTemplateId, QString(), 0, 0, {}};
    auto& c = tpl.controls;
    c.push_back({2099, Ctl::Group, QStringLiteral("Current Server Time"), {7, 4, 407, 38}});
    c.push_back(Label("Date :", {15, 16, 30, 8}));
    c.push_back(
        {CSetupSystemDateTime::kIdDeviceDate, Ctl::Static, QStringLiteral("1970-01-01"), {50, 16, 100, 8}});
    c.push_back(Label("Time:", {15, 28, 30, 8}));
    c.push_back(
        {CSetupSystemDateTime::kIdDeviceTime, Ctl::Static, QStringLiteral("00:00:00"), {50, 28, 100, 8}});
    c.push_back(Label("Time zone", {7, 50, 40, 8}));
    c.push_back({CSetupSystemDateTime::kIdTimeZone, Ctl::Combo, {}, {50, 48, 364, 200}});
    c.push_back({CSetupSystemDateTime::kIdDstAuto,
                 Ctl::Check,
                 QStringLiteral("Automatically adjust for daylight saving time changes"),
                 {7, 66, 300, 10}});
    c.push_back({2102, Ctl::Picture, {}, {7, 80, 407, 1}});
    c.push_back({CSetupSystemDateTime::kIdDstUser,
                 Ctl::Check,
                 QStringLiteral("DST by user setting"),
                 {7, 85, 200, 10}});
    c.push_back(Label("Start daylight saving time", {15, 99, 150, 8}));
    AddRuleRow(c, 110,
               {CSetupSystemDateTime::kIdStartMonth, CSetupSystemDateTime::kIdStartWeek,
                CSetupSystemDateTime::kIdStartDay, CSetupSystemDateTime::kIdStartHour,
                CSetupSystemDateTime::kIdStartMinute});
    c.push_back(Label("End daylight saving time", {15, 127, 150, 8}));
    AddRuleRow(
        c, 138,
        {CSetupSystemDateTime::kIdEndMonth, CSetupSystemDateTime::kIdEndWeek, CSetupSystemDateTime::kIdEndDay,
         CSetupSystemDateTime::kIdEndHour, CSetupSystemDateTime::kIdEndMinute});
    c.push_back(Label("Time difference", {15, 155, 150, 8}));
    c.push_back(Label("Time:", {15, 168, 22, 8}));
    c.push_back(Placed(NumEditSpec(CSetupSystemDateTime::kIdDifference, 0, 59), {44, 166, 24, 12}));
    c.push_back(Label("[min]", {72, 168, 24, 8}));
    c.push_back({2101, Ctl::Picture, {}, {7, 184, 407, 1}});
    c.push_back(Label("Time mode", {7, 189, 100, 8}));
    c.push_back({2100, Ctl::Group, QStringLiteral("New Server Time"), {7, 199, 407, 104}});
    // The three modes one after the other, so that they make one group.
    c.push_back({CSetupSystemDateTime::kIdComputer,
                 Ctl::Radio,
                 QStringLiteral("Synchronize with computer time"),
                 {15, 211, 200, 10},
                 ui::kGroup});
    c.push_back({CSetupSystemDateTime::kIdNtp,
                 Ctl::Radio,
                 QStringLiteral("Synchronize with NTP Server"),
                 {15, 240, 200, 10}});
    c.push_back(
        {CSetupSystemDateTime::kIdManual, Ctl::Radio, QStringLiteral("Set manual"), {15, 270, 200, 10}});
    c.push_back(Label("Date :", {30, 225, 30, 8}));
    c.push_back({CSetupSystemDateTime::kIdComputerDate, Ctl::Static, {}, {62, 225, 80, 8}});
    c.push_back(Label("Time:", {150, 225, 25, 8}));
    c.push_back({CSetupSystemDateTime::kIdComputerTime, Ctl::Static, {}, {178, 225, 80, 8}});
    c.push_back(Label("NTP server:", {30, 255, 45, 8}));
    c.push_back(Placed(FilterEditSpec(CSetupSystemDateTime::kIdNtpServer), {78, 253, 150, 12}));
    c.push_back(Label("NTP interval:", {236, 255, 50, 8}));
    c.push_back({CSetupSystemDateTime::kIdNtpInterval, Ctl::Combo, {}, {288, 253, 36, 100}});
    c.push_back(Label("hour", {328, 255, 20, 8}));
    c.push_back(Label("Date :", {30, 285, 30, 8}));
    c.push_back(PickerSpec<QDateEdit>(CSetupSystemDateTime::kIdDatePicker, {62, 283, 80, 12}));
    c.push_back(Label("Time:", {150, 285, 25, 8}));
    c.push_back(PickerSpec<QTimeEdit>(CSetupSystemDateTime::kIdTimePicker, {178, 283, 80, 12}));
    c.push_back({-1, Ctl::Group, QStringLiteral("Date && Time Format"), {7, 309, 407, 30}});
    c.push_back(Label("Date format :", {15, 322, 50, 8}));
    c.push_back({CSetupSystemDateTime::kIdDateFormat, Ctl::Combo, {}, {68, 320, 100, 100}});
    c.push_back(Label("Time format :", {180, 322, 50, 8}));
    c.push_back({CSetupSystemDateTime::kIdTimeFormat, Ctl::Combo, {}, {233, 320, 100, 100}});
    return tpl;
}

// "%d<sep>%d<sep>%d" read from text; false when it does not read so.
bool ReadThree(const QString& text, char separator, int& a, int& b, int& c) {
    // The separator is built into the sscanf format, so '-' gives "%d-%d-%d" and "2024-03-05"
    // reads as 2024, 3, 5. Text after the third number is not looked at. When the read fails, the
    // first outputs may already be written, so use them only after true.
    const std::string narrow = text.toStdString();
    const char format[] = {'%', 'd', separator, '%', 'd', separator, '%', 'd', '\0'};
    return std::sscanf(narrow.c_str(), format, &a, &b, &c) == 3;
}

// "%d:%d" of a rule time into the hour and minute edits; nothing when it does not read so.
void ShowRuleTime(CSetupSystemDateTime& page, const QString& text, int hourId, int minuteId) {
    int hour = 0, minute = 0;
    // Both numbers must be read before either box changes: "1:5" puts 1 and 5 in the boxes, while
    // "1" or an empty text leaves the two as they were.
    if (std::sscanf(text.toStdString().c_str(), "%d:%d", &hour, &minute) != 2) return;
    page.SetDlgItemInt(hourId, hour);
    page.SetDlgItemInt(minuteId, minute);
}

// Pads to two digits, so boxes holding 1 and 5 give "01:05". LoadRule and RuleQuery both use this
// form, which is what lets them compare a time with the one loaded.
QString RuleTime(const CSetupSystemDateTime& page, int hourId, int minuteId) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", page.GetDlgItemInt(hourId),
                  page.GetDlgItemInt(minuteId));
    return QString::fromLatin1(text);
}

// "&dt=..&tm=.." of a clock, whatever the display formats.
QString ClockPairs(const QDate& date, const QTime& time) {
    return QStringLiteral("&dt=%1&tm=%2")
        .arg(QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")),
             QLocale::c().toString(time, QStringLiteral("HH:mm:ss")));
}

// The selected row of a format list, or -1.
int SelectedRow(const QComboBox* list) {
    return ui::GetCurSel(list);
}

}  // namespace

// dateFormat indexes the table with no check, so it must be 0 to 2. The timer passes dateFormat_,
// which ApplyDateFormat keeps in that range.
QString FormatDeviceDate(const QDateTime& time, int dateFormat) {
    return QLocale::c().toString(time.date(), QLatin1String(kDateDisplay[dateFormat]));
}

QString FormatDeviceTime(const QDateTime& time, int timeFormat) {
    return QLocale::c().toString(time.time(), QLatin1String(kTimeDisplay[timeFormat]));
}

CSetupSystemDateTime::CSetupSystemDateTime(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, DateTimeTemplate(), owner) {
    // Gives the clock a valid time before any reply arrives; it matches the 1970-01-01 and
    // 00:00:00 captions of the template.
    deviceClock_.Start(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    // The mode, clock and time server go together. A clock the user left is not sent (the request
    // allows no mode): the device's own clock runs on, whatever another client set meanwhile.
    KeepClock({QStringLiteral("tsyncmode"),
               QStringLiteral("dt"),
               QStringLiteral("tm"),
               {QStringLiteral("tsyncmode"), QStringLiteral("dt"), QStringLiteral("tm"),
                QStringLiteral("ntp_server"), QStringLiteral("ntp_interval")},
               QStringLiteral("0"),
               QStringLiteral("1"),
               true,
               QStringLiteral("Time mode")},
              {kIdManual, kIdComputer, kIdNtp, kIdDatePicker, kIdTimePicker, kIdNtpServer, kIdNtpInterval});
    // A daylight-saving start and end are each a unit of their month, week, day and time; the rest
    // changes apart.
    KeepGroups({
        {{QStringLiteral("tzone")}, QStringLiteral("Time zone"), {kIdTimeZone}},
        {{QStringLiteral("dst_enable")},
         QStringLiteral("Automatically adjust for daylight saving time changes"),
         {kIdDstAuto}},
        {{QStringLiteral("dst_user_enable")}, QStringLiteral("DST by user setting"), {kIdDstUser}},
        {{QStringLiteral("dst_smonth"), QStringLiteral("dst_sweek"), QStringLiteral("dst_sdayofweek"),
          QStringLiteral("dst_stm")},
         QStringLiteral("Start daylight saving time"),
         {kIdStartMonth, kIdStartWeek, kIdStartDay, kIdStartHour, kIdStartMinute}},
        {{QStringLiteral("dst_emonth"), QStringLiteral("dst_eweek"), QStringLiteral("dst_edayofweek"),
          QStringLiteral("dst_etm")},
         QStringLiteral("End daylight saving time"),
         {kIdEndMonth, kIdEndWeek, kIdEndDay, kIdEndHour, kIdEndMinute}},
        {{QStringLiteral("dst_tm")}, QStringLiteral("Time difference"), {kIdDifference}},
        {{QStringLiteral("date_format")}, QStringLiteral("Date format"), {kIdDateFormat}},
        {{QStringLiteral("time_format")}, QStringLiteral("Time format"), {kIdTimeFormat}},
    });
    // Either check box can change what is editable, so both run the same full evaluation instead
    // of each switching its own controls.
    Bind(kIdDstAuto, ui::kClicked, [this] { EnableRule(); });
    Bind(kIdDstUser, ui::kClicked, [this] { EnableRule(); });
    Bind(kIdDateFormat, ui::kSelChange,
         [this] { ApplyDateFormat(SelectedRow(Item<QComboBox>(kIdDateFormat))); });
    Bind(kIdTimeFormat, ui::kSelChange,
         [this] { ApplyTimeFormat(SelectedRow(Item<QComboBox>(kIdTimeFormat))); });
}

bool CSetupSystemDateTime::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    FillLists();
    // The timer, the load and the manual query use pickers_ without a null check, so it has to
    // exist before the timer starts and before the first LoadSetup.
    pickers_ = new ClockPickers(Item<QDateEdit>(kIdDatePicker), Item<QTimeEdit>(kIdTimePicker), this);
    ApplyDateFormat(0);
    ApplyTimeFormat(0);
    for (int id : {kIdStartWeek, kIdEndWeek, kIdStartDay, kIdEndDay, kIdDateFormat, kIdTimeFormat})
        ui::SetCurSel(Item<QComboBox>(id), 0);
    // Once a second, to match the seconds shown in both clocks; OnTimer recognises the tick by
    // this id.
    SetTimer(kClockTimer, 1000);
    return true;
}

// Fills each list with the value the device uses as the row's data, which differs from the row
// number in places: month row 0 is 1, day row 0 (SUN) is 0, and date format row 0 is 1. The time
// zones get no value, since the load and the save go by position; reordering kDeviceTimeZones
// would change which zone a number means.
void CSetupSystemDateTime::FillLists() {
    for (const char* name : common::kDeviceTimeZones)
        ui::AddString(Item<QComboBox>(kIdTimeZone), QString::fromLatin1(name));
    for (int hours : kNtpHours)
        ui::AddString(Item<QComboBox>(kIdNtpInterval), QString::number(hours), hours * 60);
    for (int id : {kIdStartMonth, kIdEndMonth})
        AppendNumberRange(Item<QComboBox>(id), 1, 12, 1, "%2d");
    for (int id : {kIdStartWeek, kIdEndWeek})
        AppendNumberRange(Item<QComboBox>(id), 1, 5, 1, "%2d");
    for (int id : {kIdStartDay, kIdEndDay})
        for (int day = 0; day < 7; ++day)
            ui::AddString(Item<QComboBox>(id), QString::fromLatin1(kDays[day]), day);
    // The rows must stay in the order of kDateDisplay, because the selected row is used as the
    // index into that table. The value is the row plus one, so a date_format of 2 is row 1, month
    // first.
    const char* dates[] = {"YYYY-MM-DD", "MM-DD-YYYY", "DD-MM-YYYY"};
    for (int i = 0; i < 3; ++i)
        ui::AddString(Item<QComboBox>(kIdDateFormat), QString::fromLatin1(dates[i]), i + 1);
    ui::AddString(Item<QComboBox>(kIdTimeFormat), QStringLiteral("24 Hour"), 1);
    ui::AddString(Item<QComboBox>(kIdTimeFormat), QStringLiteral("12 Hour AM/PM"), 2);
}

// Fills the page from one reply; a failed read returns 0 before any control changes. The order
// matters in two places: the clock is read before the pickers follow it, and both daylight-saving
// boxes are set before EnableRule looks at them.
int CSetupSystemDateTime::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/time.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowCheck(kIdDstAuto, reply.Text("dst_enable"));
    const int mode = reply.Int("tsyncmode");
    loadedMode_ = mode;
    // The three radio ids are consecutive and in the order of tsyncmode, so mode 2 gives kIdManual
    // + 2, which is kIdNtp. A mode outside 0 to 2 passes 0, which is none of the three buttons.
    CheckRadioButton(kIdManual, kIdNtp, mode >= 0 && mode <= 2 ? kIdManual + mode : 0);
    ShowDevicePosition(Item<QComboBox>(kIdTimeZone), reply.Text("tzone"));
    ShowCheck(kIdDstUser, reply.Text("dst_user_enable"));
    LoadRule(reply);
    // The device's own texts stand here until the next timer tick replaces them with the running
    // clock in the chosen format.
    SetDlgItemText(kIdDeviceDate, reply.Text("dt"));
    SetDlgItemText(kIdDeviceTime, reply.Text("tm"));
    SetDlgItemText(kIdNtpServer, reply.Text("ntp_server"));
    ShowDeviceNumber(Item<QComboBox>(kIdNtpInterval), reply.Text("ntp_interval"));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Cleared first, so that a clock read by an earlier load does not count for this reply.
    clockReported_ = false;
    if (ReadThree(reply.Text("dt"), '-', year, month, day) &&
        ReadThree(reply.Text("tm"), ':', hour, minute, second)) {
        // UTC keeps the numbers as the device wrote them: no shift to this computer's zone, and no
        // hour that daylight saving skips. A date such as month 13 or 30 February makes the result
        // invalid.
        const QDateTime device(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
        // One that is no time leaves the clock running where it was.
        if (device.isValid()) {
            deviceClock_.Start(device);
            clockReported_ = true;
        }
    }
    // A missing key stays apart from an empty text, because ManualClockQuery sends an empty dt or
    // tm back but leaves out one that was never reported.
    loadedDate_ = reply.Has("dt") ? std::optional(reply.Text("dt")) : std::nullopt;
    loadedTime_ = reply.Has("tm") ? std::optional(reply.Text("tm")) : std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    // Has to come after clockReported_ and deviceClock_ are settled, as PickersClock chooses by
    // the first and reads the second.
    pickers_->Follow(PickersClock());
    SetDlgItemText(kIdComputerDate, FormatDeviceDate(now, 0));
    SetDlgItemText(kIdComputerTime, FormatDeviceTime(now, 0));
    // Loading sets the boxes from code, so the controls that depend on them are brought in line
    // here.
    EnableRule();
    LoadFormats(reply);
    return 1;
}

void CSetupSystemDateTime::LoadRule(const SetupReply& reply) {
    ShowDeviceNumber(Item<QComboBox>(kIdStartMonth), reply.Text("dst_smonth"));
    ShowDeviceNumber(Item<QComboBox>(kIdEndMonth), reply.Text("dst_emonth"));
    ShowDeviceNumber(Item<QComboBox>(kIdStartWeek), reply.Text("dst_sweek"));
    ShowDeviceNumber(Item<QComboBox>(kIdEndWeek), reply.Text("dst_eweek"));
    ShowDeviceNumber(Item<QComboBox>(kIdStartDay), reply.Text("dst_sdayofweek"));
    ShowDeviceNumber(Item<QComboBox>(kIdEndDay), reply.Text("dst_edayofweek"));
    ShowRuleTime(*this, reply.Text("dst_stm"), kIdStartHour, kIdStartMinute);
    ShowRuleTime(*this, reply.Text("dst_etm"), kIdEndHour, kIdEndMinute);
    // Each pair holds the device's text and what the boxes show for it, such as "1:5" and "01:05".
    // It is taken after ShowRuleTime has run. If the text could not be read, the pair records
    // whatever the boxes still hold, so an untouched rule still sends the device's text.
    loadedRuleTimes_ = {std::pair{reply.Text("dst_stm"), RuleTime(*this, kIdStartHour, kIdStartMinute)},
                        std::pair{reply.Text("dst_etm"), RuleTime(*this, kIdEndHour, kIdEndMinute)}};
    SetDlgItemText(kIdDifference, reply.Text("dst_tm"));
}

void CSetupSystemDateTime::LoadFormats(const SetupReply& reply) {
    auto* dates = Item<QComboBox>(kIdDateFormat);
    ShowDeviceNumber(dates, reply.Text("date_format"));
    // With no row selected the page keeps the format it had. A date_format of 3 selects row 2,
    // which gives "dd-MM-yyyy" in the clocks and the picker.
    if (SelectedRow(dates) >= 0) ApplyDateFormat(SelectedRow(dates));
    auto* times = Item<QComboBox>(kIdTimeFormat);
    ShowDeviceNumber(times, reply.Text("time_format"));
    if (SelectedRow(times) >= 0) ApplyTimeFormat(SelectedRow(times));
}

// The user rule counts only while automatic adjustment is on, so its controls need both ticks.
// Clearing the first box disables the second without clearing its tick, and ticking the first
// again brings the rule back as it was.
void CSetupSystemDateTime::EnableRule() {
    const bool automatic = IsDlgButtonChecked(kIdDstAuto) == 1;
    EnableDlgItem(kIdDstUser, automatic);
    const bool rule = automatic && IsDlgButtonChecked(kIdDstUser) == 1;
    for (int id : kRuleIds)
        EnableDlgItem(id, rule);
}

void CSetupSystemDateTime::ApplyDateFormat(int index) {
    // Rows outside the table are ignored, and the last good format stays; FormatDeviceDate depends
    // on this for its index.
    if (index < 0 || index > 2) return;
    dateFormat_ = index;
    Item<QDateEdit>(kIdDatePicker)->setDisplayFormat(QLatin1String(kDateDisplay[index]));
}

void CSetupSystemDateTime::ApplyTimeFormat(int index) {
    // Same guard as for dates, but with two rows: 0 for 24 hours and 1 for AM and PM.
    if (index < 0 || index > 1) return;
    timeFormat_ = index;
    Item<QTimeEdit>(kIdTimePicker)->setDisplayFormat(QLatin1String(kTimeDisplay[index]));
}

// Refreshes both clocks and the pickers once a second; other timers belong to the base class.
void CSetupSystemDateTime::OnTimer(int id) {
    if (id != kClockTimer) return CSetupInterface::OnTimer(id);
    const QDateTime now = QDateTime::currentDateTime();
    SetDlgItemText(kIdComputerDate, FormatDeviceDate(now, dateFormat_));
    SetDlgItemText(kIdComputerTime, FormatDeviceTime(now, timeFormat_));
    deviceClock_.Tick();
    // Date and time are both cut from this one reading, so they cannot come from different sides
    // of midnight. The computer's clock above is handled the same way.
    const QDateTime device = deviceClock_.Now();
    SetDlgItemText(kIdDeviceDate, FormatDeviceDate(device, dateFormat_));
    SetDlgItemText(kIdDeviceTime, FormatDeviceTime(device, timeFormat_));
    pickers_->Show(PickersClock());
}

QDateTime CSetupSystemDateTime::PickersClock() const {
    return clockReported_ ? deviceClock_.Now() : QDateTime::currentDateTime();
}

// Takes the first case that fits, from the user's own entry down to the computer's time. The
// loaded mode decides whether the raw texts may be used: switching from NTP (loadedMode_ 2) to
// manual without touching the pickers passes over them and sends the device's clock as it runs
// now, since the loaded texts would set it back by the time the page was open.
QString CSetupSystemDateTime::ManualClockQuery() const {
    if (pickers_->Edited())
        return ClockPairs(Item<QDateEdit>(kIdDatePicker)->date(), Item<QTimeEdit>(kIdTimePicker)->time());
    // Left as loaded: the device's texts, which a save judges untouched and does not send.
    if (loadedMode_ == 0 && loadedDate_ && loadedTime_)
        return QueryPair("dt", *loadedDate_) + QueryPair("tm", *loadedTime_);
    // Untouched, the device gets its own clock as it has run on, so it does not move.
    if (clockReported_) {
        const QDateTime now = deviceClock_.Now();
        return ClockPairs(now.date(), now.time());
    }
    // A clock the device did not report as a time goes back as it came, while
    // the device was set by hand already.
    if (loadedMode_ == 0)
        return (loadedDate_ ? QueryPair("dt", *loadedDate_) : QString()) +
               (loadedTime_ ? QueryPair("tm", *loadedTime_) : QString());
    // Reached when the device gave no readable clock and was not in manual mode. The computer's
    // time is what the pickers were following in that case.
    const QDateTime now = QDateTime::currentDateTime();
    return ClockPairs(now.date(), now.time());
}

// Builds the whole request from the controls as they stand now. The base class's groups, set up in
// the constructor, name these same keys, so a key added or renamed here needs its entry there too.
bool CSetupSystemDateTime::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set&tzone=%1&dst_enable=%2&dst_user_enable=%3")
                .arg(DevicePositionValue(Item<QComboBox>(kIdTimeZone)), CheckText(kIdDstAuto),
                     CheckText(kIdDstUser));
    // Goes by the tick alone, not by whether the box is enabled. Without the tick all nine rule
    // keys are left out.
    if (IsDlgButtonChecked(kIdDstUser) == 1) query += RuleQuery();
    query += SyncQuery();
    query += QStringLiteral("&date_format=%1&time_format=%2")
                 .arg(DeviceNumberValue(Item<QComboBox>(kIdDateFormat)),
                      DeviceNumberValue(Item<QComboBox>(kIdTimeFormat)));
    return true;
}

QString CSetupSystemDateTime::RuleQuery() const {
    const auto number = [this](int id) { return DeviceNumberValue(Item<QComboBox>(id)); };
    // Boxes left as loaded send the device's text ("1:5" stays "1:5").
    const auto ruleTime = [this](int end, int hourId, int minuteId) {
        // The comparison is on the padded text: with "1:5" loaded, minute 6 sends "01:06", and
        // setting it back to 5 matches again and sends "1:5". Index 0 is the start and 1 the end,
        // as LoadRule stored them.
        const QString shown = RuleTime(*this, hourId, minuteId);
        return shown == loadedRuleTimes_[end].second ? loadedRuleTimes_[end].first : shown;
    };
    // One arg() per text: a value kept from the device may hold "%".
    return QStringLiteral("&dst_smonth=%1&dst_sweek=%2&dst_sdayofweek=%3&dst_stm=%4")
               .arg(number(kIdStartMonth), number(kIdStartWeek), number(kIdStartDay),
                    ruleTime(0, kIdStartHour, kIdStartMinute)) +
           QStringLiteral("&dst_emonth=%1&dst_eweek=%2&dst_edayofweek=%3&dst_etm=%4&dst_tm=%5")
               .arg(number(kIdEndMonth), number(kIdEndWeek), number(kIdEndDay),
                    ruleTime(1, kIdEndHour, kIdEndMinute), NumberEditText(kIdDifference));
}

// Sends the mode together with just the values that mode needs: a clock for manual and computer,
// the server and interval for NTP.
QString CSetupSystemDateTime::SyncQuery() const {
    switch (GetCheckedRadioButton(kIdManual, kIdNtp)) {
        case kIdManual:
            return QStringLiteral("&tsyncmode=0") + ManualClockQuery();
        case kIdComputer: {
            // Read when the query is built, not taken from the label, which can be up to a second
            // or so old.
            const QDateTime now = QDateTime::currentDateTime();
            return QStringLiteral("&tsyncmode=1") + ClockPairs(now.date(), now.time());
        }
        case kIdNtp:
            // The interval goes out as the row's value in minutes, so "12" on screen is sent as
            // 720.
            return QStringLiteral("&tsyncmode=2&ntp_server=%1&ntp_interval=%2")
                .arg(GetDlgItemText(kIdNtpServer), DeviceNumberValue(Item<QComboBox>(kIdNtpInterval)));
        default:
            // No mode is selected, as after a load with an unknown tsyncmode: the query then
            // carries no mode, clock or server at all.
            return QString();
    }
}

}  // namespace setup
