#pragma once
// "Basic" of the "Network" group ("/admin/network.html"): the address, DNS
// servers and host name, each fixed or from DHCP, the service ports and a
// limit on the network traffic. A mask that is no run of ones from the top
// or a limit out of range refuses the save.

#include "plugin/wistra/wistra_page.h"

#include <optional>

namespace wistra {

class CSetupSysNetBasic : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1014;
    static constexpr int kIdFixedAddress = 1088;
    static constexpr int kIdDhcpAddress = 1089;
    static constexpr int kIdAddress = 1090;
    static constexpr int kIdMask = 1091;
    static constexpr int kIdRouter = 1092;
    static constexpr int kIdFixedDns = 1093;
    static constexpr int kIdDhcpDns = 1094;
    static constexpr int kIdDomain = 1095;
    static constexpr int kIdDns = 1096;
    static constexpr int kIdDns2 = 1097;
    static constexpr int kIdFixedName = 1098;
    static constexpr int kIdDhcpName = 1099;
    static constexpr int kIdHostName = 1100;
    static constexpr int kIdUnlimited = 1101;
    static constexpr int kIdLimited = 1102;
    static constexpr int kIdLimit = 1103;
    static constexpr int kIdUnit = 1104;
    static constexpr int kIdRtspPort = 1105;
    static constexpr int kIdHttp = 1106;
    static constexpr int kIdHttps = 1107;
    static constexpr int kIdHttpPort = 1108;
    static constexpr int kIdHttpsPort = 1109;
    static constexpr int kIdPtzPort = 1110;
    static constexpr int kUnitMbit = 0;
    static constexpr int kUnitKbit = 1;

    CSetupSysNetBasic(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void ShowPorts(const setup::SetupReply& reply);
    void ShowLimit(const setup::SetupReply& reply);
    // Each rule acts only while a button of its pair is checked.
    void ApplyAddressRule();
    void ApplyDnsRule();
    void ApplyHostNameRule();
    void ApplyTrafficRule();
    // The query's parts; none after a box said why the save is refused.
    std::optional<QString> AddressPart();
    QString DnsPart() const;
    QString HostNamePart() const;
    QString PortsPart() const;
    std::optional<QString> LimitPart();
    // What the mask and the limit show with their choices, to tell an edit
    // from what the load showed: only an edited value is judged.
    QString MaskState() const;
    QString LimitState() const;

    QString loadedMask_, loadedLimit_;
};

}  // namespace wistra
