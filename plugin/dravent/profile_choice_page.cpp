/*
 * Keeps a page tied to the media profile picked in its list. Showing a profile, on load, on a new
 * pick or after a conflict, goes through a fresh read of the profiles matched by token, so the
 * page does not rely on an earlier response. The derived page decides which profiles qualify and
 * fills the controls.
 */
#include "plugin/dravent/profile_choice_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"

#include <QComboBox>

namespace dravent {

CProfileChoicePage::CProfileChoicePage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner)
    : COnvifPage(pageId, std::move(tpl), owner) {
    Bind(kIdProfile, ui::kSelChange, [this] { OnProfileChanged(); });
}

int CProfileChoicePage::LoadSetup() {
    // Read again: what the page shows is the device's, marked nowhere.
    ClearMarks();
    // Comes before the read, so a load that fails leaves no values of the previous profile behind.
    Forget();
    _trt__GetProfilesResponse* response = nullptr;
    Onvif().GetProfiles(response);
    if (!response) {
        ShowNoProfile();
        return 0;
    }
    auto* list = Item<QComboBox>(kIdProfile);
    // Taken before clear(), which drops the rows and their tokens.
    const std::string chosen = SelectedToken(list);
    list->clear();
    for (const tt__Profile& profile : response->Profiles)
        if (HasPart(profile)) AddTokenRow(list, FromAnsi(profile.Name), profile.token);
    if (list->count() == 0) {
        ShowNoProfile();
        return 0;
    }
    // If the earlier choice has vanished, FindTokenRow gives -1 and the first row is selected
    // instead.
    const int row = chosen.empty() ? -1 : FindTokenRow(list, chosen);
    ui::SetCurSel(list, row < 0 ? 0 : row);
    if (!ShowChosenProfile()) ShowNoProfile();
    return 1;
}

bool CProfileChoicePage::OnInitDialog() {
    COnvifPage::OnInitDialog();
    DeclareReadingSelector(Item<QComboBox>(kIdProfile));
    return true;
}

std::optional<tt__Profile> CProfileChoicePage::ReadChosenProfile(int* result) {
    const std::string token = SelectedToken(Item<QComboBox>(kIdProfile));
    _trt__GetProfilesResponse* response = nullptr;
    const int read = Onvif().GetProfiles(response);
    if (read != 0 || !response) {
        // A call that returns 0 without a response is still a failure and is passed on as
        // kOnvifBadReply. When the profile is gone or lacks the part, result is left untouched, so
        // a caller should set it beforehand to tell the cases apart.
        if (result) *result = read != 0 ? read : static_cast<int>(kOnvifBadReply);
        return std::nullopt;
    }
    for (const tt__Profile& profile : response->Profiles)
        if (profile.token == token) {
            if (!HasPart(profile)) return std::nullopt;
            return profile;
        }
    return std::nullopt;
}

bool CProfileChoicePage::ShowChosenProfile() {
    const std::optional<tt__Profile> profile = ReadChosenProfile();
    // The snapshot is renewed only after the page was filled; after a failure the old one still
    // matches the controls, so the user's edits can still be recognised.
    if (!profile || !ShowProfile(*profile)) return false;
    NoteLoadedControls();
    return true;
}

void CProfileChoicePage::OnProfileChanged() {
    auto* list = Item<QComboBox>(kIdProfile);
    if (list->currentIndex() < 0) return;
    if (!ShowChosenProfile()) {
        // The controls still show the previous profile, so the list has to go back to it;
        // otherwise a save would read the newly picked token.
        TakeBackPick(list);
        return;
    }
    // Another entry shown: nothing of the last save's conflict is on the page.
    ClearMarks();
    NoteShownEntry(list);
}

int CProfileChoicePage::FinishSave(bool success) {
    ShowUpdateResult(success);
    // A reload that fails leaves the controls, the user's changes among them, as they were.
    if (Load()) NoteReloaded();
    // The qualified call bypasses a derived SaveSetup and runs the base one, which calls the
    // page's MakeSetupQuery and then reports to the host. It comes after the reload.
    return success ? COnvifPage::SaveSetup() : 0;
}

int CProfileChoicePage::RefuseUnread(int result) {
    NoteStoppedBeforeWrite();
    // Given up by the user: the window says the save was not made.
    if (result == kOnvifAborted) return 0;
    ShowUpdateResult(false, QStringLiteral("The settings could not be read just before the save, so nothing "
                                           "was written; your changes stay on the page. ") +
                                FailureSentences(result, FromAnsi(Onvif().GetLastErrorText())));
    return 0;
}

}  // namespace dravent
