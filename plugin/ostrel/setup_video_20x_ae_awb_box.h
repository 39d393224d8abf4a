#pragma once
// The 20x box camera's "AE && AWB" page (camera_ae_awb_page.h). The
// "QC-3102" models (any case) have an IR mode ("Off", "All", "Center",
// "Side") in place of the gain limit and the threshold, and a bright list of
// "0" to "25"; on the others the gain limit caps the bright list.

#include "plugin/ostrel/camera_ae_awb_page.h"

namespace ostrel {

class CSetupVideo20xAEAWBBox : public CCameraAeAwbPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3021;
    static constexpr int kIdGainLimitLabel = 2341;
    static constexpr int kIdGainLimitUnit = 3538;
    static constexpr int kIdThresholdLabel = 2342;
    static constexpr int kIdIrModeLabel = 2343;

    CSetupVideo20xAEAWBBox(int pageId, setup::CMainDialog* owner);

    bool IrModel() const { return irModel_; }

protected:
    void ShowIrReply(const setup::SetupReply& reply) override;
    QString IrModeValue() const override;
    void OnSelchangeDayNight() override;

private:
    void OnSelchangeGainLimit();

    bool irModel_ = false;
    QString loadedIrMode_ = QStringLiteral("0");
};

}  // namespace ostrel
