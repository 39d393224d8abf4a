#pragma once
// "System Menu" of the dome group: switches of the dome's own menu. The Ostrel
// build shows the dome's calibration type, type and versions above its three
// settings (calibration, dome answer and its time).

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDomeSysMenu : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3511;
    static constexpr int kIdCalibration = 2583;
    static constexpr int kIdMenuTimeOut = 2584;
    static constexpr int kIdDomeAnswer = 2585;
    static constexpr int kIdPasswordUse = 2586;

    static constexpr int kOstrelTemplateId = 3013;
    // ": " and the calibration type, dome type, hardware and firmware version.
    static constexpr int kOstrelIdCalibrationType = 2317;
    static constexpr int kOstrelIdDomeType = 2318;
    static constexpr int kOstrelIdHardware = 2319;
    static constexpr int kOstrelIdFirmware = 2320;
    static constexpr int kOstrelIdCalibration = 3585;
    static constexpr int kOstrelIdDomeAnswer = 3587;
    static constexpr int kOstrelIdAnswerTime = 3588;

    CSetupDomeSysMenu(int pageId, CMainDialog* owner);

protected:
    bool OnInitDialog() override;
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;

private:
    bool ostrel_;
};

}  // namespace setup
