/*
 * Fills the exposure panel and reads it back without disturbing values nobody changed. A load
 * stores the device's positions, lets the mode rule refill the lists, selects the loaded rows over
 * its defaults and last takes a snapshot of what the controls read. The query reads the controls
 * again and compares them with that snapshot to choose between the device's text and the panel's.
 * The mode rule also runs when the user picks a mode, and then its defaults stay. Values travel by
 * position, so the struct, the key table and the arrays of values must keep one order.
 */
#include "plugin/pages/setup_dome_preset_ae.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/keyed_lists.h"

#include <QWidget>

namespace setup {

namespace {

// What the mode rule puts into a list.
enum class Fill { kAuto, kReal, kDashes };

// One mode's row of the table: how each list is filled and, in nightShot, which row of the night
// shot list is selected. Auto is row 0 there, so 2 is Off.
struct ModeRule {
    Fill iris, gain, shutter, bright, slowShutter;
    int nightShot;
};

// By mode: Auto, Manual, Iris Prio, Shutter Prio, Bright.
constexpr ModeRule kModeRules[] = {
    {Fill::kAuto, Fill::kAuto, Fill::kAuto, Fill::kAuto, Fill::kReal, 0},
    {Fill::kReal, Fill::kReal, Fill::kReal, Fill::kDashes, Fill::kDashes, 2},
    {Fill::kReal, Fill::kAuto, Fill::kAuto, Fill::kAuto, Fill::kDashes, 0},
    {Fill::kAuto, Fill::kAuto, Fill::kReal, Fill::kAuto, Fill::kDashes, 2},
    {Fill::kAuto, Fill::kAuto, Fill::kAuto, Fill::kReal, Fill::kDashes, 0},
};

// In query order.
constexpr const char* kDomeAeKeys[kAeValues] = {
    "ae_mode",     "ae_iris",         "ae_gain",       "ae_shutter",    "ae_bright",
    "ae_blc",      "ae_slow_shutter", "ae_night_shot", "ae_start_hour", "ae_start_min",
    "ae_end_hour", "ae_end_min",      "ae_wdr"};

const QString kAutoEntry = QStringLiteral("Auto");
const QString kDashesEntry = QStringLiteral("--------");

// The row is the device's position, so the order counts: F1.6 is 0, F28 is 16 and Close is 17.
QStringList IrisEntries() {
    QStringList entries;
    for (const char* f : {"1.6", "2", "2.4", "2.8", "3.4", "4", "4.8", "5.6", "6.8", "8", "9.6", "11", "14",
                          "16", "19", "22", "28"})
        entries << QStringLiteral("F") + QLatin1String(f);
    return entries << QStringLiteral("Close");
}

// From 1/8 in row 0 to 1/10000 in row 18. 1/125 must stay in row 6, where kShutterPrioStep selects
// it by number.
QStringList ShutterEntries() {
    QStringList entries;
    for (int d :
         {8, 15, 30, 60, 90, 100, 125, 180, 250, 350, 500, 725, 1000, 1500, 2000, 3000, 4000, 6000, 10000})
        entries << QStringLiteral("1/%1").arg(d);
    return entries;
}

// Empties list and fills it with entries (item data: values, else the position),
// selects selected (none when the list lacks it) and enables it or not.
void Refill(QComboBox* list, const QStringList& entries, int selected, bool enable,
            const std::vector<int>& values = {}) {
    // Cleared first so that no rows of the former mode stay behind. values, when given, needs a
    // number for each entry, since both are read with the same index.
    list->clear();
    for (int i = 0; i < entries.size(); ++i)
        ui::InsertString(list, i, entries[i], values.empty() ? i : values[i]);
    ui::SetCurSel(list, selected >= 0 && selected < list->count() ? selected : -1);
    list->setEnabled(enable);
}

// A list the rule fills: the real entries with the remembered position, or a single placeholder.
void ApplyFill(QComboBox* list, Fill fill, const QStringList& real, int remembered,
               const std::vector<int>& values = {}) {
    // A placeholder is the only row, selected and disabled, so the user can't change it and the
    // remembered position goes unused.
    switch (fill) {
        case Fill::kReal:
            Refill(list, real, remembered, true, values);
            break;
        case Fill::kAuto:
            Refill(list, {kAutoEntry}, 0, false);
            break;
        case Fill::kDashes:
            Refill(list, {kDashesEntry}, 0, false);
            break;
    }
}

// The row a host shows for a loaded position: 255 and above stand for the first row.
int LoadedRow(const QComboBox* list, int position) {
    // Tested before the range, which would turn 255 into no row. With the 18 iris rows, 255 gives
    // 0, 17 gives 17 and 18 gives -1; with the lone Auto row, 5 gives -1.
    if (position >= 255) return 0;
    return position >= 0 && position < list->count() ? position : -1;
}

ui::DialogTemplate AeTemplate() {
    using ui::Ctl;
    auto label = [](const char* text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 60, 10}};
    };
    auto combo = [](int id, int x, int y) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, 110, 90}};
    };
    auto number = [](int id, int maximum, int x, int y) {
        return Placed(NumEditSpec(id, 0, maximum, ui::kNumber), {x, y, 24, 12});
    };
    // The parts of a time row are offset from the list column. On the left the hour box covers 76
    // to 100, the colon starts at 103, the minute box covers 109 to 133 and AM or PM starts at
    // 137.
    constexpr int kLeft = 10, kLeftList = 76, kRight = 206, kRightList = 272;
    constexpr int kRows[] = {24, 42, 60, 78, 96, 114};
    ui::DialogTemplate tpl{CSetupDomePresetAE::kTemplateId, QString(), 405, 150, {}, ui::kChildDialog};
    tpl.controls = {
        {CSetupDomePresetAE::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 146}},
        {CSetupDomePresetAE::kIdCaption, Ctl::Static, QStringLiteral("* AE setting"), {kLeft, 10, 80, 10}},
        {CSetupDomePresetAE::kIdPresetLabel, Ctl::Static, QString(), {kRight, 10, 180, 10}},
        label("* Mode", kLeft, kRows[0]),
        combo(CSetupDomePresetAE::kIdMode, kLeftList, kRows[0]),
        label("* Iris", kRight, kRows[0]),
        combo(CSetupDomePresetAE::kIdIris, kRightList, kRows[0]),
        label("* Gain", kLeft, kRows[1]),
        combo(CSetupDomePresetAE::kIdGain, kLeftList, kRows[1]),
        label("* Shutter", kRight, kRows[1]),
        combo(CSetupDomePresetAE::kIdShutter, kRightList, kRows[1]),
        label("* Bright", kLeft, kRows[2]),
        combo(CSetupDomePresetAE::kIdBright, kLeftList, kRows[2]),
        label("* BLC", kRight, kRows[2]),
        combo(CSetupDomePresetAE::kIdBlc, kRightList, kRows[2]),
        label("* Slows Shutter", kLeft, kRows[3]),
        combo(CSetupDomePresetAE::kIdSlowShutter, kLeftList, kRows[3]),
        label("* Night Shot", kRight, kRows[3]),
        combo(CSetupDomePresetAE::kIdNightShot, kRightList, kRows[3]),
        label("* Start Time", kLeft, kRows[4]),
        number(CSetupDomePresetAE::kIdStartHour, 23, kLeftList, kRows[4]),
        {-1, Ctl::Static, QStringLiteral(":"), {kLeftList + 27, kRows[4] + 2, 4, 10}},
        number(CSetupDomePresetAE::kIdStartMinute, 59, kLeftList + 33, kRows[4]),
        {CSetupDomePresetAE::kIdStartHalf, Ctl::Static, QString(), {kLeftList + 61, kRows[4] + 2, 20, 10}},
        label("* End Time", kRight, kRows[4]),
        number(CSetupDomePresetAE::kIdEndHour, 23, kRightList, kRows[4]),
        {-1, Ctl::Static, QStringLiteral(":"), {kRightList + 27, kRows[4] + 2, 4, 10}},
        number(CSetupDomePresetAE::kIdEndMinute, 59, kRightList + 33, kRows[4]),
        {CSetupDomePresetAE::kIdEndHalf, Ctl::Static, QString(), {kRightList + 61, kRows[4] + 2, 20, 10}},
        label("* WDR", kLeft, kRows[5]),
        combo(CSetupDomePresetAE::kIdWdr, kLeftList, kRows[5]),
    };
    return tpl;
}

}  // namespace

// Fills the struct by position. All its members are int, so a swapped pair would still compile and
// show one value in the other's control.
AeSettings ReadAeSettings(const SetupReply& reply) {
    return {reply.Int("ae_mode"),         reply.Int("ae_iris"),       reply.Int("ae_gain"),
            reply.Int("ae_shutter"),      reply.Int("ae_bright"),     reply.Int("ae_blc"),
            reply.Int("ae_slow_shutter"), reply.Int("ae_night_shot"), reply.Int("ae_start_hour"),
            reply.Int("ae_start_min"),    reply.Int("ae_end_hour"),   reply.Int("ae_end_min"),
            reply.Int("ae_wdr")};
}

CSetupDomePresetAE::CSetupDomePresetAE(QWidget* parent) : ui::Dialog(AeTemplate(), parent) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
    Bind(kIdNightShot, ui::kSelChange, [this] { OnSelchangeNightShot(); });
}

// Fills only the lists whose entries don't depend on the mode. Iris, gain, shutter, brightness and
// slow shutter are left to OnSelchangeMode, which a load calls.
bool CSetupDomePresetAE::OnInitDialog() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    Refill(List(kIdMode),
           {kAutoEntry, QStringLiteral("Manual"), QStringLiteral("Iris Prio"), QStringLiteral("Shutter Prio"),
            QStringLiteral("Bright")},
           0, true);
    Refill(List(kIdBlc), offOn, -1, true);
    Refill(List(kIdWdr), offOn, -1, true);
    Refill(List(kIdNightShot),
           {kAutoEntry, QStringLiteral("On"), QStringLiteral("Off"), QStringLiteral("Global"),
            QStringLiteral("Time")},
           -1, true);
    for (int id : {kIdStartHour, kIdStartMinute, kIdEndHour, kIdEndMinute})
        SetDlgItemText(id, QStringLiteral("0"));
    // 24-hour until a host says otherwise.
    ShowDlgItem(kIdStartHalf, false);
    ShowDlgItem(kIdEndHalf, false);
    return true;
}

QComboBox* CSetupDomePresetAE::List(int id) const {
    return Item<QComboBox>(id);
}

void CSetupDomePresetAE::EnableTimes(bool enable) {
    for (int id : {kIdStartHour, kIdStartMinute, kIdEndHour, kIdEndMinute})
        EnableDlgItem(id, enable);
}

void CSetupDomePresetAE::OnSelchangeMode() {
    EnableTimes(false);
    const int mode = ui::GetCurSel(List(kIdMode));
    // With no mode chosen, or one the table lacks, the lists keep their former fill and selection;
    // only the time boxes have changed by now.
    if (mode < 0 || mode >= static_cast<int>(std::size(kModeRules))) return;
    const ModeRule& rule = kModeRules[mode];
    ApplyFill(List(kIdIris), rule.iris, IrisEntries(), rememberedIris);
    // The first step is 3 and the later ones 2, so row and decibels differ: -3 DB is row 0, 0 DB
    // row 1 and 8 DB row 5. rememberedGain is a row; the decibels go along as item data.
    QStringList gains = {QStringLiteral("-3 DB")};
    std::vector<int> decibels = {-3};
    for (int db = 0; db <= 26; db += 2) {
        gains << QStringLiteral("%1 DB").arg(db);
        decibels.push_back(db);
    }
    ApplyFill(List(kIdGain), rule.gain, gains, rememberedGain, decibels);
    // Shutter Prio starts from its fixed step instead of the loaded position. During a load,
    // ShowValues selects the loaded step afterwards.
    ApplyFill(List(kIdShutter), rule.shutter, ShutterEntries(),
              mode == 3 ? kShutterPrioStep : rememberedShutter);
    QStringList brights;
    for (int b = 0; b <= 31; ++b)
        brights << QString::number(b);
    ApplyFill(List(kIdBright), rule.bright, brights, rememberedBright);
    ApplyFill(List(kIdSlowShutter), rule.slowShutter, {QStringLiteral("Off"), QStringLiteral("On")}, 0);
    // A new mode puts BLC and WDR back to Off, whatever the user had set; a load selects its own
    // values over this.
    ui::SetCurSel(List(kIdBlc), 0);
    ui::SetCurSel(List(kIdWdr), 0);
    ui::SetCurSel(List(kIdNightShot), rule.nightShot);
}

void CSetupDomePresetAE::OnSelchangeNightShot() {
    EnableTimes(ui::GetCurSel(List(kIdNightShot)) == kNightShotTime);
}

void CSetupDomePresetAE::ShowSettings(const SetupReply& reply, bool twelveHour) {
    ShowValues(ReadAeSettings(reply), twelveHour);
    // The texts are kept beside the numbers because one that isn't a plain integer can't be
    // rebuilt from an int.
    for (int i = 0; i < kAeValues; ++i)
        loaded_[static_cast<size_t>(i)] = DeviceText(reply, kDomeAeKeys[i]);
    // Taken last, since it must hold what the controls read after this load. Taken earlier, it
    // would make untouched controls look changed to Query.
    shown_ = Texts();
}

void CSetupDomePresetAE::ShowValues(const AeSettings& s, bool twelveHour) {
    // Set before the mode rule runs, which reads them for the lists it fills with real entries.
    // The user's picks aren't stored here, so going from Manual to Auto and back brings the loaded
    // iris, gain and shutter again.
    rememberedIris = s.iris;
    rememberedGain = s.gain;
    rememberedShutter = s.shutter;
    rememberedBright = s.bright;
    ShowDevicePosition(List(kIdMode), QString::number(s.mode));
    // Must come before the loop below: the rule refills the lists and would wipe out the loaded
    // choices if it ran later.
    OnSelchangeMode();
    // firstFor255 marks the values for which 255 and above mean the first row. In the other lists
    // such a number selects no row.
    const struct {
        int id;
        int value;
        bool firstFor255;
    } lists[] = {{kIdIris, s.iris, true},
                 {kIdGain, s.gain, true},
                 {kIdShutter, s.shutter, true},
                 {kIdBright, s.bright, true},
                 {kIdBlc, s.blc, false},
                 {kIdSlowShutter, s.slowShutter, false},
                 {kIdNightShot, s.nightShot, false},
                 {kIdWdr, s.wdr, false}};
    for (const auto& l : lists) {
        QComboBox* list = List(l.id);
        const int row = l.firstFor255 ? LoadedRow(list, l.value)
                                      : (l.value >= 0 && l.value < list->count() ? l.value : -1);
        ShowDeviceChoice(list, row, QString::number(l.value));
    }
    ShowAeTimes(s.startHour, s.startMin, s.endHour, s.endMin, twelveHour);
}

void CSetupDomePresetAE::ShowAeTimes(int startHour, int startMin, int endHour, int endMin, bool twelveHour) {
    const struct {
        int hourId, minuteId, halfId, hour, minute;
    } times[] = {{kIdStartHour, kIdStartMinute, kIdStartHalf, startHour, startMin},
                 {kIdEndHour, kIdEndMinute, kIdEndHalf, endHour, endMin}};
    for (const auto& t : times) {
        // 15 becomes 3 beside PM, while 12 stays 12 beside AM and 0 stays 0. ReadHour reverses
        // this, so hours from 0 to 23 read back as they were loaded.
        const bool afternoon = twelveHour && t.hour >= 13;
        SetDlgItemText(t.hourId, QString::number(afternoon ? t.hour - 12 : t.hour));
        SetDlgItemText(t.minuteId, QString::number(t.minute));
        SetDlgItemText(t.halfId, afternoon ? QStringLiteral("PM") : QStringLiteral("AM"));
        ShowDlgItem(t.halfId, twelveHour);
    }
}

bool CSetupDomePresetAE::TwelveHour() const {
    const QWidget* half = GetDlgItem(kIdStartHalf);
    // isHidden tells whether this label itself was hidden, so the answer holds while the panel's
    // tab is not on screen. isVisible would be false then.
    return half && !half->isHidden();
}

int CSetupDomePresetAE::ReadHour(int boxId, int halfId) const {
    const int hour = TextToInt(GetDlgItemText(boxId));
    const bool afternoon = TwelveHour() && GetDlgItemText(halfId) == QStringLiteral("PM");
    // An hour of 12 or more counts as 24-hour already: beside PM, 3 gives 15, but 14 typed there
    // stays 14.
    return afternoon && hour < 12 ? hour + 12 : hour;
}

AeSettings CSetupDomePresetAE::Read() const {
    auto position = [this](int id) { return TextToInt(DevicePositionValue(List(id))); };
    return {position(kIdMode),
            position(kIdIris),
            position(kIdGain),
            position(kIdShutter),
            position(kIdBright),
            position(kIdBlc),
            position(kIdSlowShutter),
            position(kIdNightShot),
            ReadHour(kIdStartHour, kIdStartHalf),
            TextToInt(GetDlgItemText(kIdStartMinute)),
            ReadHour(kIdEndHour, kIdEndHalf),
            TextToInt(GetDlgItemText(kIdEndMinute)),
            position(kIdWdr)};
}

// ShowSettings and Query both get their texts here, so they are formed alike and compare equal
// when nothing has changed.
CSetupDomePresetAE::AeTexts CSetupDomePresetAE::Texts() const {
    const AeSettings s = Read();
    const int values[kAeValues] = {s.mode,    s.iris,        s.gain,      s.shutter,   s.bright,
                                   s.blc,     s.slowShutter, s.nightShot, s.startHour, s.startMin,
                                   s.endHour, s.endMin,      s.wdr};
    AeTexts texts;
    for (int i = 0; i < kAeValues; ++i)
        texts[static_cast<size_t>(i)] = QString::number(values[i]);
    return texts;
}

QStringList CSetupDomePresetAE::Keys() {
    QStringList keys;
    for (const char* key : kDomeAeKeys)
        keys << QString::fromLatin1(key);
    return keys;
}

QString CSetupDomePresetAE::Query() const {
    const AeTexts texts = Texts();
    QStringList pairs;
    // Each value is judged alone, so a change to the iris leaves the others as the device wrote
    // them. Before the first load shown_ holds empty strings, which no number's text equals, so
    // the controls' numbers are sent.
    for (size_t i = 0; i < texts.size(); ++i) {
        // A control the user left as the load showed it sends the device's own text.
        const QString& value = texts[i] == shown_[i] ? loaded_[i] : texts[i];
        pairs << QString::fromLatin1(kDomeAeKeys[i]) + QLatin1Char('=') + value;
    }
    return pairs.join(QLatin1Char('&'));
}

}  // namespace setup
