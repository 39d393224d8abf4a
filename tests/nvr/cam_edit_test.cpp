// The camera edit window against the simulated recorder's camera: which tab
// reads when, the leave and close questions, Apply with its answers, and the
// Profile and Network tabs' writes, each checked by the exact requests.

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "nvr/core/setup_protocol.h"
#include "nvr/core/sub_setup.h"
#include "platform/ui/live_wait.h"
#include "tests/nvr/cam_edit_fixture.h"
#include "tests/ui/fit_checks.h"
#include "tests/ui/wait_sign_check.h"

namespace cam_edit_test {

using namespace nvrtest;

constexpr int kProfileTab = kCamEditProfileTab;
constexpr int kVideoTab = kCamEditVideoTab;
constexpr int kNetworkTab = kCamEditNetworkTab;

// The camera every case starts from: two profiles, the second naming a video
// source no list has and no audio or PTZ members; a source whose name holds ":".
FakeCamera StandardCamera() {
    FakeCamera camera;
    camera.videoSources = {TokenEntry("VS1", "Lens"), TokenEntry("VS2", "Wide:Angle")};
    camera.audioSources = {TokenEntry("AS1", "Mic")};
    camera.videoEncoders = {TokenEntry("VE1", "Main"), TokenEntry("VE2", "Sub")};
    camera.audioEncoders = {TokenEntry("AE1", "G711")};
    camera.ptz = {TokenEntry("PTZ1", "Head")};
    camera.profiles = {ProfileEntry("P1", "First", "VS1", "AS1", "VE1", "AE1", "PTZ1"),
                       ProfileEntry("P2", "Second", "VS9", "", "VE2", "", "")};
    camera.network = {{"network_token", "eth0"},
                      {"network_dhcp", "0"},
                      {"network_ip", "127.0.0.21"},
                      {"network_mask", "255.0.0.0"},
                      {"network_gateway", "127.0.0.1"}};
    return camera;
}

const std::string kCameraQuery = "cam_address=127.0.0.21&cam_port=80&cam_user=cam&cam_password=pw";

std::string ProfileBody(const std::string& members) {
    return "setup_code=2010209&" + kCameraQuery + "&" + members;
}

struct CamEditHostCall {
    int code;
    std::string user, password, credential;
};
std::vector<CamEditHostCall>& CamEditHostCalls() {
    static std::vector<CamEditHostCall> calls;
    return calls;
}
int RecordCamEditHostCall(int code, std::intptr_t v1, std::intptr_t v2, std::intptr_t v3, int, int) {
    const auto text = [](std::intptr_t v) { return std::string(reinterpret_cast<const char*>(v)); };
    CamEditHostCalls().push_back({code, text(v1), text(v2), text(v3)});
    return 1;
}

class CamEditTest : public CamEditFixture {
protected:
    void SetUp() override {
        CamEditFixture::SetUp();
        CamEditHostCalls().clear();
    }
    void Start(const FakeCamera& camera = StandardCamera()) { StartOn(recorder, camera); }
    void StartOn(NvrRecorder& device, const FakeCamera& camera = StandardCamera()) {
        CamEditFixture::StartOn(device, camera);
    }
    std::vector<std::string> Requests() const { return RequestsOf(recorder); }
    std::vector<std::string> ProfileWrites() const { return ProfileWritesOf(recorder); }
    static std::vector<std::string> ProfileWritesOf(const NvrRecorder& device) {
        return WritesOf(device, nvr::kProfilesCode + 1000000);
    }
    static void ChooseProfile(QWidget* page, int row) {
        auto* list = FindCtrl<QTreeWidget>(page, 1065);
        ASSERT_NE(list, nullptr);
        list->setCurrentItem(list->topLevelItem(row));
    }
};

TEST_F(CamEditTest, OpeningReadsTheProfileTabOnlyAndShowsEachMemberByItsItem) {
    Start();
    QStringList shown;
    const int result = Run([&](QWidget* window) {
        QWidget* page = Shown(window);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(TabSelected(window, kProfileTab));
        EXPECT_EQ(ListRows(page, 1066), (QStringList{"VS1 : Lens", "VS2 : Wide:Angle"}));
        EXPECT_EQ(ListRows(page, 1068), (QStringList{Text(404), "AS1 : Mic"}));
        EXPECT_EQ(ListRows(page, 1070), (QStringList{Text(404), "PTZ1 : Head"}));
        for (int id : {1066, 1067, 1068, 1069, 1070})
            shown << ListChoice(page, id);
        ChooseProfile(page, 1);
        for (int id : {1066, 1067, 1068, 1069, 1070})
            shown << ListChoice(page, id);
        ClickClose(window);  // nothing changed: no question
    });
    EXPECT_EQ(result, ui::kIdCancel);
    EXPECT_EQ(shown, (QStringList{"VS1 : Lens", "VE1 : Main", "AS1 : Mic", "AE1 : G711", "PTZ1 : Head",
                                  // an unlisted video source shows no item; empty members the "none" item
                                  "", "VE2 : Sub", Text(404), Text(404), Text(404)}));
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GET 1010209 127.0.0.21"}));
    EXPECT_EQ(recorder.Requests()[0].requestLine,
              "GET /setup.php?setup_code=1010209&" + kCameraQuery + " HTTP/1.0");
    EXPECT_EQ(changed, 0);
}

// Profile edits and what Apply sends.
TEST_F(CamEditTest, ApplySendsEachChangedProfileOnce) {
    struct Case {
        const char* name;
        std::function<void(QWidget* page)> script;
        std::vector<std::string> writes;
        int changedFlag;
    } cases[] = {
        {"nothing changed", [](QWidget*) {}, {}, 0},
        {"two profiles, one request each",
         [](QWidget* page) {
             Pick(page, 1067, 1);  // P1: encoder VE2
             ChooseProfile(page, 1);
             Pick(page, 1066, 1);  // P2: the source whose name holds ":"
         },
         {ProfileBody("profile_token=P1&profile_name=First&profile_videosource_token=VS1"
                      "&profile_videoencoder_token=VE2&profile_audiosource_token=AS1"
                      "&profile_audioencoder_token=AE1&profile_ptz_token=PTZ1"),
          ProfileBody("profile_token=P2&profile_name=Second&profile_videosource_token=VS2"
                      "&profile_videoencoder_token=VE2&profile_audiosource_token="
                      "&profile_audioencoder_token=&profile_ptz_token=")},
         1},
        {"an unlisted member goes back as loaded",
         [](QWidget* page) {
             ChooseProfile(page, 1);
             Pick(page, 1069, 1);
         },
         {ProfileBody("profile_token=P2&profile_name=Second&profile_videosource_token=VS9"
                      "&profile_videoencoder_token=VE2&profile_audiosource_token="
                      "&profile_audioencoder_token=AE1&profile_ptz_token=")},
         1},
        {"the none item empties a member",
         [](QWidget* page) { Pick(page, 1070, 0); },
         {ProfileBody("profile_token=P1&profile_name=First&profile_videosource_token=VS1"
                      "&profile_videoencoder_token=VE1&profile_audiosource_token=AS1"
                      "&profile_audioencoder_token=AE1&profile_ptz_token=")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        StartOn(device);
        Run([&](QWidget* window) {
            c.script(Shown(window));
            ClickApply(window);
        });
        EXPECT_EQ(ProfileWritesOf(device), c.writes);
        EXPECT_EQ(changed, c.changedFlag);
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(CamEditTest, ARefusedProfileWriteIsReportedAndItsChoiceStaysShown) {
    recorder.SetAnswer(2010209, QJsonObject{{"body", "res=500"}});
    Start();
    // Refused: string 94, and the tab's choices go back to the loaded ones.
    Run([&](QWidget* window) {
        Pick(Shown(window), 1067, 1);
        ClickApply(window);
        ClickTab(window, kNetworkTab);  // the lists still show the choice: the leave check takes it again
    });
    EXPECT_EQ(prompts, (std::vector<QString>{Text(94), Text(93)}));
    EXPECT_EQ(ProfileWrites().size(), 1u);
}

// A write refused for the credential stored nothing: it goes again under the account the user gives, from
// a read of the camera made after the log-in, and the host hears the account; a log-in not given is told.
TEST_F(CamEditTest, ARefusedCredentialLogsInAgainAndTheSaveGoesAgain) {
    const struct {
        const char* name;
        bool hostCallback;
        bool logIn;
        size_t writes;
        std::vector<int> told;
    } cases[] = {
        {"with the host's callback", true, true, 2, {}},
        {"without a callback", false, true, 2, {}},
        {"the log-in cancelled", true, false, 1, {94}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CamEditHostCalls().clear();
        prompts.clear();
        NvrRecorder device;
        device.SetAnswer(2010209, QJsonObject{{"body", "res=401"}, {"until_request", 1}});
        StartOn(device);
        main.SetHostCallback(c.hostCallback ? &RecordCamEditHostCall : nullptr, 9);
        main.nextUser = c.logIn ? L"admin" : L"";
        main.nextPassword = L"1234";
        main.loginsAsked = 0;
        Run([&](QWidget* window) {
            Pick(Shown(window), 1067, 1);
            ClickApply(window);
        });
        std::vector<QString> told;
        for (int id : c.told)
            told.push_back(Text(id));
        EXPECT_EQ(prompts, told);
        EXPECT_EQ(main.loginsAsked, 1);
        const std::vector<std::string> writes = ProfileWritesOf(device);
        ASSERT_EQ(writes.size(), c.writes);
        if (c.writes == 2) {
            EXPECT_EQ(writes[1], writes[0]);
            // The second write follows a read of the camera of its own.
            const std::vector<std::string> requests = RequestsOf(device);
            const auto second = std::find(requests.rbegin(), requests.rend(), "POST 2010209 127.0.0.21");
            ASSERT_NE(second, requests.rend());
            EXPECT_EQ(*std::next(second), "GET 1010209 127.0.0.21");
        }
        EXPECT_EQ(CamEditHostCalls().size(), c.hostCallback && c.logIn ? 1u : 0u);
        if (!CamEditHostCalls().empty()) {
            EXPECT_EQ(CamEditHostCalls()[0].code, 1);
            EXPECT_EQ(CamEditHostCalls()[0].user, "admin");
            EXPECT_EQ(CamEditHostCalls()[0].password, "1234");
            EXPECT_EQ(CamEditHostCalls()[0].credential, "YWRtaW46MTIzNA==");
        }
    }
    main.SetHostCallback(nullptr, 0);
}

// A save whose wait the user gives up (Escape, or the strip's close) is told as the main window tells it:
// "not made" when given up at the read before any write, "not confirmed" once a write went; the close
// says so before it asks about the changed tab, and asks only once that word is answered (each box stays
// up a moment, as one the user reads).
TEST_F(CamEditTest, AGivenUpSaveTellsWhetherAWriteWent) {
    const struct {
        const char* name;
        bool atTheRead;
        bool byClose;
        std::vector<int> told;
    } cases[] = {
        {"Escape at the read", true, false, {520}},
        {"Escape at the write", false, false, {487}},
        {"the close at the read", true, true, {520, 93}},
        {"the close at the write", false, true, {487, 93}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        promptsShown.stayUp = std::chrono::milliseconds(300);
        promptsShown.overOthers = 0;
        NvrRecorder device;
        if (c.atTheRead)
            device.SetAnswer(1010209, QJsonObject{{"silent", true}, {"from_request", 2}});
        else
            device.SetAnswer(2010209, QJsonObject{{"silent", true}});
        StartOn(device);
        bool gaveUp = false;
        Run([&](QWidget* window) {
            Pick(Shown(window), 1067, 1);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const bool holding =
                    c.atTheRead ? device.Reads(1010209).size() >= 2 : device.LastWrite(2010209).has_value();
                if (!holding) return;
                watch.stop();
                gaveUp = true;
                if (c.byClose)
                    ClickClose(window);
                else
                    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            });
            watch.start(10);
            ClickApply(window);
            watch.stop();
            EXPECT_TRUE(RunEventsUntil([&] { return prompts.size() >= c.told.size(); }))
                << "the user heard nothing";
        });
        EXPECT_TRUE(gaveUp) << "the save ended before the user gave it up";
        std::vector<QString> told;
        for (int id : c.told)
            told.push_back(Text(id));
        EXPECT_EQ(prompts, told);
        EXPECT_EQ(promptsShown.overOthers, 0) << "a question came up over the word about the save";
        EXPECT_EQ(device.LastWrite(2010209).has_value(), !c.atTheRead);
    }
}

// The wait of an Apply on a silent camera write carries its sign where it hides none of the window's controls
// (the title strip and the tab buttons included); Escape then ends just the wait, the window stays and says
// that the save was not confirmed.
TEST_F(CamEditTest, TheWaitSignHidesNothingAndEscapeKeepsTheWindow) {
    NvrRecorder device;
    device.SetAnswer(2010209, QJsonObject{{"silent", true}});
    StartOn(device);
    QString sign;
    QStringList covered{QStringLiteral("never looked")};
    bool stayed = false;
    Run([&](QWidget* window) {
        Pick(Shown(window), 1067, 1);
        std::optional<std::chrono::steady_clock::time_point> sentAt;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!device.LastWrite(2010209)) return;
            if (!sentAt) sentAt = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *sentAt <
                ui::kWaitSignDelay + std::chrono::milliseconds(400))
                return;
            watch.stop();
            if (const QLabel* shown = guitest::ShownWaitSign(window)) sign = shown->text();
            covered = guitest::CoveredBySign(window);
            guitest::SaveWindowPicture(window, "camera_wait_sign");
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        });
        watch.start(10);
        ClickApply(window);
        watch.stop();
        EXPECT_TRUE(RunEventsUntil([&] { return !prompts.empty(); })) << "the user heard nothing";
        stayed = window->isVisible();
    });
    EXPECT_FALSE(sign.isEmpty()) << "no sign showed";
    EXPECT_TRUE(covered.isEmpty()) << covered.join(" | ").toStdString();
    EXPECT_TRUE(stayed) << "Escape closed the window";
    EXPECT_EQ(prompts, std::vector<QString>{Text(487)});
}

TEST_F(CamEditTest, LeavingAChangedTabAsksAndEveryTabReadsWhenSelected) {
    Start();
    QString keptChoice;
    bool profileStillSelected = false;
    const int result = Run([&](QWidget* window) {
        Pick(Shown(window), 1067, 1);
        answers = {ui::kIdNo};
        ClickTab(window, kNetworkTab);
        keptChoice = ListChoice(Shown(window), 1067);
        profileStillSelected = TabSelected(window, kProfileTab) && !TabSelected(window, kNetworkTab);
        answers = {ui::kIdYes};
        ClickTab(window, kNetworkTab);
        ClickTab(window, kVideoTab);  // its sources, then its encoders
        ClickTab(window, kProfileTab);
        Pick(Shown(window), 1067, 1);
        answers = {ui::kIdNo, ui::kIdYes};
        ClickClose(window);  // No keeps the window
        ClickClose(window);
    });
    EXPECT_EQ(result, ui::kIdCancel);
    EXPECT_EQ(keptChoice, "VE2 : Sub");
    EXPECT_TRUE(profileStillSelected);
    EXPECT_EQ(prompts, (std::vector<QString>{Text(93), Text(93), Text(93), Text(93)}));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GET 1010209 127.0.0.21", "GET 1010211 127.0.0.21",
                                                    "GET 1010204 127.0.0.21", "GET 1010205 127.0.0.21",
                                                    "GET 1010209 127.0.0.21"}));
    EXPECT_TRUE(ProfileWrites().empty());
}

TEST_F(CamEditTest, NetworkTab) {
    struct Case {
        const char* name;
        std::function<void(QWidget* page)> script;
        std::string write;  // "": nothing written
        std::string addressAfter;
    } cases[] = {
        {"unchanged", [](QWidget*) {}, "", "127.0.0.21"},
        {"DHCP keeps the old addresses and the camera's address",
         [](QWidget* page) { ClickCtrl(page, 1013); },
         "network_token=eth0&network_dhcp=1&network_ip=127.0.0.21&network_mask=255.0.0.0"
         "&network_gateway=127.0.0.1",
         "127.0.0.21"},
        {"a new fixed address is where the next reads go",
         [](QWidget* page) { TypeAddress(page, 1067, "127.0.0.31"); },
         "network_token=eth0&network_dhcp=0&network_ip=127.0.0.31&network_mask=255.0.0.0"
         "&network_gateway=127.0.0.1",
         "127.0.0.31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NvrRecorder device;
        StartOn(device);
        bool fixedShown = false, addressEnabled = false;
        QString profileAfter;
        nvr::CCamEdit dialog(main, StandardCamera().Account());
        WhenModalOtherThan(nullptr, [&](QWidget* window) {
            ClickTab(window, kNetworkTab);
            QWidget* page = Shown(window);
            fixedShown =
                Checked(page, 1014) && !Checked(page, 1013) && AddressText(page, 1068) == "255.0.0.0";
            c.script(page);
            addressEnabled = Enabled(page, 1067);
            ClickApply(window);
            ClickTab(window, kProfileTab);
            profileAfter = ListChoice(Shown(window), 1066);
            ClickClose(window);
        });
        dialog.DoModal();
        EXPECT_TRUE(fixedShown);
        EXPECT_EQ(addressEnabled, c.write.find("dhcp=1") == std::string::npos);
        const auto write = device.LastWrite(2010211);
        EXPECT_EQ(write ? write->body : "",
                  c.write.empty() ? "" : "setup_code=2010211&" + kCameraQuery + "&" + c.write);
        EXPECT_EQ(dialog.Camera().address, c.addressAfter);
        EXPECT_EQ(dialog.ChangedFlag(), c.write.empty() ? 0 : 1);
        EXPECT_EQ(device.Reads(1010209).back().query[1].second, c.addressAfter);
        EXPECT_EQ(profileAfter, "VS1 : Lens");  // the camera was found there
        EXPECT_TRUE(prompts.empty());
    }
}

// The Network tab's DHCP switch, address, mask and router are one unit, judged against the camera's
// network as read just before the write: the user's mask under another client's router is a conflict,
// told with what the camera holds, nothing written; the next Apply writes what the tab shows. Checked on
// what the camera holds.
TEST_F(CamEditTest, TheNetworkTabsAddressMaskAndRouterAreOneUnit) {
    NvrRecorder device;
    StartOn(device);
    nvr::CCamEdit dialog(main, StandardCamera().Account());
    const auto held = [&device] {
        std::map<std::string, std::string> fields;
        for (const QJsonValue pair : device.HeldCameras()[0].toObject()["network"].toArray())
            fields[pair[0].toString().toStdString()] = pair[1].toString().toStdString();
        return fields;
    };
    WhenModalOtherThan(nullptr, [&](QWidget* window) {
        ClickTab(window, kNetworkTab);
        FakeCamera meanwhile = StandardCamera();
        meanwhile.network[4].second = "127.0.0.2";
        device.state["cameras"] = QJsonArray();
        AddCamera(device, meanwhile);
        device.Update();
        TypeAddress(Shown(window), 1068, "255.255.0.0");
        ClickApply(window);
        EXPECT_EQ(held()["network_mask"], "255.0.0.0");
        EXPECT_EQ(held()["network_gateway"], "127.0.0.2");
        ClickApply(window);
        ClickClose(window);
    });
    dialog.DoModal();
    EXPECT_EQ(held()["network_mask"], "255.255.0.0");
    EXPECT_EQ(held()["network_gateway"], "127.0.0.1");
    EXPECT_EQ(held()["network_ip"], "127.0.0.21");
    EXPECT_EQ(prompts, (std::vector<QString>{Text(nvr::kConflictString) + "\n" + Text(377) + ", " +
                                             Text(161) + " 127.0.0.21, " + Text(162) + " 255.0.0.0, " +
                                             Text(163) + " 127.0.0.2"}));
}

// The Profile tab writes the member the user picked onto the profile as the
// camera holds it just before the write: another client's new name and audio
// encoder stay. Checked on what the camera holds.
TEST_F(CamEditTest, TheProfileTabWritesOntoTheProfileAsTheCameraHoldsItThen) {
    NvrRecorder device;
    StartOn(device);
    nvr::CCamEdit dialog(main, StandardCamera().Account());
    WhenModalOtherThan(nullptr, [&](QWidget* window) {
        FakeCamera meanwhile = StandardCamera();
        meanwhile.profiles[0] = ProfileEntry("P1", "Renamed", "VS1", "AS1", "VE1", "", "PTZ1");
        device.state["cameras"] = QJsonArray();
        AddCamera(device, meanwhile);
        device.Update();
        Pick(Shown(window), 1067, 1);  // P1: encoder VE2
        ClickApply(window);
        ClickClose(window);
    });
    dialog.DoModal();
    std::map<std::string, std::string> held;
    for (const QJsonValue pair : device.HeldCameras()[0].toObject()["profiles"].toArray()[0].toArray())
        held[pair[0].toString().toStdString()] = pair[1].toString().toStdString();
    EXPECT_EQ(held["name"], "Renamed");
    EXPECT_EQ(held["videoencoder_token"], "VE2");
    EXPECT_EQ(held["audioencoder_token"], "");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(CamEditTest, AnUnchangedApplyAfterAChangedOneStillTellsTheOpenerOfTheChange) {
    Start();
    Run([&](QWidget* window) {
        ClickTab(window, kNetworkTab);
        ClickCtrl(Shown(window), 1013);  // DHCP
        ClickApply(window);
        ClickTab(window, kProfileTab);
        ClickApply(window);  // nothing changed on this tab
    });
    EXPECT_TRUE(recorder.LastWrite(2010211));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(CamEditTest, ATabWithoutDataReportsTheFailedSave) {
    FakeCamera camera = StandardCamera();
    camera.network = {{"network_token", "eth0"}, {"network_dhcp", "1"}};
    camera.replies[nvr::kProfilesCode] = "res=404";
    Start(camera);
    bool dhcpShown = false;
    Run([&](QWidget* window) {
        ClickApply(window);  // the profile tab has no data
        ClickTab(window, kNetworkTab);
        QWidget* page = Shown(window);
        dhcpShown = Checked(page, 1013) && !Checked(page, 1014) && !Enabled(page, 1067);
        ClickApply(window);  // unchanged: nothing is sent
    });
    EXPECT_EQ(prompts, (std::vector<QString>{Text(94)}));
    EXPECT_TRUE(dhcpShown);
    EXPECT_FALSE(recorder.LastWrite(2010211));
}

TEST_F(CamEditTest, ADhcpFlagNeitherRadioStandsForGoesBackAsLoaded) {
    FakeCamera camera = StandardCamera();
    camera.network[1].second = "2";
    Start(camera);
    bool noChoice = false;
    Run([&](QWidget* window) {
        ClickTab(window, kNetworkTab);
        QWidget* page = Shown(window);
        noChoice = !Checked(page, 1013) && !Checked(page, 1014) && !Enabled(page, 1067) &&
                   AddressText(page, 1067) == "127.0.0.21";
        ClickApply(window);
    });
    EXPECT_TRUE(noChoice);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(recorder.LastWrite(2010211));
    EXPECT_TRUE(prompts.empty());
}

}  // namespace cam_edit_test
