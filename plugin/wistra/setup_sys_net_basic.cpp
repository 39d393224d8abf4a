/*
 * Shows and saves a device's address, DNS, host name, port and bandwidth settings. LoadSetup fills
 * the controls from one reply and then runs the Apply rules, which enable fields to fit the
 * checked buttons; OnCommand runs the same rules on clicks. MakeSetupQuery joins one fragment per
 * section, and the address and limit sections can refuse bad input and stop the save. Snapshots of
 * the mask and limit controls, taken at the end of a load, let values that came from the device
 * and were not touched pass those checks.
 */
#include "plugin/wistra/setup_sys_net_basic.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/radio_pair.h"
#include "plugin/wistra/address_fields.h"

#include <QComboBox>

#include <initializer_list>
#include <utility>

namespace wistra {

namespace {

using ui::Ctl;

// ui::kGroup on the first button of each pair starts a new radio group, so that checking a DNS
// button does not clear an address button. The fixed and DHCP buttons of a pair need consecutive
// ids, fixed first, because ChoicePart addresses the second as fixed + 1.
ui::DialogTemplate NetBasicTemplate() {
    return ui::DialogTemplate{
        CSetupSysNetBasic::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("IP Address")},
            {CSetupSysNetBasic::kIdFixedAddress,
             Ctl::Radio,
             QStringLiteral("Use following IP address:"),
             {},
             ui::kGroup},
            {CSetupSysNetBasic::kIdDhcpAddress, Ctl::Radio, QStringLiteral("Obtain IP address via DHCP")},
            {-1, Ctl::Static, QStringLiteral("IP address")},
            {CSetupSysNetBasic::kIdAddress, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("Subnet mask")},
            {CSetupSysNetBasic::kIdMask, Ctl::IpAddress},
            {-1, Ctl::Static, QStringLiteral("Default router")},
            {CSetupSysNetBasic::kIdRouter, Ctl::IpAddress},
            {-1, Ctl::Group, QStringLiteral("DNS")},
            {CSetupSysNetBasic::kIdFixedDns,
             Ctl::Radio,
             QStringLiteral("Use following DNS server address:"),
             {},
             ui::kGroup},
            {CSetupSysNetBasic::kIdDhcpDns, Ctl::Radio, QStringLiteral("Obtain DNS server address via DHCP")},
            {-1, Ctl::Static, QStringLiteral("Domain name")},
            FreeTextSpec(CSetupSysNetBasic::kIdDomain),
            {-1, Ctl::Static, QStringLiteral("Primary DNS")},
            FreeTextSpec(CSetupSysNetBasic::kIdDns),
            {-1, Ctl::Static, QStringLiteral("Secondary DNS")},
            FreeTextSpec(CSetupSysNetBasic::kIdDns2),
            {-1, Ctl::Group, QStringLiteral("Host Name")},
            {CSetupSysNetBasic::kIdFixedName,
             Ctl::Radio,
             QStringLiteral("Use following Host name:"),
             {},
             ui::kGroup},
            {CSetupSysNetBasic::kIdDhcpName, Ctl::Radio, QStringLiteral("Obtain Host name via DHCP")},
            FreeTextSpec(CSetupSysNetBasic::kIdHostName),
            {-1, Ctl::Group, QStringLiteral("Services")},
            {-1, Ctl::Static, QStringLiteral("RTSP port")},
            DigitsSpec(CSetupSysNetBasic::kIdRtspPort),
            {CSetupSysNetBasic::kIdHttp, Ctl::Radio, QStringLiteral("HTTP port"), {}, ui::kGroup},
            DigitsSpec(CSetupSysNetBasic::kIdHttpPort),
            {CSetupSysNetBasic::kIdHttps, Ctl::Radio, QStringLiteral("HTTPS port")},
            DigitsSpec(CSetupSysNetBasic::kIdHttpsPort),
            {-1, Ctl::Static, QStringLiteral("PTZ port")},
            DigitsSpec(CSetupSysNetBasic::kIdPtzPort),
            {-1, Ctl::Group, QStringLiteral("Network Traffic")},
            {CSetupSysNetBasic::kIdUnlimited, Ctl::Radio, QStringLiteral("Unlimited"), {}, ui::kGroup},
            {CSetupSysNetBasic::kIdLimited, Ctl::Radio, QStringLiteral("Limited to")},
            DigitsSpec(CSetupSysNetBasic::kIdLimit),
            {CSetupSysNetBasic::kIdUnit, Ctl::Combo},
        },
    };
}

// Joins the pairs in the order given, each formatted by QueryPair; an empty list gives an empty
// text, so the result can be appended to any query.
QString Pairs(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QString text;
    for (const auto& [key, value] : pairs)
        text += setup::QueryPair(key, value);
    return text;
}

// The fragment of a 0/1 pair (fixed first, DHCP second): "&key=0" and the
// fixed values, "&key=1", or the device's unmatched value alone.
QString ChoicePart(const ui::WndBase& page, int fixed, const char* key, const QString& fixedValues) {
    // With the fixed button checked, the address section gives "&net_dhcp=0" followed by its three
    // addresses; with DHCP it gives "&net_dhcp=1" and nothing else. Callers build fixedValues in
    // either case, and it is dropped here when it does not apply.
    const QString value = setup::DeviceRadioPairValue(page, fixed);
    return setup::QueryPair(key, value) +
           (page.GetCheckedRadioButton(fixed, fixed + 1) == fixed ? fixedValues : QString());
}

}  // namespace

// The keys listed here are the ones LoadSetup reads and the Part methods write. A key added or
// renamed in one of these places has to be changed in the others as well, or its group no longer
// matches what is sent.
CSetupSysNetBasic::CSetupSysNetBasic(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, NetBasicTemplate(), owner, "network") {
    // Each DHCP switch goes with what it governs (the address with its mask and router); the web
    // port choice with both ports; the rest changes apart.
    KeepGroups({
        {{QStringLiteral("net_dhcp"), QStringLiteral("net_ip"), QStringLiteral("net_mask"),
          QStringLiteral("net_gate")},
         QStringLiteral("IP Address"),
         {kIdFixedAddress, kIdDhcpAddress, kIdAddress, kIdMask, kIdRouter}},
        {{QStringLiteral("DNS_FromDHCP"), QStringLiteral("net_domain"), QStringLiteral("net_dns"),
          QStringLiteral("net_dns2")},
         QStringLiteral("DNS"),
         {kIdFixedDns, kIdDhcpDns, kIdDomain, kIdDns, kIdDns2}},
        {{QStringLiteral("Name_FromDHCP"), QStringLiteral("net_name")},
         QStringLiteral("Host Name"),
         {kIdFixedName, kIdDhcpName, kIdHostName}},
        {{QStringLiteral("rtsp_port")}, QStringLiteral("RTSP port"), {kIdRtspPort}},
        {{QStringLiteral("httphttps"), QStringLiteral("http_port"), QStringLiteral("https_port")},
         QStringLiteral("HTTP port / HTTPS port"),
         {kIdHttp, kIdHttps, kIdHttpPort, kIdHttpsPort}},
        {{QStringLiteral("ptz_port")}, QStringLiteral("PTZ port"), {kIdPtzPort}},
        {{QStringLiteral("net_limit")},
         QStringLiteral("Network Traffic"),
         {kIdUnlimited, kIdLimited, kIdLimit, kIdUnit}},
    });
}

bool CSetupSysNetBasic::OnInitDialog() {
    CWistraPage::OnInitDialog();
    auto* units = Item<QComboBox>(kIdUnit);
    // The order of these two entries is fixed: ShowLimit and LimitPart work with the list index
    // through kUnitMbit and kUnitKbit, not with the text.
    ui::AddString(units, QStringLiteral("MBit/s"));
    ui::AddString(units, QStringLiteral("KBit/s"));
    // ShowLimit does not set the unit for an unlimited device, so this selection is what the user
    // finds when turning a limit on for the first time.
    ui::SetCurSel(units, kUnitMbit);
    return true;
}

// Each rule reads the buttons' current state, not the clicked id, which is why LoadSetup can call
// the same rules without a click. The base class gets every command afterwards, including those
// handled here.
bool CSetupSysNetBasic::OnCommand(int id, int code) {
    if (code == ui::kClicked) {
        if (id == kIdFixedAddress || id == kIdDhcpAddress) ApplyAddressRule();
        if (id == kIdFixedDns || id == kIdDhcpDns) ApplyDnsRule();
        if (id == kIdFixedName || id == kIdDhcpName) ApplyHostNameRule();
        if (id == kIdUnlimited || id == kIdLimited) ApplyTrafficRule();
    }
    return CWistraPage::OnCommand(id, code);
}

// Values are shown first, the rules run next and the snapshots come last. A failed read returns 0
// before any control is changed, so the page and its snapshots still belong to the previous load.
int CSetupSysNetBasic::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    setup::ShowDeviceRadioPair(*this, kIdFixedAddress, NumberText(reply, "net_dhcp"));
    ShowDottedAddress(*this, kIdAddress, reply.Text("net_ip"));
    ShowDottedAddress(*this, kIdMask, reply.Text("net_mask"));
    ShowDottedAddress(*this, kIdRouter, reply.Text("net_gate"));
    setup::ShowDeviceRadioPair(*this, kIdFixedDns, NumberText(reply, "DNS_FromDHCP"));
    SetDlgItemText(kIdDomain, reply.Text("net_domain"));
    SetDlgItemText(kIdDns, reply.Text("net_dns"));
    SetDlgItemText(kIdDns2, reply.Text("net_dns2"));
    setup::ShowDeviceRadioPair(*this, kIdFixedName, NumberText(reply, "Name_FromDHCP"));
    SetDlgItemText(kIdHostName, reply.Text("net_name"));
    ShowPorts(reply);
    ShowLimit(reply);
    // Must come before the DNS and host name rules, because it overwrites both of those choices
    // and the state of their fields.
    ApplyAddressRule();
    // The address rule moves both choices to DHCP; the device's own choices
    // are shown again so that an untouched save sends them back.
    if (GetCheckedRadioButton(kIdFixedAddress, kIdDhcpAddress) == kIdDhcpAddress) {
        setup::ShowDeviceRadioPair(*this, kIdFixedDns, NumberText(reply, "DNS_FromDHCP"));
        setup::ShowDeviceRadioPair(*this, kIdFixedName, NumberText(reply, "Name_FromDHCP"));
    }
    // The address rule has disabled the DNS and name boxes under DHCP. A device that takes its
    // address from DHCP but has fixed DNS servers gets its DNS boxes enabled again by this call,
    // now that its own choice is back.
    ApplyDnsRule();
    ApplyHostNameRule();
    ApplyTrafficRule();
    // Both snapshots wait until the controls hold their loaded state. Taken earlier, they would
    // differ from an untouched page and subject the device's own values to the input checks.
    loadedMask_ = MaskState();
    loadedLimit_ = LimitState();
    return 1;
}

// The address choice is part of the state, so switching from DHCP to a fixed address counts as a
// change even if the mask digits stay the same, and the mask is then checked.
QString CSetupSysNetBasic::MaskState() const {
    return QString::number(GetCheckedRadioButton(kIdFixedAddress, kIdDhcpAddress)) + u' ' +
           DottedAddressValue(*this, kIdMask);
}

// A limit of 512 KBit/s gives "1 1 512": limited, second unit, number. Including the unit matters
// because 512 is allowed in KBit/s but not in MBit/s, so changing the unit alone must bring the
// check back.
QString CSetupSysNetBasic::LimitState() const {
    return QString::number(IsDlgButtonChecked(kIdLimited)) + u' ' +
           QString::number(ui::GetCurSel(Item<QComboBox>(kIdUnit))) + u' ' + GetDlgItemText(kIdLimit);
}

// Uses the presence of a key to tell whether the device has the setting. Where it is absent, the
// control shows a stand-by value and is disabled, so the user sees something sensible but cannot
// edit it.
void CSetupSysNetBasic::ShowPorts(const setup::SetupReply& reply) {
    SetDlgItemText(kIdRtspPort, reply.Text("rtsp_port"));
    SetDlgItemText(kIdHttpPort, reply.Text("http_port"));
    SetDlgItemText(kIdHttpsPort, reply.Text("https_port"));
    // Presence is tested separately from the text, so a port the device reports as empty is shown
    // empty and stays editable instead of turning into 7000.
    const bool ptz = reply.Has("ptz_port");
    SetDlgItemText(kIdPtzPort, ptz ? reply.Text("ptz_port") : QStringLiteral("7000"));
    EnableDlgItem(kIdPtzPort, ptz);
    const bool choice = reply.Has("httphttps");
    EnableDlgItem(kIdHttps, choice);
    EnableDlgItem(kIdHttpsPort, choice);
    // Without the choice the page settles on HTTP and shows 443, the standard HTTPS port. It
    // returns here so that the missing key is not interpreted below.
    if (!choice) {
        SetDlgItemText(kIdHttpsPort, QStringLiteral("443"));
        CheckRadioButton(kIdHttp, kIdHttps, kIdHttp);
        return;
    }
    // 1 is "HTTP port", 0 "HTTPS port": the values the save writes.
    const int n = reply.Int("httphttps");
    // Any number other than 0 or 1 checks neither button. The device's text is passed along so
    // that PortsPart can send it back through DeviceRadioValue.
    setup::ShowDeviceRadio(*this, kIdHttp, kIdHttps,
                           n == 1   ? kIdHttp
                           : n == 0 ? kIdHttps
                                    : 0,
                           reply.Text("httphttps"));
}

// The device holds the limit in KBit/s, and zero or less is shown as unlimited. 2048 appears as 2
// MBit/s, while 1536 stays 1536 KBit/s because it is no whole number of MBit/s.
void CSetupSysNetBasic::ShowLimit(const setup::SetupReply& reply) {
    const int kbits = reply.Int("net_limit");
    if (kbits <= 0) {
        SetDlgItemText(kIdLimit, QString());
        CheckRadioButton(kIdUnlimited, kIdLimited, kIdUnlimited);
        return;
    }
    CheckRadioButton(kIdUnlimited, kIdLimited, kIdLimited);
    // Only exact multiples of 1024 change to the larger unit. LimitPart multiplies by 1024 again,
    // so a rounded number would send back a different limit than the one loaded.
    const bool wholeMbits = kbits >= 1024 && kbits % 1024 == 0;
    SetDlgItemText(kIdLimit, QString::number(wholeMbits ? kbits / 1024 : kbits));
    ui::SetCurSel(Item<QComboBox>(kIdUnit), wholeMbits ? kUnitMbit : kUnitKbit);
}

// A fixed address rules out DHCP for the DNS servers and the host name, so both are set to fixed
// and their DHCP buttons disabled. A DHCP address moves both to DHCP but leaves all buttons
// usable, so the user can still pick fixed values for either one.
void CSetupSysNetBasic::ApplyAddressRule() {
    const int checked = GetCheckedRadioButton(kIdFixedAddress, kIdDhcpAddress);
    // Neither button is checked when the device sent a value the page does not know. The other
    // controls are then left alone, so no choice is made on the user's behalf.
    if (!checked) return;
    const bool fixed = checked == kIdFixedAddress;
    EnableDlgItem(kIdDhcpDns, !fixed);
    EnableDlgItem(kIdDhcpName, !fixed);
    CheckRadioButton(kIdFixedDns, kIdDhcpDns, fixed ? kIdFixedDns : kIdDhcpDns);
    CheckRadioButton(kIdFixedName, kIdDhcpName, fixed ? kIdFixedName : kIdDhcpName);
    for (int id : {kIdDomain, kIdDns, kIdDns2, kIdHostName, kIdAddress, kIdMask, kIdRouter})
        EnableDlgItem(id, fixed);
}

// Leaves the boxes as they are while neither button is checked. Their text is kept when they are
// disabled, so going to DHCP and back loses nothing that was typed.
void CSetupSysNetBasic::ApplyDnsRule() {
    const int checked = GetCheckedRadioButton(kIdFixedDns, kIdDhcpDns);
    if (!checked) return;
    for (int id : {kIdDomain, kIdDns, kIdDns2})
        EnableDlgItem(id, checked != kIdDhcpDns);
}

// The same rule for the single host name box: no checked button means no change.
void CSetupSysNetBasic::ApplyHostNameRule() {
    const int checked = GetCheckedRadioButton(kIdFixedName, kIdDhcpName);
    if (checked) EnableDlgItem(kIdHostName, checked != kIdDhcpName);
}

// Tests "Unlimited" instead of "Limited", so the number and unit stay usable as long as neither
// button is checked.
void CSetupSysNetBasic::ApplyTrafficRule() {
    const bool limited = IsDlgButtonChecked(kIdUnlimited) != 1;
    EnableDlgItem(kIdLimit, limited);
    EnableDlgItem(kIdUnit, limited);
}

// The two parts that can refuse run before anything is joined, and the first refusal stops the
// rest, so the user gets one message box at a time. query is assigned after both have passed and
// is otherwise untouched.
bool CSetupSysNetBasic::MakeSetupQuery(QString& query) {
    const std::optional<QString> address = AddressPart();
    if (!address) return false;
    const std::optional<QString> limit = LimitPart();
    if (!limit) return false;
    query = AccountSetQuery({}) + *address + DnsPart() + HostNamePart() + PortsPart() + *limit;
    return true;
}

std::optional<QString> CSetupSysNetBasic::AddressPart() {
    // The device's own mask, untouched, goes back as it holds it.
    if (GetCheckedRadioButton(kIdFixedAddress, kIdDhcpAddress) == kIdFixedAddress &&
        MaskState() != loadedMask_ && !IsContiguousMask(AddressOf(*this, kIdMask))) {
        MessageBox(QStringLiteral("Error"), QStringLiteral("Invalid subnet mask"), QString(),
                   ui::kMbOk | ui::kMbIconWarning);
        return std::nullopt;
    }
    return ChoicePart(*this, kIdFixedAddress, "net_dhcp",
                      Pairs({{"net_ip", DottedAddressValue(*this, kIdAddress)},
                             {"net_mask", DottedAddressValue(*this, kIdMask)},
                             {"net_gate", DottedAddressValue(*this, kIdRouter)}}));
}

QString CSetupSysNetBasic::DnsPart() const {
    return ChoicePart(*this, kIdFixedDns, "DNS_FromDHCP",
                      Pairs({{"net_domain", GetDlgItemText(kIdDomain)},
                             {"net_dns", GetDlgItemText(kIdDns)},
                             {"net_dns2", GetDlgItemText(kIdDns2)}}));
}

QString CSetupSysNetBasic::HostNamePart() const {
    return ChoicePart(*this, kIdFixedName, "Name_FromDHCP",
                      setup::QueryPair("net_name", GetDlgItemText(kIdHostName)));
}

// The ports are sent whichever web button is checked, including the text of disabled boxes. The
// button maps to 1 for HTTP and 0 for HTTPS, the reverse of the order on the page, and has to
// agree with the reading in ShowPorts.
QString CSetupSysNetBasic::PortsPart() const {
    const QString httpOrHttps = setup::DeviceRadioValue(*this, kIdHttp, kIdHttps, [](int id) {
        return id == kIdHttp ? QStringLiteral("1") : QStringLiteral("0");
    });
    return Pairs({{"rtsp_port", GetDlgItemText(kIdRtspPort)},
                  {"http_port", GetDlgItemText(kIdHttpPort)},
                  {"https_port", GetDlgItemText(kIdHttpsPort)},
                  {"ptz_port", GetDlgItemText(kIdPtzPort)},
                  {"httphttps", httpOrHttps}});
}

std::optional<QString> CSetupSysNetBasic::LimitPart() {
    // Whatever number is still in the disabled box is ignored here, so a leftover invalid entry
    // cannot block the save.
    if (IsDlgButtonChecked(kIdLimited) != 1) return QStringLiteral("&net_limit=0");
    // toInt gives 0 for an empty box, for other text and for a number too large for an int. As 0
    // lies below both lower bounds, such input ends up in the range message unless it is what the
    // load put there.
    const int number = GetDlgItemText(kIdLimit).toInt();
    const bool mbits = ui::GetCurSel(Item<QComboBox>(kIdUnit)) == kUnitMbit;
    // Both ranges end at the same rate, as 100 MBit/s times 1024 is 102400 KBit/s. A loaded limit
    // of 5 KBit/s lies below the minimum of 10, yet goes back as 5 if nothing was changed.
    const int low = mbits ? 1 : 10, high = mbits ? 100 : 102400;
    // The device's own limit, untouched, goes back as it holds it (kept_values.h).
    if ((number < low || number > high) && LimitState() != loadedLimit_) {
        MessageBox(QStringLiteral("Error"),
                   QStringLiteral("Invalid Network Limit number.\nEnter a value between %1 and %2")
                       .arg(low)
                       .arg(high),
                   QString(), ui::kMbOk | ui::kMbIconWarning);
        return std::nullopt;
    }
    // The query carries KBit/s, so 2 with the MBit/s unit is sent as 2048, while 1536 with KBit/s
    // goes out as it is.
    return setup::QueryPair("net_limit", mbits ? number * 1024 : number);
}

}  // namespace wistra
