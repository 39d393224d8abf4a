// The second-generation image pages ("Basic", "AE && AWB", "Day && Night",
// "WDR && 3D-DNR", "Privacy Masking") against the simulated device: what each
// reply shows and the exact body of the following save, their rules (the WDR
// refusal with its box), the title edit, the one-load-per-second guard, and
// the window's PTZ pop-up after loads, saves and tab changes.

#include "plugin/ostrel/setup_video_v2_ae_awb.h"
#include "plugin/ostrel/setup_video_v2_appearance.h"
#include "plugin/ostrel/setup_video_v2_day_night.h"
#include "plugin/ostrel/setup_video_v2_privacy_mask.h"
#include "plugin/ostrel/setup_video_v2_wdr.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/image_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

namespace image_second_gen_test {

using ostrel::CSetupVideoV2AEAWB;
using ostrel::CSetupVideoV2Appearance;
using ostrel::CSetupVideoV2DayNight;
using ostrel::CSetupVideoV2PrivacyMask;
using ostrel::CSetupVideoV2WDR;
using setuptest::Values;

using Gen2Fixture = setuptest::OstrelImageTest;
constexpr auto kGen2 = setuptest::OstrelGeneration::kSecond;

// Changes a copy, so the constants below serve each test unchanged and calls can be nested for
// several keys.
Values With(Values values, const std::string& key, const std::string& value) {
    setuptest::SetValue(values, key, value);
    return values;
}

// The base reply of the "Basic" page. Its title is on, so the title edit and its position start
// enabled, and its dzoompip of 0 keeps the pop-up hidden after a load.
const Values kV2AppearanceValues = {{"brightness", "10"},      {"sharpness", "5"},     {"stabilizer", "1"},
                                    {"deffect", "2"},          {"color", "0"},         {"dzoompip", "0"},
                                    {"usertitle", "1"},        {"usertitleposx", "3"}, {"usertitleposy", "4"},
                                    {"usertitlestr", "Gate 2"}};

class Gen2Appearance : public Gen2Fixture {
protected:
    // Waits for the next second, so a load is not skipped as the second of its second.
    static void NextSecond() {
        // Polls the clock instead of sleeping a full second, so it returns within about 20 ms of
        // the start of a second. The guard test relies on having most of that second left.
        const std::time_t now = std::time(nullptr);
        while (std::time(nullptr) == now)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// A title in bytes no encoding gives shows marks in their place. Left, it goes unsent; typed onto, it
// would send marks the user never typed over the device's bytes: the save stops and says so.
TEST_F(Gen2Appearance, ATitleInNoEncodingNeverGoesBackAsMarks) {
    using P = CSetupVideoV2Appearance;
    const std::string path = "/video/image.php";
    // The title in the reply below is split before its "2" because a hex escape takes every hex
    // digit after it: "\xff2" would be read as one escape. The reply is given three times, so
    // later reads get the same bytes as the first.
    setuptest::DeviceSpec spec = ImageSpec(kGen2);
    spec.Page(path, kV2AppearanceValues)
        .Replies("app=get",
                 "res=200&brightness=10&sharpness=5&stabilizer=1&deffect=2&color=0&dzoompip=0&usertitle=1&"
                 "usertitleposx=3&usertitleposy=4&usertitlestr=Cam\xe9\xff"
                 "2",
                 3);
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    ASSERT_NE(Shown<P>(), nullptr);
    auto* title = Control<QLineEdit>(P::kIdTitle);
    ASSERT_TRUE(title->text().contains(QChar::ReplacementCharacter)) << title->text().toStdString();
    // Puts the cursor at the end without selecting, so the key adds to the marks. Replacing the
    // whole text would leave no mark in it and would not test the refusal.
    title->end(false);
    QTest::keyClick(title, Qt::Key_X);
    prompts.clear();
    EXPECT_EQ(SaveBody(path), "");
    ASSERT_EQ(prompts.size(), 1u);
    const std::vector<QWidget*> marked = Shown()->MarkedControls();
    // The edit itself must be among the marked controls, so the user sees which one stopped the
    // save.
    EXPECT_NE(std::find(marked.begin(), marked.end(), Control<QWidget>(P::kIdTitle)), marked.end());
    // Left as the device holds it, beside another edit: not sent.
    NextSecond();
    // The reload has to happen for the typed "X" to be replaced by the device's title. In the same
    // second as the first load it could be skipped, hence the wait before it.
    Cancel();
    Pick(P::kIdSharpness, "6");
    const std::string sent = SaveBody(path);
    EXPECT_NE(sent.find("&sharpness=6"), std::string::npos) << sent;
    // The whole key is missing from the body, not just its value, so the device's bytes are not
    // overwritten by an empty title.
    EXPECT_EQ(sent.find("usertitlestr"), std::string::npos) << sent;
}

TEST_F(Gen2Appearance, ShowsTheReplyAndSavesTheTitleAsTheDeviceHadItUntilEditedThenTrimmed) {
    ASSERT_NO_FATAL_FAILURE(
        ShowImageTab(kGen2, "/video/image.php", With(kV2AppearanceValues, "usertitlestr", " a b "), "Basic"));
    ASSERT_NE(Shown<CSetupVideoV2Appearance>(), nullptr);
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdBrightness), "10 [Default]");
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdSharpness), "5");
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdStabilizer), "On");
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdDEffect), "V-Flip");
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdDZoom), "Off");
    EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitle), " a b ");
    EXPECT_TRUE(Enabled(CSetupVideoV2Appearance::kIdTitle));
    EXPECT_EQ(Rows(CSetupVideoV2Appearance::kIdSharpness).size(), 18);
    EXPECT_EQ(Rows(CSetupVideoV2Appearance::kIdSharpness).at(12), "12 [Default]");
    // The title has not been edited, so its outer blanks go back as they came: "usertitlestr= a b
    // ".
    EXPECT_EQ(SaveBody("/video/image.php"),
              "app=set&brightness=10&sharpness=5&stabilizer=1&deffect=2&color=0&dzoompip=0&usertitle=1&"
              "usertitleposx=3&usertitleposy=4&usertitlestr= a b ");
    // Once typed, the title is trimmed at both ends for the save while the blank inside stays: "
    // Cam 2 " is sent as "Cam 2".
    Type(CSetupVideoV2Appearance::kIdTitle, " Cam 2 ");
    EXPECT_EQ(SaveBody("/video/image.php"),
              "app=set&brightness=10&sharpness=5&stabilizer=1&deffect=2&color=0&dzoompip=0&usertitle=1&"
              "usertitleposx=3&usertitleposy=4&usertitlestr=Cam 2");
    // Clearing the box disables the title and its position.
    ClickControl(CSetupVideoV2Appearance::kIdTitleEnable);
    for (int id : {CSetupVideoV2Appearance::kIdTitle, CSetupVideoV2Appearance::kIdTitleX,
                   CSetupVideoV2Appearance::kIdTitleY})
        EXPECT_FALSE(Enabled(id)) << id;
}

// Covers two things that meet in one body: lists that could not show the device's value send it
// back, and the edits filter what is typed.
TEST_F(Gen2Appearance, UnmatchedValuesGoBackAndTheTitleTakesOnlyWhatItAllows) {
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/image.php",
                                         With(With(kV2AppearanceValues, "sharpness", "30"), "deffect", "7"),
                                         "Basic"));
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdSharpness), "");
    EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdDEffect), "");
    // The two signs are dropped one by one and the rest is kept, blank included: "ab-_c d" becomes
    // "abc d".
    Type(CSetupVideoV2Appearance::kIdTitle, "ab-_c d");
    EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitle), "abc d");
    // Of the 22 letters the first 20 are kept, which drops "UV".
    Type(CSetupVideoV2Appearance::kIdTitle, "abcdefghijklmnopqrstUV");
    EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitle), "abcdefghijklmnopqrst");
    // A full edit must still accept a Backspace, which leaves 19 letters; a filter on length alone
    // could swallow that key as well.
    QTest::keyClick(Control(CSetupVideoV2Appearance::kIdTitle), Qt::Key_Backspace);
    EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitle), "abcdefghijklmnopqrs");
    // The vertical position admits 11 and clamps 12 when it loses the focus.
    for (const auto& [typed, kept] : {std::pair{"11", "11"}, std::pair{"12", "11"}}) {
        Type(CSetupVideoV2Appearance::kIdTitleY, typed);
        Leave(CSetupVideoV2Appearance::kIdTitleY);
        EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitleY), kept);
    }
    Type(CSetupVideoV2Appearance::kIdTitleX, "2a7");
    EXPECT_EQ(Text(CSetupVideoV2Appearance::kIdTitleX), "27");
    EXPECT_EQ(SaveBody("/video/image.php"),
              "app=set&brightness=10&sharpness=30&stabilizer=1&deffect=7&color=0&dzoompip=0&usertitle=1&"
              "usertitleposx=27&usertitleposy=11&usertitlestr=abcdefghijklmnopqrs");
}

// The guard works on whole seconds of the clock, so the test sets the page's last load time by
// hand and checks afterwards that the second had not passed.
TEST_F(Gen2Appearance, TwoLoadsInOneSecondSendOneRequestAndChangeNothing) {
    setuptest::DeviceSpec spec = ImageSpec(kGen2);
    // The second reply differs in dzoompip. A reload that did ask the device would show "On" and
    // bring up the pop-up, so the skipped one is seen in the controls as well as in the request
    // count.
    spec.Page("/video/image.php", kV2AppearanceValues)
        .Reply("app=get", setuptest::GetReply(kV2AppearanceValues))
        .Reply("app=get", setuptest::GetReply(With(kV2AppearanceValues, "dzoompip", "1")));
    // The page is told its last load fell in this second, just after a second
    // began; a stall that still carries the reload into the next second asks
    // the device, so that try starts over on a new device.
    for (int attempt = 0; attempt < 20; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
        auto* page = Shown<CSetupVideoV2Appearance>();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(Count("/video/image.php", "app=get"), 1u);
        // Starting just after a second begins leaves nearly all of it for the reload.
        NextSecond();
        const std::time_t second = std::time(nullptr);
        page->SetLastLoadTime(second);
        Cancel();
        // The clock has moved on, so the reload may rightly have asked the device and says nothing
        // about the guard. The next try opens a new device, whose count and replies start afresh.
        if (std::time(nullptr) != second) continue;
        EXPECT_EQ(Count("/video/image.php", "app=get"), 1u);
        EXPECT_EQ(Selected(CSetupVideoV2Appearance::kIdDZoom), "Off");
        EXPECT_EQ(PopupState(), "hidden");
        // A load in a later second asks the device again.
        NextSecond();
        Cancel();
        EXPECT_EQ(Count("/video/image.php", "app=get"), 2u);
        EXPECT_EQ(PopupState(), "shown 18");
        // One conclusive try is enough. The failure after the loop is reached when all 20 were
        // inconclusive.
        return;
    }
    FAIL() << "every reload stalled into the next second";
}

// The pop-up follows the value that was loaded or saved, not the selection on the page. Each case
// checks it after the load and again after an untouched save.
TEST_F(Gen2Appearance, DZoomDrivesThePopupAfterLoadsAndSavesAndTheTabHidesIt) {
    const struct {
        const char* dzoom;
        const char* afterLoad;
        const char* afterSave;
    } cases[] = {
        {"1", "shown 18", "shown 18"},
        {"0", "hidden", "hidden"},
        {"-1", "hidden", "hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dzoom);
        ASSERT_NO_FATAL_FAILURE(
            ShowImageTab(kGen2, "/video/image.php", With(kV2AppearanceValues, "dzoompip", c.dzoom), "Basic"));
        EXPECT_EQ(PopupState(), c.afterLoad);
        // The "&" after the value ends it, so 1 can't match a longer number. For -1, which is
        // treated like 0 by the pop-up, the body must still say -1.
        EXPECT_EQ(
            SaveBody("/video/image.php").find(std::string("dzoompip=") + c.dzoom + "&") != std::string::npos,
            true);
        EXPECT_EQ(PopupState(), c.afterSave);
    }
    // Choosing "On" alone shows nothing until the save; another tab hides it.
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/image.php", kV2AppearanceValues, "Basic"));
    // The page was loaded with dzoompip 0. The pick alone leaves the pop-up hidden; it is the save
    // below that shows it.
    Pick(CSetupVideoV2Appearance::kIdDZoom, "On");
    EXPECT_EQ(PopupState(), "hidden");
    SaveBody("/video/image.php");
    EXPECT_EQ(PopupState(), "shown 18");
    SelectTab(QStringLiteral("AE && AWB"));
    EXPECT_EQ(PopupState(), "hidden");
}

TEST_F(Gen2Appearance, AFailedLoadLeavesThePopupAndTheLoadTimeAlone) {
    setuptest::DeviceSpec spec = ImageSpec(kGen2);
    spec.Page("/video/image.php", kV2AppearanceValues).getRes = 500;
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    // "none" means that the window has no pop-up at all, unlike "hidden", which is one that exists
    // and is not visible. A failed load must not create it.
    EXPECT_EQ(PopupState(), "none");
    // The time stays at 0, so the failed load is not taken for a load of this second by the guard.
    EXPECT_EQ(Page()->LastLoadTime(), 0);
}

const Values kV2AeAwbValues = {{"ae_mode", "1"},
                               {"ae_shutter_limit", "3"},
                               {"awb_mode", "1"},
                               {"awb_rgain", "150"},
                               {"awb_bgain", "90"}};

class Gen2AeAwb : public Gen2Fixture {};

// Each balance is loaded on a new page, which also checks the body. Picks on the last page then
// show that the user's choice runs the same rule as a load.
TEST_F(Gen2AeAwb, TheWhiteBalanceEnablesTheGainsAndUnmatchedValuesGoBack) {
    const struct {
        const char* balance;
        QString shown;
        bool gains;
    } cases[] = {
        {"0", "Auto", false}, {"1", "Indoor", true},    {"2", "Outdoor", true},
        {"4", "ATW", false},  {"5", "AWC_PUSH", false}, {"3", "", true},  // none: the gains stay as they were
    };
    // The value 3 has no entry between "Outdoor" at 2 and "ATW" at 4. It selects nothing, runs no
    // rule for the gains and goes back as 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/ae_awb.php",
                                             With(kV2AeAwbValues, "awb_mode", c.balance), "AE && AWB"));
        ASSERT_NE(Shown<CSetupVideoV2AEAWB>(), nullptr);
        EXPECT_EQ(Selected(CSetupVideoV2AEAWB::kIdWhiteBalance), c.shown);
        EXPECT_EQ(Enabled(CSetupVideoV2AEAWB::kIdRedGain), c.gains);
        EXPECT_EQ(Enabled(CSetupVideoV2AEAWB::kIdBlueGain), c.gains);
        EXPECT_EQ(SaveBody("/video/ae_awb.php"),
                  std::string("app=set&ae_mode=1&ae_shutter_limit=3&awb_mode=") + c.balance +
                      "&awb_rgain=150&awb_bgain=90");
    }
    // The last case left nothing selected and the gains enabled, so the first pick must disable
    // them and the second enable them again.
    Pick(CSetupVideoV2AEAWB::kIdWhiteBalance, "ATW");
    EXPECT_FALSE(Enabled(CSetupVideoV2AEAWB::kIdRedGain));
    Pick(CSetupVideoV2AEAWB::kIdWhiteBalance, "Outdoor");
    EXPECT_TRUE(Enabled(CSetupVideoV2AEAWB::kIdRedGain));
}

// A save after a failed load is refused however the controls look, because what they show did not
// come from the device.
TEST_F(Gen2AeAwb, AFailedLoadRefusesTheSaveEvenAfterALimitIsPicked) {
    setuptest::DeviceSpec spec = ImageSpec(kGen2);
    spec.Page("/video/ae_awb.php", kV2AeAwbValues).getRes = 500;
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "AE && AWB"));
    // This list shows an entry even without a load, while the shutter limit shows none. A
    // selection is thus no sign that the page holds the device's values.
    EXPECT_EQ(Selected(CSetupVideoV2AEAWB::kIdExposureMode), "ALC");
    EXPECT_EQ(Selected(CSetupVideoV2AEAWB::kIdShutterLimit), "");
    prompts.clear();
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), "");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    // The other controls hold no device's values: a picked limit does not make them a save.
    Pick(CSetupVideoV2AEAWB::kIdShutterLimit, "1/500");
    prompts.clear();
    EXPECT_EQ(SaveBody("/video/ae_awb.php"), "");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
}

class Gen2DayNight : public Gen2Fixture {};

// The key that decides ends in a blank, and its value must be exactly 0 to put "Block" in the
// place of "Auto". The same key without the blank, or with an empty value, leaves "Auto".
TEST_F(Gen2DayNight, TheGainControlKeyChoosesTheModeListEachLoad) {
    const struct {
        const char* name;
        Values extra;
        QStringList modes;
    } cases[] = {
        {"the key with its blank at 0", {{"ae_agc_mode ", "0"}}, {"Block", "Day", "Night"}},
        {"the key with its blank at 1", {{"ae_agc_mode ", "1"}}, {"Auto", "Day", "Night"}},
        {"the key without its blank", {{"ae_agc_mode", "0"}}, {"Auto", "Day", "Night"}},
        {"an empty value", {{"ae_agc_mode ", ""}}, {"Auto", "Day", "Night"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values values = {{"dnn_mode", "1"}, {"dnn_level", "2"}, {"dnn_dwell", "10"}};
        // The deciding key is added to the page's own three. It chooses the list and is not sent
        // back: the body below has the three keys alone.
        values.insert(values.end(), c.extra.begin(), c.extra.end());
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/day_night.php", values, "Day && Night"));
        ASSERT_NE(Shown<CSetupVideoV2DayNight>(), nullptr);
        EXPECT_EQ(Rows(CSetupVideoV2DayNight::kIdMode), c.modes);
        // Position 1 is "Day" in both lists, so the selection and the body are the same whichever
        // list the load chose.
        EXPECT_EQ(Selected(CSetupVideoV2DayNight::kIdMode), "Day");
        EXPECT_EQ(SaveBody("/video/day_night.php"), "app=set&dnn_mode=1&dnn_level=2&dnn_dwell=10");
    }
}

// One page takes two different replies in turn, so what the first load hid, disabled or listed
// must be undone by the second.
TEST_F(Gen2DayNight, EachLoadShowsOrHidesTheEventMapNoteAndSetsTheLists) {
    // The order of these keys is that of the body; the key with the blank starts at 0, which gives
    // the "Block" list for the first load.
    const Values base = {{"dnn_mode", "0"}, {"dnn_level", "1"}, {"dnn_dwell", "20"}, {"ae_agc_mode ", "0"}};
    setuptest::DeviceSpec spec = ImageSpec(kGen2);
    // The first reply is read again by the save.
    spec.Page("/video/day_night.php", base)
        .Replies("app=get", setuptest::GetReply(With(base, "event_out_day_night", "1")), 2)
        .Reply("app=get",
               setuptest::GetReply(With(With(base, "event_out_day_night", "0"), "ae_agc_mode ", "1")));
    // The first reply carries event_out_day_night at 1: the note must appear and the three lists
    // must be disabled, whatever mode they show.
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Day && Night"));
    EXPECT_FALSE(Control(CSetupVideoV2DayNight::kIdEventMapNote)->isHidden());
    EXPECT_EQ(
        Control<QLabel>(CSetupVideoV2DayNight::kIdEventMapNote)->text(),
        "* Note \n In order to use the normal Day & Night mode, click the Day & Night checkbox \n in the "
        "Event / Event Map / Modify / Day & Night.");
    for (int id :
         {CSetupVideoV2DayNight::kIdMode, CSetupVideoV2DayNight::kIdLevel, CSetupVideoV2DayNight::kIdDwell})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Selected(CSetupVideoV2DayNight::kIdMode), "Block");
    // The disabled lists still send their values, and event_out_day_night, which is not set on
    // this page, stays out of the body.
    EXPECT_EQ(SaveBody("/video/day_night.php"), "app=set&dnn_mode=0&dnn_level=1&dnn_dwell=20");

    Cancel();  // the device's event map no longer drives the switch
    EXPECT_TRUE(Control(CSetupVideoV2DayNight::kIdEventMapNote)->isHidden());
    // The last reply also turns the key with the blank to 1, so the first entry changes from
    // "Block" to "Auto" on a page that is already open.
    EXPECT_EQ(Rows(CSetupVideoV2DayNight::kIdMode), QStringList({"Auto", "Day", "Night"}));
    for (int id :
         {CSetupVideoV2DayNight::kIdMode, CSetupVideoV2DayNight::kIdLevel, CSetupVideoV2DayNight::kIdDwell})
        EXPECT_TRUE(Enabled(id)) << id;
}

// Level and dwell are usable in mode 0 alone. The replies have no key for the event map, so
// nothing but the mode decides.
TEST_F(Gen2DayNight, TheModeRule) {
    const struct {
        const char* mode;
        bool on;  // level and dwell
    } cases[] = {{"0", true}, {"1", false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/day_night.php",
                                             {{"dnn_mode", c.mode}, {"dnn_level", "0"}, {"dnn_dwell", "5"}},
                                             "Day && Night"));
        EXPECT_EQ(Enabled(CSetupVideoV2DayNight::kIdLevel), c.on);
        EXPECT_EQ(Enabled(CSetupVideoV2DayNight::kIdDwell), c.on);
    }
    Pick(CSetupVideoV2DayNight::kIdMode, "Auto");
    EXPECT_TRUE(Enabled(CSetupVideoV2DayNight::kIdLevel));
    Pick(CSetupVideoV2DayNight::kIdMode, "Night");
    EXPECT_FALSE(Enabled(CSetupVideoV2DayNight::kIdDwell));
}

// The values behind the texts used below: mode 0 is "Off", 1 "WDR", 2 "BLC" and 3 "HSBLC"; shutter
// 13 is "Auto", 15 "AntiFlk", 18 "1/500" and 20 "1/1000". Sens-Up mode 1 is "Auto". This base
// reply has BLC with the Auto shutter, a pair with nothing to refuse.
const Values kWdrValues = {
    {"mode", "2"},           {"level", "2"},           {"ae_agc_mode", "0"}, {"ae_shutter_speed", "13"},
    {"ae_sensup_mode", "1"}, {"ae_sensup_level", "4"}, {"dnr_level", "1"}};

const QString kRefusal = QStringLiteral("Please select the Auto or A.Flk mode on the shutter speed mode.");

class Gen2Wdr : public Gen2Fixture {
protected:
    CSetupVideoV2WDR* Wdr() const { return Shown<CSetupVideoV2WDR>(); }
    // Enabled state of level, Sens-Up, Sens-Up level, "E"/"D".
    std::string States() const {
        std::string s;
        for (int id :
             {CSetupVideoV2WDR::kIdLevel, CSetupVideoV2WDR::kIdSensUp, CSetupVideoV2WDR::kIdSensUpLevel})
            s += Enabled(id) ? 'E' : 'D';
        return s;
    }
    // Needs exactly one prompt and clears it at the end, so it can be called again after the next
    // refusal. When the count is wrong it returns early and leaves the prompts as they are.
    void ExpectRefusalBox() {
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, "Warning");
        EXPECT_EQ(prompts[0].mainInstruction,
                  "Please select the Auto or A.Flk mode on the shutter speed mode.");
        // The type also holds the button choice; 0xF0 keeps the bits of the icon for the
        // comparison.
        EXPECT_EQ(prompts[0].type & 0xF0u, static_cast<unsigned>(ui::kMbIconWarning));
        prompts.clear();
    }
};

// A load differs from a pick: WDR with a shutter that does not allow it brings the box, but the
// page keeps showing WDR and sends back mode 1 with shutter 18, as the device had them.
TEST_F(Gen2Wdr, LoadsRunTheRulesAndSaveWhatTheyShow) {
    const struct {
        const char* name;
        Values values;
        QString mode;
        std::string states;
        size_t boxes;
        std::string body;
    } cases[] = {
        {"BLC with the Auto shutter", kWdrValues, "BLC", "EEE", 0,
         "app=set&mode=2&level=2&ae_agc_mode=0&ae_shutter_speed=13&ae_sensup_mode=1&ae_sensup_level=4&dnr_"
         "level=1"},
        {"WDR with another shutter: one box, the device's pair kept",
         With(With(kWdrValues, "mode", "1"), "ae_shutter_speed", "18"), "WDR", "EDE", 1,
         "app=set&mode=1&level=2&ae_agc_mode=0&ae_shutter_speed=18&ae_sensup_mode=1&ae_sensup_level=4&dnr_"
         "level=1"},
        {"WDR with AntiFlk", With(With(kWdrValues, "mode", "1"), "ae_shutter_speed", "15"), "WDR", "EDE", 0,
         "app=set&mode=1&level=2&ae_agc_mode=0&ae_shutter_speed=15&ae_sensup_mode=1&ae_sensup_level=4&dnr_"
         "level=1"},
        {"a level no entry carries", With(With(kWdrValues, "level", "0"), "ae_sensup_mode", "0"), "BLC",
         "EED", 0,
         "app=set&mode=2&level=0&ae_agc_mode=0&ae_shutter_speed=13&ae_sensup_mode=0&ae_sensup_level=4&dnr_"
         "level=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/blc_wdr.php", c.values, "WDR && 3D-DNR"));
        ASSERT_NE(Wdr(), nullptr);
        // Counts the prompts with the refusal's text, so another message while the tab is shown
        // does not disturb the number.
        EXPECT_EQ(PromptsSaying(kRefusal), c.boxes);
        EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdMode), c.mode);
        // Level, Sens-Up (only with the Auto shutter), Sens-Up level (only with Sens-Up "Auto").
        EXPECT_EQ(States(), c.states);
        // In the last case level 0 has no entry and goes back as 0. With Sens-Up at 0 its level
        // list is disabled, and its 4 is sent all the same.
        EXPECT_EQ(SaveBody("/video/blc_wdr.php"), c.body);
    }
}

// Goes through the rules by picks on one page, without a save. The steps build on each other, as
// each refusal returns to the mode remembered from the step before.
TEST_F(Gen2Wdr, WdrIsRefusedUnlessTheShutterIsAutoOrAntiFlicker) {
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/blc_wdr.php",
                                         With(kWdrValues, "ae_shutter_speed", "18"), "WDR && 3D-DNR"));
    EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdShutter), "1/500");
    prompts.clear();
    // The second try shows that a refused WDR is not remembered. If it were, the mode would fall
    // back to "WDR" and not to "BLC".
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Pick(CSetupVideoV2WDR::kIdMode, "WDR");
        ExpectRefusalBox();
        EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdMode), "BLC");
        EXPECT_TRUE(Enabled(CSetupVideoV2WDR::kIdLevel));
        EXPECT_EQ(Wdr()->RememberedMode(), 2);
    }
    for (const char* shutter : {"Auto", "AntiFlk"}) {
        SCOPED_TRACE(shutter);
        // Leaves the mode of the round before, so the pick of "WDR" below is a change in both
        // rounds and has to pass the shutter's check again.
        Pick(CSetupVideoV2WDR::kIdMode, "Off");
        EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdLevel));
        Pick(CSetupVideoV2WDR::kIdShutter, shutter);
        Pick(CSetupVideoV2WDR::kIdMode, "WDR");
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdMode), "WDR");
        EXPECT_TRUE(Enabled(CSetupVideoV2WDR::kIdLevel));
        // An accepted mode becomes the one to return to, here 1 for WDR.
        EXPECT_EQ(Wdr()->RememberedMode(), 1);
    }
    // A shutter that does not allow WDR turns the mode off; WDR is then refused back to "Off".
    Pick(CSetupVideoV2WDR::kIdShutter, "1/1000");
    // No box comes with this change: the mode gives way by itself and "Off" is remembered as 0, so
    // the refusal that follows returns to "Off" and no longer to an earlier mode.
    EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdMode), "Off");
    EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdSensUp));
    EXPECT_EQ(Wdr()->RememberedMode(), 0);
    Pick(CSetupVideoV2WDR::kIdMode, "WDR");
    ExpectRefusalBox();
    EXPECT_EQ(Selected(CSetupVideoV2WDR::kIdMode), "Off");
    // AGC disables both Sens-Up lists; the Auto shutter and Sens-Up "Auto" enable them again.
    Pick(CSetupVideoV2WDR::kIdShutter, "Auto");
    EXPECT_TRUE(Enabled(CSetupVideoV2WDR::kIdSensUp));
    // The shutter is still "Auto" here, so it is the gain control alone that disables the two
    // lists.
    Pick(CSetupVideoV2WDR::kIdAgc, "High");
    EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdSensUp));
    EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdSensUpLevel));
    Pick(CSetupVideoV2WDR::kIdShutter, "Auto");
    Pick(CSetupVideoV2WDR::kIdSensUp, "Auto");
    EXPECT_TRUE(Enabled(CSetupVideoV2WDR::kIdSensUpLevel));
    Pick(CSetupVideoV2WDR::kIdSensUp, "Off");
    EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdSensUpLevel));
}

// A shutter that does not allow WDR turns the mode off: the mode, its level and the shutter change
// together, so another client's level meanwhile is told and nothing is written; the noise reduction
// changed meanwhile goes on beside the user's shutter.
TEST_F(Gen2Wdr, TheShutterAndTheModeItAllowsChangeTogether) {
    const std::string path = "/video/blc_wdr.php";
    // Loaded with WDR and the Auto shutter, so a pick of "1/1000" alone changes two values, the
    // shutter and the mode.
    const Values loaded = With(kWdrValues, "mode", "1");
    const struct {
        const char* key;
        const char* value;
        bool conflict;
    } cases[] = {{"level", "3", true}, {"dnr_level", "3", false}};
    // In the first case the other client changed the level, which belongs to the mode the user's
    // shutter has turned off. In the second it changed the noise reduction, which does not, so
    // both changes can stand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, path, loaded, "WDR && 3D-DNR"));
        Pick(CSetupVideoV2WDR::kIdShutter, "1/1000");
        ASSERT_EQ(Selected(CSetupVideoV2WDR::kIdMode), "Off");
        const Values theirs = With(loaded, c.key, c.value);
        // Changes what the device holds after the page has loaded, as another client would. The
        // page does not know of it until the save.
        Device().HoldPage(path, theirs);
        prompts.clear();
        const size_t sets = Count(path, "app=set");
        Save();
        if (c.conflict) {
            // The count is unchanged, so the shutter was held back too and not written without its
            // mode.
            EXPECT_EQ(Count(path, "app=set"), sets);
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_TRUE(prompts[0].content.startsWith("WDR & BLC Control: "))
                << prompts[0].content.toStdString();
            continue;
        }
        EXPECT_TRUE(prompts.empty());
        // The device must end with both sides' changes: dnr_level 3 from the other client, mode 0
        // and shutter 20 from the user, and the rest as loaded.
        EXPECT_EQ(Device().Held(path), With(With(theirs, "mode", "0"), "ae_shutter_speed", "20"));
    }
}

// The pop-up follows the mode the device was given. Loading HSBLC shows it, picking BLC does
// nothing until the save hides it, and saving HSBLC brings it back.
TEST_F(Gen2Wdr, HsblcShowsThePopupWithTheTourActionUntilTheTabIsLeft) {
    ASSERT_NO_FATAL_FAILURE(
        ShowImageTab(kGen2, "/video/blc_wdr.php", With(kWdrValues, "mode", "3"), "WDR && 3D-DNR"));
    EXPECT_EQ(PopupState(), "shown 20");
    EXPECT_FALSE(Enabled(CSetupVideoV2WDR::kIdLevel));
    Pick(CSetupVideoV2WDR::kIdMode, "BLC");
    EXPECT_EQ(PopupState(), "shown 20") << "a choice alone changes nothing";
    SaveBody("/video/blc_wdr.php");
    EXPECT_EQ(PopupState(), "hidden");
    Pick(CSetupVideoV2WDR::kIdMode, "HSBLC");
    SaveBody("/video/blc_wdr.php");
    EXPECT_EQ(PopupState(), "shown 20");
    SelectTab(QStringLiteral("Privacy Masking"));
    EXPECT_EQ(PopupState(), "hidden");
}

// The green value is 300, above the 255 of an eight-bit colour. The bodies below expect it back
// unchanged, so a page that limited untouched values would fail.
const Values kMaskValues = {{"privacy_mode", "1"},     {"privacy_rcp", "2"},     {"privacy_colorr", "10"},
                            {"privacy_colorg", "300"}, {"privacy_colorb", "30"}, {"transparency", "8"}};

class Gen2PrivacyMask : public Gen2Fixture {};

// The masking pop-up and the controls both depend on the mode, but not alike: for -1 the pop-up is
// shown with action 0 while the mode list has no selection and the controls keep their state.
TEST_F(Gen2PrivacyMask, TheModeDrivesThePopupAndTheControls) {
    const struct {
        const char* mode;
        const char* popup;
        QString shown;
        bool on;
    } cases[] = {
        {"1", "shown 21", "On", true},
        {"0", "hidden", "Off", false},
        {"-1", "shown 0", "", true},  // no selection: the controls stay as they were
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/masking.php",
                                             With(kMaskValues, "privacy_mode", c.mode), "Privacy Masking"));
        ASSERT_NE(Shown<CSetupVideoV2PrivacyMask>(), nullptr);
        EXPECT_EQ(PopupState(), c.popup);
        EXPECT_EQ(Selected(CSetupVideoV2PrivacyMask::kIdMode), c.shown);
        for (int id : {CSetupVideoV2PrivacyMask::kIdShape, CSetupVideoV2PrivacyMask::kIdRed,
                       CSetupVideoV2PrivacyMask::kIdTransparency})
            EXPECT_EQ(Enabled(id), c.on) << id;
        EXPECT_EQ(SaveBody("/video/masking.php"),
                  std::string("app=set&privacy_mode=") + c.mode +
                      "&privacy_rcp=2&privacy_colorr=10&privacy_colorg=300&privacy_colorb=30&transparency=8");
        // A save that changes nothing must leave the pop-up as the load had set it, also in the -1
        // case.
        EXPECT_EQ(PopupState(), c.popup);
    }
}

TEST_F(Gen2PrivacyMask, AShapeNoEntryCarriesGoesBackAndTheTabHidesThePopup) {
    ASSERT_NO_FATAL_FAILURE(
        ShowImageTab(kGen2, "/video/masking.php", With(kMaskValues, "privacy_rcp", "0"), "Privacy Masking"));
    EXPECT_EQ(Selected(CSetupVideoV2PrivacyMask::kIdShape), "");
    EXPECT_EQ(SaveBody("/video/masking.php"),
              "app=set&privacy_mode=1&privacy_rcp=0&privacy_colorr=10&privacy_colorg=300&privacy_colorb=30&"
              "transparency=8");
    Pick(CSetupVideoV2PrivacyMask::kIdMode, "Off");
    EXPECT_FALSE(Enabled(CSetupVideoV2PrivacyMask::kIdShape));
    // "Off" disables the controls at once, but the pop-up stays with its action, as nothing was
    // saved. Leaving the tab is what hides it.
    EXPECT_EQ(PopupState(), "shown 21");
    SelectTab(QStringLiteral("Basic"));
    EXPECT_EQ(PopupState(), "hidden");
}

TEST_F(Gen2PrivacyMask, TheSecondGenerationNeverBlanksItsSlotAtALoad) {
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(kGen2, "/video/masking.php", kMaskValues, "Privacy Masking"));
    preview::FrameDispatcher& dispatcher = Page()->Preview().Manager()->Dispatcher();
    // The slot is filled first, so a blanking by the load would be seen. The first generation's
    // pages are expected to blank theirs at the same step.
    setuptest::FillPreviewSlot(dispatcher);
    ASSERT_EQ(Page()->LoadSetup(), 1);
    EXPECT_FALSE(setuptest::PreviewSlotWasReset(dispatcher));
    // Asserted so that back() below has a record to read; the picture must have been connected
    // although its slot is left alone.
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0");
}

}  // namespace image_second_gen_test
