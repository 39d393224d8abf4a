/*
 * Passes the PIR texts, ids and reply keys to CSetupEINSwitch; as levelId is not 0, the tab gains
 * a level list that is greyed with the box and sent as pir_level between the enable and time
 * values.
 */
#include "plugin/pages/setup_ein_pir.h"

namespace setup {

CSetupEINPIR::CSetupEINPIR(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "event/pir.php",
                                       .groupId = 3043,
                                       .groupTitle = "PIR Setting",
                                       .enableLabel = "Enable PIR",
                                       .enableKey = "pir_enable",
                                       .timeKey = "pir_time",
                                       .levelId = 3044,
                                       .levelLabel = "PIR Level",
                                       .levelKey = "pir_level"}) {}

}  // namespace setup
