/*
 * Edits a master switch and a fixed table of address-range rules, each with its own switch,
 * policy, start and end. Every row is reached by one index into the parallel id arrays, and
 * IpFilterKey turns that index into the device's key. Loading fills all rows first and then
 * derives which controls are live from the boxes. QueryValues gathers the whole table for both
 * load and save, and yields nothing at all if the addresses cannot be read.
 */
#include "plugin/pages/setup_system_sec_ip_filter.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/kept_values.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

using ui::Ctl;

ui::DialogTemplate FilterTemplate() {
    ui::DialogTemplate tpl{CSetupSystemSecIPFilter::kTemplateId};
    tpl.controls = {
        {CSetupSystemSecIPFilter::kIdEnable,
         Ctl::Check,
         QStringLiteral("Enable IP filtering"),
         {7, 7, 200, 10}},
        {-1, Ctl::Group, QStringLiteral("IP Filtering Setting"), {7, 22, 300, 130}},
        {-1, Ctl::Static, QStringLiteral("Policy"), {32, 36, 60, 8}},
        {-1, Ctl::Static, QStringLiteral("Start IP"), {100, 36, 90, 8}},
        {-1, Ctl::Static, QStringLiteral("End IP"), {200, 36, 90, 8}},
    };
    for (int i = 0; i < CSetupSystemSecIPFilter::kRules; ++i) {
        // Rows are 20 apart: row 0 starts at 48, row 4 at 128 and ends at 141. The frame ends at
        // 22 + 130 = 152, so a row 5, running from 148 to 161, would need a taller frame.
        const int y = 48 + 20 * i;
        tpl.controls.push_back({CSetupSystemSecIPFilter::kIdRule[i], Ctl::Check, {}, {15, y + 2, 12, 10}});
        tpl.controls.push_back({CSetupSystemSecIPFilter::kIdPolicy[i], Ctl::Combo, {}, {32, y, 60, 60}});
        tpl.controls.push_back({CSetupSystemSecIPFilter::kIdStart[i], Ctl::IpAddress, {}, {100, y, 90, 13}});
        tpl.controls.push_back({CSetupSystemSecIPFilter::kIdEnd[i], Ctl::IpAddress, {}, {200, y, 90, 13}});
    }
    return tpl;
}

// Rows count from 0 here but from 1 in the device's keys: index 0 asks for the key of rule 1.
QString IpFilterKey(int index, const char* suffix) {
    return FormatIPFilterKey(index + 1, suffix);
}

}  // namespace

CSetupSystemSecIPFilter::CSetupSystemSecIPFilter(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, FilterTemplate(), owner) {
    Bind(kIdEnable, ui::kClicked, [this] { EnableRules(); });
    KeepGroups({{{QStringLiteral("ipfilter_enable")}, QStringLiteral("Enable IP filtering"), {kIdEnable}}});
    for (int i = 0; i < kRules; ++i) {
        // The index is captured by value, so each handler keeps its own row after the loop has
        // ended.
        Bind(kIdRule[i], ui::kClicked, [this, i] { EnableRow(i); });
        // A rule is its switch, policy and range together: never one writer's start with another's end.
        KeepGroup({{IpFilterKey(i, "_enable"), IpFilterKey(i, "_policy"), IpFilterKey(i, "_startip"),
                    IpFilterKey(i, "_endip")},
                   QStringLiteral("IP filter rule %1").arg(i + 1)},
                  {kIdRule[i], kIdPolicy[i], kIdStart[i], kIdEnd[i]});
    }
}

bool CSetupSystemSecIPFilter::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    for (int id : kIdPolicy) {
        auto* policy = Item<QComboBox>(id);
        // The row number is the value sent for the policy, 0 for Allow and 1 for Deny, so this
        // order must stay.
        ui::InsertString(policy, 0, QStringLiteral("Allow"));
        ui::InsertString(policy, 1, QStringLiteral("Deny"));
    }
    return true;
}

int CSetupSystemSecIPFilter::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/filtering.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowCheck(kIdEnable, reply.Text("ipfilter_enable"));
    for (int i = 0; i < kRules; ++i) {
        // The reply's keys of row i.
        const auto key = [i](const char* suffix) { return IpFilterKey(i, suffix).toUtf8(); };
        // The lambda returns a temporary QByteArray, whose constData() is valid only until the end
        // of the full expression. It is therefore called afresh at each use; a stored pointer
        // would dangle.
        ShowCheck(kIdRule[i], reply.Text(key("_enable").constData()));
        const int policy = reply.Int(key("_policy").constData());
        // Only 0 and 1 have a row. Another number, say 2, becomes -1, and the device's own text is
        // handed over with it.
        ShowDeviceChoice(Item<QComboBox>(kIdPolicy[i]), policy == 0 || policy == 1 ? policy : -1,
                         DeviceText(reply, key("_policy").constData()));
        ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdStart[i]), reply.Text(key("_startip").constData()));
        ShowDeviceAddress(Item<ui::IpAddressCtrl>(kIdEnd[i]), reply.Text(key("_endip").constData()));
    }
    // Must follow the loop, because it reads the rule boxes that the loop has just set.
    EnableRules();
    // If the addresses shown cannot be read back, no pairs are kept from this load.
    if (const std::optional<QueryPairs> shown = QueryValues()) KeepLoadedPairs(reply, *shown);
    return 1;
}

// Works on two levels. With the master switch off, every rule control is greyed; with it on, each
// rule's box is live and its other three controls follow that box. So an unticked rule can still
// be ticked, but its policy and range wait until it is.
void CSetupSystemSecIPFilter::EnableRules() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int i = 0; i < kRules; ++i) {
        EnableDlgItem(kIdRule[i], on);
        if (on)
            EnableRow(i);
        else
            for (int id : {kIdPolicy[i], kIdStart[i], kIdEnd[i]})
                EnableDlgItem(id, false);
    }
}

void CSetupSystemSecIPFilter::EnableRow(int index) {
    const bool on = IsDlgButtonChecked(kIdRule[index]) == 1;
    for (int id : {kIdPolicy[index], kIdStart[index], kIdEnd[index]})
        EnableDlgItem(id, on);
}

std::optional<QueryPairs> CSetupSystemSecIPFilter::QueryValues() {
    std::array<int, 2 * kRules> addressIds{};
    for (int i = 0; i < kRules; ++i) {
        // Start and end alternate: row 2 puts its start at index 4 and its end at 5. The pairs
        // below pick the addresses by the same sums, so both places must change together.
        addressIds[2 * i] = kIdStart[i];
        addressIds[2 * i + 1] = kIdEnd[i];
    }
    // All addresses are read in one call, so one that cannot be used stops the whole table, even
    // if its rule is switched off.
    const std::optional<QStringList> addresses = DeviceAddressValues(*this, addressIds);
    if (!addresses) return std::nullopt;
    QueryPairs pairs = {{QStringLiteral("ipfilter_enable"), CheckText(kIdEnable)}};
    for (int i = 0; i < kRules; ++i) {
        pairs.emplace_back(IpFilterKey(i, "_enable"), CheckText(kIdRule[i]));
        pairs.emplace_back(
            IpFilterKey(i, "_policy"),
            DeviceChoiceValue(Item<QComboBox>(kIdPolicy[i]), [](int row) { return QString::number(row); }));
        pairs.emplace_back(IpFilterKey(i, "_startip"), (*addresses)[2 * i]);
        pairs.emplace_back(IpFilterKey(i, "_endip"), (*addresses)[2 * i + 1]);
    }
    return pairs;
}

bool CSetupSystemSecIPFilter::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    const std::optional<QueryPairs> pairs = QueryValues();
    // Nothing is sent in part: without a full set of pairs the save is refused and query stays as
    // it was.
    if (!pairs) return false;
    query = SetQuery(SentPairs(*pairs));
    return true;
}

}  // namespace setup
