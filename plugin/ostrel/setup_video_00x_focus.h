#pragma once
// Camera-block "Auto Focus" page, shared by the 18x and 20x groups: focus
// mode and limit under the live picture. The 18x module has five limits; the
// 20x module fourteen and a focus sensitivity, sent with a closing "&".

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupVideo00xAutoFocus : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3002;
    static constexpr int kIdMode = 2310;
    static constexpr int kIdLimit = 2311;
    static constexpr int kIdSensitivityLabel = 2332;
    static constexpr int kIdSensitivity = 2324;

    CSetupVideo00xAutoFocus(int pageId, setup::CMainDialog* owner);

protected:
    bool OnInitDialog() override;
};

}  // namespace ostrel
