#pragma once
// The "Network" tab of "Device": the first interface's IPv4 settings and IPv6
// switch, the default router, DNS, the HTTP, HTTPS and RTSP ports and the
// WSDL address. A save writes the router, DNS and ports first and the
// interface last (it may move the device); every result is judged, and any
// failure is shown in one box and keeps the save from being reported.

#include "onvif/device_types.h"
#include "plugin/dravent/fresh_merge.h"
#include "plugin/dravent/onvif_page.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravent {

// The mask whose prefixLength highest bits are set (host order).
std::uint32_t PrefixToMask(int prefixLength);
// From the lowest bit up, once a set bit is met every bit above it is set.
bool IsContiguousMask(std::uint32_t mask);

// The manual DNS list a save sends: the page shows two IPv4 entries only, so
// every loaded entry it could not show goes back in its place, and a server
// box the user did not change keeps its loaded entry.
struct DnsSlot {
    QString text;             // the box's text now
    bool changed = false;     // differs from what the load showed (or its mode was switched)
    bool showsEntry = false;  // the load showed the loaded entry of the same place here
};
std::vector<std::string> DnsServersToSend(const std::vector<std::string>& loaded,
                                          const std::array<DnsSlot, 2>& boxes);

// The search domains a save sends: the page shows the first one only, so the
// others go back in their places, and the first one follows the edit once the
// user changed it (emptied: none in its place).
std::vector<std::string> SearchDomainsToSend(const std::vector<std::string>& loaded, const QString& text,
                                             bool changed);

class CSetupDeviceNetworkBasic : public COnvifPage {
    Q_OBJECT
public:
    static constexpr int kPageId = 12;
    static constexpr int kTemplateId = 1005;
    static constexpr int kIdDhcp = 2103;
    static constexpr int kIdManual = 2102;
    static constexpr int kIdAddress = 2104;
    static constexpr int kIdMask = 2105;
    static constexpr int kIdRouter = 2106;
    static constexpr int kIdIpv6 = 2214;
    static constexpr int kIdDnsDhcp = 2109;
    static constexpr int kIdDnsManual = 2108;
    static constexpr int kIdDomain = 2110;
    static constexpr int kIdDns1 = 2111;
    static constexpr int kIdDns2 = 2112;
    // HTTP, HTTPS, RTSP: by the protocol's number.
    static constexpr std::array<int, 3> kIdEnable = {1092, 1093, 1094};
    static constexpr std::array<int, 3> kIdProtocolLabel = {1086, 1087, 1088};
    static constexpr std::array<int, 3> kIdPort = {1089, 1090, 1091};
    static constexpr int kIdWsdl = 1113;

    CSetupDeviceNetworkBasic(int pageId, setup::CMainDialog* owner);

    // The page's units: settings another client's change to which, beside the user's, stops a save.
    static std::vector<ShownUnit> Units();

    int LoadSetup() override;
    // The writes; false when the mask is refused or a write failed.
    bool MakeSetupQuery(QString& query) override;

private:
    void LoadInterface();
    void LoadGateway();
    void LoadDns();
    void LoadProtocols();
    void LoadWsdl();
    QString AddressText(int id) const;
    void ShowAddress(int id, const std::string& dotted);
    QString InterfaceShown() const;
    // The loaded gateway with the router shown in the first IPv4 place.
    tt__NetworkGateway Gateway() const;
    // After a save the device took without a reload: what the page shows is the base.
    void TakeShownAsLoaded();
    // What the controls show now, setting by setting; values as the controls would show what the device
    // holds in the parts given (null: not read).
    ShownValues ShownNow() const;
    static ShownValues ShownOf(const tt__NetworkInterface* nic, const tt__NetworkGateway* gateway,
                               const tt__DNSInformation* dns,
                               const std::vector<tt__NetworkProtocol>* protocols);

    std::string token_;
    // The manual DNS list as loaded, and what the two server boxes showed of it.
    std::vector<std::string> loadedDns_;
    std::array<QString, 2> dnsShownText_;
    std::array<bool, 2> dnsShowsEntry_{};
    bool dnsFromDhcp_ = false;
    // The search domains as loaded, and the domain edit's text after the load.
    std::vector<std::string> loadedDomains_;
    QString domainShown_;
    // The protocols the device reported at the last load: only those are written.
    std::array<bool, 3> reported_{};
    // What the last load read beyond what the page shows, and what it showed:
    // a save sends every loaded entry back, the shown one as the user left it.
    std::vector<tt__PrefixedIPv4Address> moreAddresses_;
    tt__NetworkGateway gateway_;
    QString routerShown_;
    // The interface's controls as the load left them: while they stand, the device's interface
    // (an address no box can show included) is not written.
    QString interfaceShown_;
    // Each of them as the load left it: a field the user left goes as the device holds it at the save.
    int dhcpShown_ = 0;
    QString addressShown_;
    QString maskShown_;
    int ipv6Shown_ = 0;
    std::array<QString, 3> portShown_;
    std::array<bool, 3> enabledShown_{};
    // Every setting the last load showed, as it showed it: the base of the units' merge.
    ShownValues loaded_;
};

}  // namespace dravent
