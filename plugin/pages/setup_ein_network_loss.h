#pragma once
// The "Network Loss" tab of the event-input group: an event when the network link is lost.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINNetworkLoss : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 2055;

    CSetupEINNetworkLoss(int pageId, CMainDialog* owner);
};

}  // namespace setup
