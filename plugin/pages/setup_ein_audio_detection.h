#pragma once
// The "Audio Detection" tab of the event-input group: sound above a level.
// The device serves this page at a path without a leading slash.

#include "plugin/pages/setup_ein_switch.h"

namespace setup {

class CSetupEINAudioDetection : public CSetupEINSwitch {
public:
    static constexpr int kTemplateId = 3516;

    CSetupEINAudioDetection(int pageId, CMainDialog* owner);
};

}  // namespace setup
