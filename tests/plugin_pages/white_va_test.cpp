// The VA models' white-balance page, made directly: the mode by position,
// the gain pair each picked mode shows, the gains that only "Manual Gain"
// edits (digits only, clamped to 0 ... 255), and a load that shows the
// device's own gains in every mode.

#include "plugin/pages/setup_video_white_va.h"
#include "tests/plugin_pages/image_page_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace white_va_test {

using Page = setup::CSetupVideoWhiteVA;
using setuptest::DeviceSpec;
using setuptest::Values;

// The page loads from and saves to this one path, so each expected body below is the last save
// sent here.
constexpr const char* kPath = "/video/white_balance.php";
constexpr int kPageId = 15;
// The order is the protocol: an entry's position is its wb_mode number, so "Manual Gain" at
// position 5 saves wb_mode=5. Moving an entry changes what the device is told.
const QStringList kModes = {"Auto",        "Indoor",       "Outdoor",          "One Push",   "ATW",
                            "Manual Gain", "Outdoor Auto", "Sodium Lamp Auto", "Sodium Lamp"};

class WhiteVaPage : public setuptest::ImagePageTest {
protected:
    Page* OpenWhite(const Values& values) { return OpenImagePage<Page>(SpecOf(kPath, values), kPageId); }
    QString Gain(int id) const { return Control<QLineEdit>(id)->text(); }
};

TEST_F(WhiteVaPage, BeforeALoadTheGainsShowZeroGreyedAndNothingIsSent) {
    DeviceSpec spec = SpecOf(kPath, {{"wb_mode", "5"}});
    // The load fails here, so the wb_mode=5 set above must not reach the page: a selected "Manual
    // Gain" or an enabled gain would mean the failed reply was used.
    spec.pages.back().getRes = 500;
    ASSERT_NE(OpenImagePage<Page>(spec, kPageId), nullptr);
    EXPECT_EQ(Rows(Page::kIdMode), kModes);
    // The list is filled before any load, but no entry is selected, since position 0 would read as
    // "Auto".
    EXPECT_EQ(Control<QComboBox>(Page::kIdMode)->currentIndex(), -1);
    for (int id : {Page::kIdRedGain, Page::kIdBlueGain}) {
        EXPECT_EQ(Gain(id), "0") << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // Each gain edit has its own range label, hence two.
    int ranges = 0;
    for (const QLabel* label : page_->findChildren<QLabel*>())
        ranges += label->text() == "[0... 255]";
    EXPECT_EQ(ranges, 2);
    EXPECT_EQ(SaveAt(kPath), "");
}

// After a load the gains are the device's, not the fixed pair of the mode: "Auto" loaded with 50
// and 60 saves 50 and 60, while picking "Auto" by hand gives dashes.
TEST_F(WhiteVaPage, ALoadShowsTheDevicesGainsInEveryMode) {
    const struct {
        Values values;
        const char* mode;
        bool editable;
        std::string saved;
    } cases[] = {
        {{{"wb_mode", "5"}, {"wb_rgain", "100"}, {"wb_bgain", "120"}},
         "Manual Gain",
         true,
         "app=set&wb_mode=5&wb_rgain=100&wb_bgain=120"},
        {{{"wb_mode", "0"}, {"wb_rgain", "50"}, {"wb_bgain", "60"}},
         "Auto",
         false,
         "app=set&wb_mode=0&wb_rgain=50&wb_bgain=60"},
        {{{"wb_mode", "8"}, {"wb_rgain", "1"}, {"wb_bgain", "2"}},
         "Sodium Lamp",
         false,
         "app=set&wb_mode=8&wb_rgain=1&wb_bgain=2"},
        // Outside the list: no mode, the device's value back, the gains greyed.
        {{{"wb_mode", "9"}, {"wb_rgain", "7"}, {"wb_bgain", "8"}},
         "",
         false,
         "app=set&wb_mode=9&wb_rgain=7&wb_bgain=8"},
        {{{"wb_mode", "-1"}, {"wb_rgain", "-----"}, {"wb_bgain", "-----"}},
         "",
         false,
         "app=set&wb_mode=-1&wb_rgain=-----&wb_bgain=-----"},
        // Missing keys: mode 0, gains 0, none of them sent.
        {{}, "Auto", false, "app=set"},
    };
    for (const auto& c : cases) {
        // The saved body is unique to each case, so it serves as the case's name in a failure.
        SCOPED_TRACE(c.saved);
        ASSERT_NE(OpenWhite(c.values), nullptr);
        EXPECT_EQ(Selected(Page::kIdMode), c.mode);
        EXPECT_EQ(Enabled(Page::kIdRedGain), c.editable);
        EXPECT_EQ(Enabled(Page::kIdBlueGain), c.editable);
        EXPECT_EQ(SaveAt(kPath), c.saved);
    }
}

TEST_F(WhiteVaPage, APickedModeShowsItsGainPairAndOnlyManualGainEditsThem) {
    // The page starts in "Manual Gain" with 100 and 120, values found in no pair below, so a pick
    // that failed to replace them would show.
    ASSERT_NE(OpenWhite({{"wb_mode", "5"}, {"wb_rgain", "100"}, {"wb_bgain", "120"}}), nullptr);
    const struct {
        const char* mode;
        const char* red;
        const char* blue;
    } pairs[] = {
        {"Auto", "-----", "-----"},         {"Indoor", "191", "191"},      {"Outdoor", "210", "155"},
        {"One Push", "209", "160"},         {"ATW", "209", "173"},         {"Outdoor Auto", "207", "164"},
        {"Sodium Lamp Auto", "208", "162"}, {"Sodium Lamp", "137", "175"},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.mode);
        Pick(Page::kIdMode, p.mode);
        EXPECT_EQ(Gain(Page::kIdRedGain), p.red);
        EXPECT_EQ(Gain(Page::kIdBlueGain), p.blue);
        EXPECT_FALSE(Enabled(Page::kIdRedGain));
        EXPECT_FALSE(Enabled(Page::kIdBlueGain));
    }
    Pick(Page::kIdMode, "Auto");
    // The dashes are sent as they stand, not turned into 0 or left out.
    EXPECT_EQ(SaveAt(kPath), "app=set&wb_mode=0&wb_rgain=-----&wb_bgain=-----");

    // "Manual Gain" keeps what the edits show and lets the user type digits.
    Pick(Page::kIdMode, "Outdoor");
    // "Outdoor" was picked just before, so the red gain still reads 210 and not the 100 that was
    // loaded.
    Pick(Page::kIdMode, "Manual Gain");
    EXPECT_EQ(Gain(Page::kIdRedGain), "210");
    EXPECT_TRUE(Enabled(Page::kIdRedGain));
    EXPECT_TRUE(Enabled(Page::kIdBlueGain));
    Type(Page::kIdRedGain, "12abc");
    EXPECT_EQ(Gain(Page::kIdRedGain), "12");
    // Pasted text is filtered too. An "&" or "=" left in the edit could add a field of its own to
    // the saved body.
    Paste(Page::kIdBlueGain, "3&x=4");
    EXPECT_EQ(Gain(Page::kIdBlueGain), "34");
    EXPECT_EQ(SaveAt(kPath), "app=set&wb_mode=5&wb_rgain=12&wb_bgain=34");
    Type(Page::kIdRedGain, "300");
    // The clamp is checked once the focus has left the edit: 300 becomes 255, and the blue gain
    // keeps its 34.
    Leave(Page::kIdRedGain);
    EXPECT_EQ(Gain(Page::kIdRedGain), "255");
    EXPECT_EQ(SaveAt(kPath), "app=set&wb_mode=5&wb_rgain=255&wb_bgain=34");
}

}  // namespace white_va_test
