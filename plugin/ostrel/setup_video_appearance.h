#pragma once
// First-generation "Basic" image page: brightness, gamma, contrast,
// saturation and sharpness lists, flip and mirror, over the live picture.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoAppearance : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2026;
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdContrast = 2053;
    static constexpr int kIdSaturation = 2054;
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdAppearanceGroup = 2056;
    static constexpr int kIdGamma = 2057;
    static constexpr int kIdFlip = 2190;
    static constexpr int kIdMirror = 2191;

    CSetupVideoAppearance(int pageId, setup::CMainDialog* owner);
};

}  // namespace ostrel
