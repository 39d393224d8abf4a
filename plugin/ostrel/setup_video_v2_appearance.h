#pragma once
// Second-generation "Basic" image page: brightness, sharpness, stabilizer,
// D-Effect, B/W mode and D-Zoom under the live picture, and the user title.
// D-Zoom on shows the window's PTZ pop-up with the "menu=preset" action. The
// device is read at most once per second.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoV2Appearance : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2049;
    static constexpr int kIdTitleEnable = 2018;
    static constexpr int kIdBrightness = 2052;
    static constexpr int kIdSharpness = 2055;
    static constexpr int kIdAppearanceGroup = 2056;
    static constexpr int kIdDZoom = 2204;
    static constexpr int kIdTitleX = 2240;
    static constexpr int kIdStabilizer = 2280;
    static constexpr int kIdDEffect = 2281;
    static constexpr int kIdBwMode = 2282;
    static constexpr int kIdTitle = 2284;
    static constexpr int kIdTitleY = 2285;
    static constexpr int kTitleLength = 20;
    static constexpr int kDZoomAction = 18;  // "menu=preset"

    CSetupVideoV2Appearance(int pageId, setup::CMainDialog* owner);

    int LoadSetup() override;
    int HideSetup() override;

protected:
    bool OnInitDialog() override;
    void ShowReply(const setup::SetupReply& reply) override;
    bool BeforeQuery() override;
    QString KeyValue(const ImageKey& key) const override;

private:
    // The title and its position are usable while the title is enabled.
    void OnClickedTitleEnable();
};

}  // namespace ostrel
