#pragma once
// The "DDNS" tab of the network group: registration of the device with a
// dynamic-DNS provider. The OEM customer TOLEK gets its own provider and a
// reduced form that shows the registration result.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupSystemNetDDNS : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2025;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdServer = 2125;
    static constexpr int kIdHost = 2030;
    static constexpr int kIdUser = 2032;
    static constexpr int kIdPassword = 2033;
    static constexpr int kIdConfirm = 2035;
    static constexpr int kIdInterval = 2096;
    static constexpr int kIdLocal = 2124;
    static constexpr int kIdResult = 3097;
    static constexpr int kIdGroup = 2117;

    CSetupSystemNetDDNS(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
    // Every input but the switch follows the switch.
    void OnEnableClicked();

private:
    QueryPairs QueryValues() const;

protected:
    bool OnInitDialog() override;
};

}  // namespace setup
