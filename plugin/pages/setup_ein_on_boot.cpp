/*
 * Passes the on-boot texts, ids and reply keys to CSetupEINSwitch, which does the building,
 * loading and saving; with levelId left at 0 the tab has no level list.
 */
#include "plugin/pages/setup_ein_on_boot.h"

namespace setup {

CSetupEINOnBoot::CSetupEINOnBoot(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "/event/onboot.php",
                                       .groupId = 2060,
                                       .groupTitle = "On Boot Setting",
                                       .enableLabel = "Enable on boot",
                                       .enableKey = "onboot_enable",
                                       .timeKey = "onboot_time"}) {}

}  // namespace setup
