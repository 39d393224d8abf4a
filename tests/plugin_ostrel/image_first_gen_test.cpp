// The first-generation image pages ("Basic", "AE && AWB", "Day && Night")
// against the simulated device: what each reply shows, the exact body the
// following save sends (values no entry carries go back unchanged), the
// exposure, white-balance and day-and-night rules, and the live picture's
// record and slot reset.

#include "plugin/ostrel/setup_video_ae_awb.h"
#include "plugin/ostrel/setup_video_appearance.h"
#include "plugin/ostrel/setup_video_day_night.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/image_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>

#include <mutex>

namespace image_first_gen_test {

using ostrel::CSetupVideoAEAWB;
using ostrel::CSetupVideoAppearance;
using ostrel::CSetupVideoDayNight;
using setuptest::Values;

using Gen1Fixture = setuptest::OstrelImageTest;
constexpr auto kGen1 = setuptest::OstrelGeneration::kFirst;

// The pairs stand in the order in which the expected bodies list them. A value is what the device
// sends, not the text shown: contrast 2 is selected as "1.1" and gamma 5 as "0.45 [Default]".
const Values kAppearanceValues = {{"brightness", "7"}, {"gamma", "5"}, {"contrast", "2"}, {"saturation", "8"},
                                  {"sharpness", "12"}, {"flip", "1"},  {"mirror", "0"}};

const Values kAeAwbValues = {{"ae_mode", "1"},     {"ae_sensitivity", "3"},   {"ae_lowlight", "2"},
                             {"ae_gain", "5"},     {"ae_shutter_speed", "4"}, {"ae_flickless_mode", "2"},
                             {"awb_mode", "1"},    {"awb_positon", "64"},     {"awb_rgain", "100"},
                             {"awb_ggain", "110"}, {"awb_bgain", "120"}};

// The list is taken by value, so the file's constants keep their values from case to case. Calls
// can be nested to change several keys, as With(With(v, "flip", "0"), "mirror", "1").
Values With(Values values, const std::string& key, const std::string& value) {
    setuptest::SetValue(values, key, value);
    return values;
}
// Works on a copy too. A key that the list does not hold leaves the result equal to the input.
Values Without(Values values, const std::string& key) {
    std::erase_if(values, [&](const auto& pair) { return pair.first == key; });
    return values;
}

class Gen1Appearance : public Gen1Fixture {};

// Each case opens a new device with its own reply, checks the selections, then saves without
// touching a control. The body must therefore be what the reply held, also where a list could not
// show the value.
TEST_F(Gen1Appearance, ShowsTheReplyAndSavesWhatItShows) {
    const struct {
        const char* name;
        Values values;
        QString brightness;  // the selected text; empty: none
        std::string body;
    } cases[] = {
        {"every key", kAppearanceValues, "7",
         "app=set&brightness=7&gamma=5&contrast=2&saturation=8&sharpness=12&flip=1&mirror=0"},
        {"a missing key shows as 0 and is not sent", Without(kAppearanceValues, "brightness"), "0",
         "app=set&gamma=5&contrast=2&saturation=8&sharpness=12&flip=1&mirror=0"},
        {"a position beyond the list goes back unchanged", With(kAppearanceValues, "brightness", "25"), "",
         "app=set&brightness=25&gamma=5&contrast=2&saturation=8&sharpness=12&flip=1&mirror=0"},
        {"check boxes take 0 or 1", With(With(kAppearanceValues, "flip", "0"), "mirror", "1"), "7",
         "app=set&brightness=7&gamma=5&contrast=2&saturation=8&sharpness=12&flip=0&mirror=1"},
    };
    // Four of the lists are the same in every case; brightness alone is varied to be missing or
    // out of range, so its expected text comes from the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside the helper returns from the helper alone. Without this wrapper a page
        // that did not open would let the test go on to controls that are not there.
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen1, "/video/image.php", c.values, "Basic"));
        ASSERT_NE(Shown<CSetupVideoAppearance>(), nullptr);
        EXPECT_EQ(Selected(CSetupVideoAppearance::kIdBrightness), c.brightness);
        EXPECT_EQ(Selected(CSetupVideoAppearance::kIdGamma), "0.45 [Default]");
        EXPECT_EQ(Selected(CSetupVideoAppearance::kIdContrast), "1.1");
        EXPECT_EQ(Selected(CSetupVideoAppearance::kIdSaturation), "8 [Default]");
        EXPECT_EQ(Selected(CSetupVideoAppearance::kIdSharpness), "12 [Default]");
        // SaveBody counts the saves before and after the click, so a body left from an earlier
        // save is not taken for this one; an empty string means nothing was sent.
        EXPECT_EQ(SaveBody("/video/image.php"), c.body);
    }
    // The last case's page is still open here. The brightness list has 21 rows, positions 0 to 20,
    // which is why 25 in the third case selects nothing and yet must go back as 25.
    EXPECT_EQ(Rows(CSetupVideoAppearance::kIdBrightness).at(6), "6 [Default]");
    EXPECT_EQ(Rows(CSetupVideoAppearance::kIdBrightness).size(), 21);
    EXPECT_EQ(Rows(CSetupVideoAppearance::kIdSaturation).size(), 17);
    EXPECT_EQ(Rows(CSetupVideoAppearance::kIdContrast).front(), "1.0 [Default]");
}

// A page whose load failed has nothing valid to send. The test saves twice, once untouched and
// once after a pick, and expects no "app=set" and one warning both times.
TEST_F(Gen1Appearance, AFailedLoadKeepsTheEmptyListsAndTheSaveSendsNothingEvenAfterAPick) {
    setuptest::DeviceSpec spec = ImageSpec(kGen1);
    // The page is given values, but the 500 makes its reading fail, so none of them may turn up in
    // the controls.
    spec.Page("/video/image.php", kAppearanceValues).getRes = 500;
    ASSERT_TRUE(Open(spec));
    // Drops whatever was told while the window opened, so the count of one below is that of the
    // image tab's load.
    prompts.clear();
    Click("Image");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    EXPECT_EQ(Selected(CSetupVideoAppearance::kIdBrightness), "");
    EXPECT_EQ(live_.connects.size(), 1u) << "the picture connects all the same";
    prompts.clear();
    EXPECT_EQ(SaveBody("/video/image.php"), "");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    // The controls hold no device's values: a picked row does not make them a save.
    Pick(CSetupVideoAppearance::kIdBrightness, "6 [Default]");
    // The list of prompts is not emptied by a save, so it is cleared before each one; otherwise
    // the warning of the save above would be counted again.
    prompts.clear();
    EXPECT_EQ(SaveBody("/video/image.php"), "");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
}

class Gen1AeAwb : public Gen1Fixture {};

// Runs the reply, show and save round for the exposure page. The cases differ in the key that the
// page can't show as an entry, or that the reply lacks; the rest of the body must stay the same.
TEST_F(Gen1AeAwb, ShowsTheReplyAndSavesWhatItShows) {
    // The white-balance half of the body, shared by the cases that leave those keys alone. The
    // last case changes two gains and so spells its body out.
    const std::string tail = "&awb_mode=1&awb_positon=64&awb_rgain=100&awb_ggain=110&awb_bgain=120";
    const struct {
        const char* name;
        Values values;
        std::string body;
    } cases[] = {
        {"every key", kAeAwbValues,
         "app=set&ae_mode=1&ae_sensitivity=3&ae_lowlight=2&ae_gain=5&ae_shutter_speed=4&ae_flickless_mode=2" +
             tail},
        {"an exposure mode beyond the list", With(kAeAwbValues, "ae_mode", "9"),
         "app=set&ae_mode=9&ae_sensitivity=3&ae_lowlight=2&ae_gain=5&ae_shutter_speed=4&ae_flickless_mode=2" +
             tail},
        {"a flicker value no entry carries", With(kAeAwbValues, "ae_flickless_mode", "0"),
         "app=set&ae_mode=1&ae_sensitivity=3&ae_lowlight=2&ae_gain=5&ae_shutter_speed=4&ae_flickless_mode=0" +
             tail},
        {"a missing flicker key is not sent", Without(kAeAwbValues, "ae_flickless_mode"),
         "app=set&ae_mode=1&ae_sensitivity=3&ae_lowlight=2&ae_gain=5&ae_shutter_speed=4" + tail},
        {"untouched edits go back as the device had them",
         With(With(kAeAwbValues, "awb_rgain", "12abc"), "awb_bgain", ""),
         "app=set&ae_mode=1&ae_sensitivity=3&ae_lowlight=2&ae_gain=5&ae_shutter_speed=4&ae_flickless_mode=2&"
         "awb_"
         "mode=1&awb_positon=64&awb_rgain=12abc&awb_ggain=110&awb_bgain="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen1, "/video/ae_awb.php", c.values, "AE && AWB"));
        ASSERT_NE(Shown<CSetupVideoAEAWB>(), nullptr);
        // An edit nobody touched is sent with the device's own text: "12abc" goes back with its
        // letters and the empty blue gain goes back as an empty value, not as 0 and not left out.
        EXPECT_EQ(SaveBody("/video/ae_awb.php"), c.body);
    }
    // The edits show the device's texts unchanged.
    EXPECT_EQ(Text(CSetupVideoAEAWB::kIdRedGain), "12abc");
    EXPECT_EQ(Selected(CSetupVideoAEAWB::kIdExposureMode), "Auto without DC-IRIS");
    // Rows below 10 carry a leading blank, which is part of the text. A Pick or a comparison by
    // text must include it, as in " 5 [Default]".
    EXPECT_EQ(Rows(CSetupVideoAEAWB::kIdSensitivity),
              QStringList({" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10 [Default]", "11",
                           "12", "13"}));
    EXPECT_EQ(Rows(CSetupVideoAEAWB::kIdGain).at(5), " 5 [Default]");
}

// A load must replace the selection both ways: the first reply's 0 leaves the list without one,
// and the second reply's 2 selects "60Hz" on the same page.
TEST_F(Gen1AeAwb, AFlickerValueNoEntryCarriesShowsNoneUntilALoadThatMatches) {
    setuptest::DeviceSpec spec = ImageSpec(kGen1);
    // The two replies are used in the order given, the first by the showing of the tab and the
    // second by the reload below.
    spec.Page("/video/ae_awb.php", With(kAeAwbValues, "ae_flickless_mode", "0"))
        .Reply("app=get", setuptest::GetReply(With(kAeAwbValues, "ae_flickless_mode", "0")))
        .Reply("app=get", setuptest::GetReply(kAeAwbValues));
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "AE && AWB"));
    EXPECT_EQ(Selected(CSetupVideoAEAWB::kIdFlickerFree), "");
    // Cancel reads the device again and so takes the second reply; the window stays open.
    Cancel();
    EXPECT_EQ(Selected(CSetupVideoAEAWB::kIdFlickerFree), "60Hz");
}

class Gen1AeAwbRules : public Gen1Fixture {
protected:
    // Gives one letter per control in the order of the ids, so "EEEDDEEDDDD" means that gain,
    // shutter, position and the three colour gains are disabled. The loop needs the ids from
    // exposure mode to blue gain to be consecutive; a new id in between lengthens every expected
    // string.
    std::string States() const {
        std::string states;
        for (int id = CSetupVideoAEAWB::kIdExposureMode; id <= CSetupVideoAEAWB::kIdBlueGain; ++id)
            states += Enabled(id) ? 'E' : 'D';
        return states;
    }
};

TEST_F(Gen1AeAwbRules, TheModesEnableWhatTheyUse) {
    // Columns: mode 2182, sensitivity, low light, gain, shutter, flick-free, WB mode 2188, position, R, G, B.
    const struct {
        const char* exposure;
        const char* balance;
        const char* states;
    } cases[] = {
        {"0", "0", "EEEDDEEDDDD"},
        {"1", "1", "EEEDDEEEDDD"},
        {"2", "2", "EDDDDEEEDDD"},
        {"3", "0", "EDDEDEDDDDD"},
        {"4", "1", "EDDDEEDEDDD"},
        {"5", "0", "EDDEEEDDDDD"},
        {"0", "3", "DDDDDEEDEEE"},
        {"2", "3", "DDDDDEEDEEE"},
        // A manual exposure with the manual white balance keeps both mode lists usable.
        {"3", "3", "EDDDDEEDEEE"},
        {"5", "3", "EDDDDEEDEEE"},
        // An exposure mode beyond the list changes nothing; the white balance still applies.
        {"9", "1", "EEEEEEEEDDD"},
    };
    // Both modes come with the load, so each string is the joint result of the two rules. In 0/3
    // the balance disables the exposure list and frees the three gains; in 3/3 the gains are free
    // as well, but the exposure list stays usable.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exposure) + "/" + c.balance);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(
            kGen1, "/video/ae_awb.php",
            With(With(kAeAwbValues, "ae_mode", c.exposure), "awb_mode", c.balance), "AE && AWB"));
        EXPECT_EQ(States(), c.states);
    }
    // The user's choices run the same rules.
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen1, "/video/ae_awb.php", kAeAwbValues, "AE && AWB"));
    // The page was loaded as 1/1. The result differs from the table's 4/1 row in one letter, the
    // position, which is disabled here and enabled there, so a string of the table can't simply be
    // copied to this check.
    Pick(CSetupVideoAEAWB::kIdExposureMode, "Manual Shutter");
    EXPECT_EQ(States(), "EDDDEEDDDDD");
    // The manual shutter left the white-balance list disabled, so the exposure goes to "Off"
    // first, which makes that list usable again before a balance is picked from it.
    Pick(CSetupVideoAEAWB::kIdExposureMode, "Off");
    Pick(CSetupVideoAEAWB::kIdWhiteBalance, "Manual Gain");
    EXPECT_EQ(States(), "DDDDDEEDEEE");
}

class Gen1DayNight : public Gen1Fixture {};

// The level is usable in mode 2 alone, the delay in modes 0 and 2. Disabled controls still take
// part in the save: mode 0 sends the level as 2 although its list can't be changed.
TEST_F(Gen1DayNight, TheModeRuleAndTheSavedBody) {
    const struct {
        const char* mode;
        const char* delay;
        bool level, delayOn;
        QString delayShown;
        std::string body;
    } cases[] = {
        {"0", "5", false, true, "5",
         "app=set&dnn_mode=0&dnn_manual_mode=2&dnn_delaytime_mode=5&dnn_switchbw=1"},
        {"1", "0", false, false, "Off",
         "app=set&dnn_mode=1&dnn_manual_mode=2&dnn_delaytime_mode=0&dnn_switchbw=1"},
        {"2", "20", true, true, "20",
         "app=set&dnn_mode=2&dnn_manual_mode=2&dnn_delaytime_mode=20&dnn_switchbw=1"},
        {"2", "7", true, true, "",
         "app=set&dnn_mode=2&dnn_manual_mode=2&dnn_delaytime_mode=7&dnn_switchbw=1"},
    };
    // The last case holds a delay of 7, which no entry carries: nothing is selected, the list
    // stays usable and the body still says 7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen1, "/video/day_night.php",
                                             {{"dnn_mode", c.mode},
                                              {"dnn_manual_mode", "2"},
                                              {"dnn_delaytime_mode", c.delay},
                                              {"dnn_switchbw", "1"}},
                                             "Day && Night"));
        ASSERT_NE(Shown<CSetupVideoDayNight>(), nullptr);
        EXPECT_EQ(Enabled(CSetupVideoDayNight::kIdLevel), c.level);
        EXPECT_EQ(Enabled(CSetupVideoDayNight::kIdDelay), c.delayOn);
        // The switch is expected to be usable in each of the modes, so it has no column in the
        // cases.
        EXPECT_TRUE(Enabled(CSetupVideoDayNight::kIdSwitchBw));
        EXPECT_EQ(Selected(CSetupVideoDayNight::kIdDelay), c.delayShown);
        EXPECT_EQ(SaveBody("/video/day_night.php"), c.body);
    }
    // Continues on the last case's page, where mode 2 had enabled both lists. "Off" must disable
    // the two, and "Auto" must bring the delay back, by the pick alone and with no save.
    Pick(CSetupVideoDayNight::kIdMode, "Off");
    EXPECT_FALSE(Enabled(CSetupVideoDayNight::kIdLevel));
    EXPECT_FALSE(Enabled(CSetupVideoDayNight::kIdDelay));
    Pick(CSetupVideoDayNight::kIdMode, "Auto");
    EXPECT_TRUE(Enabled(CSetupVideoDayNight::kIdDelay));
}

TEST_F(Gen1DayNight, WithoutTheOptionWordTheGroupHasTwoTabs) {
    setuptest::DeviceSpec spec = ImageSpec(kGen1);
    // Replaces the "AEAWB DAY_NIGHT" that ImageSpec had set. Without the second word the group
    // must come without the "Day && Night" tab.
    spec.Set("options", "AEAWB");
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    EXPECT_EQ(TabText(Group()), "Basic,AE && AWB");
}

class Gen1Preview : public Gen1Fixture {};

// For each tab in turn the test checks the connect call, the place of the picture's window and the
// blanking of the slot by a load. It ends with the order of calls at a tab change.
TEST_F(Gen1Preview, EachPageConnectsStreamZeroAndBlanksItsSlotAfterALoad) {
    setuptest::DeviceSpec spec = ImageSpec(kGen1);
    spec.Page("/video/image.php", kAppearanceValues);
    spec.Page("/video/ae_awb.php", kAeAwbValues);
    // The page exists on the device but holds no pairs. That still counts as a load, since
    // LoadSetup must return 1 for this tab too.
    spec.Page("/video/day_night.php", {});
    const uint16_t deadProxy = testsupport::FreeTcpPort();
    ASSERT_TRUE(Open(spec));
    for (const char* tab : {"Basic", "AE && AWB", "Day && Night"}) {
        SCOPED_TRACE(tab);
        // The tab before has left its own connect and disconnect calls here. With them cleared,
        // the size of one below belongs to this tab.
        live_.connects.clear();
        live_.disconnects.clear();
        // The proxy is set before the tab is shown, because the connect call made at that moment
        // is the one whose record must carry it.
        Dialog().SetProxy(QStringLiteral("127.0.0.1"), deadProxy, QStringLiteral("pu"), QStringLiteral("pp"));
        if (std::string(tab) == "Basic")
            Click("Image");
        else
            SelectTab(QString::fromLatin1(tab));
        ASSERT_EQ(live_.connects.size(), 1u);
        ExpectStreamZeroRecord(live_.connects[0], 0, deadProxy);
        // The proxy is taken away again before LoadSetup below, which has to reach the simulated
        // device and return 1.
        Dialog().SetProxy(QString(), 0, QString(), QString());

        const setup::LivePreview& preview = Page()->Preview();
        preview::CStreamMgr* manager = preview.Manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->MenuMode(), 0);
        EXPECT_EQ(manager->Dispatcher().GetAspectMode(0), 1);
        // Inside the placeholder's frame line, filling the rest.
        const QWidget* area = Page()->GetDlgItem(ostrel::COstrelImagePage::kIdPreviewArea);
        EXPECT_EQ(manager->Window()->parentWidget(), area);
        EXPECT_EQ(manager->Window()->geometry(), area->contentsRect());
        // The slot is filled by hand, as the recorded calls bring no frames. A slot that was blank
        // from the start could not show that the load blanked it.
        setuptest::FillPreviewSlot(manager->Dispatcher());
        ASSERT_EQ(Page()->LoadSetup(), 1);
        EXPECT_TRUE(setuptest::PreviewSlotWasReset(manager->Dispatcher()));
    }
    // Another tab disconnects the shown page's channel before its stream is reset.
    live_.order.clear();
    SelectTab(QStringLiteral("Basic"));
    // The size is asserted because front and back need elements. Just the two ends are fixed: the
    // old channel is closed first and the new one opened last, whatever is recorded between them.
    ASSERT_GE(live_.order.size(), 2u);
    EXPECT_EQ(live_.order.front(), "disconnect 0");
    EXPECT_EQ(live_.order.back(), "connect 0");
}

// The window can give a page more room than it was drawn for: its picture
// stays inside the View frame, which keeps its place.
TEST_F(Gen1Preview, EachPictureStaysInItsViewFrameWhenThePageGrows) {
    setuptest::DeviceSpec spec = ImageSpec(kGen1);
    spec.Page("/video/image.php", kAppearanceValues);
    spec.Page("/video/ae_awb.php", kAeAwbValues);
    spec.Page("/video/day_night.php", {});
    ASSERT_TRUE(Open(spec));
    for (const char* tab : {"Basic", "AE && AWB", "Day && Night"}) {
        SCOPED_TRACE(tab);
        if (std::string(tab) == "Basic")
            Click("Image");
        else
            SelectTab(QString::fromLatin1(tab));
        ostrel::COstrelImagePage* page = Page();
        // Both directions grow by more than a border's width, so a picture that followed the
        // page's size instead of its frame would leave the frame.
        page->resize(page->width() + 120, page->height() + 160);
        // Lets posted layout events run before the geometries are read.
        QCoreApplication::processEvents();
        const QWidget* area = page->GetDlgItem(ostrel::COstrelImagePage::kIdPreviewArea);
        ASSERT_NE(area, nullptr);
        const QGroupBox* frame = nullptr;
        // The frame is looked up by its title, so renaming the "View" group makes the assertion
        // below fail rather than skip the check.
        for (const QGroupBox* group : page->findChildren<QGroupBox*>())
            if (group->title() == "View") frame = group;
        ASSERT_NE(frame, nullptr);
        // A widget's geometry is relative to its parent. The comparison has a meaning as long as
        // the frame and the picture area have the same parent.
        EXPECT_TRUE(frame->geometry().contains(area->geometry()))
            << "frame " << frame->geometry().top() << ".." << frame->geometry().bottom() << ", picture "
            << area->geometry().top() << ".." << area->geometry().bottom();
        preview::CStreamMgr* manager = Page()->Preview().Manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->Window()->geometry(), area->contentsRect());
    }
}

}  // namespace image_first_gen_test
