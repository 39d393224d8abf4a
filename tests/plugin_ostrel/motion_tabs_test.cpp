// The Ostrel build's three Motion tabs (streams 0, 2 and 3 of channel 1) on a
// recording double of the Live_ calls: the picture each connects, the "ch"
// of its region client and its save, the four-column list, and region edits
// that reach the device only with Save.

#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/plugin_video/editor_fixture.h"
#include "tests/support/case_name.h"

#include <QCheckBox>

#include <iterator>
#include <memory>

#include <gtest/gtest.h>

namespace motion_tabs_test {

using setup::CSetupEINMotion;
using setup::CSetupEINMotionInfo;
using setuptest::DeviceSpec;
using setuptest::OstrelSpec;
using setuptest::Values;

const std::string kMotionPath = "/event/motion.php";

// One rectangle region, id 5, in picture coordinates.
Values OneRegion() {
    return {
        {"md_enable", "1"},     {"md_down_fps", "1"},  {"md_max_width", "20"},   {"md_max_height", "10"},
        {"md_rgn_count", "1"},  {"md_rgn1_id", "5"},   {"md_rgn1_name", "Gate"}, {"md_rgn1_type", "2"},
        {"md_rgn1_thre", "20"}, {"md_rgn1_sen", "60"}, {"md_rgn1_time", "5"},    {"md_rgn1_rgntype", "roi"},
        {"md_rgn1_left", "40"}, {"md_rgn1_top", "30"}, {"md_rgn1_right", "120"}, {"md_rgn1_bottom", "90"}};
}

std::string SaveBody(int ch, const std::string& region) {
    return "app=set&method=save&ch=" + std::to_string(ch) + "&md_enable=1&md_down_fps=1&md_rgn_count=1" +
           region;
}

class OstrelMotionTabs : public setuptest::OstrelPageTest {
protected:
    CSetupEINMotion* ShowTab(const char* tab) {
        spec.Page(kMotionPath, OneRegion());
        if (!Open(spec)) return nullptr;
        Click("Event In");
        SelectTab(tab);
        page_ = Shown<CSetupEINMotion>();
        return page_;
    }
    // The region client's loads.
    std::vector<std::string> Loads() { return Device().Bodies(kMotionPath, "app=get"); }
    QStringList Row(int row) {
        auto* list = Control<ui::ReportList>(CSetupEINMotion::kIdList);
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->GetItemText(row, c);
        return texts;
    }
    DeviceSpec spec = OstrelSpec();
    doubles::LiveCallsRecorder live_;
    CSetupEINMotion* page_ = nullptr;
    previewtest::PreviewMouse mouse_{[this] { return page_->Preview()->Window(); }};
};

struct MotionStreamTab {
    const char* tab;
    int stream;
};

const MotionStreamTab kStreamTabs[] = {{"Motion Stream1", 0}, {"Motion Stream3", 2}, {"Motion Stream4", 3}};

// One test per tab, so that each tab's limit is its own.
class OstrelMotionTabStreams : public OstrelMotionTabs, public ::testing::WithParamInterface<size_t> {};

TEST_P(OstrelMotionTabStreams, TheTabShowsItsStreamAndCountsItsRegionsByStreamPlusOne) {
    const MotionStreamTab& t = kStreamTabs[GetParam()];
    live_.connects.clear();
    ASSERT_NE(ShowTab(t.tab), nullptr);
    EXPECT_EQ(page_->PageId(), 39);
    // The picture alone, no event stream.
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].url, "127.0.0.1/1/stream" + std::to_string(t.stream));
    EXPECT_EQ(live_.connects[0].channel, 0);
    EXPECT_EQ(live_.connects[0].streamKey, (std::array<uint8_t, 8>{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1,
                                                                   static_cast<uint8_t>(t.stream)}));
    ASSERT_FALSE(Loads().empty());
    EXPECT_EQ(Loads().back(), "app=get&ch=" + std::to_string(t.stream + 1));
    EXPECT_TRUE(Control<QCheckBox>(CSetupEINMotion::kIdDownFps)->isChecked());
    Save();
    EXPECT_EQ(LastSet(kMotionPath),
              SaveBody(t.stream + 1,
                       "&md_rgn1_id=5&md_rgn1_name=Gate&md_rgn1_type=2&md_rgn1_thre=20&md_rgn1_sen=60"
                       "&md_rgn1_time=5&md_rgn1_rgntype=roi&md_rgn1_left=40&md_rgn1_top=30&md_rgn1_right="
                       "120&md_rgn1_bottom=90"));
    // Hiding disconnects the picture only (each motion tab hides; they share the channel).
    live_.order.clear();
    SelectTab("Alarm In");
    ASSERT_FALSE(live_.order.empty());
    for (const std::string& call : live_.order)
        EXPECT_EQ(call, "disconnect 0");
}

INSTANTIATE_TEST_SUITE_P(Tabs, OstrelMotionTabStreams, ::testing::Range<size_t>(0, std::size(kStreamTabs)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kStreamTabs[info.param].tab);
                         });

TEST_F(OstrelMotionTabs, TheListHasFourColumnsAndEditsWaitForTheSave) {
    ASSERT_NE(ShowTab("Motion Stream3"), nullptr);
    auto* list = Control<ui::ReportList>(CSetupEINMotion::kIdList);
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->headerItem()->text(3), "Dwell time");
    EXPECT_EQ(Row(0), (QStringList{"Gate", "20", "60", "5"}));
    const size_t sets = Device().Bodies(kMotionPath, "app=set").size();

    // An exclude region's numbers stay editable; the change stays on the page.
    bool numbersEnabled = false;
    ASSERT_TRUE(WithModal<CSetupEINMotionInfo>(
        [&] {
            SelectReportRow(CSetupEINMotion::kIdList, 0);
            emit list->itemDoubleClicked(list->topLevelItem(0), 0);
        },
        [&](CSetupEINMotionInfo& info) {
            EXPECT_EQ(info.Template().id, 2041);
            numbersEnabled = info.GetDlgItem(CSetupEINMotionInfo::kIdThreshold)->isEnabled();
            TypeInto(info.Item<QLineEdit>(CSetupEINMotionInfo::kIdThreshold), "33");
            TypeInto(info.Item<QLineEdit>(CSetupEINMotionInfo::kIdName), "Yard");
            info.Item<QAbstractButton>(ui::kIdOk)->click();
        }));
    EXPECT_TRUE(numbersEnabled);
    EXPECT_EQ(Row(0), (QStringList{"Yard", "33", "60", "5"}));

    // A region dragged on the picture: nothing goes to the device until the save.
    // The double decodes no picture: a picture of the view's size stands in for one.
    page_->Preview()->Dispatcher().SetCoordinateSpace(0, 1, CSetupEINMotion::kViewWidth,
                                                      CSetupEINMotion::kViewHeight);
    mouse_.Drag({80, 60}, {{90, 70}, {100, 80}});
    EXPECT_EQ(Device().Bodies(kMotionPath, "app=set").size(), sets);
    ASSERT_EQ(page_->Regions().size(), 1u);
    const preview::RegionInfo& moved = page_->Regions()[0];
    EXPECT_EQ(moved.right - moved.left, 80);
    EXPECT_NE(moved.left, 40);
    Save();
    EXPECT_EQ(Device().Bodies(kMotionPath, "app=set").size(), sets + 1);
    EXPECT_EQ(
        LastSet(kMotionPath),
        SaveBody(
            3,
            "&md_rgn1_id=5&md_rgn1_name=Yard&md_rgn1_type=2&md_rgn1_thre=33&md_rgn1_sen=60&md_rgn1_time=5"
            "&md_rgn1_rgntype=roi&md_rgn1_left=" +
                std::to_string(moved.left) + "&md_rgn1_top=" + std::to_string(moved.top) + "&md_rgn1_right=" +
                std::to_string(moved.right) + "&md_rgn1_bottom=" + std::to_string(moved.bottom)));
}

TEST_F(OstrelMotionTabs, TheSharedMaskPageSavesNothingInThisWindow) {
    ASSERT_TRUE(Open(spec));
    // No tree item makes it here; made by hand, its save query is empty.
    std::unique_ptr<setup::CSetupInterface> mask(setup::CSetupVideoPrivacyMask::Make(11, &Dialog()));
    ASSERT_NE(mask, nullptr);
    QString query = QStringLiteral("unchanged");
    EXPECT_TRUE(mask->MakeSetupQuery(query));
    EXPECT_TRUE(query.isEmpty());
}

}  // namespace motion_tabs_test
