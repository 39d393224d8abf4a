#pragma once
// The 18x box camera's "AE && AWB" page ("/video/ae_awb.php"): exposure mode,
// slow shutter (DSS), gain, shutter, exposure, day and night with its
// sensitivity, WDR/BLC with its level and white balance, under the live
// picture. Day and night, sensitivity and WDR/BLC are built by the rules
// below and go by their entries' values. The "QC-3101" models have an IR mode
// in place of the sensitivity.

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupVideo18xAEAWBBox : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3019;
    static constexpr int kIdExposureMode = 2170;
    static constexpr int kIdDssMode = 2171;
    static constexpr int kIdDssLimit = 3545;
    static constexpr int kIdGain = 2286;
    static constexpr int kIdShutter = 3547;
    static constexpr int kIdExposure = 3542;
    static constexpr int kIdDayNight = 3549;
    static constexpr int kIdSensitivityLabel = 3538;
    static constexpr int kIdSensitivity = 3543;
    static constexpr int kIdWdrBlc = 3544;
    static constexpr int kIdLevel = 2270;
    static constexpr int kIdWhiteBalance = 2313;
    static constexpr int kIdRedGain = 2315;
    static constexpr int kIdBlueGain = 2316;

    CSetupVideo18xAEAWBBox(int pageId, setup::CMainDialog* owner);

    bool IrModel() const { return irModel_; }

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;

private:
    void OnSelchangeExposureMode();
    void OnSelchangeDssMode();
    void OnSelchangeDayNight();
    void OnSelchangeBlc();
    void OnSelchangeWbMode();
    // The sensitivity list for the DSS state (the IR entries on IR models).
    void BuildSensitivity(bool dssOn);

    bool irModel_ = false;
};

}  // namespace ostrel
