#pragma once
// Second-generation "WDR && 3D-DNR" image page: backlight mode and level,
// gain control, shutter, sensitivity-up and noise reduction under the live
// picture. The lists that exclude each other are enabled by the rules below;
// "WDR" is refused unless the shutter is "Auto" or "AntiFlk". "HSBLC" shows
// the window's PTZ pop-up with the "menu=tour" action.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoV2WDR : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2052;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdLevel = 2270;
    static constexpr int kIdShutter = 2271;
    static constexpr int kIdAgc = 2286;
    static constexpr int kIdSensUp = 2287;
    static constexpr int kIdSensUpLevel = 2288;
    static constexpr int kIdDnrLevel = 2289;
    // Mode values.
    static constexpr int kModeOff = 0;
    static constexpr int kModeWdr = 1;
    static constexpr int kModeBlc = 2;
    static constexpr int kModeHsblc = 3;
    // Shutter values that allow "WDR".
    static constexpr int kShutterAuto = 13;
    static constexpr int kShutterAntiFlicker = 15;
    static constexpr int kHsblcAction = 20;  // "menu=tour"

    CSetupVideoV2WDR(int pageId, setup::CMainDialog* owner);

    int HideSetup() override;
    int RememberedMode() const { return rememberedMode_; }

protected:
    void ShowReply(const setup::SetupReply& reply) override;
    bool BeforeQuery() override;

private:
    void OnSelchangeMode();
    void OnSelchangeAgc();
    void OnSelchangeSensUp();
    void OnSelchangeShutter();
    // The level list as mode needs it.
    void ApplyLevelRule(int mode);
    bool ShutterAllowsWdr() const;

    int rememberedMode_ = kModeOff;  // the mode shown before the current choice
    bool showingReply_ = false;
};

}  // namespace ostrel
