// The VA models' camera-setup page, made directly: eleven lists, some of
// them offset from their positions (S-response + 1, DN threshold + 5, gain
// limit + 4, the bright offset shown as value - 7).

#include "plugin/pages/setup_video_va.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <gtest/gtest.h>

namespace camera_setup_va_test {

using Page = setup::CSetupVideoCameraSetupVA;

constexpr const char* kPath = "/video/camera_setup.php";
constexpr int kPageId = 17;
// Each case lists its values in this order, and the saved bodies follow it as well.
const std::vector<std::string> kKeys = {"camera_sharpness",     "camera_dzoom",         "camera_flip",
                                        "camera_preset_freeze", "camera_bright_offset", "camera_s_response",
                                        "camera_dn_threshold",  "camera_stabilization", "camera_dnr",
                                        "camera_moving_dnr",    "camera_gain_limit"};
// Must stay in step with kKeys: the load test uses one index for the control and its expected
// text, so a swapped pair would compare a list with another key's value.
constexpr int kLists[] = {Page::kIdSharpness,    Page::kIdDigitalZoom,   Page::kIdFlip,
                          Page::kIdPresetFreeze, Page::kIdBrightOffset,  Page::kIdSResponse,
                          Page::kIdDnThreshold,  Page::kIdStabilization, Page::kIdDnr,
                          Page::kIdMovingDnr,    Page::kIdGainLimit};

class CameraSetupVaPage : public setuptest::ImagePageTest {};

// Opened with no values from the device, so the rows checked here don't depend on what it reports.
TEST_F(CameraSetupVaPage, ListsHoldTheirEntries) {
    ASSERT_NE(OpenImagePage<Page>(SpecOf(kPath, {}), kPageId), nullptr);
    // The count and both end rows together pin down each offset list's range. The gain limit has
    // 12 rows from "6 dB" to "28 dB", which with its offset of 4 covers device values 4 to 15.
    const struct {
        int id;
        int count;
        const char* first;
        const char* last;
    } lists[] = {
        {Page::kIdSharpness, 16, "0", "15"},
        {Page::kIdDigitalZoom, 4, "Off", "Max."},
        {Page::kIdFlip, 2, "Off", "On"},
        {Page::kIdPresetFreeze, 2, "Off", "On"},
        {Page::kIdBrightOffset, 15, "-7", "7"},
        {Page::kIdSResponse, 48, "1", "48"},
        {Page::kIdDnThreshold, 24, "5", "28"},
        {Page::kIdStabilization, 2, "Off", "On"},
        {Page::kIdDnr, 6, "0", "5"},
        {Page::kIdMovingDnr, 6, "0", "5"},
        {Page::kIdGainLimit, 12, "6 dB", "28 dB"},
    };
    for (const auto& l : lists) {
        const QStringList rows = Rows(l.id);
        // Has to stop the test on a mismatch, because first() and last() must not be called on an
        // empty list.
        ASSERT_EQ(rows.size(), l.count) << l.id;
        EXPECT_EQ(rows.first(), l.first) << l.id;
        EXPECT_EQ(rows.last(), l.last) << l.id;
    }
    // The end rows alone would not catch a change to the two middle zoom steps.
    EXPECT_EQ(Rows(Page::kIdDigitalZoom), (QStringList{"Off", "x2", "x4", "Max."}));
}

// The first two cases take the offset lists to their ends. S-response 1 and 48, DN threshold 5 and
// 28 and gain limit 4 and 15 are the first and last rows; the bright offset goes from its middle,
// 7 shown as "0", to its top, 14 shown as "7". The third case steps just outside, for example gain
// limit 3, which would be row -1.
TEST_F(CameraSetupVaPage, LoadsAndSavesWithTheOffsets) {
    const struct {
        std::vector<std::string> values;
        QStringList shown;
        std::string saved;
    } cases[] = {
        {{"15", "3", "1", "1", "7", "1", "5", "1", "5", "0", "4"},
         {"15", "Max.", "On", "On", "0", "1", "5", "On", "5", "0", "6 dB"},
         "app=set&camera_sharpness=15&camera_dzoom=3&camera_flip=1&camera_preset_freeze=1&"
         "camera_bright_offset=7&camera_s_response=1&camera_dn_threshold=5&camera_stabilization=1&camera_dnr="
         "5&"
         "camera_moving_dnr=0&camera_gain_limit=4"},
        {{"0", "0", "0", "0", "14", "48", "28", "0", "2", "3", "15"},
         {"0", "Off", "Off", "Off", "7", "48", "28", "Off", "2", "3", "28 dB"},
         "app=set&camera_sharpness=0&camera_dzoom=0&camera_flip=0&camera_preset_freeze=0&"
         "camera_bright_offset=14&camera_s_response=48&camera_dn_threshold=28&camera_stabilization=0&camera_"
         "dnr=2&"
         "camera_moving_dnr=3&camera_gain_limit=15"},
        // Below and above each list: nothing shown, the device's value back.
        {{"16", "4", "2", "-1", "15", "0", "4", "2", "6", "6", "3"},
         {"", "", "", "", "", "", "", "", "", "", ""},
         "app=set&camera_sharpness=16&camera_dzoom=4&camera_flip=2&camera_preset_freeze=-1&"
         "camera_bright_offset=15&camera_s_response=0&camera_dn_threshold=4&camera_stabilization=2&camera_"
         "dnr=6&"
         "camera_moving_dnr=6&camera_gain_limit=3"},
        // Missing keys read as 0 (the offset lists show nothing) and are not sent.
        {{}, {"0", "Off", "Off", "Off", "-7", "", "", "Off", "0", "0", ""}, "app=set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Every case opens the page anew, so no selection or edit carries over from the one
        // before.
        ASSERT_NE(OpenImagePage<Page>(SpecOf(kPath, setuptest::ZipValues(kKeys, c.values)), kPageId),
                  nullptr);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(Selected(kLists[i]), c.shown[i]) << kLists[i];
        // Saved without any edit, so the body shows that loading and saving undo each other's
        // offset, and that a value with no row is kept rather than replaced by a row's number.
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
    // Works on the page of the last case, where no key was reported. "10 dB" is row 2 and goes out
    // as 2 + 4 = 6, S-response "12" is row 11 and goes out as 12, and DN threshold "6" is row 1
    // and goes out as 6. The gain limit is picked first but sent last, as the body keeps the key
    // order.
    Pick(Page::kIdGainLimit, "10 dB");
    Pick(Page::kIdBrightOffset, "-7");
    Pick(Page::kIdSResponse, "12");
    Pick(Page::kIdDnThreshold, "6");
    // "-7" was shown already: no edit, so the offset the device left out stays unsent.
    EXPECT_EQ(SaveAt(kPath), "app=set&camera_s_response=12&camera_dn_threshold=6&camera_gain_limit=6");
}

}  // namespace camera_setup_va_test
