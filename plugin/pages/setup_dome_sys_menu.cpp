#include "plugin/pages/setup_dome_sys_menu.h"

namespace setup {

namespace {

const std::vector<KeyedList>& SysMenuLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> lists = {
        {"sys_calibration", CSetupDomeSysMenu::kIdCalibration, QStringLiteral("* Calibration"), offOn},
        {"sys_menu_time_out", CSetupDomeSysMenu::kIdMenuTimeOut, QStringLiteral("* Menu Time Out"), offOn},
        {"sys_dome_answer", CSetupDomeSysMenu::kIdDomeAnswer, QStringLiteral("* Dome Answer"), offOn},
        {"sys_passwd_use", CSetupDomeSysMenu::kIdPasswordUse, QStringLiteral("* Password Use"), offOn},
    };
    return lists;
}

constexpr const char* kSysMenuQueryKeys[] = {"sys_calibration", "sys_menu_time_out", "sys_dome_answer",
                                             "sys_passwd_use"};

ui::DialogTemplate SysMenuTemplate() {
    ui::DialogTemplate tpl{CSetupDomeSysMenu::kTemplateId};
    tpl.controls.push_back({-1, ui::Ctl::Group, QStringLiteral("System Menu Setting")});
    AppendListRows(tpl.controls, SysMenuLists());
    return tpl;
}

}  // namespace

CSetupDomeSysMenu::CSetupDomeSysMenu(int pageId, CMainDialog* owner)
    : CKeyedListPage(pageId, SysMenuTemplate(), owner, QStringLiteral("/ptz/system_menu.php"), SysMenuLists(),
                     kSysMenuQueryKeys) {}

}  // namespace setup
