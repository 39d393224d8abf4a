#pragma once
// Camera-block "White Balance" page, shared by the 18x and 20x groups: the
// mode and the red and blue gains under the live picture. The gains are set
// by hand only in "Manual Gain" (position 3 on the 18x module, 4 on the 20x
// module) and are sent as they stand, also while disabled.

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupVideo00xWhite : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3003;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdRedGain = 2315;
    static constexpr int kIdBlueGain = 2316;

    CSetupVideo00xWhite(int pageId, setup::CMainDialog* owner);

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;

private:
    void OnSelchangeMode();
};

// The two gain rows of the camera-block pages: "[0 ...255]", digits only.
void AddGainRows(std::vector<ui::ControlSpec>& c, int redId, int blueId, const QString& redLabel,
                 const QString& blueLabel, int x, int y);

}  // namespace ostrel
