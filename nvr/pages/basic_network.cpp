/*
 * Builds two network address pages from tables of DhcpGroup, so the class itself holds no
 * page-specific layout. The constructor takes the table and the read code; OnInitDialog makes the
 * controls, LoadSetup fills them from the values read, and ApplyControls stages the edits.
 * Painting, change units and setting texts walk the same groups_. The click handlers refer into
 * groups_, so it has to stay as constructed once the controls exist.
 */
#include "nvr/pages/basic_network.h"

#include <QPainter>

#include "nvr/controls/edit2.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kNetAddressGroupString = 160;
constexpr int kNetDnsGroupString = 164;
constexpr int kNetByDhcpString = 376;
constexpr int kNetFixedAddressString = 377;
constexpr int kNetDnsByDhcpString = 378;
constexpr int kNetFixedDnsString = 379;

QRect NetAddressPlace(int x, int y) {
    return TemplateRect(x, y, 100, 12);
}

// Labels and addresses pair up by index: string 161 names net_ip, 162 net_mask, 163 net_gateway.
// SettingText relies on that order. The frame and label positions (20, 220, 120) are painter
// coordinates while the controls are placed through TemplateRect, so moving a field means changing
// both.
std::vector<DhcpGroup> InternetGroups() {
    return {
        {"net_dhcp",
         1013,
         1014,
         TemplateRect(34, 38, 138, 10),
         TemplateRect(34, 56, 142, 10),
         kNetByDhcpString,
         kNetFixedAddressString,
         {{1022, "net_ip", NetAddressPlace(154, 74)},
          {1023, "net_mask", NetAddressPlace(154, 90)},
          {1025, "net_gateway", NetAddressPlace(154, 106)}},
         kNetAddressGroupString,
         20,
         220,
         {161, 162, 163},
         120},
        {"dns_dhcp",
         1015,
         1016,
         TemplateRect(34, 192, 141, 10),
         TemplateRect(34, 210, 148, 10),
         kNetDnsByDhcpString,
         kNetFixedDnsString,
         {{1033, "net_dns", NetAddressPlace(154, 227)}, {1036, "net_dns2", NetAddressPlace(154, 243)}},
         kNetDnsGroupString,
         270,
         440,
         {165, 166},
         370},
    };
}

// The row with the null key comes last and has no label, which keeps the two labels aligned with
// the two addresses in use. Placed earlier, it would shift the pairing by index.
std::vector<DhcpGroup> IntranetGroups() {
    return {
        {"net_dhcp",
         1017,
         1018,
         TemplateRect(34, 38, 138, 10),
         TemplateRect(34, 56, 142, 10),
         kNetByDhcpString,
         kNetFixedAddressString,
         {{1027, "net_ip", NetAddressPlace(154, 74)},
          {1029, "net_mask", NetAddressPlace(154, 90)},
          {1031, nullptr, NetAddressPlace(154, 106)}},
         kNetAddressGroupString,
         20,
         190,
         {161, 162},
         120},
    };
}

}  // namespace

CBasicAddressPage::CBasicAddressPage(int templateId, int readCode, std::vector<DhcpGroup> groups)
    : CSubSetup(PageTemplate(templateId)), readCode_(readCode), groups_(std::move(groups)) {
    SetWriteCode(readCode + kWriteCodeOffset);
    SetReplyCheck(0);
}

// Creates a control even for an address with a null key, but hides it; the other methods test the
// key before touching such a field.
bool CBasicAddressPage::OnInitDialog() {
    for (const DhcpGroup& group : groups_) {
        MakePageRadioPair(*this, group.dhcpRadio, group.dhcpPlace, group.dhcpCaption, group.fixedRadio,
                          group.fixedPlace, group.fixedCaption);
        for (const AddressField& field : group.addresses)
            MakePageAddress(*this, field.id, field.place)->setVisible(field.key != nullptr);
        // The captured group is the element inside groups_, not a loop copy, so it is still valid
        // when the click comes, provided the vector is not resized or reassigned.
        Bind(group.dhcpRadio, ui::kClicked, [this, &group] { ShowDhcp(group, true); });
        Bind(group.fixedRadio, ui::kClicked, [this, &group] { ShowDhcp(group, false); });
    }
    return false;
}

// Serves both the load and the clicks. It disables the addresses without clearing them, so
// switching to DHCP and back keeps what was typed.
void CBasicAddressPage::ShowDhcp(const DhcpGroup& group, bool dhcp) {
    CheckDlgButton(group.dhcpRadio, dhcp ? 1 : 0);
    CheckDlgButton(group.fixedRadio, dhcp ? 0 : 1);
    for (const AddressField& field : group.addresses)
        if (field.key != nullptr) EnableDlgItem(field.id, !dhcp);
}

int CBasicAddressPage::LoadSetup() {
    // A failed read returns before any control is touched, so the page keeps what it showed.
    if (!ReadSetup(readCode_)) return 0;
    for (const DhcpGroup& group : groups_) {
        ShowDhcp(group, IsOnValue(GetValue(std::string(group.dhcpKey))));
        for (const AddressField& field : group.addresses)
            if (field.key != nullptr) LoadAddress(*this, field.id, field.key);
    }
    return 1;
}

int CBasicAddressPage::ApplyControls() {
    for (const DhcpGroup& group : groups_) {
        const bool dhcp = IsDlgButtonChecked(group.dhcpRadio) != 0;
        // Left as loaded, the recorder's own spelling of the mode goes back.
        if (dhcp != IsOnValue(GetValue(std::string(group.dhcpKey))))
            SetValue(std::string(group.dhcpKey), std::string(dhcp ? "1" : "0"));
        // Skips this group alone: with net_dhcp on and dns_dhcp fixed, net_ip, net_mask and
        // net_gateway are left out but net_dns and net_dns2 are still applied.
        if (dhcp) continue;
        for (const AddressField& field : group.addresses)
            if (field.key != nullptr) ApplyAddress(*this, field.id, field.key);
    }
    return 1;
}

// Tells the caller where to reconnect after a write. It compares the page's values with the loaded
// ones, not the text in the controls, so edits count once ApplyControls has staged them. If net_ip
// was loaded as the address in Host() and now holds another, host receives the new one and port
// the current port.
bool CBasicAddressPage::MovesRecorder(std::string& host, int& port) const {
    if (MainDialog() == nullptr) return false;
    // The address the window speaks to, changed: the recorder answers at the new one.
    for (const DhcpGroup& group : groups_)
        for (const AddressField& field : group.addresses) {
            if (field.key == nullptr || !ValueChanged(field.key)) continue;
            // The comparison is by exact text, so a host spelled differently from the loaded
            // address does not match.
            if (GetLoadedValue(field.key) != MainDialog()->Host()) continue;
            host = GetValue(std::string(field.key));
            port = MainDialog()->Port();
            // An emptied address yields false although host and port have been overwritten by
            // then; callers should go by the result before using them.
            return !host.empty();
        }
    return false;
}

void CBasicAddressPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    for (const DhcpGroup& group : groups_) {
        PaintPageGroup(painter, rect(), LangString(group.frameCaption), group.frameTop, group.frameBottom);
        std::vector<std::wstring> labels;
        for (int id : group.labels)
            labels.push_back(LangString(id));
        // The rows begin at labelTop, with 27 as the row step, and should stay level with the
        // address controls made in OnInitDialog.
        DrawTextRows(nullptr, 1, painter, labels.data(), static_cast<int>(labels.size()), group.labelTop, 140,
                     27, kLabelColor, Qt::AlignRight);
    }
}

CBasicNetwork::CBasicNetwork() : CBasicAddressPage(kTemplateId, kReadCode, InternetGroups()) {}

CBasicIntranet::CBasicIntranet() : CBasicAddressPage(kTemplateId, kReadCode, IntranetGroups()) {}

std::vector<UnitDecl> CBasicAddressPage::Units() const {
    // A DHCP switch with the addresses it governs (an address with its mask and router).
    std::vector<UnitDecl> units;
    for (const DhcpGroup& group : groups_) {
        // The DHCP key serves both as the unit's name and as its first member. The second Internet
        // group gives "dns_dhcp" with dns_dhcp, net_dns and net_dns2.
        UnitDecl unit{group.dhcpKey, {group.dhcpKey}};
        for (const AddressField& field : group.addresses)
            if (field.key != nullptr) unit.keys.emplace_back(field.key);
        units.push_back(std::move(unit));
    }
    return units;
}

std::wstring CBasicAddressPage::SettingText(const std::string& key, const std::string& value) const {
    // By the captions the page shows: the DHCP choice, an address by its label.
    for (const DhcpGroup& group : groups_) {
        if (key == group.dhcpKey) return LangString(value == "1" ? group.dhcpCaption : group.fixedCaption);
        // Bounded by both lists because the Intranet group has three addresses but two labels.
        for (size_t n = 0; n < group.addresses.size() && n < group.labels.size(); ++n)
            if (group.addresses[n].key != nullptr && key == group.addresses[n].key)
                return LangString(group.labels[n]) + L" " + ToWide(value);
    }
    // Keys that belong to no group get the base class's text.
    return CSubSetup::SettingText(key, value);
}

}  // namespace nvr
