#pragma once
// "Preset" of the dome group: the live picture above a tab control with the
// preset panel ("Preset Setting") and the exposure panel ("AE Setting") of the
// chosen preset. After a load no preset is chosen and only the list is usable;
// choosing one fetches its settings, and the save writes them back. The
// Ostrel build's page (camera modules "C_D") lists the presets only, selects
// the device's current one, and embeds that build's exposure panel.

#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

namespace ostrel {
class CSetupDomePresetAE;
}

namespace setup {

class CSetupDomePresetAE;
class CSetupDomePresetInfo;

class CSetupDomePreset : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3502;
    static constexpr int kIdTabs = 2533;
    static constexpr int kTabInfo = 0;
    static constexpr int kTabExposure = 1;
    static constexpr int kOstrelTemplateId = 3005;
    static constexpr int kOstrelIdTabs = 3517;

    CSetupDomePreset(int pageId, CMainDialog* owner);
    ~CSetupDomePreset() override;

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    int ShowSetup(const QRect& rect) override;
    int HideSetup() override;

    // 1325: no preset (0; -1 in the Ostrel build) disables the fields; another
    // number loads that preset. -1 when the device refused.
    int OnPresetSelected(int number);

    CSetupDomePresetInfo* Info() const { return info_; }
    // The exposure panel of the build: one of the two is null.
    CSetupDomePresetAE* Exposure() const { return exposure_; }
    ::ostrel::CSetupDomePresetAE* OstrelExposure() const { return ostrelExposure_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    void OnSelchangingTab();
    void OnSelchangeTab();
    // The panel of a tab: the info panel for 0, the exposure panel for 1.
    QWidget* PanelOf(int tab) const;
    // Title, dwell, focus and exposure of reply; twelveHour: the times' form.
    void ShowPreset(const SetupReply& reply, bool twelveHour);
    // The exposure panel shown on the second tab.
    QWidget* ExposurePanel() const;
    // The fields off or on; the list stays usable.
    void EnablePreset(bool enable);
    void ShowPresetList(const SetupReply& reply);
    QString ExposureQuery() const;
    int TabsId() const { return ostrel_ ? kOstrelIdTabs : kIdTabs; }

    LivePreview preview_;
    bool loaded_ = false;
    CSetupDomePresetInfo* info_ = nullptr;
    CSetupDomePresetAE* exposure_ = nullptr;
    ::ostrel::CSetupDomePresetAE* ostrelExposure_ = nullptr;
    bool ostrel_;
};

}  // namespace setup
