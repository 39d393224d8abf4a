#pragma once
// The image appearance pages above the live picture: brightness, contrast,
// saturation and sharpness (and hue on the HDV1 models) in steps from 1, flip,
// mirror and noise reduction (and lens distortion correction on the HDV1
// models), on "/video/image.php". A box a model hides keeps its loaded state
// and sends it back.

#include "plugin/pages/image_page.h"

namespace setup {

class CSetupVideoAppearance : public CImagePage {
public:
    static constexpr int kTemplateId = 2026;
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdContrast = 2053;
    static constexpr int kIdSaturation = 2054;
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdFlip = 2190;
    static constexpr int kIdMirror = 2191;
    static constexpr int kIdNoiseReduction = 2193;

    CSetupVideoAppearance(int pageId, CMainDialog* owner);

protected:
    // Flip and mirror are shown only on model family 1.
    void PrepareControls() override;
    // On family 1: "T2"/"B" and "T2"/"C" hide flip and mirror, all but "T5"/"A" noise reduction.
    void ShowReply(const SetupReply& reply) override;
};

class CSetupVideoAppearanceHDV1 : public CImagePage {
public:
    static constexpr int kTemplateId = 2056;
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdContrast = 2053;
    static constexpr int kIdSaturation = 2054;
    static constexpr int kIdHue = 2201;
    static constexpr int kIdSharpness = 2055;  // "1" ... "5"
    static constexpr int kIdFlip = 2190;
    static constexpr int kIdMirror = 2191;
    static constexpr int kIdLensCorrection = 2192;
    static constexpr int kIdNoiseReduction = 2193;

    CSetupVideoAppearanceHDV1(int pageId, CMainDialog* owner);

protected:
    // The lens-correction box is hidden after every load.
    void ShowReply(const SetupReply& reply) override;
};

}  // namespace setup
