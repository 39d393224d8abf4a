/*
 * Fills one page from two requests: the first gives the addressing mode and four addresses, the
 * second the list of networks, which goes into a child panel below the address group. The panel is
 * made in OnInitDialog and used without a null check by the load and the scan, so the dialog must
 * be initialised before either runs. Address pairs come from QueryValues for both load and save,
 * and it can yield nothing, which each caller has to handle.
 */
#include "plugin/pages/setup_system_net_wireless.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/radio_pair.h"
#include "plugin/pages/wireless_list.h"

#include <array>

namespace setup {

namespace {

using ui::Ctl;

// Runs parallel to kAddressKeys and to the labels in WirelessTemplate: index i must mean the same
// address in all three, or a value lands in the wrong field.
constexpr std::array<int, 4> kWirelessAddressIds = {
    CSetupSystemNetWireless::kIdIp, CSetupSystemNetWireless::kIdMask, CSetupSystemNetWireless::kIdGateway,
    CSetupSystemNetWireless::kIdDns};
constexpr const char* kAddressKeys[] = {"wireless_ip", "wireless_mask", "wireless_gateway", "wireless_dns"};

ui::DialogTemplate WirelessTemplate() {
    std::vector<ui::ControlSpec> controls = {
        {CSetupSystemNetWireless::kIdGroup,
         Ctl::Group,
         QStringLiteral("IP Address Configuration"),
         {7, 4, 406, 92}},
        {CSetupSystemNetWireless::kIdDhcp,
         Ctl::Radio,
         QStringLiteral("Obtain IP address via DHCP"),
         {15, 16, 160, 10},
         ui::kGroup},
        {CSetupSystemNetWireless::kIdFixed,
         Ctl::Radio,
         QStringLiteral("Use the following IP address"),
         {15, 28, 160, 10}},
        {CSetupSystemNetWireless::kIdScan, Ctl::Button, QStringLiteral("SCAN"), {350, 16, 50, 14}},
    };
    const char* labels[] = {"IP address", "Subnet mask", "Default router", "DNS server"};
    // Rows start at 42, 54, 66 and 78. The last field is 11 high and ends at 89, inside the group,
    // which ends at 4 + 92 = 96.
    for (int i = 0; i < 4; ++i) {
        const int y = 42 + 12 * i;
        controls.push_back({-1, Ctl::Static, QString::fromLatin1(labels[i]), {30, y + 2, 70, 9}});
        controls.push_back({kWirelessAddressIds[i], Ctl::IpAddress, {}, {110, y, 100, 11}});
    }
    return ui::DialogTemplate{CSetupSystemNetWireless::kTemplateId, QString(), 420, 350, std::move(controls)};
}

}  // namespace

CSetupSystemNetWireless::CSetupSystemNetWireless(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, WirelessTemplate(), owner) {
    // One handler serves both radios because it reads which is checked instead of relying on which
    // was clicked.
    for (int id : {kIdFixed, kIdDhcp})
        Bind(id, ui::kClicked, [this] { EnableAddressControls(); });
    Bind(kIdScan, ui::kClicked, [this] { OnScanClicked(); });
}

bool CSetupSystemNetWireless::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    panel_ = new CWirelessPanel(this);
    panel_->Create();
    const QRect group = GetDlgItem(kIdGroup)->geometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it
    // and + 10 the gap. A group with top 8 and height 100 has bottom 107 and puts the panel at
    // 118.
    panel_->move(group.left(), group.bottom() + 1 + 10);
    panel_->show();
    return true;
}

int CSetupSystemNetWireless::LoadSetup() {
    // Cleared before any request, so a load that fails leaves an empty list rather than old rows.
    panel_->ClearRows();
    SetCgiPath(QStringLiteral("/system/wireless.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowDeviceRadioPair(*this, kIdFixed, reply.Text("wireless_dhcp"));
    for (size_t i = 0; i < kWirelessAddressIds.size(); ++i)
        ShowDeviceAddress(Item<ui::IpAddressCtrl>(kWirelessAddressIds[i]), reply.Text(kAddressKeys[i]));
    EnableAddressControls();
    if (const std::optional<QueryPairs> shown = QueryValues()) KeepLoadedPairs(reply, *shown);

    SetCgiPath(QStringLiteral("/system/wireless_setup.php"));
    SetupReply networks;
    // A failure here also returns 0, but by now the addresses are shown and the page is marked
    // loaded; just the network rows are absent.
    if (!LoadReply(networks)) return 0;
    int index = 0;
    for (const QString& entry : SplitWirelessList(networks.Text("wireless_ap_list")))
        panel_->AddNetworkRow(index++, entry);
    return 1;
}

void CSetupSystemNetWireless::EnableAddressControls() {
    // With DHCP or neither radio checked, the four fields are greyed.
    const bool fixed = GetCheckedRadioButton(kIdFixed, kIdDhcp) == kIdFixed;
    for (int id : kWirelessAddressIds)
        EnableDlgItem(id, fixed);
}

void CSetupSystemNetWireless::OnScanClicked() {
    // Empties the list at once, so no old rows stand under the popup while the load runs.
    panel_->ClearRows();
    Owner()->ShowPopupMessage(QStringLiteral("ReLoading..."), 3);
    Load();
}

std::optional<QueryPairs> CSetupSystemNetWireless::QueryValues() {
    // Read first, so an unusable address ends the call before any pair is built. Greyed fields are
    // read too, whichever radio is checked.
    const std::optional<QStringList> addresses = DeviceAddressValues(*this, kWirelessAddressIds);
    if (!addresses) return std::nullopt;
    QueryPairs pairs = {{QStringLiteral("wireless_dhcp"), DeviceRadioPairValue(*this, kIdFixed)}};
    for (size_t i = 0; i < kWirelessAddressIds.size(); ++i)
        pairs.emplace_back(QString::fromLatin1(kAddressKeys[i]), (*addresses)[static_cast<int>(i)]);
    return pairs;
}

bool CSetupSystemNetWireless::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    const std::optional<QueryPairs> pairs = QueryValues();
    // The caller's query is left untouched on both refusals.
    if (!pairs) return false;
    query = SetQuery(SentPairs(*pairs));
    return true;
}

}  // namespace setup
