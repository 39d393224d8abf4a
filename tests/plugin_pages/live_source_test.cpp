// "Live View": the video standard of "/liveview/source.php", and the restart
// that closes the setup window.

#include "plugin/pages/setup_live_source.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

namespace live_source_test {

using Page = setup::CSetupLiveSource;
using setuptest::DeviceSpec;

// Checks the live-source page against a scripted device: what it loads, what each save sends, when
// a restart reply closes the window and what a failed load leaves. The host callback is a plain
// function with no access to the fixture, so it records into the globals below. SetUp must empty
// that record and point promptLog at the fixture's prompts before a page is opened through
// OpenLiveSource.
constexpr const char* kPath = "/liveview/source.php";

// What the host callback saw, and how many message boxes had been asked by then.
struct HostCall {
    int code;
    std::wstring query;
    // Gives the order of box and callback: 1 means one message box had been asked before the host
    // was called, 0 that none had.
    size_t promptsBefore;
};
std::vector<HostCall> hostCalls;
// Borrowed from the running fixture and null between tests; RecordHostCall then counts 0 prompts.
const std::vector<setuptest::Prompt>* promptLog = nullptr;

int RecordHostCall(HostCallbackRecord* r) {
    hostCalls.push_back({r->code, r->query, promptLog ? promptLog->size() : 0});
    return 0;
}

class LiveSourcePage : public setuptest::PardeenPageTest {
protected:
    void SetUp() override {
        PardeenPageTest::SetUp();
        hostCalls.clear();
        promptLog = &prompts;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so a host call during the teardown does not
        // read through the pointer.
        promptLog = nullptr;
        PardeenPageTest::TearDown();
    }
    // A model-id-1 device, whose first page is this one.
    Page* OpenLiveSource(const char* videoMode, int getRes = 200, const std::string& setExtra = {}) {
        DeviceSpec spec;
        spec.Set("model", "QE-1100");
        auto& page = spec.Page(kPath, {{"video_mode", videoMode}});
        page.getRes = getRes;
        page.setExtra = setExtra;
        if (!Open(spec, [](setup::CMainDialog& d) { d.SetHostCallback(RecordHostCall, 3); })) return nullptr;
        return Shown<Page>();
    }
};

TEST_F(LiveSourcePage, IsTheFirstPageAndSavesTheChosenStandard) {
    Page* page = OpenLiveSource("ntsc");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), setup::pageid::kLiveSource);
    EXPECT_EQ(page->CgiPath(), kPath);
    EXPECT_EQ(Device().Bodies(kPath, ""), std::vector<std::string>{"app=get"});
    EXPECT_EQ(Rows(Page::kIdVideoMode), (QStringList{"AUTO", "NTSC", "PAL"}));
    EXPECT_EQ(Selected(Page::kIdVideoMode), "NTSC");

    Save();
    // The untouched row "NTSC" goes out as the device's lower-case "ntsc".
    EXPECT_EQ(LastSet(kPath), "app=set&video_mode=ntsc");
    Pick(Page::kIdVideoMode, "PAL");
    Save();
    EXPECT_EQ(LastSet(kPath), "app=set&video_mode=pal");
    EXPECT_TRUE(prompts.empty());
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(LiveSourcePage, OnlyARestartReplyClosesTheWindowAfterTellingTheUser) {
    const struct {
        const char* extra;
        bool closes;
    } cases[] = {{"reboot=1", true}, {"reboot=0", false}, {"reboot=2", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        // SetUp runs once for the whole test, so each case empties the records itself; otherwise
        // the counts of 1 below would add up.
        hostCalls.clear();
        prompts.clear();
        ASSERT_NE(OpenLiveSource("auto", 200, c.extra), nullptr);
        Pick(Page::kIdVideoMode, "NTSC");
        Save();
        EXPECT_EQ(Dialog().isVisible(), !c.closes);
        // The host is called once per save, whether or not the device restarts.
        ASSERT_EQ(hostCalls.size(), 1u);
        EXPECT_EQ(hostCalls[0].code, 0);
        EXPECT_EQ(hostCalls[0].query, L"app=set&video_mode=ntsc");
        if (!c.closes) {
            EXPECT_TRUE(prompts.empty());
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Message");
        EXPECT_EQ(prompts[0].mainInstruction, "Video mode is changed.");
        EXPECT_EQ(prompts[0].content, "Restarting server will take about 40 seconds.");
        EXPECT_EQ(prompts[0].type, 0x40u);  // information icon, OK
        EXPECT_EQ(hostCalls[0].promptsBefore, 1u) << "the host hears of the save after the message";
    }
}

TEST_F(LiveSourcePage, AStandardNoRowCarriesIsShownAsNoneAndSentBackUnchanged) {
    // "PAL" fails to match although a row reads PAL: the match is on the value "pal", case
    // included.
    for (const char* mode : {"PAL", "secam"}) {
        SCOPED_TRACE(mode);
        ASSERT_NE(OpenLiveSource(mode), nullptr);
        EXPECT_EQ(Control<QComboBox>(Page::kIdVideoMode)->currentIndex(), -1);
        Save();
        EXPECT_EQ(LastSet(kPath), std::string("app=set&video_mode=") + mode);
        Pick(Page::kIdVideoMode, "AUTO");
        Save();
        EXPECT_EQ(LastSet(kPath), "app=set&video_mode=auto");
    }
}

TEST_F(LiveSourcePage, AFailedLoadIsReportedAndKeepsTheFirstEntry) {
    ASSERT_NE(OpenLiveSource("pal", 404), nullptr);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
    // The failed reply carried "pal", yet AUTO is selected, so its values were not applied.
    EXPECT_EQ(Selected(Page::kIdVideoMode), "AUTO");
}

}  // namespace live_source_test
