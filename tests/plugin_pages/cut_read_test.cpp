// The region pages (Privacy Masking, Event In > Motion) against a device whose
// read is not whole: cut after its first bytes with its whole length announced,
// chunked without its end chunk, a list with its count but not its rows, a list
// without its count. At the read before a save nothing is written (the device
// keeps its masks and regions) and the user is told; at the load the failure is
// told, not shown as an empty list.

#include "plugin/pages/setup_ein_motion.h"
#include "plugin/pages/setup_video_privacy_mask.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/held_state.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cut_read_test {

using setuptest::DeviceReply;
using setuptest::DeviceSpec;
using setuptest::Values;

struct RegionPage {
    const char* name;
    const char* tree;
    const char* tab;  // nullptr: none
    std::string path;
    int enable;  // the page's enable box
    int list;    // its list of rows
    Values held;
    std::string countOnly;  // a whole reply with the count but none of its rows
    std::string noCount;    // a whole reply with rows but no count
};

std::vector<RegionPage> RegionPages() {
    Values masks = {{"masking_enable", "1"},
                    {"masking_max_width", "704"},
                    {"masking_max_height", "480"},
                    {"masking_count", "2"}};
    Values regions = {
        {"md_enable", "1"}, {"md_max_width", "20"}, {"md_max_height", "10"}, {"md_rgn_count", "2"}};
    const std::pair<const char*, const char*> maskRows[] = {{"4", "Window"}, {"7", "Desk"}};
    for (int n = 1; n <= 2; ++n) {
        const std::string row = "masking" + std::to_string(n);
        masks.insert(masks.end(), {{row + "_id", maskRows[n - 1].first},
                                   {row + "_name", maskRows[n - 1].second},
                                   {row + "_left", "10"},
                                   {row + "_top", "20"},
                                   {row + "_right", "30"},
                                   {row + "_bottom", "40"}});
    }
    const std::pair<const char*, const char*> regionRows[] = {{"05", "Porch"}, {"9", "Yard"}};
    for (int n = 1; n <= 2; ++n) {
        const std::string row = "md_rgn" + std::to_string(n);
        regions.insert(regions.end(), {{row + "_id", regionRows[n - 1].first},
                                       {row + "_name", regionRows[n - 1].second},
                                       {row + "_type", "1"},
                                       {row + "_thre", "20"},
                                       {row + "_sen", "60"},
                                       {row + "_time", "5"},
                                       {row + "_rgntype", "grid"},
                                       {row + "_left", "1"},
                                       {row + "_top", "1"},
                                       {row + "_right", "4"},
                                       {row + "_bottom", "3"}});
    }
    return {
        {"masks", "Privacy Masking", nullptr, "/video/masking.php", setup::CSetupVideoPrivacyMask::kIdEnable,
         setup::CSetupVideoPrivacyMask::kIdList, masks,
         "res=200&masking_enable=1&masking_max_width=704&masking_max_height=480&masking_count=2",
         "res=200&masking_enable=1&masking1_id=4&masking1_name=Window"},
        {"regions", "Event In", "Motion", "/event/motion.php", setup::CSetupEINMotion::kIdEnable,
         setup::CSetupEINMotion::kIdList, regions,
         "res=200&md_enable=1&md_max_width=20&md_max_height=10&md_rgn_count=2",
         "res=200&md_enable=1&md_rgn1_id=05&md_rgn1_name=Porch"},
    };
}

// Every way the sweep's reads come short of whole, for page.
std::vector<std::pair<std::string, DeviceReply>> ShortReads(const RegionPage& page) {
    std::string whole = "res=200";
    for (const auto& [key, value] : page.held)
        whole += "&" + key + "=" + value;
    DeviceReply cut("app=get", 200, whole);
    cut.cut = 12;  // "res=200&mask": the whole length announced, then the close
    DeviceReply chunked("app=get", 200, whole);
    chunked.chunked = 16;
    chunked.noEnd = true;
    return {{"cut after 12 bytes", cut},
            {"chunked without its end", chunked},
            {"a count without its rows", DeviceReply("app=get", 200, page.countOnly)},
            {"rows without their count", DeviceReply("app=get", 200, page.noCount)}};
}

class CutRead : public setuptest::PardeenPageTest, public ::testing::WithParamInterface<int> {
protected:
    const RegionPage& Page() const {
        static const std::vector<RegionPage> pages = RegionPages();
        return pages[static_cast<size_t>(GetParam())];
    }
    // Opens the page on a device holding its two rows, whose first reads of the page answer first.
    bool OpenWith(const std::vector<DeviceReply>& first) {
        DeviceSpec spec;
        spec.Set("options", "MASK");
        spec.Page(Page().path, Page().held).replies = first;
        if (!Open(spec)) return false;
        Click(Page().tree);
        if (Page().tab) SelectTab(Page().tab);
        return Shown() != nullptr;
    }
    doubles::LiveCallsRecorder live_;
};

TEST_P(CutRead, AReadBeforeTheSaveThatIsNotWholeWritesNothingAndIsTold) {
    ASSERT_TRUE(OpenWith({}));
    const std::optional<std::string> before = setuptest::HeldReply(Device(), Page().path);
    ASSERT_TRUE(before);
    // The user unticks the enable box: the save would write the whole list.
    ClickControl(Page().enable);
    for (const auto& [name, reply] : ShortReads(Page())) {
        SCOPED_TRACE(name);
        Device().SetReplies(Page().path, {reply});
        const size_t mark = Mark();
        Save();
        EXPECT_TRUE(SetPairsSince(mark, Page().path).empty()) << "written";
        EXPECT_EQ(Dialog().Popup()->Text(), Dialog().SaveFailedText()) << "not told";
        EXPECT_EQ(setuptest::HeldReply(Device(), Page().path), before);
        // The page keeps its rows and the user's edit, to be saved once the device answers whole.
        EXPECT_EQ(Control<ui::ReportList>(Page().list)->GetItemCount(), 2);
        EXPECT_EQ(Shown()->IsDlgButtonChecked(Page().enable), 0);
    }
    // Read whole again, the edit goes, with both rows as the device holds them.
    Device().SetReplies(Page().path, {});
    Save();
    const std::string set = LastSet(Page().path);
    EXPECT_NE(set.find(Page().name == std::string("masks") ? "masking_enable=0" : "md_enable=0"),
              std::string::npos)
        << set;
    EXPECT_NE(set.find(Page().name == std::string("masks") ? "masking_count=2" : "md_rgn_count=2"),
              std::string::npos)
        << set;
}

TEST_P(CutRead, ALoadThatIsNotWholeIsToldAndNothingIsSaved) {
    for (const auto& [name, reply] : ShortReads(Page())) {
        SCOPED_TRACE(name);
        prompts.clear();
        ASSERT_TRUE(OpenWith({reply}));
        ASSERT_FALSE(prompts.empty()) << "the failed load is not told";
        EXPECT_EQ(prompts.back().content, "Can not load setup information.\nTry again please.");
        const size_t mark = Mark();
        Save();
        EXPECT_EQ(Count(Page().path, "app=set"), 0u);
        EXPECT_GE(Mark(), mark);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CutRead, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(RegionPages()[static_cast<size_t>(info.param)].name);
                         });

}  // namespace cut_read_test
