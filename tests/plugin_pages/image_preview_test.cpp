// The live pictures of the image pages, made through the Pardeen page classes
// by template id: each page's connect record ("Ex" or "Ex2", option, proxy
// block), menu set, the kept aspect, when a load blanks the slot, and the
// disconnect on hide. The window's own factory makes none of these pages.

#include "plugin/pages/image_page.h"
#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_pages/image_page_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <iterator>
#include <mutex>

namespace image_preview_test {

using setuptest::DeviceSpec;

struct PreviewCase {
    const char* name;
    int pageId;
    int templateId;
    const char* path;
    bool ex;  // "Ex": one attempt, option 1, no proxy block; else "Ex2"
    int menuSet;
    bool resetAtLoad;
    bool resetBeforeRequest;  // also when the request fails
};

const PreviewCase kCases[] = {
    {"AEAWB", 5, 2035, "/video/ae_awb.php", false, 0, true, false},
    {"Appearance", 3, 2026, "/video/image.php", false, 0, true, false},
    {"AppearanceHDV1", 4, 2056, "/video/image.php", false, 0, true, false},
    {"AEAWBHDV1", 6, 2057, "/video/ae_awb.php", false, 0, true, false},
    {"DayNightHDV1", 7, 2058, "/video/day_night.php", false, 0, true, false},
    {"IR", 12, 2061, "/video/ir_control.php", false, 1, false, false},
    {"AutoExposureVA", 13, 2065, "/video/ae.php", true, 1, true, true},
    {"AutoFocusVA", 14, 2066, "/video/auto_focus.php", true, 1, true, true},
    {"WhiteVA", 15, 2067, "/video/white_balance.php", true, 1, true, true},
    {"CameraSetupVA", 17, 2069, "/video/camera_setup.php", true, 1, true, true},
};

class ImagePreview : public setuptest::ImagePageTest {
protected:
    // The page of templateId as the Pardeen build's page classes make it, placed and shown.
    setup::CSetupInterface* MakeShown(int templateId, int pageId) {
        for (const setup::PageClass& pageClass : setup::PardeenPages())
            if (pageClass.templateId == templateId) {
                page_ = pageClass.create(pageId, &Dialog());
                page_->ShowSetup(Dialog().PageRect());
                return page_;
            }
        return nullptr;
    }
    const setup::LivePreview* PreviewOf(const setup::CSetupInterface* page) const {
        const auto* image = dynamic_cast<const setup::CImagePage*>(page);
        return image ? image->Preview() : nullptr;
    }
    static void FillSlot(preview::FrameDispatcher& dispatcher) { setuptest::FillPreviewSlot(dispatcher); }
    static bool SlotWasReset(preview::FrameDispatcher& dispatcher) {
        return setuptest::PreviewSlotWasReset(dispatcher);
    }
};

// One test per page, so that each page's limit is its own.
class ImagePreviewPages : public ImagePreview, public ::testing::WithParamInterface<size_t> {};

TEST_P(ImagePreviewPages, ThePageConnectsWithItsStyle) {
    const PreviewCase& c = kCases[GetParam()];
    const uint16_t deadProxy = testsupport::FreeTcpPort();
    DeviceSpec spec;
    spec.Page(c.path, {});
    ASSERT_TRUE(Open(spec));
    if (setup::CSetupInterface* first = Dialog().CurrentPage()) first->HideSetup();
    // A proxy that nobody answers: the load fails, and the picture connects all the same.
    Dialog().SetProxy(QStringLiteral("127.0.0.1"), deadProxy, QStringLiteral("puser"),
                      QStringLiteral("ppass"));
    live_.connects.clear();
    live_.disconnects.clear();
    setup::CSetupInterface* page = MakeShown(c.templateId, c.pageId);
    ASSERT_NE(page, nullptr);
    const setup::LivePreview* preview = PreviewOf(page);
    ASSERT_NE(preview, nullptr);

    ASSERT_EQ(live_.connects.size(), 1u);
    const doubles::ConnectRecord& r = live_.connects[0];
    EXPECT_EQ(r.function, c.ex ? "Live_ConnectEx" : "Live_ConnectEx2");
    EXPECT_EQ(r.overlappedConnect, c.ex ? 1 : 0);
    EXPECT_EQ(r.hasProxy, !c.ex);
    if (!c.ex) {
        EXPECT_EQ(r.proxyHost, "127.0.0.1");
        EXPECT_EQ(r.proxyPort, deadProxy);
        EXPECT_EQ(r.proxyUser, "puser");
        EXPECT_EQ(r.proxyPassword, "ppass");
    }
    EXPECT_EQ(r.channel, 0);
    EXPECT_EQ(r.url, "127.0.0.1/1/stream1");
    EXPECT_EQ(r.port, Dialog().Connection().secondPort);
    EXPECT_EQ(r.streamType, 3);
    EXPECT_EQ(r.streamKey, (std::array<uint8_t, 8>{0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 1, 1}));
    EXPECT_TRUE(r.hasWindow);
    preview::CStreamMgr* manager = preview->Manager();
    EXPECT_EQ(manager->MenuMode(), c.menuSet);
    EXPECT_EQ(manager->Dispatcher().GetAspectMode(0), 1);
    // Inside its frame, filling it.
    const QWidget* frame = page->GetDlgItem(setup::LivePreview::kIdPreviewArea);
    EXPECT_EQ(manager->Window()->parentWidget(), frame);
    EXPECT_EQ(manager->Window()->geometry(), frame->contentsRect());

    // A load that reaches the device blanks the slot, except on the IR page.
    Dialog().SetProxy(QString(), 0, QString(), QString());
    FillSlot(manager->Dispatcher());
    ASSERT_EQ(page->LoadSetup(), 1);
    EXPECT_EQ(SlotWasReset(manager->Dispatcher()), c.resetAtLoad);
    // A load that fails blanks it only where the reset comes before the request.
    Device().Stop();
    FillSlot(manager->Dispatcher());
    EXPECT_EQ(page->LoadSetup(), 0);
    EXPECT_EQ(SlotWasReset(manager->Dispatcher()), c.resetBeforeRequest);

    page->HideSetup();
    EXPECT_EQ(live_.disconnects, std::vector<int>{0});
    live_.connects.clear();
    page->ShowSetup(Dialog().PageRect());
    ASSERT_EQ(live_.connects.size(), 1u);
    EXPECT_EQ(live_.connects[0].function, c.ex ? "Live_ConnectEx" : "Live_ConnectEx2");
    EXPECT_EQ(manager->Dispatcher().GetAspectMode(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, ImagePreviewPages, ::testing::Range<size_t>(0, std::size(kCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testsupport::CaseName(info.param, kCases[info.param].name);
                         });

TEST_F(ImagePreview, TheWindowsFactoryMakesNoneOfThesePages) {
    ASSERT_TRUE(Open(DeviceSpec{}));
    for (int pageId : {3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17})
        EXPECT_EQ(Dialog().CreatePageFor(pageId), nullptr) << pageId;
    // Their classes are there all the same, by template id.
    for (int templateId : {2026, 2056, 2035, 2057, 2058, 2061, 2065, 2066, 2067, 2068, 2069}) {
        bool found = false;
        for (const setup::PageClass& pageClass : setup::PardeenPages())
            found |= pageClass.templateId == templateId;
        EXPECT_TRUE(found) << templateId;
    }
}

}  // namespace image_preview_test
