/*
 * Implements three small settings tabs with two page classes: one is shared by two tabs and driven
 * by a request path and two reply keys, the other shows a switch with an address the user cannot
 * edit. A load sets the page's path, reads the reply, fills the controls and then keeps the pairs
 * as QueryValues reads them back from those controls. A save builds its query through the same
 * QueryValues, so both sides use one set of keys and one text form.
 */
#include "plugin/pages/setup_system_net_services.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using ui::Ctl;
using Named = CSetupSystemNetNamedService;

// Both tabs get the same control ids for the box and the name, so the shared class can reach its
// controls without knowing which tab it is. Only the ids and captions passed in differ.
ui::DialogTemplate NamedTemplate(int templateId, int groupId, const char* group, const char* enable) {
    return ui::DialogTemplate{
        templateId,
        QString(),
        0,
        0,
        {
            {groupId, Ctl::Group, QString::fromLatin1(group)},
            {Named::kIdEnable, Ctl::Check, QString::fromLatin1(enable)},
            {-1, Ctl::Static, QStringLiteral("Friendly name")},
            FilterEditSpec(Named::kIdName),
        },
    };
}

ui::DialogTemplate ZeroConfTemplate() {
    using Page = CSetupSystemNetZeroConf;
    return ui::DialogTemplate{
        Page::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Zeroconf")},
            {Page::kIdEnable, Ctl::Check, QStringLiteral("Enable Zeroconf")},
            {-1, Ctl::Static, QStringLiteral("IP address :")},
            {Page::kIdAddress, Ctl::Static},
        },
    };
}

}  // namespace

// Keys holds bare pointers that are read again on each load and save, so the strings must outlive
// the page; the subclasses pass string literals.
CSetupSystemNetNamedService::CSetupSystemNetNamedService(int pageId, ui::DialogTemplate dialog, Keys keys,
                                                         CMainDialog* owner)
    : CSetupInterface(pageId, std::move(dialog), owner), keys_(keys) {
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableClicked(); });
    KeepGroups({
        {{QString::fromLatin1(keys_.enable)}, QStringLiteral("Enable"), {kIdEnable}},
        {{QString::fromLatin1(keys_.name)}, QStringLiteral("Friendly name"), {kIdName}},
    });
}

bool CSetupSystemNetNamedService::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    // The Ostrel build leaves the length to the device.
    if (Owner()->Build() != PluginBuild::Ostrel) Item<CFilterEdit>(kIdName)->SetTypingLimit(kNameLimit);
    return true;
}

int CSetupSystemNetNamedService::LoadSetup() {
    SetCgiPath(QString::fromLatin1(keys_.path));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    // Reached only once a reply was read: a failed load returns 0 above and leaves the controls as
    // they were.
    MarkLoaded();
    ShowCheck(kIdEnable, reply.Text(keys_.enable));
    SetDlgItemText(kIdName, reply.Text(keys_.name));
    // The name's greyed state follows the box, which was just set from the reply, so the click
    // handler is run by hand.
    OnEnableClicked();
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

// Only state 1 enables the name; any other state greys it.
void CSetupSystemNetNamedService::OnEnableClicked() {
    EnableDlgItem(kIdName, IsDlgButtonChecked(kIdEnable) == 1);
}

QueryPairs CSetupSystemNetNamedService::QueryValues() const {
    return {
        {QString::fromLatin1(keys_.enable), CheckText(kIdEnable)},
        {QString::fromLatin1(keys_.name), GetDlgItemText(kIdName)},
    };
}

bool CSetupSystemNetNamedService::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

// The braces fill Keys by position: path, enable key, name key. Swapping the last two would still
// compile but send the box's state under the name's key.
CSetupSystemNetUPNP::CSetupSystemNetUPNP(int pageId, CMainDialog* owner)
    : CSetupSystemNetNamedService(pageId, NamedTemplate(kTemplateId, 2127, "uPnP Setting", "Enable uPnP"),
                                  {"/system/upnp.php", "net_upnp", "friendly_name"}, owner) {}

CSetupSystemNetBonjour::CSetupSystemNetBonjour(int pageId, CMainDialog* owner)
    : CSetupSystemNetNamedService(pageId,
                                  NamedTemplate(kTemplateId, 2315, "Bonjour Configuration", "Enable Bonjour"),
                                  {"/system/bonjour.php", "bonjour_enable", "bonjour_friendly_name"}, owner) {
}

CSetupSystemNetZeroConf::CSetupSystemNetZeroConf(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, ZeroConfTemplate(), owner) {
    KeepGroups({{{QStringLiteral("zeroconf_enable")}, QStringLiteral("Enable"), {kIdEnable}}});
}

int CSetupSystemNetZeroConf::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/zeroconf.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    MarkLoaded();
    ShowCheck(kIdEnable, reply.Text("zeroconf_enable"));
    SetDlgItemText(kIdAddress, reply.Text("zeroconf_ip"));
    // The address is shown but is not among these pairs, so a save never sends it.
    KeepLoadedPairs(reply, QueryValues());
    return 1;
}

QueryPairs CSetupSystemNetZeroConf::QueryValues() const {
    return {{QStringLiteral("zeroconf_enable"), CheckText(kIdEnable)}};
}

bool CSetupSystemNetZeroConf::MakeSetupQuery(QString& query) {
    if (RefusedBeforeLoad()) return false;
    query = SetQuery(SentPairs(QueryValues()));
    return true;
}

}  // namespace setup
