#pragma once
// The setup window of an ONVIF device: one session of our ONVIF client,
// checked with GetDeviceInformation when the window opens, and a fixed tree
// of pages, each shown in a tab host of its own. The object outlives its
// window: every open makes a new session.

#include "plugin/framework/main_dialog.h"

#include <memory>
#include <vector>

class COnvifManage;

namespace dravent {

class DraventMainDialog : public setup::CMainDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1000;
    static constexpr int kSessionSeconds = 10;

    DraventMainDialog();
    ~DraventMainDialog() override;

    // The session of the open window; null before the first open.
    COnvifManage* Onvif() const { return onvif_.get(); }
    // The device answers GetDeviceInformation.
    bool CheckConnection();

    // Opens the session on the connection's service address (and proxy) and checks it.
    setup::PluginBuild Build() const override { return setup::PluginBuild::Dravent; }
    bool LoadDeviceConfig() override;
    void BuildPageTree() override;
    int EffectivePageId(int pageId) const override;
    setup::CSetupInterface* CreatePageFor(int effectiveId) override;
    // The effective ids of the pages this window makes, in its table's order.
    static std::vector<int> PageIds();
    bool HidesSaveButtons(int) const override { return false; }
    void DestroySetupWindow() override;
    int OpenResult() const override { return 1; }
    QIcon TreeIcon() const override;

private:
    // "Reset": the selected tab's page reads the device again.
    void ReloadShownPage();

    std::unique_ptr<COnvifManage> onvif_;
};

}  // namespace dravent
