/*
 * Runs the setup window for these devices: it reads the device's configuration, builds the page
 * tree from it and creates the page for each tree entry. LoadDeviceConfig has to store the
 * configuration before BuildPageTree runs, because the model and option tests read the stored
 * copy. Every way of closing the window handled here ends the live session and workers first and
 * only then lets the base class go on.
 */
#include "plugin/wistra/wistra_main_dialog.h"

#include "platform/ui/resources.h"
#include "plugin/framework/base_tab_dialog.h"
#include "plugin/framework/config_text.h"
#include "plugin/wistra/wistra_page.h"
#include "plugin/wistra/wistra_pages.h"

#include <QTreeWidget>

namespace wistra {

namespace {

ui::DialogTemplate MainTemplate() {
    ui::DialogTemplate tpl =
        setup::CMainDialog::WindowTemplate(CMainDialog::kTemplateId, QStringLiteral("Cancel"));
    tpl.caption = QStringLiteral("Dialog");
    return tpl;
}

}  // namespace

CMainDialog::CMainDialog() : setup::CMainDialog(MainTemplate(), {}) {
    // "Apply All" stays hidden and does nothing in this build.
    Bind(kIdApplyAll, ui::kClicked, [] {});
}

// The base class destructor can no longer reach this class's override, so the live session and
// workers are ended here while this part of the object still exists.
CMainDialog::~CMainDialog() {
    CMainDialog::DestroySetupWindow();
}

bool CMainDialog::OptionsContain(const QString& word) const {
    // Case counts: an option written "ptz" does not bring up the "PTZ" page.
    return Config().options.contains(word, Qt::CaseSensitive);
}

bool CMainDialog::ModelIs(const QString& model) const {
    return Config().model == model;
}

// OnOK, OnCancel and the close message end the session too, and the destructor comes here again,
// so EndLiveSessionAndWorkers must stand being called more than once.
void CMainDialog::DestroySetupWindow() {
    // Pages with a live picture or pool jobs go after their session and workers.
    EndLiveSessionAndWorkers();
    setup::CMainDialog::DestroySetupWindow();
}

void CMainDialog::OnOK() {
    EndLiveSessionAndWorkers();
    setup::CMainDialog::OnOK();
}

void CMainDialog::OnCancel() {
    EndLiveSessionAndWorkers();
    setup::CMainDialog::OnCancel();
}

std::intptr_t CMainDialog::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kCloseMessage) EndLiveSessionAndWorkers();
    return setup::CMainDialog::OnMessage(msg, wParam, lParam);
}

// Without a readable configuration it returns false before the connection or the stored
// configuration is changed. A failed MAC request is no failure: the MAC address just stays empty.
bool CMainDialog::LoadDeviceConfig() {
    const std::optional<setup::ConfigText> text = ReadConfigText();
    if (!text) return false;
    setup::DeviceConfig config;
    setup::ReadIdentity(*text, config);
    // The encoders name their own address net_ip; their MAC address comes from loadmac.
    config.ipv4 = text->Value("net_ip");
    // Cleared first, so that only the loadmac answer below can fill it. That answer loses its
    // first five characters and all colons: "abcdeA1:B2:C3" would become "A1B2C3".
    config.mac.clear();
    config.input = text->Value("input");

    setup::DeviceConnection& c = Connection();
    // A host that resolves to something other than the address the device reports for itself
    // counts as being behind NAT.
    c.nat = setup::ResolvedHost(c.host) != config.ipv4 ? 1 : 0;
    c.httpPort = c.activePort;
    c.httpsPort = 443;
    c.rtspPort = c.secondPort;

    // Only the device's own answer is its MAC address, not an error page.
    if (SendRequest(QStringLiteral("/admin/loadmac.cgi"), std::nullopt, kRequestTimeoutMs) &&
        LastReplyWhole() && Client().GetStatusCode() == 200)
        config.mac = QString::fromWCharArray(ReplyText()).mid(5).remove(u':');
    StoreConfig(std::move(config));
    return true;
}

// Audio and PTZ depend on the option words and Live View on the exact model name; the other
// entries are there for each device.
void CMainDialog::BuildPageTree() {
    ClearPageTree();
    QTreeWidget* tree = Tree();
    if (!tree) return;
    QTreeWidgetItem* video = AddTreeItem(nullptr, QStringLiteral("Video"), treeid::kVideo);
    if (OptionsContain(QStringLiteral("AUD"))) AddTreeItem(nullptr, QStringLiteral("Audio"), treeid::kAudio);
    if (ModelIs(QStringLiteral("eSorn4CH")))
        AddTreeItem(nullptr, QStringLiteral("Live View"), treeid::kLiveView);
    AddTreeItem(nullptr, QStringLiteral("Alarm"), treeid::kAlarm);
    if (OptionsContain(QStringLiteral("PTZ"))) AddTreeItem(nullptr, QStringLiteral("PTZ"), treeid::kPtz);
    QTreeWidgetItem* system = AddTreeItem(nullptr, QStringLiteral("System"), treeid::kSystem);
    AddTreeItem(system, QStringLiteral("Date & Time"), treeid::kDateTime);
    AddTreeItem(system, QStringLiteral("Network"), treeid::kNetwork);
    AddTreeItem(system, QStringLiteral("Maintenance"), treeid::kMaintenance);
    video->setExpanded(true);
    system->setExpanded(true);
    tree->setCurrentItem(video);
    // The video page is opened by the id kept in its tree item, so the window starts with a page
    // in view.
    ShowPageById(ItemData(video));
}

// "System" has no page of its own and opens Date & Time; "Network" opens its tab group. Other ids
// pass through unchanged.
int CMainDialog::EffectivePageId(int pageId) const {
    if (pageId == treeid::kSystem) return treeid::kDateTime;
    if (pageId == treeid::kNetwork) return treeid::kNetworkGroup;
    return pageId;
}

// In a row without group the first tab that applies becomes the page, so the table's order decides
// between variants. In a group row each tab that applies is added: with two of three applying, the
// group gets two tabs.
setup::CSetupInterface* CMainDialog::CreatePageFor(int effectiveId) {
    for (const WistraPageRow& row : WistraPages()) {
        if (row.factoryId != effectiveId) continue;
        if (!row.group) {
            for (const WistraTab& tab : row.tabs)
                if (TabApplies(tab, *this)) return MakeWistraPage(tab, *this);
            return nullptr;
        }
        auto* group = new setup::CBaseTabDialog(0, kTabGroupTemplateId, this);
        group->Create();
        for (const WistraTab& tab : row.tabs)
            if (TabApplies(tab, *this))
                group->AddTabPage(QString::fromLatin1(tab.caption), MakeWistraPage(tab, *this));
        if (group->TabCount() > 0) return group;
        // An empty group is not handed to the caller, so it has to be freed here.
        delete group;
        return nullptr;
    }
    return nullptr;
}

std::optional<int> CMainDialog::SaveShortcut(const setup::CSetupInterface&, const QString& query) const {
    // Nothing to save: nothing is sent and nothing shown.
    if (query.isEmpty()) return 0;
    // No value means no shortcut, and the save takes its normal course; the 0 above is a finished
    // result.
    return std::nullopt;
}

void CMainDialog::RunSaveFollowUp(setup::CSetupInterface& page, QString&, const setup::SetupReply&) {
    // The clock shows the device's new time.
    if (page.PageId() == treeid::kDateTime) page.Load();
}

bool CMainDialog::BodyAccepted(const setup::SetupReply& reply) const {
    // Only exactly "s" counts as accepted; any other text in "res" is a refusal.
    return reply.Text("res") == u"s";
}

QIcon CMainDialog::TreeIcon() const {
    return ui::LoadIcon(QStringLiteral("wistra"), 1002);
}

std::pair<QString, int> CMainDialog::PopupPicture() const {
    return {QStringLiteral("wistra"), 1003};
}

}  // namespace wistra
