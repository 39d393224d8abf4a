#pragma once
// The 20x camera-block "Auto Exposure" page: the 20x exposure panel
// (CSetupDomePresetAE20x) laid into group 2308 under the live picture, loaded
// from and saved to "/video/ae.php". While the device's event map drives day
// and night, that list is greyed and its value still sent.

#include "plugin/ostrel/camera_block_page.h"

namespace ostrel {

class CSetupDomePresetAE20x;

class CSetupVideo20xAutoExposure : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 3029;

    CSetupVideo20xAutoExposure(int pageId, setup::CMainDialog* owner);

    int ShowSetup(const QRect& rect) override;
    CSetupDomePresetAE20x* Panel() const { return panel_; }

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;
    QString KeyValue(const ImageKey& key) const override;

private:
    CSetupDomePresetAE20x* panel_ = nullptr;  // a child of the page
};

}  // namespace ostrel
