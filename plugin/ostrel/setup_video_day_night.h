#pragma once
// First-generation "Day && Night" image page: the switching mode, its level
// and delay, and the black-and-white switch, over the live picture.

#include "plugin/ostrel/image_page.h"

namespace ostrel {

class CSetupVideoDayNight : public COstrelImagePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2047;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdLevel = 2270;
    static constexpr int kIdDelay = 2271;
    static constexpr int kIdSwitchBw = 2272;

    CSetupVideoDayNight(int pageId, setup::CMainDialog* owner);

protected:
    void ShowReply(const setup::SetupReply& reply) override;

private:
    // "Auto" uses the delay only, "Off" neither, "Manual" both.
    void OnSelchangeMode();
};

}  // namespace ostrel
