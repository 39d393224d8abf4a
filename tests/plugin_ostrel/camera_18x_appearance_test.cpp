// The 18x camera-block "Basic" pages ("M1C_D" and the box camera "M1C_B"):
// what a reply shows and the exact body of the following save, the FNR and
// digital-zoom rules, and how the page keeps its picture open from the
// library's status messages: the rebooting notice, reconnections from the
// page's timer with a growing wait, and nothing at all while it is hidden.

#include "plugin/framework/popup_message.h"
#include "plugin/ostrel/setup_video_18x_appearance.h"
#include "streaming/marlock/marlock.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"

#include <gtest/gtest.h>

namespace camera_18x_appearance_test {

using ostrel::C18xAppearancePage;
using ostrel::CSetupVideo18xAppearance;
using ostrel::CSetupVideo18xAppearanceBox;
using ostrel::PreviewKeepAlive;
using setuptest::Values;
using setuptest::WithoutValue;
using setuptest::WithValue;

const Values kAppearanceValues = {{"sharpness", "32"}, {"flip", "1"},      {"preset_freeze", "1"},
                                  {"fnr_mode", "4"},   {"fnr_level", "7"}, {"d_zoom_enable", "0"},
                                  {"d_zoom", "2"},     {"mirror", "1"},    {"focus_mode", "1"},
                                  {"focus_limit", "3"}};

class Camera18xAppearance : public setuptest::CameraBlockTest {};

TEST_F(Camera18xAppearance, TheReplyShowsAndTheSaveSendsEveryKeyOfThePage) {
    const struct {
        const char* modelType;
        Values values;
        QString sharpness;
        bool level, zoom;
        std::string body;
    } cases[] = {
        {"M1C_D", kAppearanceValues, "Auto", true, false,
         "app=set&sharpness=32&flip=1&preset_freeze=1&fnr_mode=4&fnr_level=7&d_zoom=2"},
        {"M1C_D",
         WithValue(WithValue(WithoutValue(kAppearanceValues, "flip"), "sharpness", "0"), "fnr_mode", "1"),
         "1", false, false, "app=set&sharpness=0&preset_freeze=1&fnr_mode=1&fnr_level=7&d_zoom=2"},
        {"M1C_D", WithValue(kAppearanceValues, "d_zoom_enable", "1"), "Auto", true, true,
         "app=set&sharpness=32&flip=1&preset_freeze=1&fnr_mode=4&fnr_level=7&d_zoom=2"},
        {"M1C_B", kAppearanceValues, "Auto", true, false,
         "app=set&sharpness=32&flip=1&mirror=1&focus_mode=1&focus_limit=3&fnr_mode=4&fnr_level=7&d_zoom=2"},
        {"M1C_B", WithValue(WithoutValue(kAppearanceValues, "mirror"), "sharpness", "40"), "", true, false,
         "app=set&sharpness=40&flip=1&focus_mode=1&focus_limit=3&fnr_mode=4&fnr_level=7&d_zoom=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_NO_FATAL_FAILURE(ShowCameraTab(c.modelType, "/video/image.php", c.values, "Basic"));
        ASSERT_NE(Shown<C18xAppearancePage>(), nullptr);
        EXPECT_TRUE(prompts.empty()) << PromptTexts();
        EXPECT_EQ(Selected(C18xAppearancePage::kIdSharpness), c.sharpness);
        EXPECT_EQ(Enabled(C18xAppearancePage::kIdFnrLevel), c.level);
        EXPECT_EQ(Selected(C18xAppearancePage::kIdDZoom), "x4");
        EXPECT_EQ(Enabled(C18xAppearancePage::kIdDZoom), c.zoom);
        EXPECT_EQ(SaveBody("/video/image.php"), c.body);
    }
    EXPECT_EQ(Selected(CSetupVideo18xAppearanceBox::kIdFocusMode), "Manual");
    EXPECT_EQ(Selected(CSetupVideo18xAppearanceBox::kIdFocusLimit), "1 m");
    EXPECT_EQ(Rows(C18xAppearancePage::kIdSharpness).size(), 33);
    EXPECT_EQ(Rows(C18xAppearancePage::kIdFnrLevel).back(), "16");
    EXPECT_EQ(Rows(C18xAppearancePage::kIdDZoom), (QStringList{"Off", "x2", "x4", "Max"}));
    // Only "Manual" FNR uses the level, which is sent whatever the FNR.
    Pick(C18xAppearancePage::kIdFnr, "High");
    EXPECT_FALSE(Enabled(C18xAppearancePage::kIdFnrLevel));
    Pick(C18xAppearancePage::kIdFnr, "Manual");
    EXPECT_TRUE(Enabled(C18xAppearancePage::kIdFnrLevel));
    Pick(C18xAppearancePage::kIdFnrLevel, "16");
    Pick(C18xAppearancePage::kIdFnr, "Low");
    ClickControl(CSetupVideo18xAppearanceBox::kIdMirror);
    Pick(C18xAppearancePage::kIdSharpness, "5");
    EXPECT_EQ(
        SaveBody("/video/image.php"),
        "app=set&sharpness=4&flip=1&mirror=1&focus_mode=1&focus_limit=3&fnr_mode=1&fnr_level=15&d_zoom=2");
}

class Camera18xKeepAlive : public setuptest::CameraBlockTest {
protected:
    void ShowAppearance() {
        ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1C_D", "/video/image.php", kAppearanceValues, "Basic"));
        ASSERT_NE(Shown<CSetupVideo18xAppearance>(), nullptr);
        ASSERT_EQ(live_.connects.size(), 1u);
    }
    const PreviewKeepAlive& KeepAlive() const { return *Page()->KeepAlive(); }
    // The window's pop-up says the camera is rebooting (it may still say "Loading..." after a load).
    bool NoticeShown() {
        return Dialog().Popup()->IsShown() && Dialog().Popup()->Text() == PreviewKeepAlive::RebootingText();
    }
    void Tell(unsigned message, int state) { Page()->SendMessage(message, 0, state); }
    bool ReconnectionRuns() { return Page()->FireTimer(PreviewKeepAlive::kTimerId); }
};

TEST_F(Camera18xKeepAlive, AClosedStreamSaysTheCameraIsRebootingAndReconnectsWithAGrowingWait) {
    ASSERT_NO_FATAL_FAILURE(ShowAppearance());
    EXPECT_EQ(live_.connects[0].overlappedConnect, 1);
    Tell(WM_LIVE_CLOSED, 5);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Dialog().Popup()->Text(), "  It's rebooting. Please wait a while. ");
    EXPECT_GE(Dialog().Popup()->HideTime(), std::time(nullptr) + 29);
    EXPECT_EQ(live_.connects.size(), 1u) << "the reconnection waits for the page's timer";
    // Every failure plans one reconnection, each after twice the wait before, at most 30 s.
    const int waits[] = {2000, 4000, 8000, 16000, 30000, 30000};
    for (size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(KeepAlive().NextWaitMs(), waits[i]);
        Tell(WM_LIVE_CONNECTION, 3);  // news of the failure while one is planned changes nothing
        EXPECT_EQ(KeepAlive().NextWaitMs(), waits[i]);
        ASSERT_TRUE(ReconnectionRuns());
        EXPECT_EQ(live_.connects.size(), i + 2);
        EXPECT_EQ(live_.connects.back().overlappedConnect, 1);
        EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
        EXPECT_FALSE(ReconnectionRuns()) << "the timer runs once";
        Tell(WM_LIVE_CONNECTION, 3);
    }
    // A good connection hides the notice, drops the planned reconnection and starts at 1 s again.
    Tell(WM_LIVE_CONNECTION, 0);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(KeepAlive().ReconnectPending());
    EXPECT_FALSE(ReconnectionRuns());
    EXPECT_EQ(KeepAlive().NextWaitMs(), 1000);
    const size_t connects = live_.connects.size();
    Tell(WM_LIVE_CONNECTION, 2);
    EXPECT_FALSE(NoticeShown()) << "a failed connection alone shows nothing";
    // A reconnection the library refuses at once (five attempts) brings no message: the page plans the next.
    live_.defaultResult = 0;
    EXPECT_TRUE(ReconnectionRuns());
    EXPECT_EQ(live_.connects.size(), connects + 5);
    EXPECT_TRUE(KeepAlive().ReconnectPending());
    EXPECT_EQ(KeepAlive().NextWaitMs(), 4000);
}

TEST_F(Camera18xKeepAlive, StateZeroClosesAndAHiddenPageChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ShowAppearance());
    Tell(WM_LIVE_CLOSED, 0);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(KeepAlive().ReconnectPending());
    // A reconnection planned before the page was hidden does not happen.
    Tell(WM_LIVE_CONNECTION, 4);
    ASSERT_TRUE(KeepAlive().ReconnectPending());
    ostrel::COstrelImagePage* page = Page();
    Click("Live View");
    ASSERT_FALSE(page->isVisible());
    live_.connects.clear();
    EXPECT_FALSE(page->FireTimer(PreviewKeepAlive::kTimerId));
    for (unsigned message : {WM_LIVE_CONNECTION, WM_LIVE_CLOSED}) {
        page->PostMessage(message, 0, 5);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(page->KeepAlive()->ReconnectPending());
    EXPECT_TRUE(live_.connects.empty());
    // Shown again, it connects once and answers the messages again.
    Click("Image");
    EXPECT_EQ(live_.connects.size(), 1u);
    Tell(WM_LIVE_CLOSED, 5);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(KeepAlive().NextWaitMs(), 2000);
}

TEST_F(Camera18xKeepAlive, TheNoticeStaysUpAtTheTicksOfItsTimerBeforeItsThirtySeconds) {
    ASSERT_NO_FATAL_FAILURE(ShowAppearance());
    Tell(WM_LIVE_CLOSED, 7);
    ASSERT_TRUE(NoticeShown());
    FireTimer(setup::CPopupMessage::kTimerId, Dialog().Popup());
    EXPECT_TRUE(NoticeShown());
}

}  // namespace camera_18x_appearance_test
