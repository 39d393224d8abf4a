#pragma once
// The "On Boot" tab of the event-input group: an event when the device has started.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINOnBoot : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 2007;

    CSetupEINOnBoot(int pageId, CMainDialog* owner);
};

}  // namespace setup
