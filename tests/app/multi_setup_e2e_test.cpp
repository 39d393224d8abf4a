// Several devices at once through the real libGrennet.so: the list's
// "Remote Setup" on three selected devices and the model node's "Quick Setup"
// hand the devices over, the library's page and result window are driven as
// a user would, and the simulated devices receive the settings.

#include "app/shell/commands/device_menu.h"
#include "app/shell/commands/tree_node_menu.h"
#include "app/shell/pluginhost/setup_loader.h"
#include "tests/app/menu_test_support.h"
#include "tests/multisetup/multisetup_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace corvexa;
using devices::DeviceCommonInfo;
using devices::DeviceList;
using multisetuptest::Click;
using multisetuptest::Control;
using multisetuptest::FakeDevices;
using multisetuptest::ModalScript;

class MultiSetupE2E : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        SetHandOverLibraryFolder(ProgramFolder());  // the library as built, beside the program
        ports_ = fake_.Start(R"([{"port": 0}, {"port": 0}, {"port": 0}])");
        ASSERT_EQ(ports_.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            DeviceCommonInfo d = menutest::Maker(i + 1, L"OS-200", L"Ostrel");
            d.addresses[0] = L"127.0.0.1";
            d.httpPort = ports_[i];
            d.protocolFlags = 1;
            d.SetUserName("admin");
            d.SetPassword("qwilt");
            devices_.push_back(d);
        }
    }
    void TearDown() override { SetHandOverLibraryFolder({}); }

    // The library's "Video Setup" page confirmed with stream 2, then its
    // result window closed once every device is counted; the row texts.
    void DriveTheLibrary(ModalScript& script) {
        auto results = std::make_shared<std::vector<QString>>();
        script.Add([](QWidget* w) {
            multisetuptest::Choose(w, 2006, 1);
            return Click(w, ui::kIdOk);
        });
        script.Add([results](QWidget* w) {
            if (!Control<QPushButton>(w, ui::kIdOk)->isEnabled()) return false;
            auto* list = Control<QTreeWidget>(w, 2022);
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                results->push_back(list->topLevelItem(r)->text(1));
            return Click(w, ui::kIdOk);
        });
        results_ = results;
    }
    void ExpectEveryDeviceSetOnce() {
        const auto requests = fake_.Requests();
        ASSERT_EQ(requests.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(requests[i].address, "127.0.0.1:" + std::to_string(ports_[i]));
            EXPECT_EQ(requests[i].path, "/video/video.php");
            EXPECT_EQ(requests[i].body,
                      "app=set&ch=1&strm=2&ch1_strm2_res=720x576&ch1_strm2_bitrate=6000"
                      "&ch1_strm2_fps=30");
            EXPECT_EQ(requests[i].user, "admin");
        }
    }

    FakeDevices fake_;
    std::vector<int> ports_;
    DeviceList devices_;
    std::shared_ptr<std::vector<QString>> results_;
};

TEST_F(MultiSetupE2E, RemoteSetupOfSeveralDevicesRunsTheLibrarysQuickSetup) {
    ASSERT_NE(Grennet().doQuickSetup, nullptr);
    ModalScript script;
    DriveTheLibrary(script);
    DeviceMenuContext context;
    EXPECT_TRUE(RunDeviceMenuCommand(kIdRemoteSetup, devices_, context));
    EXPECT_EQ(script.Seen(), (std::vector<QString>{"Video Setup", "Setup Result"}));
    EXPECT_EQ(*results_, (std::vector<QString>{"Success", "Success", "Success"}));
    ExpectEveryDeviceSetOnce();
}

TEST_F(MultiSetupE2E, QuickSetupOfAModelNodeRunsTheLibrarysQuickSetup) {
    ModalScript script;
    DriveTheLibrary(script);
    RunTreeNodeCommand(kIdTreeQuickSetup, TreeNodeKind::kModel, devices_, DeviceCommandContext{});
    EXPECT_EQ(script.Seen(), (std::vector<QString>{"Video Setup", "Setup Result"}));
    EXPECT_EQ(*results_, (std::vector<QString>{"Success", "Success", "Success"}));
    ExpectEveryDeviceSetOnce();
}

}  // namespace
