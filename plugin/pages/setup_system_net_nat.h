#pragma once
// The "NAT" tab of the network group: NAT traversal (a port mapping on the
// router), set by hand with an external port or automatically, and the
// address the device is reached at from outside. A rejected save is explained.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupSystemNetNAT : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2050;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdManual = 2288;  // radio pair 2288 manual, 2289 automatic
    static constexpr int kIdAutomatic = 2289;
    static constexpr int kIdPort = 2030;
    static constexpr int kIdUrl = 2287;

    CSetupSystemNetNAT(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    // The device's reason for a rejected save, when it gives a known one.
    void OnSaveFailed(int res) override;

private:
    QueryPairs QueryValues() const;

    void OnEnableClicked();
    // id: the selected mode radio, or 0.
    void OnModeClicked(int id);
};

}  // namespace setup
