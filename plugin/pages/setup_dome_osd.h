#pragma once
// "OSD" of the dome group: what the dome writes over its picture, and its
// camera title. The Ostrel build has only the display, focus and exposure
// switches and an upper-case camera title.

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDomeOSD : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3506;
    static constexpr int kIdDisplay = 2594;
    static constexpr int kIdTrace = 2595;
    static constexpr int kIdBoundingBox = 2596;
    static constexpr int kIdBlending = 2597;
    static constexpr int kIdDateTime = 2587;
    static constexpr int kIdPresetTitle = 2598;
    static constexpr int kIdLineColor = 2599;
    static constexpr int kIdViewATitle = 2600;
    static constexpr int kIdAfAe = 2601;
    static constexpr int kIdViewDirection = 2592;
    static constexpr int kIdCameraTitle = 2529;
    static constexpr int kTitleLength = 6;
    static constexpr int kOstrelTemplateId = 3027;
    static constexpr int kOstrelIdDisplay = 2329;
    static constexpr int kOstrelIdFocusExposure = 2330;
    static constexpr int kOstrelIdCameraTitle = 2284;

    CSetupDomeOSD(int pageId, CMainDialog* owner);

protected:
    bool OnInitDialog() override;
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;

private:
    int titleControl_;
};

}  // namespace setup
