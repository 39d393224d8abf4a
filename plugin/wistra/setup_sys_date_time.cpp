/*
 * Builds the page for a device's clock, time zone and time source, fills it from a load and turns
 * it back into the save query. LoadSetup lays the device's date and time over this computer's
 * clock with DeviceClock and starts clock_ from the result; a one-second timer then moves that
 * clock on and shows it in the labels and pickers. MakeSetupQuery joins the zone, daylight saving
 * and server with ModeFragment, which turns to ManualClockQuery for the manual mode. The loaded
 * mode, date and time stay in members so that the manual query can tell a clock left alone from an
 * edited one. OnInitDialog creates pickers_, so code that may run earlier tests it for null.
 */
#include "plugin/wistra/setup_sys_date_time.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/main_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QTimeEdit>

#include <cstdio>

namespace wistra {

namespace {

using ui::Ctl;

// Several rows share an offset and differ only in the value: "Cuba" and "GMT-5" are both labelled
// GMT-05, so a zone has to be matched by value, not by offset. Half hours are written with a
// comma, as in "GMT3,5". OnInitDialog stores the address of each row in the combo box, so the
// table must keep static storage.
constexpr setup::OptionRow kTimeZones[] = {
    {u"GMT-12 (Eniwetok, Kwajalein)", u"GMT-12"},
    {u"GMT-11 (Midway Isl., Samoa)", u"GMT-11"},
    {u"GMT-10 (Hawaii, Aleutian Isl.)", u"GMT-10"},
    {u"GMT-09  (Alaska)", u"GMT-9"},
    {u"GMT-08  (Las Vegas, San Francisco, Vancouver)", u"GMT-8"},
    {u"GMT-07  (Calgary, Denver, Salt Lake City)", u"GMT-7"},
    {u"GMT-06  (Chicago, Dallas, Mexico City)", u"GMT-6"},
    {u"GMT-05  (Cuba)", u"Cuba"},
    {u"GMT-05  (New York, Toronto, Washington DC)", u"GMT-5"},
    {u"GMT-04  (Paraguay)", u"Paraguay"},
    {u"GMT-04  (Chile)", u"Chile"},
    {u"GMT-04  (Charlottetown, Manaus)", u"GMT-4"},
    {u"GMT-03  (Brazilia, Sao Paulo)", u"GMT-3"},
    {u"GMT-02  (Noronha, Mid-Atlantic)", u"GMT-2"},
    {u"GMT-01  (Azores, Cap Verde Isl.)", u"GMT-1"},
    {u"GMT (Dublin, Lisbon, London, Reykjavik)", u"GMT"},
    {u"GMT+01  (Amsterdam, Berlin, Rome, Stockholm)", u"GMT1"},
    {u"GMT+02  (Athens, Helsinki, Istanbul, Riga)", u"GMT2"},
    {u"GMT+02  (Egypt)", u"Egypt"},
    {u"GMT+02  (Israel)", u"Israel"},
    {u"GMT+02  (Lebanon)", u"Lebanon"},
    {u"GMT+02  (Syria)", u"Syria"},
    {u"GMT+03  (Moscow, Riyadh)", u"GMT3"},
    {u"GMT+03  (Iraq)", u"Iraq"},
    {u"GMT+03:30  (Iran)", u"GMT3,5"},
    {u"GMT+04  (Abu Dubai, Baku)", u"GMT4"},
    {u"GMT+04:30  (Kabul)", u"GMT4,5"},
    {u"GMT+05  (Islamabad, Karachi, Tashkent)", u"GMT5"},
    {u"GMT+05:30  (Bombay, Calcutta, New Delhi)", u"GMT5,5"},
    {u"GMT+06  (Novosibirsk, Omsk)", u"GMT6"},
    {u"GMT+07  (Bangkok, Hanoi, Jakarta)", u"GMT7"},
    {u"GMT+08  (Beijing, Hong Kong, Shanghai)", u"GMT8"},
    {u"GMT+09  (Seoul, Pusan, Kwangju)", u"Seoul"},
    {u"GMT+09  (Osaka, Sapporo, Tokyo)", u"GMT9"},
    {u"GMT+09:30  (Adelaide, Darwin)", u"GMT9,5"},
    {u"GMT+10 (Hobart)", u"GMT10"},
    {u"GMT+10 (Canberra, Melbourne, Sydney)", u"Sydney"},
    {u"GMT+11 (Solomon Isl.)", u"GMT11"},
    {u"GMT+12 (Auckland, Wellington)", u"GMT12"},
};

ui::ControlSpec PickerSpec(int id, bool time) {
    ui::ControlSpec spec{id, Ctl::Custom};
    // The flag is captured by value because the factory is kept in the spec and runs after this
    // function has returned.
    spec.make = [time](QWidget* parent) -> QWidget* {
        if (time) {
            auto* picker = new QTimeEdit(parent);
            picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            return picker;
        }
        auto* picker = new QDateEdit(parent);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return picker;
    };
    return spec;
}

// The four mode buttons need consecutive ids in the order of the device's tsync values 0 to 3:
// LoadSetup finds the button as kIdManual + mode, and the range checks run from kIdManual to
// kIdRdate.
ui::DialogTemplate DateTimeTemplate() {
    return ui::DialogTemplate{
        CSetupSysDateTime::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Current Time")},
            {CSetupSysDateTime::kIdDate, Ctl::Static, QStringLiteral("Date: ")},
            {CSetupSysDateTime::kIdTime, Ctl::Static, QStringLiteral("Time:")},
            {-1, Ctl::Group, QStringLiteral("Time Zone")},
            {CSetupSysDateTime::kIdZone, Ctl::Combo},
            {CSetupSysDateTime::kIdAdjust, Ctl::Button, QStringLiteral("Adjust")},
            {CSetupSysDateTime::kIdDaylight, Ctl::Check,
             QStringLiteral("Automatically adjust for daylight saving")},
            {-1, Ctl::Group, QStringLiteral("Net Time")},
            {CSetupSysDateTime::kIdManual, Ctl::Radio, QStringLiteral("Set manually"), {}, ui::kGroup},
            {CSetupSysDateTime::kIdComputer, Ctl::Radio, QStringLiteral("Synchronize with computer time")},
            {CSetupSysDateTime::kIdNtp, Ctl::Radio, QStringLiteral("Synchronize with NTP server")},
            {CSetupSysDateTime::kIdRdate, Ctl::Radio, QStringLiteral("Synchronize with rdate server")},
            FreeTextSpec(CSetupSysDateTime::kIdServer),
            PickerSpec(CSetupSysDateTime::kIdDatePicker, false),
            PickerSpec(CSetupSysDateTime::kIdTimePicker, true),
        },
    };
}

// Up to three numbers of "%u<sep>%u<sep>%u"; how many were read.
int ScanFields(const QString& text, const char* format, unsigned (&fields)[3]) {
    // The result is the count sscanf gives: "2024-05" with the date format yields 2, and a text
    // without a leading number yields 0 or EOF (-1). Fields past that count keep their former
    // contents, so callers must look at the count first.
    const QByteArray bytes = text.toLatin1();
    return std::sscanf(bytes.constData(), format, &fields[0], &fields[1], &fields[2]);
}

// Field i of a read replaces target when it lies within [low, high]; whether it did.
bool TakeField(int read, int i, const unsigned (&fields)[3], unsigned low, unsigned high, int& target,
               int offset = 0) {
    // The count is tested before the value, since fields[i] may still hold a number from an
    // earlier scan. A negative number wraps to a huge unsigned one under %u and fails the upper
    // bound. The offset turns calendar numbers into tm numbers: year 2024 less 1900 is stored as
    // 124, month 5 less 1 as 4.
    if (read <= i || fields[i] < low || fields[i] > high) return false;
    target = static_cast<int>(fields[i]) - offset;
    return true;
}

}  // namespace

setup::OptionTable TimeZoneOptions() {
    return kTimeZones;
}

// Every field is judged by itself. With "2024-13-05" and "10:20:30" the month is refused and stays
// start's, the other five are taken, and whole becomes false. The day is checked against 31
// whatever the month, so "2024-02-31" counts as whole and mktime carries it over to 2 March.
std::time_t DeviceClock(const QString& date, const QString& time, std::time_t start, bool* whole) {
    std::tm local{};
    localtime_r(&start, &local);
    unsigned fields[3] = {};
    int taken = 0;
    if (!date.isEmpty()) {
        const int read = ScanFields(date, "%u-%u-%u", fields);
        taken += TakeField(read, 0, fields, 1900, 9999, local.tm_year, 1900);
        taken += TakeField(read, 1, fields, 1, 12, local.tm_mon, 1);
        taken += TakeField(read, 2, fields, 1, 31, local.tm_mday);
    }
    if (!time.isEmpty()) {
        const int read = ScanFields(time, "%u:%u:%u", fields);
        taken += TakeField(read, 0, fields, 0, 23, local.tm_hour);
        taken += TakeField(read, 1, fields, 0, 59, local.tm_min);
        taken += TakeField(read, 2, fields, 0, 59, local.tm_sec);
    }
    if (whole) *whole = taken == 6;
    // localtime_r set this flag for start's date. Kept, it could shift the result by an hour when
    // the device's date lies on the other side of a daylight-saving change.
    local.tm_isdst = -1;  // the system decides
    return std::mktime(&local);
}

// The server box is listed under tsrv alone, although in the rdate mode ModeFragment sends its
// text a second time as tsync_RDATE.
CSetupSysDateTime::CSetupSysDateTime(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, DateTimeTemplate(), owner, "time") {
    Bind(kIdAdjust, ui::kClicked, [this] { Adjust(); });
    // The mode and clock go together. A clock the user left goes as the device's, run on since the
    // read just before the save, in the mode the device holds then (a mode without a clock: none).
    KeepClock(
        {QStringLiteral("tsync"),
         QStringLiteral("dt"),
         QStringLiteral("tm"),
         {QStringLiteral("tsync"), QStringLiteral("dt"), QStringLiteral("tm"), QStringLiteral("tsync_RDATE")},
         QStringLiteral("0"),
         QStringLiteral("1"),
         false,
         QStringLiteral("Time mode")},
        {kIdManual, kIdComputer, kIdNtp, kIdRdate, kIdDatePicker, kIdTimePicker});
    // The time zone, daylight saving and the time server change apart from the clock.
    KeepGroups({
        {{QStringLiteral("tsrv")}, QStringLiteral("Time server"), {kIdServer}},
        {{QStringLiteral("tzone")}, QStringLiteral("Time Zone"), {kIdZone}},
        {{QStringLiteral("dst")}, QStringLiteral("Automatically adjust for daylight saving"), {kIdDaylight}},
    });
}

bool CSetupSysDateTime::OnInitDialog() {
    CWistraPage::OnInitDialog();
    // Each row goes to the top: the east-most zone comes first.
    auto* zones = Item<QComboBox>(kIdZone);
    // The item data is the address of the table row, which gives access to the device's value as
    // well as the label.
    for (const setup::OptionRow& row : kTimeZones)
        ui::InsertString(zones, 0, row.label.toString(), reinterpret_cast<std::intptr_t>(&row));
    // Qt selects the first item put into an empty combo box by itself; clearing that keeps a zone
    // the device never reported from looking like its setting.
    ui::SetCurSel(zones, -1);
    // The clock counts from the epoch until the first load.
    clock_.Start(QDateTime::fromSecsSinceEpoch(0));
    // The pickers exist from here on. This must follow the base call, which has to have created
    // both controls, and precede the timer that updates them.
    pickers_ = new setup::ClockPickers(Item<QDateEdit>(kIdDatePicker), Item<QTimeEdit>(kIdTimePicker), this);
    SetTimer(kClockTimer, 1000);
    return true;
}

// The clock is advanced first and then read once, so the date label, the time label and the
// pickers show the same moment even when a tick crosses midnight.
void CSetupSysDateTime::OnTimer(int id) {
    if (id != kClockTimer) {
        CWistraPage::OnTimer(id);
        return;
    }
    clock_.Tick();
    const QDateTime shown = clock_.Now();
    SetDlgItemText(kIdDate, QStringLiteral("Date: %1").arg(shown.toString(QStringLiteral("yyyy-MM-dd"))));
    SetDlgItemText(kIdTime, QStringLiteral("Time: %1").arg(shown.toString(QStringLiteral("HH:mm:ss"))));
    if (pickers_) pickers_->Show(shown);
}

// The id range covers the four mode buttons. The server box is adjusted before the base class
// handles the click, so it already fits the new mode by then.
bool CSetupSysDateTime::OnCommand(int id, int code) {
    if (code == ui::kClicked && id >= kIdManual && id <= kIdRdate) ApplyServerRule();
    return CWistraPage::OnCommand(id, code);
}

// With no mode checked the result matches neither button, and the server box is disabled.
void CSetupSysDateTime::ApplyServerRule() {
    const int checked = GetCheckedRadioButton(kIdManual, kIdRdate);
    EnableDlgItem(kIdServer, checked == kIdNtp || checked == kIdRdate);
}

// A failed page read returns 0 before anything is touched, so the controls and the loaded members
// keep their previous state. On success the order matters: the clock starts before the pickers
// follow it, and the mode is shown before the server rule reads it.
int CSetupSysDateTime::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    // The clock is a unit of the save's own (KeepClock), not a key sent back as loaded.
    setup::SetupReply clock = reply;
    clock.WatchReads(nullptr);
    // Fields the device left out or sent out of range are filled from this computer's current
    // time. clockReported_ records whether that happened, and ManualClockQuery uses it to decide
    // if the running clock may be sent.
    clock_.Start(QDateTime::fromSecsSinceEpoch(
        DeviceClock(clock.Text("dt"), clock.Text("tm"), std::time(nullptr), &clockReported_)));
    // An absent key is kept apart from an empty text, so that ManualClockQuery can leave out a key
    // the device never sent.
    loadedDate_ = clock.Has("dt") ? std::optional(clock.Text("dt")) : std::nullopt;
    loadedTime_ = clock.Has("tm") ? std::optional(clock.Text("tm")) : std::nullopt;
    if (pickers_) pickers_->Follow(clock_.Now());
    ShowTextOption(kIdZone, reply, "tzone");
    ShowCheck(kIdDaylight, reply.Text("dst"));
    SetDlgItemText(kIdServer, reply.Text("tsrv"));
    const int mode = reply.Int("tsync");
    // An absent mode is held as -1 so that it cannot pass for the manual mode, which is 0.
    loadedMode_ = reply.Has("tsync") ? mode : -1;
    // Mode 2, for instance, gives kIdManual + 2, which is kIdNtp. A number outside 0 to 3 gives 0,
    // no button, and the device's own text is handed over so that ModeFragment can send it back.
    setup::ShowDeviceRadio(*this, kIdManual, kIdRdate, mode >= 0 && mode <= 3 ? kIdManual + mode : 0,
                           NumberText(reply, "tsync"));
    ApplyServerRule();
    return 1;
}

QString CSetupSysDateTime::ModeFragment() const {
    switch (GetCheckedRadioButton(kIdManual, kIdRdate)) {
        case kIdManual:
            return QStringLiteral("&tsync=0") + ManualClockQuery();
        case kIdComputer:
            // In a Qt date format text within single quotes is copied literally, so the result
            // reads like "dt=2024-05-01&tm=09:05:00". One reading of the computer's clock supplies
            // both parts.
            return QStringLiteral("&tsync=1&") +
                   QDateTime::currentDateTime().toString(QStringLiteral("'dt='yyyy-MM-dd'&tm='HH:mm:ss"));
        case kIdNtp:
            return QStringLiteral("&tsync=2");
        case kIdRdate:
            return QStringLiteral("&tsync=3") + setup::QueryPair("tsync_RDATE", GetDlgItemText(kIdServer));
        default:
            // No mode the page knows: the device's own goes back.
            return setup::QueryPair("tsync", setup::DeviceRadioValue(*this, kIdManual, kIdRdate, {}));
    }
}

// Tries its sources in order: the pickers if the user edited them, the device's own texts, the
// running clock, and last whichever of the two texts the device sent. The order counts, since an
// edit must win over everything that was loaded.
QString CSetupSysDateTime::ManualClockQuery() const {
    const auto pairs = [](const QDate& date, const QTime& time) {
        return QStringLiteral("&dt=%1&tm=%2")
            .arg(date.toString(QStringLiteral("yyyy-MM-dd")), time.toString(QStringLiteral("HH:mm:ss")));
    };
    if (!pickers_ || pickers_->Edited())
        return pairs(Item<QDateEdit>(kIdDatePicker)->date(), Item<QTimeEdit>(kIdTimePicker)->time());
    // Left as loaded: the device's texts, which a save judges untouched (and sends run on).
    if (loadedMode_ == 0 && loadedDate_ && loadedTime_ &&
        GetCheckedRadioButton(kIdManual, kIdRdate) == kIdManual)
        return setup::QueryPair("dt", *loadedDate_) + setup::QueryPair("tm", *loadedTime_);
    // Untouched, the device gets its own clock as it has run on, so it does not move.
    const QDateTime now = clock_.Now();
    // A device that was on NTP and is switched to manual gets the running clock: loaded as
    // 10:00:00 and saved 90 seconds later, it is sent tm=10:01:30. With mode 0 loaded, this point
    // is reached only when dt or tm was absent from the load.
    if (clockReported_ || loadedMode_ != 0) return pairs(now.date(), now.time());
    // Set by hand already, with a clock that had fields missing or out of range:
    // dt and tm go back as they came.
    return (loadedDate_ ? setup::QueryPair("dt", *loadedDate_) : QString()) +
           (loadedTime_ ? setup::QueryPair("tm", *loadedTime_) : QString());
}

// The zone is resolved first because it is the one part that can fail; query is then left as the
// caller passed it. The server text goes out as tsrv in every mode, even while its box is
// disabled.
bool CSetupSysDateTime::MakeSetupQuery(QString& query) {
    const std::optional<QString> zone = TextOptionValue(kIdZone, QStringLiteral("Time Zone"));
    if (!zone) return false;
    query =
        AccountSetQuery({{QStringLiteral("tzone"), *zone}, {QStringLiteral("dst"), CheckText(kIdDaylight)}}) +
        ModeFragment() + setup::QueryPair("tsrv", GetDlgItemText(kIdServer));
    return true;
}

// Sends the zone and daylight saving at once, without going through MakeSetupQuery, so edits to
// the clock, mode or server stay unsent. If no zone can be determined, nothing is posted and no
// result is announced.
void CSetupSysDateTime::Adjust() {
    // A request of its own: a zone the device did not send cannot be left out of it.
    const std::optional<QString> zone = TextOptionValue(kIdZone, QStringLiteral("Time Zone"), false);
    if (!zone) return;
    const bool done = PostToDevice(
        AccountSetQuery({{QStringLiteral("tzone"), *zone}, {QStringLiteral("dst"), CheckText(kIdDaylight)}}));
    Owner()->ShowPopupMessage(
        done ? QStringLiteral("Successful adjust timezone.") : QStringLiteral("Failed adjust timezone."), 1);
}

}  // namespace wistra
