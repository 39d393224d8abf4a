#pragma once
// The "Wireless" tab of the network group: the addresses of the device's
// wireless interface ("/system/wireless.php") and, below them, the networks
// it sees ("/system/wireless_setup.php"), with "SCAN" to read them again.
// After a full load the page's path is "/system/wireless_setup.php": the
// save and the network commands go there.

#include "plugin/framework/setup_interface.h"

#include <optional>

namespace setup {

class CWirelessPanel;

class CSetupSystemNetWireless : public CSetupInterface {
public:
    static constexpr int kTemplateId = 3521;
    static constexpr int kIdFixed = 2102;  // radio pair 2102 fixed, 2103 DHCP
    static constexpr int kIdDhcp = 2103;
    static constexpr int kIdIp = 2104;
    static constexpr int kIdMask = 2105;
    static constexpr int kIdGateway = 2106;
    static constexpr int kIdDns = 2107;
    static constexpr int kIdGroup = 2117;
    static constexpr int kIdScan = 3073;

    CSetupSystemNetWireless(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    void EnableAddressControls();
    void OnScanClicked();
    CWirelessPanel* Panel() const { return panel_; }

protected:
    bool OnInitDialog() override;

private:
    // The query's pairs as the controls hold them; nothing when an address
    // field is partly filled (the user is told).
    std::optional<QueryPairs> QueryValues();

    CWirelessPanel* panel_ = nullptr;  // a child window of the page
};

}  // namespace setup
