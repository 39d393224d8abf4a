// The media profile page against the simulated device: the list and the
// configuration lists, local adds, deletes and rebinds, and the calls a save
// makes: only what the user changed, onto the profiles as the device holds
// them at the save.

#include "plugin/dravent/profile_page.h"
#include "plugin/dravent/add_profile_dialog.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace profile_page_test {

using dravent::AddProfileDlg;
using dravent::OnvifProfileSetup;
using draventtest::DraventDialogTest;
using Page = OnvifProfileSetup;
using Strings = std::vector<std::string>;

// The ids come from the page's own table from kind to control id, so these tests follow the page
// when a control gets another id.
const int kVideoSourceList = Page::kIdKind[dravent::kKindVideoSource];
const int kVideoEncoderList = Page::kIdKind[dravent::kKindVideoEncoder];
const int kAudioSourceList = Page::kIdKind[dravent::kKindAudioSource];
const int kAudioEncoderList = Page::kIdKind[dravent::kKindAudioEncoder];
const int kPtzList = Page::kIdKind[dravent::kKindPtz];

class ProfilePage : public DraventDialogTest {
protected:
    // The ASSERT macros return only from this helper, so each test that needs the page wraps the
    // call in ASSERT_NO_FATAL_FAILURE to stop when the page did not open.
    void OpenProfiles(const std::vector<std::string>& options = {}) {
        ASSERT_NE(Open("", options), nullptr);
        Click("Profile");
        ASSERT_NE(Shown<OnvifProfileSetup>(), nullptr);
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    // "Name token" per row.
    QStringList ProfileRows() {
        QStringList rows;
        for (int i = 0; i < List()->GetItemCount(); ++i)
            rows << List()->GetItemText(i, 0) + " " + List()->GetItemText(i, 1);
        return rows;
    }
    // Takes the first row whose name matches; the return inside the loop skips the failure below
    // it. A name without a row is a non-fatal failure: the test goes on with whatever was selected
    // before.
    void SelectProfile(const QString& name) {
        for (int i = 0; i < List()->GetItemCount(); ++i)
            if (List()->GetItemText(i, 0) == name) {
                // Drops the former selection first, so that it cannot remain beside the new row
                // and leave two profiles selected.
                List()->clearSelection();
                return List()->SelectRow(i);
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // What lists 1114 to 1117 show for the selected profile.
    QStringList Bound() {
        return {Selected(kVideoSourceList), Selected(kVideoEncoderList), Selected(kAudioSourceList),
                Selected(kAudioEncoderList)};
    }
    // Runs the add dialog with name typed (and the token then typed over, unless null).
    void AddProfile(const QString& name, const QString* token = nullptr) {
        // The first function drives the dialog once it is up, the second opens it. The click on
        // Add comes last because the dialog is modal: the code that types into it and closes it
        // must already be in place.
        WithModal(
            [&](QWidget* modal) {
                EXPECT_EQ(modal->windowTitle(), "Add Profile");
                TypeInto(ui::FindControlAs<QLineEdit>(modal, AddProfileDlg::kIdName), name);
                auto* tokenEdit = ui::FindControlAs<QLineEdit>(modal, AddProfileDlg::kIdToken);
                // The dialog copies the name into the token field as it is typed. This has to be
                // checked before the token is typed over on the next line.
                EXPECT_EQ(tokenEdit->text(), name);
                // A null pointer keeps the token copied from the name. A pointer to an empty
                // string is different: it clears the field, which leaves the choice of a token to
                // the device.
                if (token) TypeInto(tokenEdit, *token);
                ui::FindControlAs<QAbstractButton>(modal, ui::kIdOk)->click();
            },
            [&] { ClickControl(Page::kIdAdd); });
    }
};

// The reads that fill the page again after a save, in the order the page makes them.
// AnUnchangedSaveWritesNothing compares the whole sequence, so a read added, dropped or moved in
// the page has to be changed here too.
const Strings kReload = {"GetProfiles",
                         "GetVideoSourceConfigurations",
                         "GetVideoEncoderConfigurations",
                         "GetAudioSourceConfigurations",
                         "GetAudioEncoderConfigurations",
                         "GetConfigurations"};

TEST_F(ProfilePage, ListsTheProfilesAndTheConfigurationsEachBinds) {
    ASSERT_NO_FATAL_FAILURE(OpenProfiles());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(List()->headerItem()->text(0), "Name");
    EXPECT_EQ(List()->headerItem()->text(1), "Token");
    EXPECT_EQ(ProfileRows(), QStringList({"Main prof0", "Sub prof1", "Newer codec prof2"}));
    // The first profile is selected on opening, so until a test calls SelectProfile, Bound() and
    // Pick() act on Main.
    EXPECT_EQ(List()->GetSelectedRows(), std::vector<int>{0});
    // Every list of configurations starts with None, the row for a kind the profile does not bind,
    // followed by one row of token, name and use count for each configuration.
    EXPECT_EQ(Rows(kVideoSourceList),
              QStringList({"None", "vsc0, VS0, UseCount:2", "vsc1, VS1, UseCount:0"}));
    EXPECT_EQ(Rows(kVideoEncoderList), QStringList({"None", "vec0, VE0, UseCount:1", "vec1, VE1, UseCount:1",
                                                    "vec2, VE2, UseCount:1"}));
    EXPECT_EQ(Rows(kPtzList), QStringList({"None", "ptz0, PTZ0, UseCount:1", "ptz1, PTZ1, UseCount:0"}));
    EXPECT_EQ(Bound(), QStringList({"vsc0, VS0, UseCount:2", "vec0, VE0, UseCount:1", "asc0, AS0, UseCount:1",
                                    "aec0, AE0, UseCount:1"}));
    for (int id : {Page::kIdVideoAnalytics, Page::kIdMetadata}) {
        EXPECT_FALSE(Control<QWidget>(id)->isEnabled()) << id;
        EXPECT_EQ(Rows(id), QStringList()) << id;
    }
    SelectProfile("Sub");
    EXPECT_EQ(Bound(), QStringList({"None", "vec1, VE1, UseCount:1", "None", "None"}));
    // The PTZ list does not follow the profile.
    EXPECT_EQ(Selected(kPtzList), "");
}

// The writes among the actions: every call but the reads.
Strings WritesOf(const Strings& actions) {
    Strings writes;
    // With position 0, rfind can match only at the start of the name: "GetProfiles" gives 0 and is
    // left out, "RemoveAudioSourceConfiguration" gives npos and is kept.
    for (const std::string& action : actions)
        if (action.rfind("Get", 0) != 0) writes.push_back(action);
    return writes;
}

TEST_F(ProfilePage, AnUnchangedSaveWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenProfiles());
    const std::string before = Device().Dump("profiles");
    // The mark is taken after the page has loaded, so the load's own reads are not counted as
    // calls of the save.
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    // GetProfiles is expected twice in a row: first the save's fresh read of the device, which it
    // compares with the user's edits, then the first read of the reload.
    Strings expected = {"GetProfiles"};
    expected.insert(expected.end(), kReload.begin(), kReload.end());
    EXPECT_EQ(ActionsSince(mark), expected);
    // The H.265 encoder of "Newer codec" stays bound.
    EXPECT_EQ(Device().Dump("profiles"), before);
    EXPECT_TRUE(draventtest::reports.empty());
}

// The refused list holds only None, so Main's vec0 has no row and Bound() gives an empty string
// for it. A save must not take that for None: it would then send RemoveVideoEncoderConfiguration
// and unbind an encoder the user never touched.
TEST_F(ProfilePage, ABindingTheConfigurationListLacksShowsNoRowAndStaysBound) {
    ASSERT_NO_FATAL_FAILURE(OpenProfiles({"--refuse", "GetVideoEncoderConfigurations"}));
    EXPECT_EQ(Rows(kVideoEncoderList), QStringList({"None"}));
    EXPECT_EQ(Bound(),
              QStringList({"vsc0, VS0, UseCount:2", "", "asc0, AS0, UseCount:1", "aec0, AE0, UseCount:1"}));
    // Another kind rebound: the video encoders stay as bound.
    Pick(kAudioSourceList, "None");
    const std::string before = Device().Dump("profiles.prof0");
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(WritesOf(ActionsSince(mark)), Strings{"RemoveAudioSourceConfiguration"});
    const std::string main = Device().Dump("profiles.prof0");
    EXPECT_TRUE(onvifla::Contains(main, R"("VideoEncoder": "vec0")")) << main;
    EXPECT_FALSE(onvifla::Contains(main, "AudioSource")) << main;
}

// With 256 profiles an untouched save wrote every binding again and removed every kind not bound.
TEST_F(ProfilePage, AnUntouchedSaveOfManyProfilesWritesNothing) {
    std::string profiles;
    // Builds entries such as "p0": {"Name": "P0", "VideoEncoder": "vec1"}, with a comma before
    // each one but the first. Each profile binds one kind only, so a save that wrote unchanged
    // kinds would show up as add or remove calls.
    for (int i = 0; i < 256; ++i)
        profiles += (i ? ", " : "") + std::string("\"p") + std::to_string(i) + "\": {\"Name\": \"P" +
                    std::to_string(i) + "\", \"VideoEncoder\": \"vec1\"}";
    ASSERT_NE(Open("{\"profiles\": {" + profiles + "}}"), nullptr);
    Click("Profile");
    ASSERT_EQ(List()->GetItemCount(), 256);
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(WritesOf(ActionsSince(mark)), Strings());
}

// Another client changes the profiles after the page loaded them: a profile
// added, one deleted and a binding changed meanwhile stay so, whether the
// save is untouched or carries one edit of the user's.
TEST_F(ProfilePage, WhatAnotherClientChangedMeanwhileStays) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        Strings writes;
        QString result;
    };
    const Case cases[] = {
        {"untouched", [] {}, {}, "Update Success"},
        {"one unrelated edit",
         [this] {
             SelectProfile("Main");
             Pick(kAudioSourceList, "None");
         },
         {"RemoveAudioSourceConfiguration"},
         "Update Success"},
        {"a rebinding of the profile deleted meanwhile makes nothing",
         [this] {
             // Sub is prof1, which the loop drops after this edit. The save must neither create it
             // again nor send the binding, and must report the failure, since the user's edit
             // could not be kept.
             SelectProfile("Sub");
             Pick(kVideoSourceList, "vsc1, VS1, UseCount:0");
         },
         {},
         "Update Fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs the starting profiles back: the last case selects Sub, which the rounds
        // before it dropped from the device.
        ASSERT_NO_FATAL_FAILURE(OpenProfiles());
        c.edit();
        // The edit comes before these changes, so the page saves from an outdated load. The paths
        // are dotted: one entry adds prof3 whole, the other sets only the video source of prof2.
        ASSERT_TRUE(Device().Replace(
            R"({"profiles.prof3": {"Name": "Other", "VideoEncoder": "vec1"}, "profiles.prof2.VideoSource": "vsc1"})"));
        ASSERT_TRUE(Device().Drop("profiles.prof1"));
        const size_t mark = Mark();
        EXPECT_EQ(SaveResult(), c.result);
        EXPECT_EQ(WritesOf(ActionsSince(mark)), c.writes);
        const std::string profiles = Device().Dump("profiles");
        EXPECT_TRUE(onvifla::Contains(profiles, R"("prof3": {"Name": "Other", "VideoEncoder": "vec1"})"))
            << profiles;
        EXPECT_FALSE(onvifla::Contains(profiles, "prof1")) << profiles;
        EXPECT_TRUE(onvifla::Contains(Device().Dump("profiles.prof2"), R"("VideoSource": "vsc1")"));
        // The list shows the device's profiles after the save in every case, the failed one
        // included: Sub is gone and Other is there.
        EXPECT_EQ(ProfileRows(), QStringList({"Main prof0", "Newer codec prof2", "Other prof3"}));
    }
}

TEST_F(ProfilePage, AddsDeletesAndRebindsProfilesAndANewOneKeepsTheDevicesToken) {
    ASSERT_NO_FATAL_FAILURE(OpenProfiles());
    // An empty name, and a name the list has, add nothing.
    for (const QString& name : {QString(), QStringLiteral("Main")})
        AddProfile(name);
    EXPECT_EQ(ProfileRows().size(), 3);
    // No token: the device chooses one.
    const QString noToken;
    AddProfile("Night", &noToken);
    // The row is the name, a space and an empty token, hence the trailing space.
    EXPECT_EQ(ProfileRows().back(), "Night ");
    // The new profile lands in row 3, after the three loaded ones, and is selected, so the next
    // Pick() binds the encoder to Night.
    EXPECT_EQ(List()->GetSelectedRows(), std::vector<int>{3});
    EXPECT_EQ(Bound(), QStringList({"None", "None", "None", "None"}));
    Pick(kVideoEncoderList, "vec1, VE1, UseCount:1");
    SelectProfile("Main");
    Pick(kAudioSourceList, "None");
    Pick(kVideoSourceList, "vsc1, VS1, UseCount:0");
    SelectProfile("Sub");
    ClickControl(Page::kIdDelete);
    // Sub was row 1; once it is deleted the selection goes to the first row.
    EXPECT_EQ(List()->GetSelectedRows(), std::vector<int>{0});

    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    // The calls follow the rows and not the order of the edits. Main's video source goes before
    // its audio source although it was picked second, Night is created before its encoder is
    // bound, and the deletion comes last.
    const Strings actions = ActionsSince(mark);
    // Only what changed: Main's two rebound kinds, Night made, Sub deleted.
    const Strings expected = {
        "GetProfiles",   "AddVideoSourceConfiguration",  "RemoveAudioSourceConfiguration",
        "CreateProfile", "AddVideoEncoderConfiguration", "DeleteProfile"};
    // Only the first six calls are compared, as the reads of the reload follow them. The min keeps
    // the end iterator inside the vector when fewer calls were made, so that the comparison fails
    // instead of reading past the end.
    EXPECT_EQ(Strings(actions.begin(), actions.begin() + std::min(actions.size(), expected.size())),
              expected);
    // The token profile_3 is the device's own choice. The encoder picked before the save is bound
    // to it, so the binding has to use the token from the answer to CreateProfile.
    EXPECT_EQ(Device().Dump("profiles.profile_3"),
              R"({"Name": "Night", "VideoEncoder": "vec1", "fixed": false})");
    const std::string main = Device().Dump("profiles.prof0");
    EXPECT_FALSE(onvifla::Contains(main, "AudioSource")) << main;
    EXPECT_TRUE(onvifla::Contains(main, R"("VideoSource": "vsc1")")) << main;
    EXPECT_FALSE(onvifla::Contains(Device().Dump("profiles"), "prof1"));
    EXPECT_EQ(ProfileRows(), QStringList({"Main prof0", "Newer codec prof2", "Night profile_3"}));
}

TEST_F(ProfilePage, AFailedCallGivesUpdateFailNamingEachRowAndCall) {
    ASSERT_NO_FATAL_FAILURE(
        OpenProfiles({"--refuse", "RemoveAudioSourceConfiguration", "--refuse", "CreateProfile"}));
    Pick(kAudioSourceList, "None");
    SelectProfile("Newer codec");
    // This removal is not refused. It shows that the failure on Main, an earlier row, does not
    // stop the save.
    Pick(kVideoSourceList, "None");
    AddProfile("Night");
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Fail");
    // Every other call is still made.
    EXPECT_EQ(CountSince(mark, "RemoveVideoSourceConfiguration"), 1u);
    const QStringList lines = prompts[0].content.split('\n');
    // One line for each failed call, and none for the removal on Newer codec, which succeeds. The
    // count is asserted because the loop below indexes both lines.
    ASSERT_EQ(lines.size(), 2) << prompts[0].content.toStdString();
    const char* const starts[] = {"Main: RemoveAudioSourceConfiguration: ", "Night: CreateProfile: "};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains("The device refused the request. The device answered with a fault ("))
            << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(").")) << lines[i].toStdString();
    }
}

}  // namespace profile_page_test
