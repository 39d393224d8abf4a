#pragma once
// The 18x camera-block "Auto Exposure" page: the exposure panel
// (CSetupDomePresetAE) laid into group 2308 under the live picture, loaded from
// and saved to "/video/ae.php". The device may list its own slow-shutter
// limits; day and night and WDR/BLC go by their entries' values.

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupDomePresetAE;

class CSetupVideo18xAutoExposure : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3001;

    CSetupVideo18xAutoExposure(int pageId, setup::CMainDialog* owner);

    CSetupDomePresetAE* Panel() const { return panel_; }

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;
    QString KeyValue(const ImageKey& key) const override;
    QString ListName(const ImageKey& key) const override;

private:
    CSetupDomePresetAE* panel_ = nullptr;  // a child of the page
};

}  // namespace ostrel
