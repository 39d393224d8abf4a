#pragma once
// The 3x camera's "Basic" page ("/video/image.php"): the 20x box page's lists
// with a picture effect and Smart Focus (enabled only for the "Manual" focus
// mode), a focus limit of "Under 30 cm" or "30 cm", and the device's
// "af_enable": at 0 the focus mode, Active, Interval and Sensitivity stay
// disabled after a load (still sent) until the user changes the focus mode.

#include "plugin/ostrel/setup_video_20x_appearance.h"

namespace ostrel {

class CSetupVideo3xAppearance : public CCameraBoxAppearancePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3032;
    static constexpr int kIdPicEffect = 2062;
    static constexpr int kIdSmartFocus = 2313;

    CSetupVideo3xAppearance(int pageId, setup::CMainDialog* owner);

protected:
    void ShowReply(const setup::SetupReply& reply) override;
};

}  // namespace ostrel
