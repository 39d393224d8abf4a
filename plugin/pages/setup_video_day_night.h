#pragma once
// Two small pages above the live picture ("Ex2"): the HDV1 models' day/night
// and IR lamp modes ("/video/day_night.php") and the IR strength
// ("/video/ir_control.php").

#include "plugin/pages/image_page.h"

namespace setup {

class CSetupVideoDayNightHDV1 : public CImagePage {
public:
    static constexpr int kTemplateId = 2058;
    static constexpr int kIdMode = 2170;  // "Auto" 0, "Day" 3, "Night" 4
    static constexpr int kIdIrMode = 2171;
    static constexpr int kIdViewGroup = 2334;
    static constexpr int kIdIrGroup = 2335;
    static constexpr int kPreviewOffsetX = 12;  // the picture from the view group's corner, in pixels
    static constexpr int kPreviewOffsetY = 14;

    CSetupVideoDayNightHDV1(int pageId, CMainDialog* owner);

protected:
    // Without the "IR" capability the IR group goes and the view takes its place;
    // the IR mode is still loaded and sent.
    void PrepareControls() override;
};

class CSetupVideoIR : public CImagePage {
public:
    static constexpr int kTemplateId = 2061;
    static constexpr int kIdStrength = 2333;  // "1" ... "4"

    CSetupVideoIR(int pageId, CMainDialog* owner);
};

}  // namespace setup
