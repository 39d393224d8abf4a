#pragma once
// The "Video Loss" tab of the event-input group: an event when the video input is lost.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINVideoLoss : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 2011;

    CSetupEINVideoLoss(int pageId, CMainDialog* owner);
};

}  // namespace setup
