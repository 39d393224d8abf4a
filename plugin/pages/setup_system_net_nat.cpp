#include "plugin/pages/setup_system_net_nat.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"

namespace setup {

namespace {

using ui::Ctl;

ui::DialogTemplate NatTemplate() {
    return ui::DialogTemplate{
        CSetupSystemNetNAT::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("NAT Traversal")},
            {CSetupSystemNetNAT::kIdEnable, Ctl::Check, QStringLiteral("Enable NAT traversal")},
            {CSetupSystemNetNAT::kIdManual, Ctl::Radio, QStringLiteral("Manual setting")},
            {CSetupSystemNetNAT::kIdAutomatic, Ctl::Radio, QStringLiteral("Automatic setting")},
            {-1, Ctl::Static, QStringLiteral("External port")},
            NumEditSpec(CSetupSystemNetNAT::kIdPort, 1024, 65535, ui::kNumber),
            {-1, Ctl::Static, QStringLiteral("[1024 ...65535]")},
            {CSetupSystemNetNAT::kIdUrl, Ctl::Static, QStringLiteral("URL :"), {}, ui::kHidden},
        },
    };
}

const char* RejectionText(int res) {
    switch (res) {
        case 459:
            return "Port already in used.";
        case 500:
            return "NAT traversal fail.";
        case 501:
            return "UPnP is not enabled.";
        default:
            return nullptr;
    }
}

}  // namespace

CSetupSystemNetNAT::CSetupSystemNetNAT(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, NatTemplate(), owner) {
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableClicked(); });
    for (int id : {kIdManual, kIdAutomatic})
        Bind(id, ui::kClicked, [this, id] { OnModeClicked(id); });
    // The mode with the external port it governs.
    KeepGroups({
        {{QStringLiteral("enable_nat")}, QStringLiteral("Enable NAT traversal"), {kIdEnable}},
        {{QStringLiteral("nat_auto"), QStringLiteral("nat_port")},
         QStringLiteral("External port"),
         {kIdManual, kIdAutomatic, kIdPort}},
    });
}

int CSetupSystemNetNAT::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/nat.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowCheck(kIdEnable, reply.Text("enable_nat"));
    const int mode = reply.Int("nat_auto");
    ShowDeviceRadio(*this, kIdManual, kIdAutomatic, mode == 0 || mode == 1 ? kIdManual + mode : 0,
                    reply.Text("nat_auto"));
    SetDlgItemText(kIdPort, reply.Text("nat_port"));
    const QString address = reply.Text("nat_address");
    if (!address.isEmpty()) SetDlgItemText(kIdUrl, QStringLiteral("URL : %1").arg(address));
    ShowDlgItem(kIdUrl, !address.isEmpty());
    OnEnableClicked();
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

void CSetupSystemNetNAT::OnEnableClicked() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int id : {kIdManual, kIdAutomatic, kIdPort})
        EnableDlgItem(id, on);
    OnModeClicked(GetCheckedRadioButton(kIdManual, kIdAutomatic));
}

void CSetupSystemNetNAT::OnModeClicked(int id) {
    if (IsDlgButtonChecked(kIdEnable) == 1) EnableDlgItem(kIdPort, id != kIdAutomatic);
}

QueryPairs CSetupSystemNetNAT::QueryValues() const {
    return {
        {QStringLiteral("enable_nat"), CheckText(kIdEnable)},
        {QStringLiteral("nat_auto"),
         DeviceRadioValue(*this, kIdManual, kIdAutomatic,
                          [](int id) { return QString::number(id - kIdManual); })},
        {QStringLiteral("nat_port"), NumberEditText(kIdPort)},
    };
}

bool CSetupSystemNetNAT::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    const QueryPairs pairs = QueryValues();
    for (const auto& [key, value] : pairs)
        if (key == u"nat_port" && !PortAccepted(key, value, kIdPort, QStringLiteral("external port")))
            return false;
    query = SetQuery(SentPairs(pairs));
    return true;
}

void CSetupSystemNetNAT::OnSaveFailed(int res) {
    if (const char* text = RejectionText(res))
        MessageBox(QStringLiteral("Message"), QString::fromLatin1(text), QString(),
                   ui::kMbOk | ui::kMbIconError);
}

}  // namespace setup
