#pragma once
// "DDNS" of the "Network" group ("/admin/ddns.html"): registration of the
// device's address with the maker's own dynamic DNS service or a public one.
// The query carries the DDNS account, not the device's log-in; a password
// and confirmation that differ refuse the save.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupSysNetDDNS : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1016;
    static constexpr int kIdEnable = 1015;
    static constexpr int kIdHost = 1111;
    static constexpr int kIdServer = 1112;
    static constexpr int kIdUser = 1049;
    static constexpr int kIdPassword = 1114;
    static constexpr int kIdConfirm = 1115;
    static constexpr int kIdInterval = 1116;
    static constexpr int kIdLocal = 1117;

    CSetupSysNetDDNS(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    // Every other control is enabled exactly while "Enable" is checked.
    void ApplyEnableRule();
};

}  // namespace wistra
