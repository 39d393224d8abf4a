#include "plugin/pages/setup_system_net_ddns.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/option_tables.h"

namespace setup {

namespace {

constexpr struct {
    const char* label;
    int seconds;
} kIntervals[] = {{"10 min", 600}, {"30 min", 1800}, {"1 hour", 3600}, {"6 hour", 21600}, {"24 hour", 86400}};

// The Ostrel build's template has no result static.
ui::DialogTemplate DdnsTemplate(bool ostrel) {
    using ui::Ctl;
    ui::DialogTemplate tpl{
        CSetupSystemNetDDNS::kTemplateId,
        QString(),
        0,
        0,
        {
            {CSetupSystemNetDDNS::kIdGroup, Ctl::Group,
             QStringLiteral("Internet DDNS (Dynamic Domain Name Service)")},
            {CSetupSystemNetDDNS::kIdEnable, Ctl::Check, QStringLiteral("Enable DDNS")},
            {-1, Ctl::Static, QStringLiteral("DDNS Server")},
            {CSetupSystemNetDDNS::kIdServer, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Registered host")},
            FilterEditSpec(CSetupSystemNetDDNS::kIdHost),
            {3093, Ctl::Static, QStringLiteral("User name")},
            FilterEditSpec(CSetupSystemNetDDNS::kIdUser),
            {3094, Ctl::Static, QStringLiteral("Password")},
            FilterEditSpec(CSetupSystemNetDDNS::kIdPassword, ui::kPassword),
            {3095, Ctl::Static, QStringLiteral("Confirm password")},
            FilterEditSpec(CSetupSystemNetDDNS::kIdConfirm, ui::kPassword),
            {3096, Ctl::Static, QStringLiteral("Maximum time interval")},
            {CSetupSystemNetDDNS::kIdInterval, Ctl::Combo},
            {CSetupSystemNetDDNS::kIdLocal, Ctl::Check, QStringLiteral("Register local network IP address")},
            {CSetupSystemNetDDNS::kIdResult, Ctl::Static, {}, {}, ui::kHidden},
        },
    };
    if (ostrel) tpl.controls.pop_back();
    return tpl;
}

bool OstrelDdns(const CMainDialog* owner) {
    return owner->Build() == PluginBuild::Ostrel;
}

// The Ostrel build knows no such customer.
bool IsOemCustomer(const CMainDialog* owner) {
    return !OstrelDdns(owner) && owner->Config().customer == u"TOLEK";
}

}  // namespace

CSetupSystemNetDDNS::CSetupSystemNetDDNS(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, DdnsTemplate(OstrelDdns(owner)), owner) {
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableClicked(); });
    // The server goes with the host, account and password registered there.
    KeepGroups({
        {{QStringLiteral("net_ddns")}, QStringLiteral("Enable DDNS"), {kIdEnable}},
        {{QStringLiteral("ddns_server"), QStringLiteral("ddns_host"), QStringLiteral("ddns_user"),
          QStringLiteral("ddns_pwd")},
         QStringLiteral("DDNS Server"),
         {kIdServer, kIdHost, kIdUser, kIdPassword, kIdConfirm}},
        {{QStringLiteral("ddns_interval")}, QStringLiteral("Maximum time interval"), {kIdInterval}},
        {{QStringLiteral("ddns_local")}, QStringLiteral("Register local network IP address"), {kIdLocal}},
    });
}

bool CSetupSystemNetDDNS::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* servers = Item<QComboBox>(kIdServer);
    if (IsOemCustomer(Owner())) {
        FillOptionList(servers, OemDdnsServerOptions());
        for (int id : {3093, 3094, 3095, 3096, kIdUser, kIdPassword, kIdConfirm, kIdInterval, kIdLocal})
            ShowDlgItem(id, false);
        ShowDlgItem(kIdResult, true);
    } else {
        FillOptionList(servers, DdnsServerOptions());
    }
    auto* intervals = Item<QComboBox>(kIdInterval);
    int index = 0;
    for (const auto& row : kIntervals)
        ui::InsertString(intervals, index++, QString::fromLatin1(row.label), row.seconds);
    ui::SetCurSel(servers, 0);
    ui::SetCurSel(intervals, 0);
    return true;
}

int CSetupSystemNetDDNS::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/ddns.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowCheck(kIdEnable, reply.Text("net_ddns"));
    ShowDeviceOption(Item<QComboBox>(kIdServer), reply.Text("ddns_server"));
    SetDlgItemText(kIdHost, reply.Text("ddns_host"));
    SetDlgItemText(kIdUser, reply.Text("ddns_user"));
    SetDlgItemText(kIdPassword, reply.Text("ddns_pwd"));
    SetDlgItemText(kIdConfirm, reply.Text("ddns_pwd"));
    auto* intervals = Item<QComboBox>(kIdInterval);
    const QString seconds = reply.Text("ddns_interval");
    int row = -1;
    for (int i = 0; i < intervals->count() && row < 0; ++i)
        if (QString::number(ui::GetItemData(intervals, i)) == seconds) row = i;
    ShowDeviceChoice(intervals, row, seconds);
    ShowCheck(kIdLocal, reply.Text("ddns_local"));
    if (!OstrelDdns(Owner())) SetDlgItemText(kIdResult, reply.Text("ddns_result"));
    OnEnableClicked();
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

void CSetupSystemNetDDNS::OnEnableClicked() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int id : {kIdServer, kIdHost, kIdUser, kIdPassword, kIdConfirm, kIdInterval, kIdLocal})
        EnableDlgItem(id, on);
}

bool CSetupSystemNetDDNS::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    if (GetDlgItemText(kIdPassword) != GetDlgItemText(kIdConfirm)) {
        MessageBox(QStringLiteral("Message"), OstrelDdns(Owner()) ? QStringLiteral("Error") : QString(),
                   QStringLiteral("The 'Password' and 'Confirm password' do not match. Please enter again."),
                   ui::kMbOk | ui::kMbIconError);
        return false;
    }
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

QueryPairs CSetupSystemNetDDNS::QueryValues() const {
    const auto* intervals = Item<QComboBox>(kIdInterval);
    const QString seconds = DeviceChoiceValue(
        intervals, [intervals](int row) { return QString::number(ui::GetItemData(intervals, row)); });
    return {
        {QStringLiteral("net_ddns"), CheckText(kIdEnable)},
        {QStringLiteral("ddns_server"), DeviceOptionValue(Item<QComboBox>(kIdServer))},
        {QStringLiteral("ddns_host"), GetDlgItemText(kIdHost)},
        {QStringLiteral("ddns_user"), GetDlgItemText(kIdUser)},
        {QStringLiteral("ddns_pwd"), GetDlgItemText(kIdPassword)},
        {QStringLiteral("ddns_interval"), seconds},
        {QStringLiteral("ddns_local"), CheckText(kIdLocal)},
    };
}

}  // namespace setup
