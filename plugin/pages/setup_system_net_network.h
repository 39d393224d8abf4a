#pragma once
// The "Network" tab of the network group: the wired address (fixed or DHCP),
// IPv6, DNS, host name, service ports and ARP/Ping. A saved address moves the
// window's own connection (the window's network follow-up).

#include "plugin/framework/setup_interface.h"

#include <optional>

namespace setup {

class CSetupSystemNetNetwork : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2027;
    static constexpr int kIdFixedIp = 2102;  // radio pair 2102 fixed, 2103 DHCP
    static constexpr int kIdDhcpIp = 2103;
    static constexpr int kIdIp = 2104;
    static constexpr int kIdMask = 2105;
    static constexpr int kIdGateway = 2106;
    static constexpr int kIdFixedDns = 2108;  // radio pair 2108 fixed, 2109 DHCP
    static constexpr int kIdDhcpDns = 2109;
    static constexpr int kIdDomain = 2110;
    static constexpr int kIdDns = 2111;
    static constexpr int kIdDns2 = 2112;
    static constexpr int kIdHttpPort = 2113;
    static constexpr int kIdHttpsPort = 2114;
    static constexpr int kIdRtspPort = 2115;
    static constexpr int kIdArp = 2116;
    static constexpr int kIdIpv6 = 2214;
    static constexpr int kIdIpv6Address = 2233;
    static constexpr int kIdHostName = 2297;
    // The "Network Traffic" group: never shown or sent, but filled from net_limit.
    static constexpr int kIdUnlimited = 2210;
    static constexpr int kIdLimited = 2211;
    static constexpr int kIdBandwidth = 2212;
    static constexpr int kIdBandwidthUnit = 2201;  // "Kbit/s", "Mbit/s"
    static constexpr int kIdBandwidthRange = 2213;

    CSetupSystemNetNetwork(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // Shows the bandwidth number of 2212 (Kbit/s) as Kbit/s or Mbit/s.
    void UpdateBandwidthControls();
    void EnableAddressControls();
    void EnableDnsControls();
    void EnableBandwidthControls();
    void OnBandwidthUnitChanged();

protected:
    bool OnInitDialog() override;

private:
    // The query's pairs as the controls hold them; nothing when an address
    // field is partly filled (the user is told).
    std::optional<QueryPairs> QueryValues();
    // A port the user changed is a number from 1 to 65535; else the user is told.
    bool PortsInRange();

    bool ostrel_;
};

}  // namespace setup
