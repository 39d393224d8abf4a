// Moving the focus is not an edit: a device's value outside a number box's
// range (or starting with a letter) stays as the device holds it when the
// user clicks into the box and then on Save, or tabs through the page; the
// save sends it byte for byte, the page's own checks do not refuse it, and
// leaving the page asks nothing.

#include "plugin/pages/setup_system_date_time.h"
#include "plugin/pages/setup_system_net_network.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "plugin/pages/setup_video.h"
#include "tests/plugin_framework/untouched_values.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/support/kept_variants.h"
#include "tests/ui/focus_pass.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace focus_not_edit_test {

using setuptest::DeviceSpec;
using setuptest::SetValue;
using setuptest::Values;

Values Stream() {
    return {{"ch1_strm1_codec", "H264HP"},        {"ch1_strm1_res", "1080P"}, {"ch1_strm1_bitrate", "3000"},
            {"ch1_strm1_ratecontrol", "cbr"},     {"ch1_strm1_fps", "12"},    {"ch1_strm1_gov", "075"},
            {"ch1_strm1_fps_list", "30|25|12|5"}, {"ch1_strm2_res", "VGA"},   {"ch1_strm2_fps", "15"},
            {"ch1_strm2_quality", "-3"}};
}

Values Rtp() {
    Values rtp = setuptest::untouched::Rtp(3);
    SetValue(rtp, "rtp_start_port", "05000");
    SetValue(rtp, "rtp_end_port", "5999");
    return rtp;
}

Values Network() {
    Values network = setuptest::untouched::Network();
    SetValue(network, "rtsp_port", "-3");
    SetValue(network, "https_port", "99999");
    return network;
}

Values DaylightSaving() {
    return {
        {"tzone", "13"},     {"dst_enable", "1"},           {"dst_user_enable", "1"}, {"dst_smonth", "3"},
        {"dst_sweek", "2"},  {"dst_sdayofweek", "0"},       {"dst_stm", "25:61"},     {"dst_emonth", "11"},
        {"dst_eweek", "1"},  {"dst_edayofweek", "6"},       {"dst_etm", "x:05"},      {"dst_tm", "99999"},
        {"tsyncmode", "2"},  {"ntp_server", "ntp.example"}, {"ntp_interval", "0"},    {"date_format", "1"},
        {"time_format", "1"}};
}

struct FocusCase {
    const char* name;
    const char* tree;
    const char* tab;  // null: the tree item shows the page itself
    const char* path;
    Values held;
    std::vector<int> clicked;  // the boxes clicked into before the click on Save
};

void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<FocusCase> Cases() {
    using Video = setup::CSetupVideo;
    using Net = setup::CSetupSystemNetNetwork;
    using Clock = setup::CSetupSystemDateTime;
    return {
        {"GopClicked", "Stream", nullptr, "/video/video.php", Stream(), {Video::kIdGop1}},
        {"QualityClicked", "Stream", nullptr, "/video/video.php", Stream(), {Video::kIdQuality2}},
        {"RtpStartPortClicked",
         "Network",
         "RTP",
         "/system/rtp.php",
         Rtp(),
         {setup::CSetupSystemNetRTP::kIdStartPort}},
        {"PortsClicked",
         "Network",
         nullptr,
         "/system/network.php",
         Network(),
         {Net::kIdRtspPort, Net::kIdHttpsPort}},
        {"DaylightSavingClicked",
         "Date / Time",
         nullptr,
         "/system/time.php",
         DaylightSaving(),
         {Clock::kIdStartHour, Clock::kIdStartMinute, Clock::kIdEndHour, Clock::kIdDifference}},
    };
}

class FocusNotEdit : public setuptest::PardeenPageTest, public ::testing::WithParamInterface<FocusCase> {
protected:
    void OpenCase() {
        const FocusCase& c = GetParam();
        DeviceSpec spec;
        spec.Page(c.path, c.held);
        ASSERT_NE(Open(spec), nullptr);
        Click(c.tree);
        if (c.tab) SelectTab(c.tab);
        ASSERT_NE(Shown(), nullptr);
        prompts.clear();
    }
    // The untouched save after mark sent every key the device held as it held it, nothing was asked,
    // and leaving the page asks nothing.
    void ExpectKept(size_t mark) {
        const FocusCase& c = GetParam();
        const auto sent = SetPairsSince(mark, c.path);
        EXPECT_FALSE(sent.empty()) << "nothing was saved";
        for (const auto& [key, value] : sent) {
            if (testsupport::IsClockKey(key)) continue;
            const auto held =
                std::find_if(c.held.begin(), c.held.end(), [&](const auto& h) { return h.first == key; });
            if (held == c.held.end()) continue;  // the query's own keys
            EXPECT_EQ(value, held->second == "{port}" ? std::to_string(Device().Port()) : held->second)
                << key;
        }
        EXPECT_TRUE(prompts.empty()) << prompts.front().content.toStdString();
        EXPECT_EQ(LeaveQuestion(), "");
    }
};

// One click into each box, then a click on Save: the box loses the focus to the button.
TEST_P(FocusNotEdit, AClickIntoABoxThenOnSaveSendsTheDevicesText) {
    ASSERT_NO_FATAL_FAILURE(OpenCase());
    ASSERT_TRUE(guitest::ActivateWindowOf(Shown()));
    const size_t mark = Mark();
    for (int id : GetParam().clicked) {
        QWidget* box = Control(id);
        ASSERT_NE(box, nullptr) << id;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        ASSERT_TRUE(box->hasFocus()) << id;
    }
    auto* save = Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave);
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    ExpectKept(mark);
}

// Tab through the whole page, forward and back, then Save.
TEST_P(FocusNotEdit, TabbingThroughThePageSendsTheDevicesTexts) {
    ASSERT_NO_FATAL_FAILURE(OpenCase());
    const size_t mark = Mark();
    const guitest::FocusPass pass = guitest::PassFocusThrough(Shown());
    ASSERT_TRUE(pass.active);
    EXPECT_GT(pass.lost, pass.controls) << "the focus passed every control and left it";
    Save();
    ExpectKept(mark);
}

INSTANTIATE_TEST_SUITE_P(Pages, FocusNotEdit, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return info.param.name; });

class FocusAfterEdit : public setuptest::PardeenPageTest {};

// A value the user typed is still corrected into the range as the box is left, and a range the user
// narrows (a lower frame rate) corrects the GOP it no longer holds.
TEST_F(FocusAfterEdit, WhatTheUserTypesOrNarrowsIsStillCorrected) {
    using Video = setup::CSetupVideo;
    DeviceSpec spec;
    spec.Page("/video/video.php", Stream());
    ASSERT_NE(Open(spec), nullptr);
    ASSERT_TRUE(guitest::ActivateWindowOf(Shown()));
    Control(Video::kIdGop1)->setFocus();
    Type(Video::kIdGop1, "99");
    Control(Video::kIdQuality2)->setFocus();
    EXPECT_EQ(Control<QLineEdit>(Video::kIdGop1)->text(), "24");
    Type(Video::kIdGop1, "20");
    Pick(Video::kIdFrameRate1, "5");
    EXPECT_EQ(Control<QLineEdit>(Video::kIdGop1)->text(), "10");
    const size_t mark = Mark();
    Save();
    const auto sent = SetPairsSince(mark, "/video/video.php");
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::pair<std::string, std::string>("ch1_strm1_gov", "10")),
              sent.end());
    EXPECT_NE(
        std::find(sent.begin(), sent.end(), std::pair<std::string, std::string>("ch1_strm2_quality", "-3")),
        sent.end());
}

}  // namespace focus_not_edit_test
