/*
 * Runs the exposure panel of a dome preset: it fills the lists, enables those that fit the chosen
 * mode, and converts between device values and rows. The mode drives the rest: changing it refills
 * the day/night and WDR/BLC lists, and the WDR/BLC choice in turn enables one of the level lists.
 * ShowSettings follows that same order when it shows a reply, because a value can only be selected
 * once its list holds the matching entry. Value reads a single list back as the text to send.
 */
#include "plugin/pages/ostrel_preset_ae.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/ostrel_valued_lists.h"

#include <QComboBox>

#include <array>
#include <vector>

namespace ostrel {

namespace {

using AePanel = CSetupDomePresetAE;

// Modes: 0 "Auto", 1 "Auto with DAWN", 2 "Auto with DARK", 3 "Auto with DSS",
// 4 "Manual Gain", 5 "Manual Shutter", 6 "Manual Exposure". From manual gain on there is no WDR.
constexpr int kManualGain = 4;

// The lists a mode enables, by mode.
const std::vector<int>& EnabledByMode(int mode) {
    // Indexed by mode, so the order of the rows must match the order of the mode entries filled in
    // OnInitDialog. Modes 1 to 3 differ from mode 0 only by the DSS limit.
    static const std::vector<int> byMode[] = {
        {AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
        {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
        {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
        {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak},
        {AePanel::kIdGain},
        {AePanel::kIdShutter},
        {AePanel::kIdExposure},
    };
    // There is no range check here: the caller must pass a mode from 0 to 6.
    return byMode[mode];
}

// The union of the lists named in EnabledByMode. A list added to that table must be added here as
// well, or it would stay enabled after a change to a mode that does not use it.
constexpr int kModeBound[] = {AePanel::kIdDssLimit, AePanel::kIdIrisOffset, AePanel::kIdIrisPeak,
                              AePanel::kIdGain,     AePanel::kIdShutter,    AePanel::kIdExposure};

ui::DialogTemplate AePanelTemplate() {
    using ui::Ctl;
    auto label = [](const char* text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 84, 10}};
    };
    auto list = [](int id, int x, int y) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, 80, 90}};
    };
    auto unit = [](const char* text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 20, 10}};
    };
    // Each list column starts 2 units after its label: 10 + 84 + 2 = 96 and 212 + 84 + 2 = 298.
    // Units stand 4 beyond the 80 wide list, hence the 84 added to kLeftList.
    constexpr int kLeft = 10, kLeftList = 96, kRight = 212, kRightList = 298;
    ui::DialogTemplate tpl{AePanel::kTemplateId, QString(), 405, 180, {}, ui::kChildDialog};
    tpl.controls = {
        {AePanel::kIdFrame, Ctl::Group, QString(), {2, 2, 401, 176}},
        {AePanel::kIdCaption, Ctl::Static, QString(), {kLeft, 10, 200, 10}},
        label("- Exposure Mode", kLeft, 24),
        list(AePanel::kIdMode, kLeftList, 24),
        {-1, Ctl::Picture, QString(), {kLeft, 42, 385, 1}},
        label("- DSS limit", kLeft, 50),
        list(AePanel::kIdDssLimit, kLeftList, 50),
        unit("sec", kLeftList + 84, 50),
        label("- Iris offset", kLeft, 68),
        list(AePanel::kIdIrisOffset, kLeftList, 68),
        label("- Iris peak", kLeft, 86),
        list(AePanel::kIdIrisPeak, kLeftList, 86),
        label("- AGC gain", kLeft, 104),
        list(AePanel::kIdGain, kLeftList, 104),
        unit("dB", kLeftList + 84, 104),
        label("- Shutter speed", kLeft, 122),
        list(AePanel::kIdShutter, kLeftList, 122),
        unit("sec", kLeftList + 84, 122),
        label("- Exposure", kLeft, 140),
        list(AePanel::kIdExposure, kLeftList, 140),
        {-1, Ctl::Picture, QString(), {kRight - 8, 50, 1, 120}},
        label("- Day && Night Control", kRight, 50),
        list(AePanel::kIdDayNight, kRightList, 50),
        label("- WDR && BLC Control", kRight, 68),
        list(AePanel::kIdWdrBlc, kRightList, 68),
        label("- WDR Level", kRight, 86),
        list(AePanel::kIdWdrLevel, kRightList, 86),
        label("- BLC Level", kRight, 104),
        list(AePanel::kIdBlcLevel, kRightList, 104),
    };
    return tpl;
}

}  // namespace

// The level lists and the mode-bound lists need no handler, as no other list depends on them.
CSetupDomePresetAE::CSetupDomePresetAE(QWidget* parent) : ui::Dialog(AePanelTemplate(), parent) {
    Bind(kIdMode, ui::kSelChange, [this] { OnSelchangeMode(); });
    Bind(kIdWdrBlc, ui::kSelChange, [this] { OnSelchangeBlcMode(); });
}

QComboBox* CSetupDomePresetAE::List(int id) const {
    return Item<QComboBox>(id);
}

// The lists filled here, the mode among them, are sent by position, so the order of their entries
// is part of what the device is told: "12" in the gain list is sent as row 2. The day/night and
// WDR/BLC lists get no entries here; OnSelchangeMode fills them.
bool CSetupDomePresetAE::OnInitDialog() {
    ReplaceEntries(List(kIdMode), QStringList{"Auto", "Auto with DAWN", "Auto with DARK", "Auto with DSS",
                                              "Manual Gain", "Manual Shutter", "Manual Exposure"});
    ui::SetCurSel(List(kIdMode), 0);
    SetDssLimits(QStringList{"1/30", "1/15", "1/8", "1/4"});
    ReplaceEntries(List(kIdIrisOffset), setup::NumberTexts({{0, 254, 1}}));
    ReplaceEntries(List(kIdIrisPeak), setup::NumberTexts({{0, 126, 1}}));
    ReplaceEntries(List(kIdGain), QStringList{"0", "6", "12", "18", "24"});
    ReplaceEntries(List(kIdShutter),
                   QStringList{"1/10000", "1/4000", "1/2000", "1/1000", "1/500", "1/250", "1/180", "1/120",
                               "1/100", "1/60", "1/50", "1/30", "1/15", "1/8", "1/4"});
    ReplaceEntries(List(kIdExposure),
                   QStringList{"F1.6", "F2.2", "F3.2", "F4.4", "F6.4", "F8.8", "F12", "F17", "F24", "F34"});
    ReplaceEntries(List(kIdWdrLevel), setup::NumberTexts({{0, 254, 1}}));
    ReplaceEntries(List(kIdBlcLevel), QStringList{"Very High", "High", "Middle", "Low", "Very Low"});
    return true;
}

// Replaces the default limits. The entries stand for positions, so the new texts must follow the
// device's numbering from 0.
void CSetupDomePresetAE::SetDssLimits(const QStringList& entries) {
    ReplaceEntries(List(kIdDssLimit), entries);
}

// Disables the mode-bound lists first and then enables those of the mode, so nothing is left over
// from the mode before. With no known mode they stay disabled and the day/night list keeps its
// entries.
void CSetupDomePresetAE::OnSelchangeMode() {
    for (int id : kModeBound)
        EnableDlgItem(id, false);
    const int mode = ui::GetCurSel(List(kIdMode));
    const bool known = mode >= 0 && mode < 7;
    if (known) {
        for (int id : EnabledByMode(mode))
            EnableDlgItem(id, true);
        // The DAWN and DARK modes leave "Auto" as the only day/night choice; the other modes offer
        // the three fixed ones. The first entry is selected each time, so a choice made earlier is
        // lost when the mode changes.
        const bool dawnOrDark = mode == 1 || mode == 2;
        FillValuedEntries(List(kIdDayNight), dawnOrDark
                                                 ? ValuedTexts{{"Auto", 0}}
                                                 : ValuedTexts{{"Day", 1}, {"Night", 2}, {"Global", 3}});
        ui::SetCurSel(List(kIdDayNight), 0);
    }
    // The entries carry values because their rows move: BLC is row 2 while WDR is offered and row
    // 1 from manual gain on. An unknown mode still offers WDR.
    ValuedTexts entries = {{"Off", kWdrBlcOff}};
    if (!known || mode < kManualGain) entries.emplace_back("WDR", kWdr);
    entries.emplace_back("BLC", kBlc);
    RefillKeepingValue(List(kIdWdrBlc), entries);
}

void CSetupDomePresetAE::OnSelchangeBlcMode() {
    const QComboBox* wdrBlc = List(kIdWdrBlc);
    const int row = ui::GetCurSel(wdrBlc);
    // Without a selection the two level lists keep the state they had.
    if (row < 0) return;
    // Compares the entry's text, so these literals must stay equal to the texts OnSelchangeMode
    // fills in. "Off" matches neither and disables both levels.
    const QString text = wdrBlc->itemText(row);
    EnableDlgItem(kIdWdrLevel, text == QStringLiteral("WDR"));
    EnableDlgItem(kIdBlcLevel, text == QStringLiteral("BLC"));
}

// A key missing from the reply is shown as "0", through DeviceText.
void CSetupDomePresetAE::ShowSettings(const setup::SetupReply& reply, const PresetAeKeys& keys) {
    auto showPosition = [&](int id, const char* key) {
        setup::ShowDevicePosition(List(id), setup::DeviceText(reply, key));
    };
    auto showValue = [&](int id, const char* key) {
        setup::ShowDeviceNumber(List(id), setup::DeviceText(reply, key));
    };
    showPosition(kIdMode, keys.mode);
    // Must run before the day/night and WDR/BLC values are shown: it refills the first and resets
    // it to row 0, which would undo a value selected earlier.
    OnSelchangeMode();
    showPosition(kIdDssLimit, keys.dssLimit);
    showPosition(kIdIrisOffset, keys.irisOffset);
    showPosition(kIdIrisPeak, keys.irisPeak);
    showPosition(kIdGain, keys.gain);
    showPosition(kIdShutter, keys.shutter);
    showPosition(kIdExposure, keys.exposure);
    showValue(kIdDayNight, keys.dayNight);
    showValue(kIdWdrBlc, keys.wdrBlc);
    // Follows the WDR/BLC value just shown, so that the level lists match it.
    OnSelchangeBlcMode();
    showPosition(kIdWdrLevel, keys.wdrLevel);
    showPosition(kIdBlcLevel, keys.blcLevel);
}

QString CSetupDomePresetAE::Value(int id) const {
    const QComboBox* list = List(id);
    // These two lists send the number an entry carries, not its row: "Night" is row 1 but sends 2.
    // They are the same two that ShowSettings shows by value; the others go by position both ways.
    if (id == kIdDayNight || id == kIdWdrBlc)
        return setup::DeviceChoiceValue(
            list, [list](int row) { return QString::number(ui::GetItemData(list, row)); });
    return setup::DevicePositionValue(list);
}

}  // namespace ostrel
