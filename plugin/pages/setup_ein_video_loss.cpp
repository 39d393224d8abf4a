/*
 * Passes the video-loss texts, ids and reply keys to CSetupEINSwitch; the keys carry the number 1,
 * as the group title does, and no levelId means no level list.
 */
#include "plugin/pages/setup_ein_video_loss.h"

namespace setup {

CSetupEINVideoLoss::CSetupEINVideoLoss(int pageId, CMainDialog* owner)
    : CSetupEINSwitch(pageId, kTemplateId, owner,
                      EventInputSwitch{.path = "/event/loss.php",
                                       .groupId = 2068,
                                       .groupTitle = "Video Loss 1 Setting",
                                       .enableLabel = "Enable video loss",
                                       .enableKey = "vloss1_enable",
                                       .timeKey = "vloss1_time"}) {}

}  // namespace setup
