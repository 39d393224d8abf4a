#pragma once
// The "PIR" tab of the event-input group: the passive infrared sensor, with its level.
// The device serves this page at a path without a leading slash.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINPIR : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 3515;

    CSetupEINPIR(int pageId, CMainDialog* owner);
};

}  // namespace setup
