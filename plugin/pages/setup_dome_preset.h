#pragma once
// "Preset" of the dome group: the live picture above a tab control with the
// preset panel ("Preset Setting") and the exposure panel ("AE Setting") of the
// chosen preset. After a load no preset is chosen and only the list is usable;
// choosing one fetches its settings, and the save writes them back. The
// Ostrel build's page (camera modules "C_D") lists the presets only, selects
// the device's current one, and embeds that build's exposure panel. A page of
// its own exposure panel derives from it (the 20x dome's).

#include "platform/ui/dialog.h"
#include "plugin/framework/dialog_write.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/setup_interface.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ostrel {
class CSetupDomePresetAE;
}

namespace setup {

class CSetupDomePresetAE;
class CSetupDomePresetInfo;
struct DomeRow;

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
    virtual int OnPresetSelected(int number);

    // Preset number's row as its delete reads and judges it.
    DomeRow PresetRow(int number) const;

    CSetupDomePresetInfo* Info() const { return info_; }
    // The exposure panel of the build: one of the two is null.
    CSetupDomePresetAE* Exposure() const { return exposure_; }
    ::ostrel::CSetupDomePresetAE* OstrelExposure() const { return ostrelExposure_; }
    const LivePreview& Preview() const { return preview_; }

protected:
    // A page of the Ostrel build on its own template (the tab control keeps its id).
    CSetupDomePreset(int pageId, CMainDialog* owner, int templateId);

    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // The exposure panel of the second tab, made as a child of tabs.
    virtual ui::Dialog* MakeExposurePanel(QWidget* tabs);
    // Shows reply's exposure values; twelveHour: the times' form.
    virtual void ShowExposure(const SetupReply& reply, bool twelveHour);
    virtual QString ExposureQuery() const;
    virtual void SetExposureCaption(const QString& caption);
    // The reply to the request for preset number; none when the device refused it.
    virtual std::optional<SetupReply> FetchPreset(int number);
    static QString PresetQuery(int number);
    // Title, dwell, focus and exposure of reply.
    void ShowPreset(const SetupReply& reply, bool twelveHour);
    // The fields off or on; the list stays usable.
    void EnablePreset(bool enable);
    bool Loaded() const { return loaded_; }
    // The exposure panel shown on the second tab.
    QWidget* ExposurePanel() const { return exposurePanel_; }
    // The exposure keys of a preset's row, named and shown by the panel's controls.
    virtual std::vector<DialogField> ExposureFields() const;
    // keyed's keys, each named by the caption before its control on panel and shown by that control.
    static std::vector<DialogField> PanelFields(const ui::Dialog& panel,
                                                std::span<const std::pair<const char*, int>> keyed);

private:
    void OnSelchangingTab();
    void OnSelchangeTab();
    // The panel of a tab: the info panel for 0, the exposure panel for 1.
    QWidget* PanelOf(int tab) const;
    void ShowPresetList(const SetupReply& reply);
    int TabsId() const { return ostrel_ ? kOstrelIdTabs : kIdTabs; }

    LivePreview preview_;
    bool loaded_ = false;
    // Whether the reply shown held a dwell (an empty one too, which goes back so).
    bool dwellSent_ = false;
    CSetupDomePresetInfo* info_ = nullptr;
    ui::Dialog* exposurePanel_ = nullptr;
    CSetupDomePresetAE* exposure_ = nullptr;
    ::ostrel::CSetupDomePresetAE* ostrelExposure_ = nullptr;
    bool ostrel_;
};

}  // namespace setup
