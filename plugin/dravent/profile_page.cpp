/*
 * Shows the device's media profiles in a list and lets the user edit a local copy, which a save
 * turns into ONVIF calls. A load reads the profiles into entries_ and keeps an equal copy in
 * loaded_; the handlers for adding, deleting and choosing change entries_ alone. A save reads the
 * profiles once more and compares the three states to find the calls to send. Row n of the list
 * stands for entries_[n], so both must change together. The configuration lists have to be filled
 * before a row is selected, since the selection is shown by looking tokens up in them.
 */
#include "plugin/dravent/profile_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "plugin/dravent/add_profile_dialog.h"

#include <QComboBox>

#include <algorithm>

namespace dravent {

namespace {

using ProfilePage = OnvifProfileSetup;

// Puts the profile list on the left and seven captioned lists on the right, 30 units apart: the
// first caption is at y = 7, the seventh at 7 + 30 * 6 = 187 with its list at 197.
ui::DialogTemplate ProfileTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c = {
        {ProfilePage::kIdList, Ctl::Report, {}, {7, 7, 200, 200}},
        {ProfilePage::kIdAdd, Ctl::Button, QStringLiteral("ADD"), {7, 212, 50, 14}},
        {ProfilePage::kIdDelete, Ctl::Button, QStringLiteral("DEL"), {62, 212, 50, 14}},
    };
    const char* captions[] = {"Video Source", "Video Encoder",   "Audio Source", "Audio Encoder",
                              "PTZ",          "Video Analytics", "Metadata"};
    // The first five ids are those of kIdKind in the same order, so index i is also the
    // ProfileKind; captions must keep that order too.
    const int ids[] = {
        1114, 1115, 1116, 1117, 1118, ProfilePage::kIdVideoAnalytics, ProfilePage::kIdMetadata};
    for (int i = 0; i < 7; ++i) {
        const int y = 7 + 30 * i;
        c.push_back({-1, Ctl::Static, QString::fromLatin1(captions[i]), {215, y, 180, 8}});
        // Indexes 5 and 6, video analytics and metadata, lie past the last ProfileKind, so their
        // lists are created disabled.
        c.push_back({ids[i], Ctl::Combo, {}, {215, y + 10, 190, 100}, i >= kKindCount ? ui::kDisabled : 0u});
    }
    return ui::DialogTemplate{ProfilePage::kTemplateId, QString(), 410, 232, std::move(c)};
}

using AddCall = int (COnvifManage::*)(const char*, const char*);
using RemoveCall = int (COnvifManage::*)(const char*);

// Pairs each member function with the name shown when it fails. Adding takes the profile token and
// the configuration token; removing takes the profile token alone, as an entry holds at most one
// configuration of a kind.
struct KindCalls {
    const char* add;
    AddCall addCall;
    const char* remove;
    RemoveCall removeCall;
};

// By ProfileKind.
const KindCalls kKindCalls[kKindCount] = {
    {"AddVideoSourceConfiguration", &COnvifManage::AddVideoSourceConfiguration,
     "RemoveVideoSourceConfiguration", &COnvifManage::RemoveVideoSourceConfiguration},
    {"AddVideoEncoderConfiguration", &COnvifManage::AddVideoEncoderConfiguration,
     "RemoveVideoEncoderConfiguration", &COnvifManage::RemoveVideoEncoderConfiguration},
    {"AddAudioSourceConfiguration", &COnvifManage::AddAudioSourceConfiguration,
     "RemoveAudioSourceConfiguration", &COnvifManage::RemoveAudioSourceConfiguration},
    {"AddAudioEncoderConfiguration", &COnvifManage::AddAudioEncoderConfiguration,
     "RemoveAudioEncoderConfiguration", &COnvifManage::RemoveAudioEncoderConfiguration},
    {"AddPTZConfiguration", &COnvifManage::AddPTZConfiguration, "RemovePTZConfiguration",
     &COnvifManage::RemovePTZConfiguration},
};

template <class Configuration>
const std::string& ConfigurationToken(const std::optional<Configuration>& c) {
    // Static because the function returns a reference: a string local to the call would be gone by
    // the time the caller copied it.
    static const std::string kNone;
    return c ? c->token : kNone;
}

ProfileEntry ProfileEntryOf(const tt__Profile& p) {
    ProfileEntry e{p.Name,
                   p.token,
                   {},
                   ConfigurationToken(p.VideoAnalyticsConfiguration),
                   ConfigurationToken(p.MetadataConfiguration),
                   false};
    // The order must be that of ProfileKind, as bound is indexed by it.
    e.bound = {ConfigurationToken(p.VideoSourceConfiguration),
               ConfigurationToken(p.VideoEncoderConfiguration),
               ConfigurationToken(p.AudioSourceConfiguration),
               ConfigurationToken(p.AudioEncoderConfiguration), ConfigurationToken(p.PTZConfiguration)};
    return e;
}

// "None", then one row per configuration ("token, name, UseCount:n"), from a
// response that may be missing; none chosen.
template <class Response, class Configuration>
void FillConfigurationList(QComboBox* list, const Response* response,
                           std::vector<Configuration> Response::*configurations) {
    list->clear();
    list->addItem(QStringLiteral("None"));
    if (response)
        for (const Configuration& c : response->*configurations)
            AddTokenRow(list,
                        QStringLiteral("%1, %2, UseCount:%3")
                            .arg(FromAnsi(c.token), FromAnsi(c.Name))
                            .arg(c.UseCount),
                        c.token);
    ui::SetCurSel(list, -1);
}

// One failed call of a save: the row, the call and what the session said.
QString ProfileFailureText(const std::string& row, const char* call, int result, const char* detail) {
    // The three values go in through one arg call, so a name that contains a marker such as %2 is
    // shown as it stands and not filled in.
    return QStringLiteral("%1: %2: %3")
        .arg(FromAnsi(row), QString::fromLatin1(call), FailureSentences(result, FromAnsi(detail)));
}

}  // namespace

OnvifProfileSetup::OnvifProfileSetup(int pageId, setup::CMainDialog* owner)
    : COnvifPage(pageId, ProfileTemplate(), owner) {
    Bind(kIdAdd, ui::kClicked, [this] { OnAddProfile(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnDeleteProfile(); });
    Bind(kIdList, ui::kSelChange, [this] { OnProfileSelected(); });
    // Stops before kKindPtz: the PTZ list has no handler, so a pick there changes no entry and the
    // token loaded for that kind stays. The lambda copies kind, as the loop variable is gone when
    // it runs.
    for (int kind = 0; kind < kKindPtz; ++kind)
        Bind(kIdKind[kind], ui::kSelChange,
             [this, kind] { OnConfigurationChosen(static_cast<ProfileKind>(kind)); });
}

bool OnvifProfileSetup::OnInitDialog() {
    COnvifPage::OnInitDialog();
    auto* list = Item<ui::ReportList>(kIdList);
    // Splits the width inside the frame into two equal columns: 402 wide with a frame of 1 gives
    // (402 - 2) / 2 = 200 each.
    const int half = (list->width() - 2 * list->frameWidth()) / 2;
    list->InsertColumn(0, QStringLiteral("Name"), half);
    list->InsertColumn(1, QStringLiteral("Token"), half);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return true;
}

int OnvifProfileSetup::LoadSetup() {
    _trt__GetProfilesResponse* response = nullptr;
    // A result of 0 without a response counts as a failure too. Returning here leaves the list,
    // entries_ and loaded_ as they were.
    if (int result = Onvif().GetProfiles(response); result != 0 || !response) {
        soapMessageBox(*this, result);
        return 0;
    }
    auto* list = Item<ui::ReportList>(kIdList);
    {
        // With signals on, emptying the list could run OnProfileSelected while entries_ still
        // holds the old rows.
        const QSignalBlocker quiet(list);
        list->DeleteAllItems();
    }
    entries_.clear();
    for (const tt__Profile& profile : response->Profiles)
        AddRow(ProfileEntryOf(profile));
    // Taken once all rows are in, as the state that SaveSetup later compares entries_ with.
    loaded_ = entries_;
    FillConfigurationLists();
    if (!entries_.empty()) SelectRow(0);
    return 1;
}

// Fills the five lists from one call each. The results are not looked at: a call that leaves its
// pointer null gives a list with "None" alone, and the remaining lists are still filled.
void OnvifProfileSetup::FillConfigurationLists() {
    COnvifManage& onvif = Onvif();
    _trt__GetVideoSourceConfigurationsResponse* videoSources = nullptr;
    onvif.GetVideoSourceConfigurations(videoSources);
    FillConfigurationList(Item<QComboBox>(kIdKind[kKindVideoSource]), videoSources,
                          &_trt__GetVideoSourceConfigurationsResponse::Configurations);
    _trt__GetVideoEncoderConfigurationsResponse* videoEncoders = nullptr;
    onvif.GetVideoEncoderConfigurations(videoEncoders);
    FillConfigurationList(Item<QComboBox>(kIdKind[kKindVideoEncoder]), videoEncoders,
                          &_trt__GetVideoEncoderConfigurationsResponse::Configurations);
    _trt__GetAudioSourceConfigurationsResponse* audioSources = nullptr;
    onvif.GetAudioSourceConfigurations(audioSources);
    FillConfigurationList(Item<QComboBox>(kIdKind[kKindAudioSource]), audioSources,
                          &_trt__GetAudioSourceConfigurationsResponse::Configurations);
    _trt__GetAudioEncoderConfigurationsResponse* audioEncoders = nullptr;
    onvif.GetAudioEncoderConfigurations(audioEncoders);
    FillConfigurationList(Item<QComboBox>(kIdKind[kKindAudioEncoder]), audioEncoders,
                          &_trt__GetAudioEncoderConfigurationsResponse::Configurations);
    _tptz__GetConfigurationsResponse* ptz = nullptr;
    onvif.PTZ_GetConfigurations(ptz);
    FillConfigurationList(Item<QComboBox>(kIdKind[kKindPtz]), ptz,
                          &_tptz__GetConfigurationsResponse::PTZConfiguration);
}

// Appends to both the list and entries_, which keeps their indexes equal. Signals are blocked
// because the new row is in the list before its entry exists.
void OnvifProfileSetup::AddRow(const ProfileEntry& entry) {
    auto* list = Item<ui::ReportList>(kIdList);
    const QSignalBlocker quiet(list);
    const int row = list->InsertItem(list->GetItemCount(), FromAnsi(entry.name));
    list->SetItemText(row, 1, FromAnsi(entry.token));
    entries_.push_back(entry);
}

void OnvifProfileSetup::SelectRow(int row) {
    auto* list = Item<ui::ReportList>(kIdList);
    // Signals stay on here, so that the new selection reaches OnProfileSelected. While no row is
    // selected, that handler returns at once.
    list->clearSelection();
    list->SelectRow(row);
    list->setCurrentItem(list->topLevelItem(row));
}

int OnvifProfileSetup::SelectedRow() const {
    const std::vector<int> rows = Item<ui::ReportList>(kIdList)->GetSelectedRows();
    // A row past the end of entries_ counts as none, which keeps callers from indexing beyond the
    // vector.
    return rows.empty() || rows.front() >= static_cast<int>(entries_.size()) ? -1 : rows.front();
}

void OnvifProfileSetup::OnProfileSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The PTZ list does not follow the profile. A bound configuration the list
    // lacks shows no row; the row keeps it until the user picks one.
    for (int kind = 0; kind < kKindPtz; ++kind) {
        auto* list = Item<QComboBox>(kIdKind[kind]);
        const std::string& token = entries_[row].bound[kind];
        // Row 0 is "None", the first row FillConfigurationList adds.
        ui::SetCurSel(list, token.empty() ? 0 : FindTokenRow(list, token));
    }
}

// Changes the entry only; loaded_ keeps the old token. If VE1 was loaded, picking VE2 and then VE1
// again makes both equal, and a save sends nothing for that kind.
void OnvifProfileSetup::OnConfigurationChosen(ProfileKind kind) {
    const int row = SelectedRow();
    if (row < 0) return;
    // "None" unbinds that kind.
    entries_[row].bound[kind] = SelectedToken(Item<QComboBox>(kIdKind[kind]));
}

// Adds a local row marked as added, with nothing bound. A cancelled dialog, an empty name or a
// name already in the list changes nothing; the token is not compared.
void OnvifProfileSetup::OnAddProfile() {
    AddProfileDlg dialog(nullptr);
    if (dialog.DoModal() != ui::kIdOk || dialog.Name().isEmpty()) return;
    const std::string name = ToAnsi(dialog.Name());
    auto* list = Item<ui::ReportList>(kIdList);
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, 0) == dialog.Name()) return;
    AddRow(ProfileEntry{name, ToAnsi(dialog.Token()), {}, {}, {}, true});
    SelectRow(static_cast<int>(entries_.size()) - 1);
}

// Removes the row from entries_ but not from loaded_, and that difference is what makes SaveSetup
// delete the profile. A row added since the load was never in loaded_, so nothing is sent for it.
void OnvifProfileSetup::OnDeleteProfile() {
    const int row = SelectedRow();
    if (row < 0) return;
    auto* list = Item<ui::ReportList>(kIdList);
    entries_.erase(entries_.begin() + row);
    {
        // entries_ is already one shorter than the list here, so a selection change during the
        // removal could pick the wrong entry.
        const QSignalBlocker quiet(list);
        list->DeleteItem(row);
    }
    if (!entries_.empty()) SelectRow(0);
}

// The profile token is passed separately, since entry.token is only what the user asked for. Kinds
// left empty need no call on a new profile. A failed call is noted and the next kinds are still
// tried.
void OnvifProfileSetup::BindConfigurations(const ProfileEntry& entry, const std::string& profile,
                                           QStringList& failures) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        const std::string& token = entry.bound[kind];
        if (token.empty()) continue;
        const KindCalls& calls = kKindCalls[kind];
        if (int result = (Onvif().*calls.addCall)(profile.c_str(), token.c_str()); result != 0)
            failures << ProfileFailureText(entry.name, calls.add, result, Onvif().GetLastErrorText());
    }
}

// Say VE1 was loaded. If the entry still holds VE1, no call goes out, whatever the device has now.
// If the user chose VE2, the add call is sent with no removal before it. If the user chose "None",
// the remove call is sent as long as the device still binds some configuration of that kind, even
// one other than VE1.
void OnvifProfileSetup::RebindChanged(const ProfileEntry& entry, const ProfileEntry& loaded,
                                      const ProfileEntry& now, QStringList& failures) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        const std::string& token = entry.bound[kind];
        if (token == loaded.bound[kind]) continue;
        // Unbound meanwhile: nothing to remove.
        if (token.empty() && now.bound[kind].empty()) continue;
        const KindCalls& calls = kKindCalls[kind];
        const int result = token.empty() ? (Onvif().*calls.removeCall)(entry.token.c_str())
                                         : (Onvif().*calls.addCall)(entry.token.c_str(), token.c_str());
        if (result != 0)
            failures << ProfileFailureText(entry.name, token.empty() ? calls.remove : calls.add, result,
                                           Onvif().GetLastErrorText());
    }
}

int OnvifProfileSetup::SaveSetup() {
    // The profiles as the device has them just before the writes: what the
    // user did not change goes as another client may have left it.
    _trt__GetProfilesResponse* response = nullptr;
    // Done before any write: if it fails, the save ends with nothing sent and the user's entries
    // kept.
    if (int result = Onvif().GetProfiles(response); result != 0 || !response) {
        soapMessageBox(*this, result);
        return 0;
    }
    std::vector<ProfileEntry> onDevice;
    for (const tt__Profile& profile : response->Profiles)
        onDevice.push_back(ProfileEntryOf(profile));
    // The added flag is part of the key: a row the user added with the token of a loaded profile
    // is not taken for that profile. The result points into the vector searched, so that vector
    // must not change while it is used.
    const auto find = [](const std::vector<ProfileEntry>& entries, const std::string& token,
                         bool added) -> const ProfileEntry* {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const ProfileEntry& e) {
            return e.token == token && e.added == added;
        });
        return found != entries.end() ? &*found : nullptr;
    };
    QStringList failures;
    for (const ProfileEntry& entry : entries_) {
        if (entry.added) {
            _trt__CreateProfileResponse* created = nullptr;
            // Without a response there is no token to bind to, so a null created is a failure even
            // when the result is 0.
            if (int result = Onvif().CreateProfile(entry.name.c_str(), entry.token.c_str(), created);
                result != 0 || !created) {
                failures << ProfileFailureText(entry.name, "CreateProfile", result,
                                               Onvif().GetLastErrorText());
                continue;
            }
            // The device may give the profile a token of its own.
            BindConfigurations(entry, created->Profile.token, failures);
            continue;
        }
        const ProfileEntry* loaded = find(loaded_, entry.token, false);
        // Compares the tokens of all kinds at once, so a row the user left alone, or set back to
        // what was loaded, causes no call.
        if (loaded == nullptr || entry.bound == loaded->bound) continue;
        // Deleted meanwhile by another client: not made again for a rebinding.
        const ProfileEntry* now = find(onDevice, entry.token, false);
        if (now == nullptr) {
            failures << QStringLiteral("%1: %2").arg(
                FromAnsi(entry.name), QStringLiteral("The device no longer has this profile."));
            continue;
        }
        RebindChanged(entry, *loaded, *now, failures);
    }
    // Only the rows the user deleted, and only while the device still has them.
    for (const ProfileEntry& loaded : loaded_) {
        // With A and B loaded and only A's row deleted, A goes to DeleteProfile and B is passed
        // over. If another client has already deleted A, nothing is sent and no failure is named.
        if (find(entries_, loaded.token, false) != nullptr || find(onDevice, loaded.token, false) == nullptr)
            continue;
        if (int result = Onvif().DeleteProfile(loaded.token.c_str()); result != 0)
            failures << ProfileFailureText(loaded.name, "DeleteProfile", result, Onvif().GetLastErrorText());
    }
    ShowUpdateResult(failures.isEmpty(), failures.join(QLatin1Char('\n')));
    // Done after failures too: some calls may have gone through, so neither entries_ nor loaded_
    // need match the device any longer.
    Load();
    return 1;
}

}  // namespace dravent
