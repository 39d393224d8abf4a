/*
 * Passes the tampering texts and reply keys to CSetupEINSwitch; the group id of -1 goes to the
 * group box as it stands, and levelId stays 0, so there is no level list.
 */
#include "plugin/pages/setup_ein_tampering.h"

namespace setup {

CSetupEINTampering::CSetupEINTampering(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "/event/tampering.php",
                                       .groupId = -1,
                                       .groupTitle = "Tampering Setting",
                                       .enableLabel = "Enable tampering",
                                       .enableKey = "tampering_enable",
                                       .timeKey = "tampering_time"}) {}

}  // namespace setup
