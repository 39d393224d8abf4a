// The motion tabs against the simulated device, with the live calls
// recorded: the tabs per model and their channels and paths, the mask read
// in any base and written back in sixteen hexadecimal digits, the dwell time,
// the sensitivity rows and an unmatched threshold, the enable rule, the two
// save bodies, and the live connection of each showing and hiding.

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/wistra/live_view.h"
#include "plugin/wistra/setup_motion.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QFocusEvent>

#include <gtest/gtest.h>

namespace motion_page_test {

using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CSetupMotion;

const Values kMotion = {{"md_enable", "1"},
                        {"md_threshold", "50"},
                        {"md_period", "3000"},
                        {"md_down_fps", "0"},
                        {"md_mask", "0x0000000000000001"}};

class WistraMotion : public setuptest::WistraPageTest {
protected:
    // Opens a device of model whose motion page holds kMotion with changes, and shows "Alarm".
    void OpenMotion(const Values& changes = {}, const char* model = "VE-1100") {
        WistraSpec spec;
        spec.Set("model", model);
        Values values = kMotion;
        for (const auto& [key, value] : changes)
            setuptest::SetValue(values, key, value);
        spec.Page(Path(model) + "?ch=1", values);
        ASSERT_TRUE(Open(spec));
        Click("Alarm");
        ASSERT_NE(Page(), nullptr);
    }
    static std::string Path(const std::string& model) {
        return model == "eSorn4CH" ? "/admin/motion.html" : "/admin/alarm.html";
    }
    CSetupMotion* Page() { return Shown<CSetupMotion>(); }
    uint64_t Mask() { return Page()->LiveView()->GetMotionMask(); }
    std::string SaveAndGetBody() {
        Save();
        return LastSet("/admin/alarm.html");
    }
    std::string Account() { return std::string("&") + kAccount; }

    doubles::LiveCallsRecorder live_;
};

TEST_F(WistraMotion, TheTabsOfEachModelWithTheirChannelsAndPaths) {
    ASSERT_NO_FATAL_FAILURE(OpenMotion());
    // The motion tab comes first; the alarm and event tabs follow it.
    EXPECT_EQ(TabText(Group()), "Motion,Alarm IN,Alarm OUT - SMTP,Alarm OUT - FTP,Event");
    EXPECT_EQ(Device().Bodies("/admin/alarm.html", "app=get").back(), GetBody() + "&ch=1&change=1");

    WistraSpec spec;
    spec.Set("model", "eSorn4CH");
    for (int channel = 0; channel <= 4; ++channel)
        spec.Page("/admin/motion.html?ch=" + std::to_string(channel),
                  {{"md_enable", "1"}, {"md_mask", std::to_string(uint64_t{1} << channel)}});
    ASSERT_TRUE(Open(spec));
    Click("Alarm");
    EXPECT_EQ(TabText(Group()),
              "Motion CH 1,Motion CH 2,Motion CH 3,Motion CH 4,Motion Quad,Alarm IN,Alarm OUT - SMTP,"
              "Alarm OUT - FTP,Event");
    const char* tabs[] = {"Motion CH 1", "Motion CH 2", "Motion CH 3", "Motion CH 4", "Motion Quad"};
    const int channels[] = {1, 2, 3, 4, 0};
    for (int i = 0; i < 5; ++i) {
        SelectTab(tabs[i]);
        ASSERT_NE(Page(), nullptr) << tabs[i];
        EXPECT_EQ(Page()->Channel(), channels[i]);
        EXPECT_EQ(Device().Bodies("/admin/motion.html", "app=get").back(),
                  GetBody() + "&ch=" + std::to_string(channels[i]) + "&change=1");
        EXPECT_EQ(Mask(), uint64_t{1} << channels[i]) << tabs[i];
    }
    // Back on the first tab: its own cells.
    SelectTab("Motion CH 1");
    EXPECT_EQ(Mask(), 2u);
}

TEST_F(WistraMotion, TheMaskReadsInAnyBaseAndGoesBackAsItCameWhileUntouched) {
    struct Case {
        const char* reply;
        uint64_t mask;
        const char* sent;
    };
    const Case cases[] = {
        {"0x0000000000000001", 1, "0x0000000000000001"},
        {"0x8000000000000000", uint64_t{1} << 63, "0x8000000000000000"},
        // Cells left as loaded send the device's text; without one, nothing.
        {"0xFF00", 0xff00, "0xFF00"},
        {"257", 257, "257"},
        {"010", 8, "010"},
        {"junk", 0, "junk"},
        {"<none>", 0, nullptr},
    };
    for (const Case& c : cases) {
        Values changes = {{"md_mask", c.reply}};
        if (std::string(c.reply) == "<none>") changes = {};
        ASSERT_NO_FATAL_FAILURE(OpenMotion(changes));
        if (std::string(c.reply) == "<none>") {
            // A reply without the key.
            WistraSpec spec;
            spec.Page("/admin/alarm.html?ch=1",
                      {{"md_enable", "1"}, {"md_threshold", "50"}, {"md_period", "3000"}});
            ASSERT_TRUE(Open(spec));
            Click("Alarm");
        }
        EXPECT_EQ(Mask(), c.mask) << c.reply;
        // The reply without the mask lacks md_down_fps too: neither key goes.
        EXPECT_EQ(SaveAndGetBody(),
                  c.sent ? SetBody("&md_enable=1&ch=1&md_threshold=50&md_period=3000&md_down_fps=0") +
                               "&md_mask=" + c.sent
                         : SetBody("&md_enable=1&ch=1&md_threshold=50&md_period=3000"))
            << c.reply;
    }
    EXPECT_EQ(wistra::MotionMaskFromText("0x10000000000000000"), 0u) << "beyond 64 bits";
    EXPECT_EQ(wistra::MotionMaskFromText("-1"), 0u);
}

// The grid merges cell by cell: another client's cell and the user's both stay, on a one-channel and a
// four-channel model.
TEST_F(WistraMotion, ACellSetByEachSideKeepsBoth) {
    for (const char* model : {"VE-1100", "eSorn4CH"}) {
        SCOPED_TRACE(model);
        WistraSpec spec;
        spec.Set("model", model);
        const std::string path = Path(model) + "?ch=1";
        Values values = kMotion;
        setuptest::SetValue(values, "md_mask", "0xf0");
        spec.Page(path, values);
        ASSERT_TRUE(Open(spec));
        Click("Alarm");
        ASSERT_NE(Page(), nullptr);
        setuptest::SetValue(values, "md_mask", "0xf1");
        Device().HoldPage(path, values);
        // The user's cell, in the grid's top row.
        Page()->LiveView()->SetMotionMask(0xf0, 0x01000000);
        prompts.clear();
        Save();
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(setuptest::ValueOf(Device().Held(path), "md_mask"), "0x01000000000000f1");
    }
}

TEST_F(WistraMotion, TheSettingsAndTheirRules) {
    ASSERT_NO_FATAL_FAILURE(OpenMotion({{"md_threshold", "80"}, {"md_down_fps", "1"}}));
    EXPECT_EQ(Rows(CSetupMotion::kIdSensitivity),
              QStringList({"Very high", "High", "Middle", "Low", "Very low"}));
    EXPECT_EQ(Selected(CSetupMotion::kIdSensitivity), "Middle");
    EXPECT_EQ(Page()->GetDlgItemText(CSetupMotion::kIdDwellTime), "3");
    for (int id : {CSetupMotion::kIdSensitivity, CSetupMotion::kIdDwellTime, CSetupMotion::kIdDownFps})
        EXPECT_TRUE(Control(id)->isEnabled()) << id;

    // A typed 9 becomes 6 when the box loses the focus.
    Type(CSetupMotion::kIdDwellTime, "9");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Control(CSetupMotion::kIdDwellTime), &out);
    EXPECT_EQ(Page()->GetDlgItemText(CSetupMotion::kIdDwellTime), "6");
    Pick(CSetupMotion::kIdSensitivity, "Very low");
    EXPECT_EQ(SaveAndGetBody(), SetBody("&md_enable=1&ch=1&md_threshold=120&md_period=6000&md_down_fps=1"
                                        "&md_mask=0x0000000000000001"));

    // Unchecked: the three greyed, the grid still editable, and the short body.
    ClickControl(CSetupMotion::kIdEnable);
    for (int id : {CSetupMotion::kIdSensitivity, CSetupMotion::kIdDwellTime, CSetupMotion::kIdDownFps})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_TRUE(Page()->LiveView()->isEnabled());
    EXPECT_EQ(SaveAndGetBody(), SetBody("&md_enable=0&ch=1"));
}

TEST_F(WistraMotion, AThresholdNoRowCarriesGoesBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(OpenMotion({{"md_threshold", "60"}, {"md_enable", "0"}}));
    EXPECT_EQ(Selected(CSetupMotion::kIdSensitivity), "");
    EXPECT_FALSE(Control(CSetupMotion::kIdSensitivity)->isEnabled());
    ClickControl(CSetupMotion::kIdEnable);
    EXPECT_TRUE(Control(CSetupMotion::kIdSensitivity)->isEnabled());
    EXPECT_EQ(SaveAndGetBody(), SetBody("&md_enable=1&ch=1&md_threshold=60&md_period=3000&md_down_fps=0"
                                        "&md_mask=0x0000000000000001"));
}

TEST_F(WistraMotion, EachShowingConnectsChannelZeroAndEachHidingDisconnectsIt) {
    secondPort = 8554;
    ASSERT_NO_FATAL_FAILURE(OpenMotion());
    ASSERT_EQ(live_.connects.size(), 1u);
    const doubles::ConnectRecord& c = live_.connects[0];
    EXPECT_EQ(c.function, "Live_ConnectEx2");
    EXPECT_EQ(c.handle, Dialog().LiveSession());
    EXPECT_EQ(c.channel, 0);
    EXPECT_EQ(c.url, "127.0.0.1");
    EXPECT_EQ(c.port, 8554);
    EXPECT_EQ(c.streamType, 3);
    EXPECT_EQ(c.receiver, static_cast<_IStreamReceiver*>(Page()->LiveView()));
    EXPECT_EQ(c.user, "admin");
    EXPECT_EQ(c.password, "1234");
    EXPECT_EQ(c.overlappedConnect, 1);
    EXPECT_TRUE(c.hasWindow);
    EXPECT_EQ(c.threadId, 0u);
    EXPECT_EQ(c.streamKey, (std::array<uint8_t, 8>{}));
    EXPECT_FALSE(c.hasProxy);
    EXPECT_EQ(Page()->LiveView()->ThreadPool(), &Dialog().WorkerPool());
    EXPECT_EQ(Page()->SendMessage(WM_LIVE_CONNECTION, 0, 1), 0);
    EXPECT_EQ(Page()->SendMessage(WM_LIVE_CLOSED, 0, 1), 0);

    Click("Video");
    EXPECT_EQ(live_.order, (std::vector<std::string>{"connect 0", "disconnect 0"}));

    // With a proxy set the record carries it; the load through this one (nobody
    // listens there) fails, and the picture is connected all the same.
    Dialog().SetProxy("127.0.0.1", 1, "proxy-user", "proxy-pass");
    live_.connects.clear();
    prompts.clear();
    Click("Alarm");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(prompts[0].content.startsWith("Can not load setup information."));
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_TRUE(live_.connects[0].hasProxy);
    EXPECT_EQ(live_.connects[0].proxyHost, "127.0.0.1");
    EXPECT_EQ(live_.connects[0].proxyPort, 1);
    EXPECT_EQ(live_.connects[0].proxyUser, "proxy-user");
    EXPECT_EQ(live_.connects[0].proxyPassword, "proxy-pass");
}

TEST_F(WistraMotion, SwitchingMotionTabsMovesChannelZeroToTheShownTab) {
    WistraSpec spec;
    spec.Set("model", "eSorn4CH");
    ASSERT_TRUE(Open(spec));
    Click("Alarm");
    const void* first = live_.connects.back().receiver;
    live_.order.clear();
    SelectTab("Motion CH 2");
    EXPECT_EQ(live_.order, (std::vector<std::string>{"disconnect 0", "connect 0"}));
    EXPECT_NE(live_.connects.back().receiver, first);
    EXPECT_EQ(live_.connects.back().receiver, static_cast<_IStreamReceiver*>(Page()->LiveView()));
}

}  // namespace motion_page_test
