#pragma once
// "AE && AWB" under "Video" on the eMIR2 cameras ("/admin/ae_awb.html"):
// white balance, low shutter and the exposure priority, with a button that
// makes the present picture the user's white-balance calibration.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupVideoEMIR2AEAWB : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1006;
    static constexpr int kIdWhiteBalance = 1012;
    static constexpr int kIdRange = 1013;
    static constexpr int kIdCalibration = 1014;
    static constexpr int kIdLowShutter = 1015;
    static constexpr int kIdSelectUsing = 1016;
    static constexpr int kIdFlickerFree = 1017;
    static constexpr int kIdSource = 1018;

    CSetupVideoEMIR2AEAWB(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    // Every button click first enables the source list exactly while "Select using" is checked.
    bool OnCommand(int id, int code) override;

private:
    void ShowPriority(const setup::SetupReply& reply);
    void Calibrate();
};

}  // namespace wistra
