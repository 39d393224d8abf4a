#pragma once
// "Motor" of the dome group: proportional pan/tilt, the speed mode and the
// top speed of each mode. Every list sends its entry's index, never the speed shown.

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDomeMotor : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3508;
    static constexpr int kIdProportional = 2604;
    static constexpr int kIdMode = 2588;
    static constexpr int kIdSlowPan = 2605;
    static constexpr int kIdSlowTilt = 2589;
    static constexpr int kIdNormalPan = 2606;
    static constexpr int kIdNormalTilt = 2590;
    static constexpr int kIdTurboPan = 2607;
    static constexpr int kIdTurboTilt = 2591;

    CSetupDomeMotor(int pageId, CMainDialog* owner);
};

}  // namespace setup
