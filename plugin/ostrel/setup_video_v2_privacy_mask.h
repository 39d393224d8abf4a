#pragma once
// Second-generation "Privacy Masking" image page: the mask on or off, its
// shape, colour and transparency, under the live picture. A mask that is on
// shows the window's PTZ pop-up with the "menu=pattern" action. No mask is
// drawn or placed here.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoV2PrivacyMask : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2053;
    static constexpr int kIdShape = 2040;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdGreen = 2240;
    static constexpr int kIdBlue = 2285;
    static constexpr int kIdRed = 2290;
    static constexpr int kIdTransparency = 2291;
    static constexpr int kMaskAction = 21;  // "menu=pattern"

    CSetupVideoV2PrivacyMask(int pageId, setup::CMainDialog* owner);

    int HideSetup() override;

protected:
    void ShowReply(const setup::SetupReply& reply) override;
    bool BeforeQuery() override;

private:
    // Shape, colour and transparency are usable while the mask is on.
    void OnSelchangeMode();
    void ShowMaskPopup(int mode);
};

}  // namespace ostrel
