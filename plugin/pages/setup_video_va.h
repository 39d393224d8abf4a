#pragma once
// The camera-block pages of the VA models, below the live picture ("Ex", the
// view menu): automatic exposure (the dome preset's exposure panel inside the
// page), auto focus and camera setup. Lists are sent as their entries'
// numbers (positions, some with an offset).

#include "plugin/pages/image_page.h"

namespace setup {

class CSetupDomePresetAE;

// The layout of the VA pages: "Pre-Viewer" around the picture and the settings group 2630 below.
ui::DialogTemplate VaTemplate(int templateId, const QString& groupTitle,
                              std::vector<ui::ControlSpec> settings);
inline constexpr int kVaSettingsTop = 224;  // the first row inside the settings group

class CSetupVideoAutoExposureVA : public CImagePage {
public:
    static constexpr int kTemplateId = 2065;
    static constexpr int kIdGroup = 2630;

    CSetupVideoAutoExposureVA(int pageId, CMainDialog* owner);
    bool MakeSetupQuery(QString& query) override;

    CSetupDomePresetAE* Exposure() const { return exposure_; }

protected:
    // The exposure panel inside the group, without its own frame and caption.
    void PrepareControls() override;
    // The panel's host procedure; 12-hour times when time_format is 2.
    void ShowReply(const SetupReply& reply) override;

private:
    CSetupDomePresetAE* exposure_ = nullptr;
};

class CSetupVideoAutoFocusVA : public CImagePage {
public:
    static constexpr int kTemplateId = 2066;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdSensitivity = 2618;
    static constexpr int kIdFocusLimit = 2619;

    CSetupVideoAutoFocusVA(int pageId, CMainDialog* owner);
};

class CSetupVideoCameraSetupVA : public CImagePage {
public:
    static constexpr int kTemplateId = 2069;
    static constexpr int kIdSharpness = 2623;
    static constexpr int kIdDigitalZoom = 2624;
    static constexpr int kIdFlip = 2608;
    static constexpr int kIdPresetFreeze = 2625;
    static constexpr int kIdBrightOffset = 2535;
    static constexpr int kIdSResponse = 2539;
    static constexpr int kIdDnThreshold = 2626;
    static constexpr int kIdStabilization = 2629;
    static constexpr int kIdDnr = 2627;
    static constexpr int kIdMovingDnr = 2628;
    static constexpr int kIdGainLimit = 3035;

    CSetupVideoCameraSetupVA(int pageId, CMainDialog* owner);
};

}  // namespace setup
