/*
 * Sets up a page of Off/On switches on top of CKeyedListPage, in one of two variants chosen by the
 * owner's build. The base class works the switches from the SysMenuLists table. The Ostrel variant
 * adds what that table cannot describe, read-only lines and an answer time: OnInitDialog fills the
 * time list, ShowReply shows both and KeyValue reads the time back.
 */
#include "plugin/pages/setup_dome_sys_menu.h"

#include <QComboBox>

namespace setup {

namespace {

using SysMenuPage = CSetupDomeSysMenu;

const std::vector<KeyedList>& SysMenuLists(bool ostrel) {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> pardeen = {
        {"sys_calibration", SysMenuPage::kIdCalibration, QStringLiteral("* Calibration"), offOn},
        {"sys_menu_time_out", SysMenuPage::kIdMenuTimeOut, QStringLiteral("* Menu Time Out"), offOn},
        {"sys_dome_answer", SysMenuPage::kIdDomeAnswer, QStringLiteral("* Dome Answer"), offOn},
        {"sys_passwd_use", SysMenuPage::kIdPasswordUse, QStringLiteral("* Password Use"), offOn},
    };
    static const std::vector<KeyedList> ostrelLists = {
        {"sys_calibration", SysMenuPage::kOstrelIdCalibration, QStringLiteral("* Calibration"), offOn},
        {"sys_dome_answer", SysMenuPage::kOstrelIdDomeAnswer, QStringLiteral("* Dome Answer"), offOn},
    };
    return ostrel ? ostrelLists : pardeen;
}

constexpr const char* kPardeenSysMenuKeys[] = {"sys_calibration", "sys_menu_time_out", "sys_dome_answer",
                                               "sys_passwd_use"};
constexpr const char* kOstrelSysMenuKeys[] = {"sys_calibration", "sys_dome_answer", "sys_dome_answer_time"};

// Two returns instead of a conditional expression: the arrays differ in length (4 and 3), so there
// they would decay to pointers and lose the size the span needs.
std::span<const char* const> SysMenuKeys(bool ostrel) {
    if (ostrel) return kOstrelSysMenuKeys;
    return kPardeenSysMenuKeys;
}

// The read-only lines of the Ostrel page: label, control and key.
struct DomeInfoLine {
    const char* label;
    int id;
    const char* key;
};
// These keys are read from the reply but are not in kOstrelSysMenuKeys, so they are shown and not
// sent back.
constexpr DomeInfoLine kDomeInfoLines[] = {
    {"* Calibration Type", SysMenuPage::kOstrelIdCalibrationType, "camera_type"},
    {"* Dome Type", SysMenuPage::kOstrelIdDomeType, "dome_type"},
    {"* Hardware version", SysMenuPage::kOstrelIdHardware, "hw_ver"},
    {"* Firmware version", SysMenuPage::kOstrelIdFirmware, "sw_ver"},
};

constexpr int kAnswerTimes = 8;

ui::DialogTemplate SysMenuTemplate(bool ostrel) {
    using ui::Ctl;
    if (!ostrel) {
        ui::DialogTemplate tpl{SysMenuPage::kTemplateId};
        tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("System Menu Setting")});
        AppendListRows(tpl.controls, SysMenuLists(false));
        return tpl;
    }
    ui::DialogTemplate tpl{SysMenuPage::kOstrelTemplateId, QString(), 442, 184};
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("Dome Information")});
    for (const DomeInfoLine& line : kDomeInfoLines) {
        tpl.controls.push_back({-1, Ctl::Static, QString::fromLatin1(line.label)});
        // The colon stands alone until ShowReply replaces it with ": " and the value.
        tpl.controls.push_back({line.id, Ctl::Static, QStringLiteral(":")});
    }
    tpl.controls.push_back({-1, Ctl::Group, QStringLiteral("System Menu Setting")});
    AppendListRows(tpl.controls, SysMenuLists(true));
    tpl.controls.push_back({-1, Ctl::Static, QStringLiteral("* Dome Answer Time")});
    // Kept out of SysMenuLists because its values count from 1, not from 0 as list positions do.
    tpl.controls.push_back({SysMenuPage::kOstrelIdAnswerTime, Ctl::Combo});
    return tpl;
}

}  // namespace

// The base class is built before ostrel_ is set, hence the repeated question to owner in its
// arguments.
CSetupDomeSysMenu::CSetupDomeSysMenu(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, SysMenuTemplate(OstrelWindow(owner)), owner,
                     QStringLiteral("/ptz/system_menu.php"), SysMenuLists(OstrelWindow(owner)),
                     SysMenuKeys(OstrelWindow(owner))),
      ostrel_(OstrelWindow(owner)) {
    KeepListsApart();
}

bool CSetupDomeSysMenu::OnInitDialog() {
    CKeyedListPage::OnInitDialog();
    // The entries have to be in the list before ShowReply can select one of them.
    if (ostrel_)
        FillNumberedEntries(Item<QComboBox>(kOstrelIdAnswerTime), NumberTexts({{1, kAnswerTimes, 1}}), {});
    return true;
}

void CSetupDomeSysMenu::ShowReply(const SetupReply& reply) {
    CKeyedListPage::ShowReply(reply);
    // The controls used below exist in the Ostrel template alone.
    if (!ostrel_) return;
    for (const DomeInfoLine& line : kDomeInfoLines)
        SetDlgItemText(line.id, QStringLiteral(": ") + reply.Text(line.key));
    // A time outside 1..8 shows no entry and goes back as it came.
    ShowOneBased(Item<QComboBox>(kOstrelIdAnswerTime), DeviceText(reply, "sys_dome_answer_time"));
}

QString CSetupDomeSysMenu::KeyValue(const char* key) const {
    // The third entry, at position 2, goes out as 3. Only the Ostrel keys name this setting, so
    // the other variant, which lacks the list, does not get here through its own keys.
    if (qstrcmp(key, "sys_dome_answer_time") == 0) return OneBasedValue(Item<QComboBox>(kOstrelIdAnswerTime));
    return CKeyedListPage::KeyValue(key);
}

}  // namespace setup
