#pragma once
// "Motor" of the dome group: proportional pan/tilt, the speed mode and the
// top speed of each mode. Every list sends its entry's index, never the speed
// shown. The Ostrel build has its own template, ids and speed tables.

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

    // The Ostrel build's.
    static constexpr int kOstrelTemplateId = 3011;
    static constexpr int kOstrelIdProportional = 3567;
    static constexpr int kOstrelIdSlowPan = 3568;
    static constexpr int kOstrelIdNormalPan = 3569;
    static constexpr int kOstrelIdTurboPan = 3570;
    static constexpr int kOstrelIdMode = 3571;
    static constexpr int kOstrelIdSlowTilt = 3572;
    static constexpr int kOstrelIdNormalTilt = 3573;
    static constexpr int kOstrelIdTurboTilt = 3574;

    CSetupDomeMotor(int pageId, CMainDialog* owner);
};

}  // namespace setup
