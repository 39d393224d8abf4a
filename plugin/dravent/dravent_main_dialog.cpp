/*
 * Runs the setup window over one ONVIF session. LoadDeviceConfig creates, opens and checks the
 * session, BuildPageTree fills the tree, and CreatePageFor makes the page for an effective id
 * inside a tab host. Tree ids pass through EffectivePageId first, because two items lead to the
 * network page. The session belongs to this object and is released after the base class has torn
 * down the window.
 */
#include "plugin/dravent/dravent_main_dialog.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/live_wait.h"
#include "platform/ui/resources.h"
#include "plugin/dravent/audio_page.h"
#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/network_page.h"
#include "plugin/dravent/onvif_page.h"
#include "plugin/dravent/profile_page.h"
#include "plugin/dravent/ptz_page.h"
#include "plugin/dravent/user_page.h"
#include "plugin/dravent/video_page.h"

#include <QTreeWidget>

namespace dravent {

namespace {

// Tree ids; "Device" (10) and "Network" (11) both show the network page.
enum TreeId {
    kVideo = 1,
    kAudio = 8,
    kImage = 9,
    kDevice = 10,
    kNetwork = 11,
    kUser = 16,
    kProfile = 17,
    kPtz = 18
};

// One row per page: effectiveId is the key CreatePageFor searches for, while pageId is handed to
// the page's creator.
struct PageKind {
    int effectiveId;
    int pageId;
    const char* tabTitle;
    setup::PageCreator create;
};

// The page class of each tree item.
constexpr PageKind kPageKinds[] = {
    {kProfile, OnvifProfileSetup::kPageId, "Basic", &setup::MakePage<OnvifProfileSetup>},
    {kVideo, OnvifVideoSetup::kPageId, "Basic", &setup::MakePage<OnvifVideoSetup>},
    {kImage, OnvifImageSetup::kPageId, "Basic", &setup::MakePage<OnvifImageSetup>},
    {kAudio, OnvifAudioSetup::kPageId, "Basic", &setup::MakePage<OnvifAudioSetup>},
    {CSetupDeviceNetworkBasic::kPageId, CSetupDeviceNetworkBasic::kPageId, "Network",
     &setup::MakePage<CSetupDeviceNetworkBasic>},
    {kUser, OnvifUserSetup::kPageId, "Basic", &setup::MakePage<OnvifUserSetup>},
    {kPtz, OnvifPTZSetup::kPageId, "Basic", &setup::MakePage<OnvifPTZSetup>},
};

}  // namespace

DraventMainDialog::DraventMainDialog()
    : CMainDialog(WindowTemplate(kTemplateId, QStringLiteral("Reset")), {}) {
    Bind(kIdCancel, ui::kClicked, [this] { ReloadShownPage(); });
}

// The base destructor can no longer reach this class's override, so the teardown is run here,
// while the session member still exists.
DraventMainDialog::~DraventMainDialog() {
    DraventMainDialog::DestroySetupWindow();
}

bool DraventMainDialog::LoadDeviceConfig() {
    // Replaces the session of an earlier opening, so pointers obtained from Onvif() before this
    // are no longer valid.
    onvif_ = std::make_unique<COnvifManage>(kSessionSeconds);
    // Every call of the pages waits on a worker while the window paints; its close gives the call up.
    onvif_->SetExchangeWait(ui::LiveWaiter(this));
    // The converted strings below are temporaries: the pointers passed to Open are valid only
    // until that statement ends.
    const setup::DeviceConnection& c = Connection();
    // A failed Open leaves the session closed: the check below then fails and says so.
    onvif_->Open(ToAnsi(c.host).c_str(), ToAnsi(c.user).c_str(), ToAnsi(c.password).c_str(),
                 ToAnsi(c.proxyHost).c_str(), static_cast<unsigned short>(c.proxyPort),
                 ToAnsi(c.proxyUser).c_str(), ToAnsi(c.proxyPassword).c_str());
    return CheckConnection();
}

// Only the result code counts; the returned information is not used. Without a session the answer
// is false and no call is made.
bool DraventMainDialog::CheckConnection() {
    _tds__GetDeviceInformationResponse* info = nullptr;
    return onvif_ && onvif_->GetDeviceInformation(info) == 0;
}

void DraventMainDialog::BuildPageTree() {
    // Cleared first so that building the tree again does not add every item twice.
    ClearPageTree();
    QTreeWidget* tree = Tree();
    if (!tree) return;
    AddTreeItem(nullptr, QStringLiteral("Profile"), kProfile);
    QTreeWidgetItem* video = AddTreeItem(nullptr, QStringLiteral("Video"), kVideo);
    AddTreeItem(nullptr, QStringLiteral("Image"), kImage);
    QTreeWidgetItem* audio = AddTreeItem(nullptr, QStringLiteral("Audio"), kAudio);
    QTreeWidgetItem* device = AddTreeItem(nullptr, QStringLiteral("Device"), kDevice);
    AddTreeItem(device, QStringLiteral("Network"), kNetwork);
    AddTreeItem(nullptr, QStringLiteral("User"), kUser);
    AddTreeItem(nullptr, QStringLiteral("PTZ"), kPtz);
    for (QTreeWidgetItem* item : {video, audio, device})
        item->setExpanded(true);
    // Device is the page shown at the start. Its item holds id 10, which EffectivePageId turns
    // into the network page's id.
    tree->setCurrentItem(device);
    ShowPageById(ItemData(device));
}

// Ids 10 and 11 give the same result; any other id is returned unchanged and must match a table
// row to get a page.
int DraventMainDialog::EffectivePageId(int pageId) const {
    return pageId == kDevice || pageId == kNetwork ? CSetupDeviceNetworkBasic::kPageId : pageId;
}

// Wraps the page in a new tab host, which is what the caller receives, and returns nullptr for an
// id without a row. Id 8, for example, finds the audio row and yields a host with one tab titled
// Basic.
setup::CSetupInterface* DraventMainDialog::CreatePageFor(int effectiveId) {
    for (const PageKind& kind : kPageKinds) {
        if (kind.effectiveId != effectiveId) continue;
        auto* host = new COnvifTabDialog(this);
        host->Create();
        host->AddTabPage(QString::fromLatin1(kind.tabTitle), kind.create(kind.pageId, this));
        return host;
    }
    return nullptr;
}

std::vector<int> DraventMainDialog::PageIds() {
    std::vector<int> ids;
    for (const PageKind& kind : kPageKinds)
        ids.push_back(kind.effectiveId);
    return ids;
}

void DraventMainDialog::DestroySetupWindow() {
    // The base teardown goes first because pages work through the session; releasing it earlier
    // would leave them with a null Onvif().
    CMainDialog::DestroySetupWindow();
    onvif_.reset();
}

QIcon DraventMainDialog::TreeIcon() const {
    return ui::LoadIcon(QStringLiteral("dravent"), 1002);
}

void DraventMainDialog::ReloadShownPage() {
    // The current page is normally a tab host, so the page to reload is its selected tab; a page
    // that is no host is reloaded directly.
    auto* host = dynamic_cast<setup::CBaseTabDialog*>(CurrentPage());
    setup::CSetupInterface* page = host ? host->SelectedPage() : CurrentPage();
    if (!page) return;
    // After a successful read the new values are noted as the shown ones; a failed read is
    // reported instead and leaves that note alone.
    if (page->Load())
        NoteShownValues();
    else
        ShowLoadFailure(*page);
}

}  // namespace dravent
