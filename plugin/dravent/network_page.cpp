#include "plugin/dravent/network_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace dravent {

namespace {

using NetworkPage = CSetupDeviceNetworkBasic;

constexpr const char* kProtocolNames[] = {"HTTP", "HTTPS", "RTSP"};

ui::ControlSpec Label(const QString& text, ui::DlgRect rect, int id = -1) {
    return {id, ui::Ctl::Static, text, rect};
}

ui::ControlSpec Address(int id, int y) {
    return {id, ui::Ctl::IpAddress, {}, {124, y, 100, 13}};
}

ui::DialogTemplate NetworkTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c = {
        {-1, Ctl::Group, QStringLiteral("IP address"), {7, 4, 396, 98}},
        {NetworkPage::kIdDhcp,
         Ctl::Radio,
         QStringLiteral("Obtain IP address via DHCP"),
         {16, 16, 180, 10},
         ui::kGroup},
        {NetworkPage::kIdManual,
         Ctl::Radio,
         QStringLiteral("Use the following IP address"),
         {16, 30, 180, 10}},
        {NetworkPage::kIdIpv6, Ctl::Check, QStringLiteral("Enable IPv6"), {250, 16, 100, 10}},
        Label(QStringLiteral("IP address"), {28, 46, 90, 8}),
        Address(NetworkPage::kIdAddress, 44),
        Label(QStringLiteral("Subnet mask"), {28, 62, 90, 8}),
        Address(NetworkPage::kIdMask, 60),
        Label(QStringLiteral("Default router"), {28, 78, 90, 8}),
        Address(NetworkPage::kIdRouter, 76),
        {-1, Ctl::Group, QStringLiteral("DNS"), {7, 106, 396, 98}},
        {NetworkPage::kIdDnsDhcp,
         Ctl::Radio,
         QStringLiteral("Obtain DNS server via DHCP"),
         {16, 118, 180, 10},
         ui::kGroup},
        {NetworkPage::kIdDnsManual,
         Ctl::Radio,
         QStringLiteral("Use the following DNS server address"),
         {16, 132, 200, 10}},
        Label(QStringLiteral("Domain name"), {28, 148, 90, 8}),
        {NetworkPage::kIdDomain, Ctl::Edit, {}, {124, 146, 160, 12}},
        Label(QStringLiteral("Primary DNS server"), {28, 164, 90, 8}),
        Address(NetworkPage::kIdDns1, 162),
        Label(QStringLiteral("Secondary DNS server"), {28, 180, 90, 8}),
        Address(NetworkPage::kIdDns2, 178),
        {-1, Ctl::Group, QStringLiteral("Ports"), {7, 208, 396, 62}},
    };
    for (int i = 0; i < 3; ++i) {
        const int y = 220 + 16 * i;
        c.push_back(Label(QString::fromLatin1(kProtocolNames[i]), {16, y + 2, 40, 8},
                          NetworkPage::kIdProtocolLabel[i]));
        c.push_back({NetworkPage::kIdEnable[i], Ctl::Check, QStringLiteral("Enable"), {60, y, 50, 10}});
        c.push_back({NetworkPage::kIdPort[i], Ctl::Edit, {}, {120, y - 1, 60, 12}, ui::kNumber});
    }
    c.push_back(Label(QStringLiteral("WSDL URL here"), {7, 276, 396, 10}, NetworkPage::kIdWsdl));
    return ui::DialogTemplate{NetworkPage::kTemplateId, QString(), 410, 292, std::move(c)};
}

// One write of the save and what it left in the session's error text.
struct WriteFailure {
    QString setting;
    int result;
    QString detail;
};

}  // namespace

std::uint32_t PrefixToMask(int prefixLength) {
    if (prefixLength <= 0) return 0;
    if (prefixLength >= 32) return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - prefixLength);
}

// A mask as its dotted text.
std::string DottedMask(std::uint32_t mask) {
    return std::to_string(mask >> 24) + "." + std::to_string((mask >> 16) & 0xFF) + "." +
           std::to_string((mask >> 8) & 0xFF) + "." + std::to_string(mask & 0xFF);
}

bool IsContiguousMask(std::uint32_t mask) {
    // The bits left clear must all be the lowest ones.
    const std::uint32_t clear = ~mask;
    return (clear & (clear + 1)) == 0;
}

CSetupDeviceNetworkBasic::CSetupDeviceNetworkBasic(int pageId, setup::CMainDialog* owner)
    : COnvifPage(pageId, NetworkTemplate(), owner) {
    for (int i = 0; i < 3; ++i)
        Bind(kIdEnable[i], ui::kClicked,
             [this, i] { EnableDlgItem(kIdPort[i], IsDlgButtonChecked(kIdEnable[i]) != 0); });
}

QString CSetupDeviceNetworkBasic::AddressText(int id) const {
    auto* control = Item<ui::IpAddressCtrl>(id);
    return control ? control->Text() : QString();
}

void CSetupDeviceNetworkBasic::ShowAddress(int id, const std::string& dotted) {
    auto* control = Item<ui::IpAddressCtrl>(id);
    if (control && !control->SetText(FromAnsi(dotted))) control->SetAddress(0);
}

std::vector<std::string> DnsServersToSend(const std::vector<std::string>& loaded,
                                          const std::array<DnsSlot, 2>& boxes) {
    std::vector<std::string> servers;
    for (size_t i = 0; i < loaded.size() || i < boxes.size(); ++i) {
        const bool inList = i < loaded.size();
        if (i < boxes.size() && boxes[i].changed) {
            const std::string typed = ToAnsi(boxes[i].text);
            if (typed != "0.0.0.0" && !typed.empty()) servers.push_back(typed);
            // An entry the box could not show stays behind the typed one.
            if (inList && !boxes[i].showsEntry) servers.push_back(loaded[i]);
        } else if (inList) {
            servers.push_back(loaded[i]);
        }
    }
    return servers;
}

// The manual DNS servers' addresses, in order.
std::vector<std::string> ManualDnsTexts(const tt__DNSInformation& dns) {
    std::vector<std::string> texts;
    for (const tt__IPAddress& server : dns.DNSManual) {
        const std::optional<std::string>& address =
            server.Type == tt__IPType__IPv4 ? server.IPv4Address : server.IPv6Address;
        if (address) texts.push_back(*address);
    }
    return texts;
}

std::vector<std::string> SearchDomainsToSend(const std::vector<std::string>& loaded, const QString& text,
                                             bool changed) {
    std::vector<std::string> domains = loaded;
    if (!changed) return domains;
    // The library leaves an empty domain out.
    if (domains.empty()) domains.emplace_back();
    domains.front() = ToAnsi(text);
    return domains;
}

int CSetupDeviceNetworkBasic::LoadSetup() {
    if (!IsCreated()) return 0;
    // Read again: what the page shows is the device's, marked nowhere.
    ClearMarks();
    moreAddresses_.clear();
    token_.clear();
    loaded_.clear();
    gateway_ = {};
    LoadInterface();
    LoadGateway();
    LoadDns();
    LoadProtocols();
    LoadWsdl();
    // What each part read shows is the base of the next save; a part not read shows nothing of the device.
    const ShownValues shown = ShownNow();
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it)
        it->second = shown.at(it->first);
    NoteLoadedControls();
    // Without the interface the page holds no settings of the device: the load failed.
    return token_.empty() ? 0 : 1;
}

// The interface's controls as one text, to tell whether the user changed any of them.
QString CSetupDeviceNetworkBasic::InterfaceShown() const {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(IsDlgButtonChecked(kIdDhcp))
        .arg(AddressText(kIdAddress), AddressText(kIdMask))
        .arg(IsDlgButtonChecked(kIdIpv6))
        .arg(GetDlgItem(kIdIpv6) && GetDlgItem(kIdIpv6)->isEnabled());
}

void CSetupDeviceNetworkBasic::LoadInterface() {
    _tds__GetNetworkInterfacesResponse* response = nullptr;
    // A read that fails leaves the controls as they were: never values it did not read.
    if (Onvif().GetNetworkInterfaces(response) != 0 || !response || response->NetworkInterfaces.empty())
        return;
    // A device that reports no manual address shows none, not the last load's.
    ShowAddress(kIdAddress, "0.0.0.0");
    ShowAddress(kIdMask, "0.0.0.0");
    const tt__NetworkInterface& nic = response->NetworkInterfaces.front();
    token_ = nic.token;
    if (nic.IPv4 && nic.IPv4->Config) {
        const tt__IPv4Configuration& config = *nic.IPv4->Config;
        CheckRadioButton(kIdManual, kIdDhcp, config.DHCP ? kIdDhcp : kIdManual);
        if (!config.Manual.empty()) {
            moreAddresses_.assign(config.Manual.begin() + 1, config.Manual.end());
            ShowAddress(kIdAddress, config.Manual.front().Address);
            if (auto* mask = Item<ui::IpAddressCtrl>(kIdMask))
                mask->SetAddress(PrefixToMask(config.Manual.front().PrefixLength));
        }
    }
    EnableDlgItem(kIdIpv6, nic.IPv6.has_value());
    if (nic.IPv6) CheckDlgButton(kIdIpv6, nic.IPv6->Enabled ? 1 : 0);
    interfaceShown_ = InterfaceShown();
    dhcpShown_ = IsDlgButtonChecked(kIdDhcp) != 0 ? 1 : 0;
    addressShown_ = AddressText(kIdAddress);
    maskShown_ = AddressText(kIdMask);
    ipv6Shown_ = IsDlgButtonChecked(kIdIpv6);
    loaded_.merge(ShownOf(&nic, nullptr, nullptr, nullptr));
}

void CSetupDeviceNetworkBasic::LoadGateway() {
    _tds__GetNetworkDefaultGatewayResponse* response = nullptr;
    if (Onvif().GetNetworkDefaultGateway(response) == 0 && response) {
        gateway_ = response->NetworkGateway;
        // A device without a router shows none, not the last load's.
        ShowAddress(kIdRouter, gateway_.IPv4Address.empty() ? "0.0.0.0" : gateway_.IPv4Address.front());
        loaded_.merge(ShownOf(nullptr, &gateway_, nullptr, nullptr));
    }
    routerShown_ = AddressText(kIdRouter);
}

void CSetupDeviceNetworkBasic::LoadDns() {
    _tds__GetDNSResponse* response = nullptr;
    if (Onvif().GetDNS(response) != 0 || !response) return;
    const tt__DNSInformation& dns = response->DNSInformation;
    CheckRadioButton(kIdDnsManual, kIdDnsDhcp, dns.FromDHCP ? kIdDnsDhcp : kIdDnsManual);
    SetDlgItemText(kIdDomain, dns.SearchDomain.empty() ? QString() : FromAnsi(dns.SearchDomain.front()));
    loadedDomains_ = dns.SearchDomain;
    domainShown_ = GetDlgItemText(kIdDomain);
    const std::vector<tt__IPAddress>& servers = dns.FromDHCP ? dns.DNSFromDHCP : dns.DNSManual;
    const int ids[] = {kIdDns1, kIdDns2};
    for (size_t i = 0; i < 2; ++i) {
        const bool ipv4 = i < servers.size() && servers[i].Type == tt__IPType__IPv4 && servers[i].IPv4Address;
        ShowAddress(ids[i], ipv4 ? *servers[i].IPv4Address : std::string("0.0.0.0"));
        dnsShownText_[i] = AddressText(ids[i]);
        dnsShowsEntry_[i] = ipv4 && !dns.FromDHCP;
    }
    dnsFromDhcp_ = dns.FromDHCP;
    loadedDns_ = ManualDnsTexts(dns);
    loaded_.merge(ShownOf(nullptr, nullptr, &dns, nullptr));
}

void CSetupDeviceNetworkBasic::LoadProtocols() {
    for (int i = 0; i < 3; ++i) {
        EnableDlgItem(kIdEnable[i], false);
        EnableDlgItem(kIdPort[i], false);
    }
    reported_ = {};
    _tds__GetNetworkProtocolsResponse* response = nullptr;
    if (Onvif().GetNetworkProtocols(response) != 0 || !response) return;
    for (const tt__NetworkProtocol& protocol : response->NetworkProtocols) {
        const int i = protocol.Name;
        if (i < 0 || i > 2) continue;
        reported_[i] = true;
        EnableDlgItem(kIdEnable[i], true);
        CheckDlgButton(kIdEnable[i], protocol.Enabled ? 1 : 0);
        enabledShown_[i] = protocol.Enabled;
        EnableDlgItem(kIdProtocolLabel[i], true);
        EnableDlgItem(kIdPort[i], protocol.Enabled && !protocol.Port.empty());
        SetDlgItemText(kIdPort[i],
                       protocol.Port.empty() ? QString() : QString::number(protocol.Port.front()));
        portShown_[i] = GetDlgItemText(kIdPort[i]);
    }
    loaded_.merge(ShownOf(nullptr, nullptr, nullptr, &response->NetworkProtocols));
}

void CSetupDeviceNetworkBasic::LoadWsdl() {
    _tds__GetWsdlUrlResponse* response = nullptr;
    const bool read = Onvif().GetWsdlUrl(response) == 0 && response;
    SetDlgItemText(kIdWsdl, read ? FromAnsi(response->WsdlUrl) : QString());
    EnableDlgItem(kIdWsdl, read);
}

tt__NetworkGateway CSetupDeviceNetworkBasic::Gateway() const {
    tt__NetworkGateway gateway = gateway_;
    const QString router = AddressText(kIdRouter);
    if (router == routerShown_) return gateway;
    std::vector<std::string>& ipv4 = gateway.IPv4Address;
    const bool none = router.isEmpty() || router == QLatin1String("0.0.0.0");
    if (none && !ipv4.empty())
        ipv4.erase(ipv4.begin());
    else if (!none && ipv4.empty())
        ipv4.push_back(ToAnsi(router));
    else if (!none)
        ipv4.front() = ToAnsi(router);
    return gateway;
}

namespace {

const QString kViaDhcp = QStringLiteral("obtained via DHCP");
const QString kManualAddress = QStringLiteral("the following IP address");
const QString kManualDns = QStringLiteral("the following DNS server address");
const QString kOn = QStringLiteral("enabled");
const QString kOff = QStringLiteral("disabled");

// An address as an address box shows it.
QString AddressShown(const std::string& dotted) {
    std::uint32_t value = 0;
    if (!ui::IpAddressCtrl::ParseDotted(FromAnsi(dotted), &value)) value = 0;
    return FromAnsi(DottedMask(value));
}

}  // namespace

std::vector<ShownUnit> CSetupDeviceNetworkBasic::Units() {
    std::vector<ShownUnit> units = {
        {QStringLiteral("IPv4"),
         {{kIdDhcp, QStringLiteral("IP address")},
          {kIdAddress, QStringLiteral("IP address")},
          {kIdMask, QStringLiteral("Subnet mask")},
          {kIdRouter, QStringLiteral("Default router")}}},
        {QStringLiteral("IPv6"), {{kIdIpv6, QStringLiteral("IPv6")}}},
        {QStringLiteral("DNS servers"),
         {{kIdDnsDhcp, QStringLiteral("DNS server")},
          {kIdDns1, QStringLiteral("Primary DNS server")},
          {kIdDns2, QStringLiteral("Secondary DNS server")}}},
        {QStringLiteral("Domain name"), {{kIdDomain, QStringLiteral("Domain name")}}},
    };
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(kProtocolNames[i]);
        units.push_back({name, {{kIdEnable[i], name}, {kIdPort[i], name + QStringLiteral(" port")}}});
    }
    return units;
}

ShownValues CSetupDeviceNetworkBasic::ShownNow() const {
    ShownValues values{
        {kIdDhcp, IsDlgButtonChecked(kIdDhcp) != 0 ? kViaDhcp : kManualAddress},
        {kIdAddress, AddressText(kIdAddress)},
        {kIdMask, AddressText(kIdMask)},
        {kIdRouter, AddressText(kIdRouter)},
        {kIdIpv6, IsDlgButtonChecked(kIdIpv6) != 0 ? kOn : kOff},
        {kIdDnsDhcp, IsDlgButtonChecked(kIdDnsDhcp) != 0 ? kViaDhcp : kManualDns},
        {kIdDns1, AddressText(kIdDns1)},
        {kIdDns2, AddressText(kIdDns2)},
        {kIdDomain, GetDlgItemText(kIdDomain)},
    };
    for (int i = 0; i < 3; ++i) {
        values[kIdEnable[i]] = IsDlgButtonChecked(kIdEnable[i]) != 0 ? kOn : kOff;
        values[kIdPort[i]] = GetDlgItemText(kIdPort[i]);
    }
    return values;
}

ShownValues CSetupDeviceNetworkBasic::ShownOf(const tt__NetworkInterface* nic,
                                              const tt__NetworkGateway* gateway,
                                              const tt__DNSInformation* dns,
                                              const std::vector<tt__NetworkProtocol>* protocols) {
    ShownValues values;
    if (nic) {
        values[kIdAddress] = values[kIdMask] = QStringLiteral("0.0.0.0");
        if (nic->IPv4 && nic->IPv4->Config) {
            const tt__IPv4Configuration& config = *nic->IPv4->Config;
            values[kIdDhcp] = config.DHCP ? kViaDhcp : kManualAddress;
            if (!config.Manual.empty()) {
                values[kIdAddress] = AddressShown(config.Manual.front().Address);
                values[kIdMask] = FromAnsi(DottedMask(PrefixToMask(config.Manual.front().PrefixLength)));
            }
        }
        if (nic->IPv6) values[kIdIpv6] = nic->IPv6->Enabled ? kOn : kOff;
    }
    if (gateway)
        values[kIdRouter] =
            AddressShown(gateway->IPv4Address.empty() ? "0.0.0.0" : gateway->IPv4Address.front());
    if (dns) {
        values[kIdDnsDhcp] = dns->FromDHCP ? kViaDhcp : kManualDns;
        values[kIdDomain] = dns->SearchDomain.empty() ? QString() : FromAnsi(dns->SearchDomain.front());
        const std::vector<tt__IPAddress>& servers = dns->FromDHCP ? dns->DNSFromDHCP : dns->DNSManual;
        const int ids[] = {kIdDns1, kIdDns2};
        for (size_t i = 0; i < 2; ++i) {
            const bool ipv4 =
                i < servers.size() && servers[i].Type == tt__IPType__IPv4 && servers[i].IPv4Address;
            values[ids[i]] = AddressShown(ipv4 ? *servers[i].IPv4Address : std::string("0.0.0.0"));
        }
    }
    if (protocols)
        for (const tt__NetworkProtocol& protocol : *protocols) {
            const int i = protocol.Name;
            if (i < 0 || i > 2) continue;
            values[kIdEnable[i]] = protocol.Enabled ? kOn : kOff;
            values[kIdPort[i]] = protocol.Port.empty() ? QString() : QString::number(protocol.Port.front());
        }
    return values;
}

bool CSetupDeviceNetworkBasic::MakeSetupQuery(QString& query) {
    query.clear();
    // Without the interface the load could not read, the page holds no settings of the device to write.
    if (token_.empty()) {
        RefuseUnloaded();
        return false;
    }
    std::uint32_t mask = 0;
    if (auto* control = Item<ui::IpAddressCtrl>(kIdMask)) control->GetAddress(&mask);
    if (!IsContiguousMask(mask)) {
        MessageBox(QStringLiteral("Error"), QStringLiteral("Invalid subnet mask"), QString(),
                   ui::kMbOk | ui::kMbIconWarning);
        return false;
    }

    // What the user changed, part by part: only those parts are read and written.
    const bool routerChanged = AddressText(kIdRouter) != routerShown_;
    const bool dnsFromDhcp = IsDlgButtonChecked(kIdDnsDhcp) != 0;
    // Servers shown from DHCP become the manual list once the user picks manual servers.
    const bool modeSwitched = dnsFromDhcp_ && !dnsFromDhcp;
    std::array<DnsSlot, 2> dnsSlots;
    const int dnsIds[] = {kIdDns1, kIdDns2};
    for (size_t i = 0; i < 2; ++i) {
        dnsSlots[i].text = AddressText(dnsIds[i]);
        dnsSlots[i].changed = modeSwitched || dnsSlots[i].text != dnsShownText_[i];
        dnsSlots[i].showsEntry = dnsShowsEntry_[i];
    }
    // DNS and the interface are written only when the user changed them: the device's own entries (an
    // empty domain, a server without an address, an address no box shows) then stay as it holds them.
    const QString domain = GetDlgItemText(kIdDomain);
    const bool dnsChanged =
        dnsFromDhcp != dnsFromDhcp_ || domain != domainShown_ || dnsSlots[0].changed || dnsSlots[1].changed;
    std::array<bool, 3> protocolChanged{};
    for (int i = 0; i < 3; ++i)
        protocolChanged[i] = reported_[i] && ((IsDlgButtonChecked(kIdEnable[i]) != 0) != enabledShown_[i] ||
                                              GetDlgItemText(kIdPort[i]) != portShown_[i]);
    const bool protocolsChanged =
        std::find(protocolChanged.begin(), protocolChanged.end(), true) != protocolChanged.end();
    const bool interfaceChanged = InterfaceShown() != interfaceShown_;
    // Nothing changed, nothing sent: nothing to report as saved.
    if (!routerChanged && !dnsChanged && !protocolsChanged && !interfaceChanged) return false;
    Owner()->ShowPopupMessage(QStringLiteral("Saving..."), 0);

    // Every part a unit the user changed shows is read again: another client's change to it is a conflict.
    const ShownValues mine = ShownNow();
    const std::vector<ShownUnit> units = WithRestOfPage(Units(), loaded_);
    const auto shownBy = [](const std::vector<int>& ids, const ShownUnit& unit) {
        return std::any_of(unit.controls.begin(), unit.controls.end(), [&ids](const auto& member) {
            return std::find(ids.begin(), ids.end(), member.first) != ids.end();
        });
    };
    bool readGateway = routerChanged, readDns = dnsChanged, readProtocols = protocolsChanged,
         readInterface = interfaceChanged;
    for (const ShownUnit& unit : units) {
        const bool edited = std::any_of(unit.controls.begin(), unit.controls.end(), [&](const auto& member) {
            const auto base = loaded_.find(member.first);
            return base != loaded_.end() && base->second != mine.at(member.first);
        });
        if (!edited) continue;
        readGateway |= shownBy({kIdRouter}, unit);
        readDns |= shownBy({kIdDnsDhcp, kIdDns1, kIdDns2, kIdDomain}, unit);
        readProtocols |=
            shownBy({kIdEnable[0], kIdEnable[1], kIdEnable[2], kIdPort[0], kIdPort[1], kIdPort[2]}, unit);
        readInterface |= shownBy({kIdDhcp, kIdAddress, kIdMask, kIdIpv6}, unit);
    }

    COnvifManage& onvif = Onvif();
    std::vector<WriteFailure> failures;
    const auto note = [&](const QString& setting, int result) {
        if (result != 0) failures.push_back({setting, result, FromAnsi(onvif.GetLastErrorText())});
    };
    // A read's result: a reply without the response is a failed read too.
    const auto read = [&](const QString& setting, auto call, auto*& response) {
        const int result = call(response);
        note(setting, result != 0 ? result : response ? 0 : static_cast<int>(kOnvifBadReply));
    };
    // Every read before the first write: a part written before a later read failed would leave the save
    // half made. Each part goes onto the part as the device holds it now (another client may have
    // changed it since the load).
    _tds__GetNetworkDefaultGatewayResponse* gatewayNow = nullptr;
    _tds__GetDNSResponse* dnsNow = nullptr;
    _tds__GetNetworkProtocolsResponse* protocolsNow = nullptr;
    _tds__GetNetworkInterfacesResponse* interfacesNow = nullptr;
    if (readGateway)
        read(
            QStringLiteral("Default router"), [&](auto*& r) { return onvif.GetNetworkDefaultGateway(r); },
            gatewayNow);
    if (readDns)
        read(
            QStringLiteral("DNS"), [&](auto*& r) { return onvif.GetDNS(r); }, dnsNow);
    if (readProtocols)
        read(
            QStringLiteral("Ports"), [&](auto*& r) { return onvif.GetNetworkProtocols(r); }, protocolsNow);
    const tt__NetworkInterface* nicNow = nullptr;
    if (readInterface) {
        read(
            QStringLiteral("IP address"), [&](auto*& r) { return onvif.GetNetworkInterfaces(r); },
            interfacesNow);
        if (interfacesNow) {
            const auto nic =
                std::find_if(interfacesNow->NetworkInterfaces.begin(), interfacesNow->NetworkInterfaces.end(),
                             [this](const tt__NetworkInterface& n) { return n.token == token_; });
            if (nic != interfacesNow->NetworkInterfaces.end())
                nicNow = &*nic;
            else
                failures.push_back({QStringLiteral("IP address"), kOnvifBadReply,
                                    QStringLiteral("The device no longer has this interface.")});
        }
    }
    if (!failures.empty()) {
        // Nothing written: the page keeps the user's changes for another save.
        NoteStoppedBeforeWrite();
        // Given up by the user: the window says the save was not made.
        if (std::any_of(failures.begin(), failures.end(),
                        [](const WriteFailure& f) { return f.result == kOnvifAborted; }))
            return false;
        QStringList lines;
        for (const WriteFailure& f : failures)
            lines << QStringLiteral("%1: %2").arg(f.setting, FailureSentences(f.result, f.detail));
        MessageBox(QStringLiteral("Error"),
                   QStringLiteral("Nothing was saved: the device could not be read."), lines.join(u'\n'),
                   ui::kMbOk | ui::kMbIconError);
        return false;
    }

    // A unit both sides changed, to anything but the same values: nothing is written.
    QStringList conflicts;
    MergeShown(units, loaded_, mine,
               ShownOf(nicNow, gatewayNow ? &gatewayNow->NetworkGateway : nullptr,
                       dnsNow ? &dnsNow->DNSInformation : nullptr,
                       protocolsNow ? &protocolsNow->NetworkProtocols : nullptr),
               conflicts);
    if (!conflicts.isEmpty()) {
        TakeConflict(conflicts, [this] { return LoadSetup() != 0; });
        return false;
    }
    const tt__IPv4Configuration* config =
        nicNow && nicNow->IPv4 && nicNow->IPv4->Config ? &*nicNow->IPv4->Config : nullptr;
    const int dhcpBox = IsDlgButtonChecked(kIdDhcp) != 0 ? 1 : 0;
    const bool dhcpMine = dhcpBox != dhcpShown_;
    const bool addressMine = AddressText(kIdAddress) != addressShown_;
    const bool maskMine = AddressText(kIdMask) != maskShown_;

    // The writes; the interface goes last: a new address may leave the device out of reach for what follows.
    if (routerChanged) {
        gateway_ = gatewayNow->NetworkGateway;
        note(QStringLiteral("Default router"), onvif.SetNetworkDefaultGateway(Gateway()));
    }
    if (dnsChanged) {
        const tt__DNSInformation& dns = dnsNow->DNSInformation;
        const bool fromDhcp = dnsFromDhcp != dnsFromDhcp_ ? dnsFromDhcp : dns.FromDHCP;
        note(QStringLiteral("DNS"),
             onvif.SetDNS(fromDhcp ? 1 : 0,
                          SearchDomainsToSend(dns.SearchDomain, domain, domain != domainShown_),
                          DnsServersToSend(ManualDnsTexts(dns), dnsSlots)));
    }
    if (protocolsChanged) {
        // Only the protocols the user changed, each over its entry as the device holds it now.
        std::vector<tt__NetworkProtocol> protocols;
        for (const tt__NetworkProtocol& held : protocolsNow->NetworkProtocols) {
            const int i = held.Name;
            if (i < 0 || i > 2 || !protocolChanged[i]) continue;
            tt__NetworkProtocol protocol = held;
            if (const bool enabled = IsDlgButtonChecked(kIdEnable[i]) != 0; enabled != enabledShown_[i])
                protocol.Enabled = enabled;
            if (const QString port = GetDlgItemText(kIdPort[i]); port != portShown_[i]) {
                if (protocol.Port.empty()) protocol.Port.push_back(0);
                protocol.Port.front() = setup::TextToInt(port);
            }
            protocols.push_back(protocol);
        }
        if (!protocols.empty()) note(QStringLiteral("Ports"), onvif.SetNetworkProtocols(protocols));
    }
    const QWidget* ipv6Box = GetDlgItem(kIdIpv6);
    const int ipv6 = !ipv6Box || !ipv6Box->isEnabled()  ? kIPv6Unchanged
                     : IsDlgButtonChecked(kIdIpv6) != 0 ? kIPv6Enable
                                                        : kIPv6Disable;
    bool moved = false;
    if (interfaceChanged) {
        // The unit goes whole as the user left it or as the device holds it; a member the user left is
        // the device's (the same as loaded, or the save would have stopped above), in its own text.
        const bool unitMine = dhcpMine || addressMine || maskMine;
        const int dhcp = unitMine || !config ? dhcpBox : (config->DHCP ? 1 : 0);
        std::string address = ToAnsi(AddressText(kIdAddress));
        std::string mask = ToAnsi(AddressText(kIdMask));
        std::vector<tt__PrefixedIPv4Address> more = moreAddresses_;
        if (config && !config->Manual.empty()) {
            if (!addressMine) address = config->Manual.front().Address;
            if (!maskMine) mask = DottedMask(PrefixToMask(config->Manual.front().PrefixLength));
            more.assign(config->Manual.begin() + 1, config->Manual.end());
        }
        moved = unitMine;
        note(QStringLiteral("IP address"),
             onvif.SetNetworkInterfaces(token_.c_str(), dhcp, address.c_str(), mask.c_str(),
                                        IsDlgButtonChecked(kIdIpv6) == ipv6Shown_ ? kIPv6Unchanged : ipv6,
                                        more));
    }
    if (!failures.empty()) {
        QStringList lines;
        for (const WriteFailure& f : failures)
            lines << QStringLiteral("%1: %2").arg(f.setting, FailureSentences(f.result, f.detail));
        MessageBox(QStringLiteral("Error"), QStringLiteral("Some settings were not saved."),
                   lines.join(u'\n'), ui::kMbOk | ui::kMbIconError);
        // What the device holds now, so no unsaved value stays shown as if it were saved; a reload that
        // fails says so rather than show what it did not read.
        if (LoadSetup())
            NoteReloaded();
        else
            Owner()->ShowLoadFailure(*this);
        return false;
    }
    // The device took it: what it holds now is the page's base and what it shows (another client's kept
    // changes included), so a second untouched save writes nothing. After a new address the device may be
    // out of reach: what was sent is the base then.
    if (moved)
        TakeShownAsLoaded();
    else if (!LoadSetup())
        Owner()->ShowLoadFailure(*this);
    return true;
}

void CSetupDeviceNetworkBasic::TakeShownAsLoaded() {
    ClearMarks();
    routerShown_ = AddressText(kIdRouter);
    dnsFromDhcp_ = IsDlgButtonChecked(kIdDnsDhcp) != 0;
    domainShown_ = GetDlgItemText(kIdDomain);
    const int dnsIds[] = {kIdDns1, kIdDns2};
    for (size_t i = 0; i < 2; ++i)
        dnsShownText_[i] = AddressText(dnsIds[i]);
    for (int i = 0; i < 3; ++i) {
        enabledShown_[i] = IsDlgButtonChecked(kIdEnable[i]) != 0;
        portShown_[i] = GetDlgItemText(kIdPort[i]);
    }
    interfaceShown_ = InterfaceShown();
    dhcpShown_ = IsDlgButtonChecked(kIdDhcp) != 0 ? 1 : 0;
    addressShown_ = AddressText(kIdAddress);
    maskShown_ = AddressText(kIdMask);
    ipv6Shown_ = IsDlgButtonChecked(kIdIpv6);
    const ShownValues shown = ShownNow();
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it)
        it->second = shown.at(it->first);
    NoteLoadedControls();
}

}  // namespace dravent
