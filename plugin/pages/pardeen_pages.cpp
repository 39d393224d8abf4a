#include "plugin/pages/pardeen_pages.h"

#include "plugin/pages/setup_device_ptz.h"
#include "plugin/pages/setup_dome_home.h"
#include "plugin/pages/setup_dome_motor.h"
#include "plugin/pages/setup_dome_osd.h"
#include "plugin/pages/setup_dome_rs485.h"
#include "plugin/pages/setup_dome_sys_menu.h"
#include "plugin/pages/setup_system_info.h"
#include "plugin/pages/setup_system_net_ddns.h"

namespace setup {

namespace {

constexpr PageClass kPages[] = {
    {CSetupSystemNetDDNS::kTemplateId, &MakePage<CSetupSystemNetDDNS>},
    {CSetupSystemInfo::kTemplateId, &MakePage<CSetupSystemInfo>},
    {CSetupDevicePTZ::kTemplateId, &MakePage<CSetupDevicePTZ>},
    {CSetupDeviceRS485::kTemplateId, &MakePage<CSetupDeviceRS485>},
    {CSetupDomeOSD::kTemplateId, &MakePage<CSetupDomeOSD>},
    {CSetupDomeHome::kTemplateId, &MakePage<CSetupDomeHome>},
    {CSetupDomeMotor::kTemplateId, &MakePage<CSetupDomeMotor>},
    {CSetupDomeRS485::kTemplateId, &MakePage<CSetupDomeRS485>},
    {CSetupDomeSysMenu::kTemplateId, &MakePage<CSetupDomeSysMenu>},
};

}  // namespace

std::span<const PageClass> PardeenPages() {
    return kPages;
}

}  // namespace setup
