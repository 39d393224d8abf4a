#pragma once
// The exposure and white-balance pages above the live picture: exposure mode
// and target value, automatic iris, flicker suppression and the white-balance
// mode, on "/video/ae_awb.php". Every list entry carries the value the device
// uses. "Hold Current" greys what only automatic exposure uses.

#include "plugin/pages/image_page.h"

namespace setup {

class CSetupVideoAEAWB : public CImagePage {
public:
    static constexpr int kTemplateId = 2035;
    static constexpr int kIdExposureMode = 2182;
    static constexpr int kIdExposureValue = 2183;
    static constexpr int kIdFlickerMode = 2187;
    static constexpr int kIdWhiteBalance = 2188;
    static constexpr int kIdAutoIris = 2273;

    CSetupVideoAEAWB(int pageId, CMainDialog* owner);

protected:
    void ShowReply(const SetupReply& reply) override;

private:
    // Value and iris follow "Automatic"; on "T2"/"A" devices the flicker mode too.
    void OnSelchangeExposureMode();
};

// The HDV1 models' page: also backlight compensation and flicker-free, and
// their own value default and white-balance modes.
class CSetupVideoAEAWBHDV1 : public CImagePage {
public:
    static constexpr int kTemplateId = 2057;
    static constexpr int kIdExposureMode = 2182;
    static constexpr int kIdExposureValue = 2183;
    static constexpr int kIdFlickerMode = 2187;
    static constexpr int kIdWhiteBalance = 2188;
    static constexpr int kIdAutoIris = 2273;
    static constexpr int kIdFlickerFree = 2312;
    static constexpr int kIdBacklight = 2313;

    CSetupVideoAEAWBHDV1(int pageId, CMainDialog* owner);

protected:
    void ShowReply(const SetupReply& reply) override;

private:
    // In "Automatic" the value and the three boxes are usable and the flicker
    // mode while flicker-free is on; otherwise none of them. White balance always.
    void OnSelchangeExposureMode();
    void OnFlickerFree();
};

}  // namespace setup
