/*
 * Shows the device's dynamic DNS settings and turns the edited page back into a set query. Two
 * constant tables feed the combo boxes, and the server table is also used to translate between
 * combo rows and the service names the device exchanges, so load and save both rely on its order.
 * Filling the lists has to come before loading, because loading selects rows in them. Saving first
 * compares the password with its confirmation and builds the query after that check has passed.
 */
#include "plugin/wistra/setup_sys_net_ddns.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/number_lists.h"

#include <QComboBox>
#include <QLineEdit>

#include <iterator>

namespace wistra {

namespace {

using ui::Ctl;

// The server list: the maker's own service first, then a public one; the
// rows show host names of ours standing in for the services' own.
constexpr struct {
    // Text of the combo row; it is shown to the user and does not go into the query.
    const char* host;
    // Name the device uses for the service: matched against the reply on load and sent as
    // "service-type" on save.
    const char* serviceType;
} kDdnsServices[] = {{"ddns.zazavu.net", "zazavu"}, {"dyndns.example.org", "dyndns"}};

// The label is what the user sees; the seconds travel as the row's item data, so "1 Hour" stands
// for a max_interval of 3600.
constexpr struct {
    const char* label;
    int seconds;
} kDdnsIntervals[] = {
    {"10 Min", 600}, {"30 Min", 1800}, {"1 Hour", 3600}, {"6 Hours", 21600}, {"24 Hours", 86400},
};

// Both combos start empty here and get their rows in OnInitDialog. Controls with id -1 are
// captions and frames that the page's code does not address.
ui::DialogTemplate DdnsTemplate() {
    return ui::DialogTemplate{
        CSetupSysNetDDNS::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Internet Dynamic DNS")},
            {CSetupSysNetDDNS::kIdEnable, Ctl::Check, QStringLiteral("Enable")},
            {-1, Ctl::Static, QStringLiteral("DDNS server")},
            {CSetupSysNetDDNS::kIdServer, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Registered host")},
            FreeTextSpec(CSetupSysNetDDNS::kIdHost),
            {-1, Ctl::Static, QStringLiteral("Username")},
            FreeTextSpec(CSetupSysNetDDNS::kIdUser),
            {-1, Ctl::Static, QStringLiteral("Password")},
            FreeTextSpec(CSetupSysNetDDNS::kIdPassword, ui::kPassword),
            {-1, Ctl::Static, QStringLiteral("Confirm password")},
            FreeTextSpec(CSetupSysNetDDNS::kIdConfirm, ui::kPassword),
            {-1, Ctl::Static, QStringLiteral("Maximum time interval")},
            {CSetupSysNetDDNS::kIdInterval, Ctl::Combo},
            {CSetupSysNetDDNS::kIdLocal, Ctl::Check, QStringLiteral("Register local network IP address")},
        },
    };
}

}  // namespace

CSetupSysNetDDNS::CSetupSysNetDDNS(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, DdnsTemplate(), owner, "ddns") {
    // A click re-applies the rule at once; LoadSetup calls it as well for the state the device
    // reports.
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    // The server goes with the host, account and password registered there.
    KeepGroups({
        {{QStringLiteral("DDNS_enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{QStringLiteral("service-type"), QStringLiteral("host"), QStringLiteral("user"),
          QStringLiteral("pwd")},
         QStringLiteral("DDNS server"),
         {kIdServer, kIdHost, kIdUser, kIdPassword, kIdConfirm}},
        {{QStringLiteral("max_interval")}, QStringLiteral("Maximum time interval"), {kIdInterval}},
        {{QStringLiteral("local")}, QStringLiteral("Register local network IP address"), {kIdLocal}},
    });
}

// The base class runs first, then the lists are filled. Both boxes start on their first row until
// LoadSetup shows the device's own values.
bool CSetupSysNetDDNS::OnInitDialog() {
    CWistraPage::OnInitDialog();
    auto* servers = Item<QComboBox>(kIdServer);
    // Rows are added in table order, so row n stands for kDdnsServices[n]; LoadSetup and
    // MakeSetupQuery both count on that.
    for (const auto& service : kDdnsServices)
        ui::AddString(servers, QString::fromLatin1(service.host));
    auto* intervals = Item<QComboBox>(kIdInterval);
    for (const auto& interval : kDdnsIntervals)
        ui::AddString(intervals, QString::fromLatin1(interval.label), interval.seconds);
    ui::SetCurSel(servers, 0);
    ui::SetCurSel(intervals, 0);
    // The watch must be on before LoadSetup writes the password, since MakeSetupQuery later asks
    // whether the box still shows what the program put there.
    if (auto* password = Item<QLineEdit>(kIdPassword)) ui::WatchProgramText(password);
    return true;
}

// Returns 0 without touching the controls when the page cannot be loaded, and 1 once they show the
// reply.
int CSetupSysNetDDNS::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowCheck(kIdEnable, reply.Text("DDNS_enable"));
    // The reply's key is spelled so. A service the list does not have shows
    // none and goes back as the device named it; none named is the public one.
    const QString service = reply.Text("sevice-type");
    // "zazavu" ends as row 0 and "dyndns" as row 1. An empty name matches no table entry and keeps
    // row 1, while an unlisted name keeps -1.
    int row = service.isEmpty() ? 1 : -1;
    for (int n = 0; n < static_cast<int>(std::size(kDdnsServices)); ++n)
        if (service == QLatin1String(kDdnsServices[n].serviceType)) row = n;
    setup::ShowDeviceChoice(Item<QComboBox>(kIdServer), row, service);
    SetDlgItemText(kIdHost, reply.Text("host"));
    SetDlgItemText(kIdUser, reply.Text("user"));
    // The confirmation box is not filled along with it, because MakeSetupQuery takes any text
    // there as a sign that the user is changing the password.
    SetDlgItemText(kIdPassword, reply.Text("pwd"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdInterval), NumberText(reply, "max_interval"));
    ShowCheck(kIdLocal, reply.Text("local"));
    // Has to follow ShowCheck for the "Enable" box, whose state it reads.
    ApplyEnableRule();
    return 1;
}

// Only the value 1 counts as checked; any other state of the box disables the seven controls.
void CSetupSysNetDDNS::ApplyEnableRule() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int id : {kIdServer, kIdHost, kIdUser, kIdPassword, kIdConfirm, kIdInterval, kIdLocal})
        EnableDlgItem(id, on);
}

bool CSetupSysNetDDNS::MakeSetupQuery(QString& query) {
    const QString password = GetDlgItemText(kIdPassword);
    // The device's password, untouched, goes back without a confirmation; one the
    // user left other than the page showed it (or a confirmation typed) must match.
    // A password typed and taken back to the shown one is untouched.
    const auto* typed = Item<QLineEdit>(kIdPassword);
    // With "abc" loaded and nothing touched, edited is false and the save goes on with an empty
    // confirmation. Changing it to "abd" makes edited true, and the save is then refused until the
    // confirmation also reads "abd".
    const bool edited = (typed && !ui::ShowsProgramText(typed)) || !GetDlgItemText(kIdConfirm).isEmpty();
    if (edited && password != GetDlgItemText(kIdConfirm)) {
        MessageBox(
            QStringLiteral("Warning"),
            QStringLiteral(
                "The password and the confirmation password do not match.\nPlease type the same password."),
            QString(), ui::kMbOk | ui::kMbIconWarning);
        return false;
    }
    // The query is assigned only past the password check, so a refused save leaves the caller's
    // string as it was. The fields are read whether or not "Enable" is checked.
    query = setup::SetQuery({
        {QStringLiteral("DDNS_enable"), CheckText(kIdEnable)},
        {QStringLiteral("service-type"), setup::DeviceChoiceValue(Item<QComboBox>(kIdServer),
                                                                  [](int row) {
                                                                      // The row indexes the table directly, so the combo
                                                                      // must not hold rows of its own beyond those of
                                                                      // kDdnsServices. The key sent is "service-type",
                                                                      // unlike the spelling read from the reply.
                                                                      return QString::fromLatin1(
                                                                          kDdnsServices[row].serviceType);
                                                                  })},
        {QStringLiteral("host"), GetDlgItemText(kIdHost)},
        {QStringLiteral("user"), GetDlgItemText(kIdUser)},
        {QStringLiteral("pwd"), password},
        {QStringLiteral("max_interval"), setup::DeviceNumberValue(Item<QComboBox>(kIdInterval))},
        {QStringLiteral("local"), CheckText(kIdLocal)},
    });
    return true;
}

}  // namespace wistra
