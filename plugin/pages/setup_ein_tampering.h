#pragma once
// The "Tampering" tab of the event-input group: an event when the camera is covered, moved or blinded.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINTampering : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 3528;

    CSetupEINTampering(int pageId, CMainDialog* owner);
};

}  // namespace setup
