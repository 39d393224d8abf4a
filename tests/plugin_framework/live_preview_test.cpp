// The live-picture convention of the setup pages, against a recording double
// of the Live_ calls: the connect records field by field, the attempts and
// their time bound, the proxy block, the motion page's second connection, and
// the order of disconnects and resets.
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_framework/preview_page.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <gtest/gtest.h>

namespace live_preview_test {

using doubles::ConnectRecord;
using setup::PreviewStyle;
using setuptest::DeviceSpec;
using setuptest::PreviewPage;

// Both the video and the event connection are expected to carry this key, and the page's preview
// reports the same one.
const std::array<uint8_t, 8> kKey{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1, 1};

class LivePreviewTest : public setuptest::SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        // The style is shared between tests, so it goes back to the default here; otherwise a
        // motion or "Ex" style would carry over into the next test.
        setuptest::PreviewPageStyle() = PreviewStyle{};
    }
    std::span<const setup::PageClass> Pages() const override { return setuptest::kPreviewPages; }
    // beforeShow runs once the window is open (a proxy set earlier would carry its requests too).
    PreviewPage* OpenPage(PreviewStyle style,
                          const std::function<void(setup::CMainDialog&)>& beforeShow = {}) {
        setuptest::PreviewPageStyle() = style;
        // A window that fails to open gives null, which the callers assert on before they use the
        // page.
        if (!Open(DeviceSpec{})) return nullptr;
        if (beforeShow) beforeShow(Dialog());
        Click("Information");
        return Shown<PreviewPage>();
    }
    // Checks what the video connections of both connect functions have in common. The option is
    // the expected overlappedConnect: 0 for "Ex2" pages and 1 for "Ex" pages. The function name
    // and the proxy block differ between pages and are left to the caller.
    static void ExpectVideoRecord(const ConnectRecord& r, const PreviewPage& page, int option) {
        EXPECT_EQ(r.channel, 0);
        EXPECT_EQ(r.url, "127.0.0.1/1/stream1");
        EXPECT_EQ(r.port, page.Owner()->Connection().secondPort);
        EXPECT_EQ(r.streamType, 3);
        // The cast gives the address of the receiver base inside the manager, which need not equal
        // the manager's own address.
        EXPECT_EQ(r.receiver, static_cast<const _IStreamReceiver*>(page.preview.Manager()));
        EXPECT_EQ(r.user, "admin");
        EXPECT_EQ(r.password, "1234");
        EXPECT_EQ(r.overlappedConnect, option);
        EXPECT_TRUE(r.hasWindow);
        EXPECT_EQ(r.threadId, 0u);
        EXPECT_EQ(r.reserved1, (std::array<int32_t, 2>{0, 0}));
        EXPECT_EQ(r.streamKey, kKey);
        EXPECT_EQ(r.reserved2, 0);
        EXPECT_EQ(r.handle, page.Owner()->LiveSession());
    }

    // As a member of the fixture it exists before SetUp and until after TearDown, so calls made
    // while the window is opened or torn down there are recorded too.
    doubles::LiveCallsRecorder live_;
};

TEST_F(LivePreviewTest, TheManagerLiesOverThePlaceholderWithItsKeyOnSlotZero) {
    PreviewPage* page = OpenPage(PreviewStyle{});
    ASSERT_NE(page, nullptr);
    preview::CStreamMgr* manager = page->preview.Manager();
    ASSERT_NE(manager, nullptr);
    const QWidget* area = page->GetDlgItem(setup::LivePreview::kIdPreviewArea);
    // Inside the placeholder's frame line, filling the rest.
    const QRect inside = area->contentsRect();
    EXPECT_EQ(manager->Window()->parentWidget(), area);
    // Both rectangles are in the placeholder's coordinates, because the manager's window is its
    // child.
    EXPECT_EQ(manager->Window()->geometry(), inside);
    EXPECT_EQ(manager->Width(), inside.width());
    // The cell is measured from the manager window's own corner, so it starts at 0, 0 whatever the
    // width of the placeholder's frame.
    EXPECT_EQ(manager->Dispatcher().Renderer().Slot(0)->cell,
              (preview::Rect{0, 0, inside.width(), inside.height()}));
    EXPECT_EQ(manager->Dispatcher().GetSlot(0)->channel, 0);
    EXPECT_EQ(manager->MenuMode(), 1);
    // Key() gives a bare pointer, so the eight bytes are copied out and compared by content.
    std::array<uint8_t, 8> key;
    std::copy_n(page->preview.Key(), 8, key.begin());
    EXPECT_EQ(key, kKey);
}

TEST_F(LivePreviewTest, AnEx2PageConnectsOnceWithTheRecordAndTurnsItsOptionsOn) {
    PreviewPage* page = OpenPage(PreviewStyle{});
    ASSERT_NE(page, nullptr);
    // The first attempt succeeds, and a success ends the attempts.
    ASSERT_EQ(live_.connects.size(), 1u);
    const ConnectRecord& r = live_.connects[0];
    EXPECT_EQ(r.function, "Live_ConnectEx2");
    ExpectVideoRecord(r, *page, 0);
    EXPECT_FALSE(r.hasProxy);
    EXPECT_EQ(page->preview.Manager()->Dispatcher().GetSlotOptions(0), 1);
    EXPECT_EQ(page->preview.Manager()->Dispatcher().GetAspectMode(0), 1);
}

TEST_F(LivePreviewTest, FailedConnectsAreTriedFiveTimesWithinThirtySeconds) {
    struct Case {
        std::deque<int> results;
        int secondsPerAttempt;
        size_t attempts;
    };
    // Two limits apply, five attempts and thirty seconds, and whichever is reached first ends the
    // loop. The first case offers six results for five attempts, so it is the count that stops it.
    // At 10 s per attempt a fourth would start at 30 s, which is already too late, and at 31 s the
    // first attempt uses up all the time.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0, 5},  // fast failures: five quick tries
        {{0, 0, 1}, 0, 3},           // until one succeeds
        {{0, 0, 0, 0, 0}, 10, 3},    // at 0, 10 and 20 s; none once 30 s have passed
        {{0, 0, 0, 0, 0}, 31, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsPerAttempt);
        // The recorder serves all the cases, so the records of the case before must go or they
        // would be counted again.
        live_.connects.clear();
        live_.results = c.results;
        live_.stepPerConnect = std::chrono::seconds(c.secondsPerAttempt);
        PreviewPage* page = OpenPage(PreviewStyle{});
        // The page is shown even when every attempt has failed; a missing picture does not keep
        // the user from the page.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(live_.connects.size(), c.attempts);
        for (const ConnectRecord& r : live_.connects)
            ExpectVideoRecord(r, *page, 0);
        Dialog().DestroySetupWindow();
    }
}

TEST_F(LivePreviewTest, TheProxyBlockGoesOnlyToEx2Pages) {
    // Writes the proxy straight into the connection data, user name and password included, so that
    // every field of the block can be compared.
    const auto withProxy = [](setup::CMainDialog& d) {
        d.Connection().proxyHost = QStringLiteral("127.0.0.1");
        d.Connection().proxyPort = 8888;
        d.Connection().proxyUser = QStringLiteral("puser");
        d.Connection().proxyPassword = QStringLiteral("ppass");
    };
    PreviewPage* page = OpenPage(PreviewStyle{}, withProxy);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_TRUE(live_.connects[0].hasProxy);
    EXPECT_EQ(live_.connects[0].proxyHost, "127.0.0.1");
    EXPECT_EQ(live_.connects[0].proxyPort, 8888);
    EXPECT_EQ(live_.connects[0].proxyUser, "puser");
    EXPECT_EQ(live_.connects[0].proxyPassword, "ppass");
    Dialog().DestroySetupWindow();

    live_.connects.clear();
    // With a failing result an "Ex2" page would try five times, so the single record below shows
    // that "Ex" pages do not retry.
    live_.defaultResult = 0;  // an "Ex" page connects once, whatever the result
    PreviewStyle ex;
    ex.connect = PreviewStyle::Connect::kEx;
    page = OpenPage(ex, withProxy);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].function, "Live_ConnectEx");
    ExpectVideoRecord(live_.connects[0], *page, 1);
    // The proxy is still set on the connection, but the "Ex" record leaves it out.
    EXPECT_FALSE(live_.connects[0].hasProxy);
    // Showing reports success although this connect fails as well.
    EXPECT_EQ(page->ShowSetup(page->geometry()), 1);
}

TEST_F(LivePreviewTest, HidingDisconnectsBeforeTheResetAndShowingConnectsAgain) {
    PreviewPage* page = OpenPage(PreviewStyle{});
    ASSERT_NE(page, nullptr);
    page->HideSetup();
    EXPECT_EQ(live_.disconnects, std::vector<int>{0});
    page->ShowSetup(page->geometry());
    ASSERT_EQ(live_.connects.size(), 2u);
    ExpectVideoRecord(live_.connects[1], *page, 0);
    // Exactly one disconnect lies between the two connects: showing again does not disconnect a
    // channel that hiding has already ended.
    EXPECT_EQ(live_.order, (std::vector<std::string>{"connect 0", "disconnect 0", "connect 0"}));
    Dialog().DestroySetupWindow();
    // Destroying the window ends the second connection, which makes two disconnects in all.
    EXPECT_EQ(live_.disconnects, (std::vector<int>{0, 0}));
}

TEST_F(LivePreviewTest, TheMotionPageAddsTheEventStreamAndDisconnectsBothChannels) {
    const auto withProxy = [](setup::CMainDialog& d) {
        d.SetProxy(QStringLiteral("127.0.0.1"), 3128, {}, {});
    };
    PreviewStyle motion;
    motion.motionPage = true;
    motion.menuSet = 4;
    PreviewPage* page = OpenPage(motion, withProxy);
    ASSERT_NE(page, nullptr);
    // The video connects first and the event stream second; the checks below rely on that order.
    ASSERT_EQ(live_.connects.size(), 2u);
    ExpectVideoRecord(live_.connects[0], *page, 0);
    const ConnectRecord& events = live_.connects[1];
    EXPECT_EQ(events.function, "Live_ConnectEx2");
    EXPECT_EQ(events.channel, 1);
    // The channel and stream numbers in the address count from 1, while the picture slot they
    // belong to is number 0.
    EXPECT_EQ(events.url, "127.0.0.1/stream/event_stream.php?ch=1&strm=1&motion=1");
    // The event stream is fetched from the device's HTTP port, not from the stream port that the
    // video uses.
    EXPECT_EQ(events.port, page->Owner()->Connection().httpPort);
    EXPECT_EQ(events.streamType, 5);
    // This connection brings region data and no picture, so it is given no window.
    EXPECT_FALSE(events.hasWindow);
    EXPECT_EQ(events.streamKey, kKey);
    EXPECT_EQ(events.proxyHost, "127.0.0.1");
    EXPECT_EQ(events.proxyPort, 3128);
    auto* slot = page->preview.Manager()->Dispatcher().GetSlot(0);
    // Events arrive on channel 1 while the picture is in slot 0. These two fields tie them
    // together, so that the boxes are drawn over the right picture.
    EXPECT_EQ(slot->eventChannel, 1);
    EXPECT_EQ(slot->eventStream, 1);
    EXPECT_EQ(page->preview.Manager()->Dispatcher().Renderer().Slot(0)->regionCapacity, 16);

    page->HideSetup();
    EXPECT_EQ(live_.disconnects, (std::vector<int>{0, 1}));
    // Both channels deliver into the manager: both end before it goes.
    page->ShowSetup(page->geometry());
    // Forgets the disconnects of the hide above, so that the next check sees only those made by
    // destroying a page that is connected again.
    live_.disconnects.clear();
    Dialog().DestroySetupWindow();
    EXPECT_EQ(live_.disconnects, (std::vector<int>{0, 1}));
}

}  // namespace live_preview_test
