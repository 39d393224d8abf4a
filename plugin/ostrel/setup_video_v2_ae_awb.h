#pragma once
// Second-generation "AE && AWB" image page: exposure mode, shutter limit,
// white-balance mode and its red and blue gains, under the live picture.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoV2AEAWB : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2050;
    static constexpr int kIdExposureMode = 2182;
    static constexpr int kIdWhiteBalance = 2188;
    static constexpr int kIdRedGain = 2190;
    static constexpr int kIdBlueGain = 2192;
    static constexpr int kIdShutterLimit = 2339;

    CSetupVideoV2AEAWB(int pageId, setup::CMainDialog* owner);

protected:
    void ShowReply(const setup::SetupReply& reply) override;

private:
    // The gains are set by hand only in "Indoor" and "Outdoor".
    void OnSelchangeWhiteBalanceMode();
};

}  // namespace ostrel
