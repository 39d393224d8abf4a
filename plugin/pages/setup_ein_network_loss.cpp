/*
 * Sets up the shared switch page for network loss through the values given to the base class. It
 * names no level id, label or key, so those members keep their defaults.
 */
#include "plugin/pages/setup_ein_network_loss.h"

namespace setup {

CSetupEINNetworkLoss::CSetupEINNetworkLoss(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "/event/netloss.php",
                                       .groupId = 2311,
                                       .groupTitle = "Network Loss Setting",
                                       .enableLabel = "Enable network loss",
                                       .enableKey = "netloss_enable",
                                       .timeKey = "netloss_time"}) {}

}  // namespace setup
