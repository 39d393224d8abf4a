#include "plugin/pages/setup_system_net_network.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/radio_pair.h"

#include <ctime>

namespace setup {

namespace {

using ui::Ctl;

constexpr int kNetworkAddressIds[] = {CSetupSystemNetNetwork::kIdIp, CSetupSystemNetNetwork::kIdMask,
                                      CSetupSystemNetNetwork::kIdGateway};
constexpr int kDnsAddressIds[] = {CSetupSystemNetNetwork::kIdDns, CSetupSystemNetNetwork::kIdDns2};

// The service ports: their keys, edits and labels.
struct ServicePort {
    const char* key;
    int id;
    const char* label;
};
constexpr ServicePort kPorts[] = {{"http_port", CSetupSystemNetNetwork::kIdHttpPort, "HTTP port"},
                                  {"https_port", CSetupSystemNetNetwork::kIdHttpsPort, "HTTPS port"},
                                  {"rtsp_port", CSetupSystemNetNetwork::kIdRtspPort, "RTSP port"}};

ui::ControlSpec Port(int id) {
    return NumEditSpec(id, 0, 65535, ui::kNumber);
}

// The Ostrel build shows the traffic group (never sent) and has no ARP/Ping setting.
ui::DialogTemplate NetworkTemplate(bool ostrel) {
    const unsigned hidden = ostrel ? 0u : unsigned{ui::kHidden};
    const unsigned arp = ostrel ? unsigned{ui::kHidden} : 0u;
    return ui::DialogTemplate{
        CSetupSystemNetNetwork::kTemplateId,
        QString(),
        0,
        0,
        {
            {2117, Ctl::Group, QStringLiteral("IP Address Configuration")},
            {CSetupSystemNetNetwork::kIdDhcpIp, Ctl::Radio, QStringLiteral("Obtain IP address via DHCP")},
            {CSetupSystemNetNetwork::kIdFixedIp, Ctl::Radio, QStringLiteral("Use the following IP address")},
            {-1, Ctl::Static, QStringLiteral("IP address")},
            {CSetupSystemNetNetwork::kIdIp, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("Subnet mask")},
            {CSetupSystemNetNetwork::kIdMask, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("Default router")},
            {CSetupSystemNetNetwork::kIdGateway, Ctl::IpAddress},
            {2118, Ctl::Group, QStringLiteral("IPv6 Address Configuration")},
            {CSetupSystemNetNetwork::kIdIpv6, Ctl::Check, QStringLiteral("Enable IPv6")},
            {-1, Ctl::Static, QStringLiteral("IPv6 address:")},
            {CSetupSystemNetNetwork::kIdIpv6Address, Ctl::Static, QStringLiteral("-")},
            {2119, Ctl::Group, QStringLiteral("DNS Configuration")},
            {CSetupSystemNetNetwork::kIdDhcpDns, Ctl::Radio, QStringLiteral("Obtain DNS server via DHCP")},
            {CSetupSystemNetNetwork::kIdFixedDns, Ctl::Radio,
             QStringLiteral("Use the following DNS server address")},
            {-1, Ctl::Static, QStringLiteral("Domain name")},
            FilterEditSpec(CSetupSystemNetNetwork::kIdDomain),
            {-1, Ctl::Static, QStringLiteral("Primary DNS server")},
            {CSetupSystemNetNetwork::kIdDns, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("Secondary DNS server")},
            {CSetupSystemNetNetwork::kIdDns2, Ctl::IpAddress},
            {-1, Ctl::Group, QStringLiteral("Host Name Configuration")},
            {-1, Ctl::Static, QStringLiteral("Host name")},
            FilterEditSpec(CSetupSystemNetNetwork::kIdHostName, 0, CFilterEdit::Refused::QueryOnly),
            {2120, Ctl::Group, QStringLiteral("Services")},
            {-1, Ctl::Static, QStringLiteral("HTTP port")},
            Port(CSetupSystemNetNetwork::kIdHttpPort),
            {-1, Ctl::Static, QStringLiteral("HTTPS port")},
            Port(CSetupSystemNetNetwork::kIdHttpsPort),
            {-1, Ctl::Static, QStringLiteral("RTSP port")},
            Port(CSetupSystemNetNetwork::kIdRtspPort),
            {2121, Ctl::Group, QStringLiteral("ARP/Ping Setting"), {}, arp},
            {CSetupSystemNetNetwork::kIdArp, Ctl::Check, QStringLiteral("Enable ARP/Ping setting"), {}, arp},
            {-1, Ctl::Group, QStringLiteral("Network Traffic"), {}, hidden},
            {CSetupSystemNetNetwork::kIdUnlimited, Ctl::Radio, QStringLiteral("Unlimited"), {}, hidden},
            {CSetupSystemNetNetwork::kIdLimited, Ctl::Radio, QStringLiteral("Limited to"), {}, hidden},
            NumEditSpec(CSetupSystemNetNetwork::kIdBandwidth, 1, 102400, ui::kNumber | hidden),
            {CSetupSystemNetNetwork::kIdBandwidthUnit, Ctl::Combo, {}, {}, hidden},
            {CSetupSystemNetNetwork::kIdBandwidthRange,
             Ctl::Static,
             QStringLiteral("[10 ...102400]"),
             {},
             hidden},
        },
    };
}

}  // namespace

CSetupSystemNetNetwork::CSetupSystemNetNetwork(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, NetworkTemplate(owner->Build() == PluginBuild::Ostrel), owner),
      ostrel_(owner->Build() == PluginBuild::Ostrel) {
    for (int id : {kIdFixedIp, kIdDhcpIp})
        Bind(id, ui::kClicked, [this] { EnableAddressControls(); });
    for (int id : {kIdFixedDns, kIdDhcpDns})
        Bind(id, ui::kClicked, [this] { EnableDnsControls(); });
    for (int id : {kIdUnlimited, kIdLimited})
        Bind(id, ui::kClicked, [this] { EnableBandwidthControls(); });
    Bind(kIdBandwidthUnit, ui::kSelChange, [this] { OnBandwidthUnitChanged(); });
    // An address goes with its mask, router and the switch that governs them; the DNS switch with the
    // servers it governs. The ports, IPv6, ARP and the host name change apart.
    KeepGroups({
        {{QStringLiteral("net_dhcp"), QStringLiteral("net_ip"), QStringLiteral("net_mask"),
          QStringLiteral("net_gateway")},
         QStringLiteral("IP Address Configuration"),
         {kIdDhcpIp, kIdFixedIp, kIdIp, kIdMask, kIdGateway}},
        {{QStringLiteral("dns_dhcp"), QStringLiteral("dns_domain"), QStringLiteral("net_dns"),
          QStringLiteral("net_dns2")},
         QStringLiteral("DNS Configuration"),
         {kIdDhcpDns, kIdFixedDns, kIdDomain, kIdDns, kIdDns2}},
        {{QStringLiteral("http_port")}, QStringLiteral("HTTP port"), {kIdHttpPort}},
        {{QStringLiteral("https_port")}, QStringLiteral("HTTPS port"), {kIdHttpsPort}},
        {{QStringLiteral("rtsp_port")}, QStringLiteral("RTSP port"), {kIdRtspPort}},
        {{QStringLiteral("net_ipv6")}, QStringLiteral("Enable IPv6"), {kIdIpv6}},
        {{QStringLiteral("net_arp")}, QStringLiteral("Enable ARP/Ping setting"), {kIdArp}},
        {{QStringLiteral("net_hostname")}, QStringLiteral("Host name"), {kIdHostName}},
    });
}

bool CSetupSystemNetNetwork::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* unit = Item<QComboBox>(kIdBandwidthUnit);
    ui::InsertString(unit, 0, QStringLiteral("Kbit/s"));
    ui::InsertString(unit, 1, QStringLiteral("Mbit/s"));
    if (ostrel_) ui::SetCurSel(unit, 0);
    return true;
}

int CSetupSystemNetNetwork::LoadSetup() {
    // An Ostrel window reads the device at most once a second.
    const std::int64_t now = std::time(nullptr);
    if (ostrel_ && LastLoadTime() == now) return 1;
    SetCgiPath(QStringLiteral("/system/network.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowDeviceRadioPair(*this, kIdFixedIp, reply.Text("net_dhcp"));
    ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdIp), reply.Text("net_ip"));
    ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdMask), reply.Text("net_mask"));
    ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdGateway), reply.Text("net_gateway"));
    ShowDeviceRadioPair(*this, kIdFixedDns, reply.Text("dns_dhcp"));
    SetDlgItemText(kIdDomain, reply.Text("dns_domain"));
    ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdDns), reply.Text("net_dns"));
    ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdDns2), reply.Text("net_dns2"));
    SetDlgItemText(kIdHttpPort, reply.Text("http_port"));
    SetDlgItemText(kIdHttpsPort, reply.Text("https_port"));
    SetDlgItemText(kIdRtspPort, reply.Text("rtsp_port"));
    ShowCheck(kIdIpv6, reply.Text("net_ipv6"));
    SetDlgItemText(kIdIpv6Address, reply.Text("net_ipv6addr"));
    // An Ostrel device without an IPv6 address cannot take the switch.
    if (ostrel_) EnableDlgItem(kIdIpv6, reply.Has("net_ipv6addr"));
    if (!ostrel_) ShowCheck(kIdArp, reply.Text("net_arp"));
    SetDlgItemText(kIdHostName, reply.Text("net_hostname"));
    SetDlgItemText(kIdBandwidth, reply.Text("net_limit"));
    UpdateBandwidthControls();
    EnableAddressControls();
    EnableDnsControls();
    EnableBandwidthControls();
    if (ostrel_) SetLastLoadTime(now);
    // Whole or empty address fields: nothing to say.
    if (const std::optional<QueryPairs> shown = QueryValues()) KeepLoadedPairs(reply, *shown);
    return 1;
}

void CSetupSystemNetNetwork::UpdateBandwidthControls() {
    const int kbits = static_cast<int>(GetDlgItemInt(kIdBandwidth));
    CheckRadioButton(kIdUnlimited, kIdLimited, kbits != 0 ? kIdLimited : kIdUnlimited);
    EnableDlgItem(kIdBandwidth, true);
    EnableDlgItem(kIdBandwidthUnit, true);
    if (kbits == 0) return;
    const bool inKbits = kbits % 1024 != 0;
    ui::SetCurSel(Item<QComboBox>(kIdBandwidthUnit), inKbits ? 0 : 1);
    SetDlgItemInt(kIdBandwidth, inKbits ? kbits : kbits / 1024);
    OnBandwidthUnitChanged();
}

void CSetupSystemNetNetwork::OnBandwidthUnitChanged() {
    const bool inKbits = ui::GetCurSel(Item<QComboBox>(kIdBandwidthUnit)) == 0;
    const int least = ostrel_ ? 500 : 30;
    SetDlgItemText(kIdBandwidthRange,
                   inKbits ? QStringLiteral("[%1 ...102400]").arg(least) : QStringLiteral("[1 ...100]"));
    Item<CNumEdit>(kIdBandwidth)->SetRange(inKbits ? least : 1, inKbits ? 102400 : 100);
}

void CSetupSystemNetNetwork::EnableAddressControls() {
    const bool fixed = GetCheckedRadioButton(kIdFixedIp, kIdDhcpIp) == kIdFixedIp;
    for (int id : kNetworkAddressIds)
        EnableDlgItem(id, fixed);
}

void CSetupSystemNetNetwork::EnableDnsControls() {
    const bool fixed = GetCheckedRadioButton(kIdFixedDns, kIdDhcpDns) == kIdFixedDns;
    for (int id : {kIdDomain, kIdDns, kIdDns2})
        EnableDlgItem(id, fixed);
}

void CSetupSystemNetNetwork::EnableBandwidthControls() {
    const bool limited = GetCheckedRadioButton(kIdUnlimited, kIdLimited) != kIdUnlimited;
    EnableDlgItem(kIdBandwidth, limited);
    EnableDlgItem(kIdBandwidthUnit, limited);
}

std::optional<QueryPairs> CSetupSystemNetNetwork::QueryValues() {
    const std::optional<QStringList> ip = DeviceAddressValues(*this, kNetworkAddressIds);
    if (!ip) return std::nullopt;
    const std::optional<QStringList> dns = DeviceAddressValues(*this, kDnsAddressIds);
    if (!dns) return std::nullopt;
    QueryPairs pairs = {
        {QStringLiteral("net_dhcp"), DeviceRadioPairValue(*this, kIdFixedIp)},
        {QStringLiteral("net_ip"), (*ip)[0]},
        {QStringLiteral("net_mask"), (*ip)[1]},
        {QStringLiteral("net_gateway"), (*ip)[2]},
        {QStringLiteral("dns_dhcp"), DeviceRadioPairValue(*this, kIdFixedDns)},
        {QStringLiteral("dns_domain"), GetDlgItemText(kIdDomain)},
        {QStringLiteral("net_dns"), (*dns)[0]},
        {QStringLiteral("net_dns2"), (*dns)[1]},
    };
    for (const ServicePort& port : kPorts)
        pairs.emplace_back(QString::fromLatin1(port.key), GetDlgItemText(port.id));
    if (!ostrel_) {
        pairs.emplace_back(QStringLiteral("net_ipv6"), CheckText(kIdIpv6));
        pairs.emplace_back(QStringLiteral("net_arp"), CheckText(kIdArp));
    }
    pairs.emplace_back(QStringLiteral("net_hostname"), GetDlgItemText(kIdHostName));
    return pairs;
}

bool CSetupSystemNetNetwork::PortsInRange() {
    for (const ServicePort& port : kPorts) {
        const QString text = GetDlgItemText(port.id);
        if (!PortAccepted(QString::fromLatin1(port.key), text, port.id, QString::fromLatin1(port.label)))
            return false;
    }
    return true;
}

bool CSetupSystemNetNetwork::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    const std::optional<QueryPairs> pairs = QueryValues();
    if (!pairs || !PortsInRange()) return false;
    query = SetQuery(SentPairs(*pairs));
    return true;
}

}  // namespace setup
