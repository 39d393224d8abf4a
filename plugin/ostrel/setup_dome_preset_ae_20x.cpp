/*
 * Builds the exposure panel and translates between its lists and device values. OnInitDialog fills
 * the lists, ShowSettings selects entries from a reply, and Value and Query read them back. The
 * selected mode drives the rest: OnSelchangeMode enables the lists that belong to it and refills
 * day and night and WDR/BLC. Four lists exchange a value attached to the entry and the others
 * exchange the row position, and showing and reading must agree on which is which.
 */
#include "plugin/ostrel/setup_dome_preset_ae_20x.h"

#include "platform/ui/controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/ostrel_valued_lists.h"

#include <QComboBox>

#include <vector>

namespace ostrel {

namespace {

using Ae20x = CSetupDomePresetAE20x;

// The lists a mode enables and disables.
constexpr int kAe20xModeBound[] = {Ae20x::kIdSlowAe,         Ae20x::kIdShutter, Ae20x::kIdExposure,
                                   Ae20x::kIdGain,           Ae20x::kIdBright,  Ae20x::kIdSlowShutter,
                                   Ae20x::kIdHighSensitivity};

// The result holds only lists named in kAe20xModeBound; an id missing there would be enabled here
// but never disabled again. The default case also takes -1, when no mode is selected.
std::vector<int> Ae20xEnabledByMode(int mode) {
    switch (mode) {
        case Ae20x::kAuto:
            return {Ae20x::kIdSlowAe, Ae20x::kIdSlowShutter, Ae20x::kIdHighSensitivity};
        case Ae20x::kManual:
            return {Ae20x::kIdSlowAe, Ae20x::kIdShutter, Ae20x::kIdExposure, Ae20x::kIdGain,
                    Ae20x::kIdHighSensitivity};
        case Ae20x::kManualExposure:
            return {Ae20x::kIdSlowAe, Ae20x::kIdExposure, Ae20x::kIdHighSensitivity};
        case Ae20x::kManualShutter:
            return {Ae20x::kIdSlowAe, Ae20x::kIdShutter, Ae20x::kIdHighSensitivity};
        case Ae20x::kManualBright:
            return {Ae20x::kIdSlowAe, Ae20x::kIdBright};
        default:
            return {};
    }
}

// Lists whose entries stand for a value of their own rather than their position.
bool Ae20xSendsEntryValue(int id) {
    // Position would not do for these four: shutter and exposure carry countdown values, and the
    // rows of the other two shift with the mode.
    return id == Ae20x::kIdShutter || id == Ae20x::kIdExposure || id == Ae20x::kIdDayNight ||
           id == Ae20x::kIdWdrBlc;
}

ui::DialogTemplate Ae20xTemplate() {
    using ui::Ctl;
    auto label = [](const char* text, int x, int y) {
        // The text sits 2 units lower than the given y so that it lines up with the list beside
        // it. The id -1 marks controls the code never looks up.
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 84, 10}};
    };
    auto list = [](int id, int x, int y) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, 80, 90}};
    };
    constexpr int kLeft = 10, kLeftList = 96, kRight = 212, kRightList = 298;
    // The brace order follows ui::DialogTemplate; the controls are filled in afterwards.
    ui::DialogTemplate tpl{Ae20x::kTemplateId, QString(), 405, 150, {}, ui::kChildDialog};
    tpl.controls = {
        {Ae20x::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 146}},
        {Ae20x::kIdCaption, Ctl::Static, QString(), {kLeft, 10, 200, 10}},
        label("- Exposure Mode", kLeft, 24),
        list(Ae20x::kIdMode, kLeftList, 24),
        {-1, Ctl::Picture, QString(), {kLeft, 42, 385, 1}},
        label("- Slow auto exposure", kLeft, 50),
        list(Ae20x::kIdSlowAe, kLeftList, 50),
        label("- Shutter speed", kLeft, 68),
        list(Ae20x::kIdShutter, kLeftList, 68),
        label("- Exposure", kLeft, 86),
        list(Ae20x::kIdExposure, kLeftList, 86),
        label("- AGC gain", kLeft, 104),
        list(Ae20x::kIdGain, kLeftList, 104),
        {-1, Ctl::Static, QStringLiteral("dB"), {kLeftList + 84, 106, 20, 10}},
        label("- Bright", kLeft, 122),
        list(Ae20x::kIdBright, kLeftList, 122),
        {-1, Ctl::Picture, QString(), {kRight - 8, 50, 1, 90}},
        label("- Slow shutter", kRight, 50),
        list(Ae20x::kIdSlowShutter, kRightList, 50),
        label("- High sensitivity", kRight, 68),
        list(Ae20x::kIdHighSensitivity, kRightList, 68),
        label("- Day && Night Control", kRight, 86),
        list(Ae20x::kIdDayNight, kRightList, 86),
        label("- WDR && BLC Control", kRight, 104),
        list(Ae20x::kIdWdrBlc, kRightList, 104),
    };
    return tpl;
}

}  // namespace

CSetupDomePresetAE20x::CSetupDomePresetAE20x(QWidget* parent) : ui::Dialog(Ae20xTemplate(), parent) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
}

QComboBox* CSetupDomePresetAE20x::List(int id) const {
    return Item<QComboBox>(id);
}

bool CSetupDomePresetAE20x::OnInitDialog() {
    // The row order is the meaning here: rows 0 to 4 must match kAuto to kManualBright, and the
    // row is also what is sent.
    ReplaceEntries(List(kIdMode),
                   QStringList{"Auto", "Manual", "Manual Exposure", "Manual Shutter", "Manual Bright"});
    ReplaceEntries(List(kIdSlowAe), setup::NumberTexts({{1, 48, 1}}));
    // Sent by position, so the first entry, "1", goes out as 0.
    ReplaceEntries(List(kIdShutter),
                   QStringList{"1/10000", "1/6000", "1/4000", "1/3000", "1/2000", "1/1500", "1/1000", "1/725",
                               "1/500",   "1/350",  "1/250",  "1/180",  "1/125",  "1/100",  "1/90",   "1/60",
                               "1/30",    "1/15",   "1/8",    "1/4",    "1/2",    "1/1"},
                   CountdownValues(21, 22));
    // The second argument of CountdownValues is the number of texts, 14 here and 22 for the
    // shutter, and must change along with them.
    ReplaceEntries(List(kIdExposure),
                   QStringList{"F1.6", "F2.0", "F2.4", "F2.8", "F3.4", "F4.0", "F4.8", "F5.6", "F6.8", "F8.0",
                               "F9.6", "F11.0", "F14.0", "Close"},
                   CountdownValues(13, 14));
    ReplaceEntries(List(kIdGain), QStringList{QStringLiteral("-3")} + setup::NumberTexts({{0, 28, 2}}));
    // "Close" takes row 0, which puts "1" on row 1, so the position sent equals the number shown.
    ReplaceEntries(List(kIdBright), QStringList{QStringLiteral("Close")} + setup::NumberTexts({{1, 27, 1}}));
    ReplaceEntries(List(kIdSlowShutter), QStringList{"Off", "On"});
    ReplaceEntries(List(kIdHighSensitivity), QStringList{"Off", "On"});
    return true;
}

void CSetupDomePresetAE20x::OnSelchangeMode() {
    // Everything bound to a mode goes off first, so nothing stays enabled from the mode before.
    // From "Manual" to "Manual Bright", for example, only slow auto exposure and bright come back
    // on.
    for (int id : kAe20xModeBound)
        EnableDlgItem(id, false);
    const int mode = ui::GetCurSel(List(kIdMode));
    for (int id : Ae20xEnabledByMode(mode))
        EnableDlgItem(id, true);
    // "BLC" and the automatic day and night only in "Auto".
    if (mode == kAuto) {
        RefillKeepingValue(List(kIdWdrBlc), {{"Off", 0}, {"BLC", 1}, {"WDR", 2}, {"WDR - Auto", 3}});
        RefillKeepingValue(List(kIdDayNight), {{"Auto", 0}, {"Day", 1}, {"Night", 2}, {"Global", 3}});
    } else {
        // Without "BLC", "WDR" moves from row 2 to row 1 but still carries 2, so the device gets
        // the same number in either mode.
        RefillKeepingValue(List(kIdWdrBlc), {{"Off", 0}, {"WDR", 2}, {"WDR - Auto", 3}});
        RefillKeepingValue(List(kIdDayNight), {{"Day", 1}, {"Night", 2}, {"Global", 3}});
    }
}

void CSetupDomePresetAE20x::ShowSettings(const setup::SetupReply& reply, const PresetAe20xKeys& keys) {
    // Picks the entry by value or by position with the same test that Value uses for reading, so a
    // setting goes back in the form it came.
    auto show = [&](int id, const char* key) {
        const QString value = setup::DeviceText(reply, key);
        if (Ae20xSendsEntryValue(id))
            setup::ShowDeviceNumber(List(id), value);
        else
            setup::ShowDevicePosition(List(id), value);
    };
    show(kIdMode, keys.mode);
    // Has to run between the mode and the other lists. A reply with "Auto" and WDR/BLC 1 needs the
    // "BLC" entry, which exists only after the refill for that mode.
    OnSelchangeMode();
    const std::pair<int, const char*> lists[] = {{kIdSlowAe, keys.slowAe},
                                                 {kIdShutter, keys.shutter},
                                                 {kIdExposure, keys.exposure},
                                                 {kIdGain, keys.gain},
                                                 {kIdBright, keys.bright},
                                                 {kIdSlowShutter, keys.slowShutter},
                                                 {kIdHighSensitivity, keys.highSensitivity},
                                                 {kIdDayNight, keys.dayNight},
                                                 {kIdWdrBlc, keys.wdrBlc}};
    for (const auto& [id, key] : lists)
        show(id, key);
}

QString CSetupDomePresetAE20x::Value(int id) const {
    const QComboBox* list = List(id);
    return Ae20xSendsEntryValue(id) ? setup::DeviceNumberValue(list) : setup::DevicePositionValue(list);
}

QString CSetupDomePresetAE20x::Query(std::span<const std::pair<const char*, int>> keyed) const {
    QString query;
    // Each pair ends in an ampersand, the last one too, so further pairs can be appended directly:
    // a mode on row 1 under preset_ae_mode gives "preset_ae_mode=1&". Keys and values are joined
    // as they are, without escaping.
    for (const auto& [key, id] : keyed)
        query += QLatin1String(key) + QLatin1Char('=') + Value(id) + QLatin1Char('&');
    return query;
}

}  // namespace ostrel
