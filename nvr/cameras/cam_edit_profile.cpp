/*
 * Lets the user choose which sources, encoders and PTZ configuration each camera profile uses.
 * LoadSetup reads the profiles into working_, copies them to loaded_ as the base, and has FillTab
 * and ShowProfile fill the controls. Choosing another profile first stores the choices of the one
 * shown, so edits to several profiles gather in working_. SaveSetup merges the changed profiles
 * with a fresh read, writes them one after another, and loads the tab again.
 */
#include "nvr/cameras/cam_edit_profile.h"

#include <QComboBox>
#include <QPainter>

#include "nvr/cameras/cam_edit.h"
#include "nvr/cameras/camera_writes.h"
#include "nvr/controls/text_list.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

constexpr int kProfileTabListGroupString = 405;
constexpr int kProfileTabMembersGroupString = 406;
constexpr int kProfileTabNoneString = 404;
constexpr int kProfileTabUseString = 86;
constexpr int kProfileTabNumberColumn = 37;
constexpr int kProfileTabNameColumn = 87;
constexpr int kProfileTabTokenColumn = 396;
// Label and y of each member list, by ProfileMember.
constexpr std::array<int, kProfileMembers> kProfileTabMemberLabels{407, 409, 408, 410, 53};
// In member order, not from top to bottom: entry 1 sits at 360, below entry 2 at 300.
constexpr std::array<int, kProfileMembers> kProfileTabMemberLabelY{270, 360, 300, 390, 450};

std::wstring ProfileTabItemText(const CTok& entry) {
    return ToWide(entry.token + " : " + entry.name);
}

}  // namespace

CCamEditProfile::CCamEditProfile(CCamEdit& owner) : CCamEditTab(kTemplateId, owner) {}

CCamEditProfile::~CCamEditProfile() {
    // The list goes after this object's data: no selection change of its may reach the tab.
    if (auto* list = Item<CTextLV>(kProfileListId)) list->disconnect(this);
}

// A profile may go without these members. An empty token is then shown by row 0, and picking row 0
// stores a default CTok.
bool CCamEditProfile::HasNoneItem(int member) {
    return member == kAudioSource || member == kAudioEncoder || member == kPtzConfig;
}

QComboBox* CCamEditProfile::MemberList(int member) const {
    return Item<QComboBox>(kMemberListIds[member]);
}

bool CCamEditProfile::OnInitDialog() {
    auto* list = new CTextLV(this);
    list->setGeometry(20, 35, width() - 50, 160);
    AttachControl(list, kProfileListId);
    ListInsertColumns(list, {{LangString(kProfileTabNumberColumn), 80},
                             {LangString(kProfileTabNameColumn), 190},
                             {LangString(kProfileTabTokenColumn), 190}});
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnProfileChosen(); });
    // Each list is 22 high and starts 11 above its label's y, which centres it on the label: y 270
    // gives 259 to 281.
    for (int member = 0; member < kProfileMembers; ++member)
        MakePageList(*this, kMemberListIds[member], QRect(240, kProfileTabMemberLabelY[member] - 11, 260, 22),
                     {});
    // Until the first load the PTZ list offers its two plain choices.
    for (int id : {kProfileTabUseString, kProfileTabNoneString})
        InsertComboStringA(ToNarrow(LangString(id)).c_str(), MemberList(kPtzConfig), -1);
    // Row 1 is the second string inserted above, the "none" choice. FillTab later replaces both.
    ShowListRow(*this, kMemberListIds[kPtzConfig], 1);
    return false;
}

int CCamEditProfile::LoadSetup() {
    // After a failed read the tab has no data: the controls may still show old rows, but
    // OnProfileChosen ignores clicks while working_ is null.
    working_.reset();
    loaded_.reset();
    shown_ = 0;
    auto detail = std::make_unique<CProfileDetail>(*MainDialog());
    const CameraAccount& camera = Camera();
    if (!detail->Read(camera.address, camera.port, camera.user, camera.password)) return 0;
    working_ = std::move(detail);
    loaded_ = std::make_unique<CProfileDetail>(*MainDialog());
    loaded_->CopyFrom(*working_);
    FillTab();
    // FillTab selects row 0 with filling_ set, which keeps OnProfileChosen from acting, so the
    // first profile has to be shown here.
    ShowProfile(0);
    return 1;
}

void CCamEditProfile::FillTab() {
    // Clearing the list and selecting a row can signal a selection change. Without the flag,
    // OnProfileChosen would run ApplyControls while the member lists still hold the previous
    // load's items.
    filling_ = true;
    auto* list = Item<CTextLV>(kProfileListId);
    list->DeleteAllItems();
    for (int i = 0; i < working_->Count(); ++i) {
        const CTok& profile = working_->profiles[i].self;
        ListInsertRow(list, i, {std::to_wstring(i + 1), ToWide(profile.name), ToWide(profile.token)});
    }
    if (working_->Count() > 0) list->SelectRow(0);
    for (int member = 0; member < kProfileMembers; ++member) {
        QComboBox* combo = MemberList(member);
        combo->clear();
        // Rebuilt in step with the list box, so row n always stands for items_[member][n]. A
        // "none" item shifts the entries by one: with two audio sources, rows 1 and 2 are the
        // sources.
        items_[member].clear();
        if (HasNoneItem(member)) {
            InsertComboStringA(ToNarrow(LangString(kProfileTabNoneString)).c_str(), combo, -1);
            items_[member].push_back(CTok());
        }
        for (const CTok& entry : working_->lists[member]) {
            InsertComboStringA(ToNarrow(ProfileTabItemText(entry)).c_str(), combo, -1);
            items_[member].push_back(entry);
        }
    }
    filling_ = false;
}

void CCamEditProfile::ShowProfile(int index) {
    if (working_ == nullptr || index < 0 || index >= working_->Count()) return;
    for (int member = 0; member < kProfileMembers; ++member) {
        const CTok& chosen = working_->profiles[index].members[member];
        int row = -1;
        for (size_t i = 0; i < items_[member].size() && row < 0; ++i) {
            // The "none" row matches only an empty token, and the other rows only a filled one. An
            // empty token in a member without "none" therefore leaves row at -1, no selection.
            const bool none = HasNoneItem(member) && i == 0;
            if (none ? chosen.token.empty() : (!chosen.token.empty() && items_[member][i] == chosen))
                row = static_cast<int>(i);
        }
        ShowListRow(*this, kMemberListIds[member], row);
    }
}

void CCamEditProfile::OnProfileChosen() {
    if (filling_ || working_ == nullptr) return;
    const std::vector<int> rows = Item<CTextLV>(kProfileListId)->GetSelectedRows();
    if (rows.empty()) return;
    // Must run before shown_ moves: ApplyControls writes to the profile at shown_, so the old
    // profile's choices would otherwise land in the new one.
    ApplyControls();
    shown_ = rows.front();
    ShowProfile(shown_);
}

int CCamEditProfile::ApplyControls() {
    // Without data or profiles there is nothing to take over, and that counts as success.
    if (working_ == nullptr || shown_ < 0 || shown_ >= working_->Count()) return 1;
    for (int member = 0; member < kProfileMembers; ++member) {
        const int row = SelectedRow(*this, kMemberListIds[member]);
        CTok& current = working_->profiles[shown_].members[member];
        // The item that shows the member in another case leaves the recorder's spelling.
        if (row >= 0 && row < static_cast<int>(items_[member].size()) && !(items_[member][row] == current))
            current = items_[member][row];
    }
    return 1;
}

int CCamEditProfile::IsModified() {
    return working_ != nullptr && loaded_ != nullptr && !(*working_ == *loaded_) ? 1 : 0;
}

int CCamEditProfile::SaveSetup() {
    if (working_ == nullptr) return kTransportFailed;
    if (*working_ == *loaded_) return kReplyOk;
    // The user's fields go onto the profiles as the camera holds them just before the write, matched by
    // token: a name or member another client changed that the user left stays theirs.
    const CameraAccount& camera = Camera();
    CProfileDetail theirs(*MainDialog());
    if (!theirs.Read(camera.address, camera.port, camera.user, camera.password)) return kTransportFailed;
    // All merges are done before the first request, so each one is based on the same read of the
    // camera.
    std::vector<CProfile> writes;
    for (int i = 0; i < working_->Count(); ++i) {
        const CProfile& mine = working_->profiles[i];
        // The tab changes members but never adds or reorders profiles, so index i means the same
        // profile in both copies.
        if (i < loaded_->Count() && mine == loaded_->profiles[i]) continue;
        const CProfile* now = nullptr;
        for (const CProfile& profile : theirs.profiles)
            if (profile.self.token == mine.self.token) now = &profile;
        // A profile whose token the camera no longer reports has nothing to merge with and is sent
        // whole, as the user has it.
        if (now == nullptr || i >= loaded_->Count()) {
            writes.push_back(mine);
            continue;
        }
        const CProfile& base = loaded_->profiles[i];
        CProfile merged = *now;
        if (!(mine.self == base.self)) merged.self.name = mine.self.name;
        for (int m = 0; m < kProfileMembers; ++m)
            if (!(mine.members[m] == base.members[m])) merged.members[m] = mine.members[m];
        // If the camera already holds the user's values, the merge changes nothing and no request
        // is sent.
        if (!(merged == *now)) writes.push_back(merged);
    }
    for (const CProfile& profile : writes) {
        const int result = WriteProfile(*MainDialog(), camera, profile);
        // The edits stay in working_ for another save. Profiles the camera took before the failure
        // then merge to no difference and are not sent twice.
        if (result == kTransportFailed) return result;
        if (result != kReplyOk) {
            working_->CopyFrom(*loaded_);
            return result;
        }
    }
    // The base is what the camera took: read again, and shown.
    Load();
    update();
    return kReplyOk;
}

void CCamEditProfile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTabBackground(painter);
    PaintTabGroup(painter, kProfileTabListGroupString, 5, 200);
    // Holds all five member lists: the lowest, centred on 450, ends at 461.
    PaintTabGroup(painter, kProfileTabMembersGroupString, 230, 485);
    for (int member = 0; member < kProfileMembers; ++member)
        PaintTabLabel(painter, kProfileTabMemberLabels[member], kProfileTabMemberLabelY[member]);
}

}  // namespace nvr
