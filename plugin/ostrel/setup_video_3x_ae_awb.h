#pragma once
// The 3x camera's "AE && AWB" page (camera_ae_awb_page.h): exposure down to
// "F1.2" ("F16.0" twice, for 2 and 1), bright "Close" and "1" to "30" whatever
// the gain limit, and an IR mode ("Off", "On") that every load shows and the
// save sends while it is shown (0 before a first load). Day and night enables
// only the IR mode; the IR mode enables the threshold.

#include "plugin/ostrel/camera_ae_awb_page.h"

namespace ostrel {

class CSetupVideo3xAEAWB : public CCameraAeAwbPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3033;
    static constexpr int kIdIrModeLabel = 3538;

    CSetupVideo3xAEAWB(int pageId, setup::CMainDialog* owner);

protected:
    void ShowIrReply(const setup::SetupReply& reply) override;
    QString IrModeValue() const override;
    void OnSelchangeDayNight() override;
};

}  // namespace ostrel
