// The six "Video" tabs of the 4-channel server: each loads and saves its own
// channel ("Channel 1" to "Channel 4", "Quad" 0, "Sequence" 5), the image and
// overlay settings of the channel tabs, the overlay rule, a location no row
// holds, the bandwidth limit per tab, and the overlay text's refused characters.

#include "plugin/framework/edit_controls.h"
#include "plugin/wistra/setup_video_4ch.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace video_4ch_test {

using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CSetup4CHVideo;
using wistra::CSetup4CHVideo1;
using wistra::CVideoStreamPage;

// Channel n's stream: its own bit rate ((n + 1) x 500 kbit/s) and GOV (10 + n).
Values StreamOf(int channel) {
    // Values that differ by channel reveal a tab that loads or saves another's: channel 3 has
    // 2000000 bit/s, GOV 13, brightness 103, hue 3 and "Cam 3". It is also the only one with the
    // bandwidth limit on. Quad and Sequence get image and overlay keys too, which their pages must
    // leave out of a save.
    return {{"size", "720x480"},
            {"mpeg4_br", std::to_string((channel + 1) * 500000)},
            {"mpeg4_filter", "strong"},
            {"mpeg4_fps", "30"},
            {"mpeg4_rc", "vbr"},
            {"mpeg4_gov", std::to_string(10 + channel)},
            {"mpeg4_pf", "asp"},
            {"enable_limit_bw", channel == 3 ? "1" : "0"},
            {"v_in_brightness", std::to_string(100 + channel)},
            {"v_in_contrast", "200"},
            {"v_in_saturation", "90"},
            {"v_in_hue", std::to_string(channel)},
            {"t_enable", "1"},
            {"t_content", "Cam " + std::to_string(channel)},
            {"t_location", "1"}};
}

// The helpers read the shown page and the last write, so after selecting a tab they speak of that
// tab.
class Wistra4CHVideo : public setuptest::WistraPageTest {
protected:
    // Opens the 4-channel server with each channel's stream (changes on channel 1) and shows "Video".
    void OpenVideo(const Values& changes = {}, const char* input = "ntsc") {
        WistraSpec spec;
        spec.Set("model", "eSorn4CH").Set("input", input);
        for (int channel = 0; channel <= 5; ++channel) {
            Values values = StreamOf(channel);
            // Channel 1 is the tab shown first, so a test sees its changes without selecting
            // anything.
            if (channel == 1)
                for (const auto& [key, value] : changes)
                    setuptest::SetValue(values, key, value);
            spec.Page("/admin/mpeg4.html?ch=" + std::to_string(channel), values);
        }
        // A failed assertion returns from this helper only, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Open(spec));
        ASSERT_NE(Group(), nullptr);
    }
    std::string Last() { return LastSet("/admin/mpeg4.html"); }
    QString Text(int id) { return Shown()->GetDlgItemText(id); }
};

TEST_F(Wistra4CHVideo, EachTabLoadsAndSavesItsOwnChannel) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo());
    EXPECT_EQ(TabText(Group()), "Channel 1,Channel 2,Channel 3,Channel 4,Quad,Sequence");
    struct Tab {
        const char* caption;
        int channel;
        bool image;
    };
    // The table follows the order of the tabs, with Quad and Sequence last although their channels
    // are 0 and 5.
    const Tab tabs[] = {{"Channel 1", 1, true}, {"Channel 2", 2, true}, {"Channel 3", 3, true},
                        {"Channel 4", 4, true}, {"Quad", 0, false},     {"Sequence", 5, false}};
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.caption);
        SelectTab(tab.caption);
        const std::string ch = std::to_string(tab.channel);
        // Selecting a tab must load it at once, so the newest read already carries this tab's
        // channel.
        EXPECT_EQ(Device().Bodies("/admin/mpeg4.html", "app=get").back(), GetBody() + "&ch=" + ch);
        EXPECT_EQ(Rows(CVideoStreamPage::kIdResolution),
                  QStringList({"D1", "640x480", "320x240", "160x120"}));
        // The list shows kbit/s while the device holds bit/s: channel 3 has 2000000 and shows
        // "2000".
        EXPECT_EQ(Selected(CVideoStreamPage::kIdCompression), QString::number((tab.channel + 1) * 500));
        EXPECT_EQ(Text(CVideoStreamPage::kIdGov), QString::number(10 + tab.channel));
        // The upper bound is twice the frame rate, here 2 x 30.
        EXPECT_EQ(Text(CVideoStreamPage::kIdGovHint), "[0 ...60]");
        // The bandwidth limit of channel 3 greys its own tab only.
        EXPECT_EQ(Control(CVideoStreamPage::kIdCompression)->isEnabled(), tab.channel != 3);
        EXPECT_EQ(Control(CVideoStreamPage::kIdRateControl)->isEnabled(), tab.channel != 3);
        // The key order is part of the expectation because whole bodies are compared. The bit rate
        // is put together from its kbit/s figure and three zeros, so channel 1 gives "1000" and
        // "000", or 1000000. The size goes out as "720x480" although its row reads "D1".
        const std::string stream =
            "&ch=" + ch + "&size=720x480&mpeg4_br=" + std::to_string((tab.channel + 1) * 500) +
            "000&mpeg4_filter=strong&mpeg4_fps=30&mpeg4_pf=asp&mpeg4_rc=vbr&mpeg4_gov=" +
            std::to_string(10 + tab.channel);
        if (tab.image) {
            ASSERT_NE(Shown<CSetup4CHVideo>(), nullptr);
            EXPECT_EQ(Text(CSetup4CHVideo::kIdBrightness), QString::number(100 + tab.channel));
            EXPECT_EQ(Text(CSetup4CHVideo::kIdHue), QString::number(tab.channel));
            EXPECT_EQ(Text(CSetup4CHVideo::kIdContent), QStringLiteral("Cam %1").arg(tab.channel));
            // The overlay location "1" is the row "bottom", and "0" is "top".
            EXPECT_EQ(Selected(CSetup4CHVideo::kIdLocation), "bottom");
            Save();
            EXPECT_EQ(Last(), SetBody(stream + "&v_in_brightness=" + std::to_string(100 + tab.channel) +
                                      "&v_in_contrast=200&v_in_saturation=90&v_in_hue=" + ch +
                                      "&t_enable=1&t_content=Cam " + ch + "&t_location=1"));
        } else {
            // These tabs have no image or overlay controls. The exact body shows that the keys the
            // device holds for them are not sent either.
            ASSERT_NE(Shown<CSetup4CHVideo1>(), nullptr);
            EXPECT_EQ(Control(CSetup4CHVideo::kIdBrightness), nullptr);
            EXPECT_EQ(Control(CSetup4CHVideo::kIdOverlay), nullptr);
            Save();
            EXPECT_EQ(Last(), SetBody(stream));
        }
    }
}

TEST_F(Wistra4CHVideo, TheImageBoxesTakeUpTo255AndTheRatesFollowTheInput) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo({}, "pal"));
    // The first row is the highest rate, so a PAL input stops at 25 where an NTSC one starts at
    // 30.
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFrameRate).front(), "25");
    for (int id : {CSetup4CHVideo::kIdBrightness, CSetup4CHVideo::kIdContrast, CSetup4CHVideo::kIdSaturation,
                   CSetup4CHVideo::kIdHue}) {
        auto* box = Control<setup::CNumEdit>(id);
        ASSERT_NE(box, nullptr) << id;
        EXPECT_EQ(box->Minimum(), 0);
        EXPECT_EQ(box->Maximum(), 255);
    }
    SelectTab("Quad");
    EXPECT_EQ(Rows(CVideoStreamPage::kIdFrameRate).front(), "25");
}

TEST_F(Wistra4CHVideo, TheOverlayRuleGreysTextAndLocationWhichAreStillSent) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo({{"t_enable", "0"}}));
    EXPECT_EQ(Shown()->IsDlgButtonChecked(CSetup4CHVideo::kIdOverlay), 0);
    EXPECT_FALSE(Control(CSetup4CHVideo::kIdContent)->isEnabled());
    EXPECT_FALSE(Control(CSetup4CHVideo::kIdLocation)->isEnabled());
    // Greyed boxes keep their values and still go into the query, so switching the overlay off
    // does not lose the text or its place.
    Save();
    EXPECT_NE(Last().find("&t_enable=0&t_content=Cam 1&t_location=1"), std::string::npos) << Last();
    // The click turns the overlay on, which must free both controls at once, without a save or a
    // reload.
    ClickControl(CSetup4CHVideo::kIdOverlay);
    EXPECT_TRUE(Control(CSetup4CHVideo::kIdContent)->isEnabled());
    EXPECT_TRUE(Control(CSetup4CHVideo::kIdLocation)->isEnabled());
    Pick(CSetup4CHVideo::kIdLocation, "top");
    Save();
    EXPECT_NE(Last().find("&t_enable=1&t_content=Cam 1&t_location=0"), std::string::npos) << Last();
}

TEST_F(Wistra4CHVideo, ALocationNoRowHoldsGoesBackUntilOneIsPicked) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo({{"t_location", "5"}}));
    // No row is selected for an unknown location, so the save cannot take it from the list and has
    // to send the device's own "5". A pick then replaces it.
    EXPECT_EQ(Selected(CSetup4CHVideo::kIdLocation), "");
    Save();
    EXPECT_NE(Last().find("&t_location=5"), std::string::npos) << Last();
    Pick(CSetup4CHVideo::kIdLocation, "bottom");
    Save();
    EXPECT_NE(Last().find("&t_location=1"), std::string::npos) << Last();
}

TEST_F(Wistra4CHVideo, TheOverlayTextRefusesWhatWouldSplitTheQuery) {
    ASSERT_NO_FATAL_FAILURE(OpenVideo({{"t_content", "B=C%D+E"}}));
    // The device's own text is shown and sent as it is.
    EXPECT_EQ(Text(CSetup4CHVideo::kIdContent), "B=C%D+E");
    Save();
    EXPECT_NE(Last().find("&t_content=B=C%D+E&t_location=1"), std::string::npos) << Last();

    // Typing drops "&", "=", "%" and "+" and keeps the rest, so "Gate&x=1%2+3" leaves "Gatex123".
    // The device's own text above may hold these characters because it was not typed.
    Type(CSetup4CHVideo::kIdContent, "Gate&x=1%2+3");
    EXPECT_EQ(Text(CSetup4CHVideo::kIdContent), "Gatex123");
    // Pasting reaches the box by another way than typing, so it is checked separately. The box is
    // cleared first so that "Yarda" can come only from the clipboard text.
    auto* content = Control<QLineEdit>(CSetup4CHVideo::kIdContent);
    content->clear();
    QApplication::clipboard()->setText("Yard&a=%+");
    content->paste();
    EXPECT_EQ(content->text(), "Yarda");
    Save();
    EXPECT_NE(Last().find("&t_content=Yarda&t_location=1"), std::string::npos) << Last();
}

}  // namespace video_4ch_test
