#pragma once
// The "Basic" tab of "Profile": the device's media profiles as a local list
// in which the user adds and deletes profiles and binds, per profile, a video
// source, video encoder, audio source and audio encoder configuration ("None"
// unbinds). Nothing reaches the device until Save, which sends only what the
// user changed onto the profiles as the device holds them then: it creates
// the rows the user added, deletes those the user deleted and rebinds the
// kinds the user changed; a profile another client added or deleted meanwhile
// stays so. Every call that failed is named.

#include "plugin/dravent/onvif_page.h"

#include <array>
#include <string>
#include <vector>

namespace dravent {

// The kinds of configuration a profile binds, in the order a save sends them.
enum ProfileKind {
    kKindVideoSource,
    kKindVideoEncoder,
    kKindAudioSource,
    kKindAudioEncoder,
    kKindPtz,
    kKindCount
};

// One row of the profile list: the profile and the tokens of what it binds
// (empty: nothing of that kind).
struct ProfileEntry {
    std::string name;
    std::string token;
    std::array<std::string, kKindCount> bound;
    std::string videoAnalytics;
    std::string metadata;
    bool added = false;  // by the user, since the load
};

class OnvifProfileSetup : public COnvifPage {
    Q_OBJECT
public:
    static constexpr int kPageId = 17;
    static constexpr int kTemplateId = 1012;
    static constexpr int kIdList = 1101;
    // By ProfileKind.
    static constexpr std::array<int, kKindCount> kIdKind = {1114, 1115, 1116, 1117, 1118};
    static constexpr int kIdVideoAnalytics = 1119;
    static constexpr int kIdMetadata = 1120;
    static constexpr int kIdAdd = 1094;
    static constexpr int kIdDelete = 1095;

    OnvifProfileSetup(int pageId, setup::CMainDialog* owner);

    int LoadSetup() override;
    // Makes the device's profiles those of the list; 1, without a host report.
    int SaveSetup() override;
    int HideSetup() override { return 1; }

    void OnAddProfile();
    void OnDeleteProfile();
    void OnProfileSelected();

protected:
    bool OnInitDialog() override;

private:
    void AddRow(const ProfileEntry& entry);
    void SelectRow(int row);
    int SelectedRow() const;
    // The user chose a configuration of kind for the selected profile.
    void OnConfigurationChosen(ProfileKind kind);
    void FillConfigurationLists();
    // The calls that bind a new profile's configurations; failures are added.
    void BindConfigurations(const ProfileEntry& entry, const std::string& profile, QStringList& failures);
    // The calls for the kinds the user rebound since the load (loaded) on
    // the profile as the device has it now (a kind it no longer binds is not
    // removed); failures are added.
    void RebindChanged(const ProfileEntry& entry, const ProfileEntry& loaded, const ProfileEntry& now,
                       QStringList& failures);

    std::vector<ProfileEntry> entries_;
    // The rows as the last load made them.
    std::vector<ProfileEntry> loaded_;
};

}  // namespace dravent
