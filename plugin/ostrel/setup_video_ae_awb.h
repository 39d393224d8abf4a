#pragma once
// First-generation "AE && AWB" image page: exposure mode, sensitivity, low
// light, gain, shutter and flicker-free lists, white-balance mode and its
// position and gains, over the live picture. The modes enable what they use.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoAEAWB : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2035;
    static constexpr int kIdExposureMode = 2182;
    static constexpr int kIdSensitivity = 2183;
    static constexpr int kIdLowLight = 2184;
    static constexpr int kIdGain = 2185;
    static constexpr int kIdShutter = 2186;
    static constexpr int kIdFlickerFree = 2187;
    static constexpr int kIdWhiteBalance = 2188;
    static constexpr int kIdPosition = 2189;
    static constexpr int kIdRedGain = 2190;
    static constexpr int kIdGreenGain = 2191;
    static constexpr int kIdBlueGain = 2192;

    CSetupVideoAEAWB(int pageId, setup::CMainDialog* owner);

protected:
    void ShowReply(const setup::SetupReply& reply) override;

private:
    void OnSelchangeExposureMode();
    void OnSelchangeWhiteBalanceMode();
};

}  // namespace ostrel
