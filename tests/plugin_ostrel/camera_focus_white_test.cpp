// The camera-block "Auto Focus" and "White Balance" pages on the 18x module
// ("M1C_D") and the 20x module ("M1D_D"): the lists each shows, what a reply
// selects and the exact body of the following save, the gain rule, a failed
// load, and the preview record of every camera-block page, one test a page.

#include "plugin/ostrel/setup_video_00x_focus.h"
#include "plugin/ostrel/setup_video_00x_white.h"
#include "tests/plugin_framework/preview_checks.h"
#include "tests/plugin_ostrel/camera_block_fixture.h"
#include "tests/support/case_name.h"

#include <QGroupBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace camera_focus_white_test {

using ostrel::CSetupVideo00xAutoFocus;
using ostrel::CSetupVideo00xWhite;
using setuptest::Values;
using setuptest::WithoutValue;
using setuptest::WithValue;

// Checks the focus and white balance pages, whose lists, labels and queries depend on the camera
// module, and then the preview of each camera-block page. Tables of cases drive the parameterized
// tests: a case's index picks the module and the held values, the page is shown, and its controls
// and next save are compared with the case. The remaining tests cover what a table cannot: picks,
// typed gains, failed loads and a change made by another client. Live_ calls are recorded in
// live_, so the connections can be inspected without a stream.
const Values kFocusValues = {{"focus_mode", "2"}, {"focus_limit", "4"}, {"focus_sensitivity", "1"}};
// "3" is a different mode on each module: "Manual Gain" on "M1C_D", but "ATW" on "M1D_D". The
// gains are therefore editable with these values on the first and grey on the second.
const Values kWhiteValues = {{"wb_mode", "3"}, {"wb_rgain", "120"}, {"wb_bgain", "35"}};

class CameraFocus : public setuptest::CameraBlockTest {};

// What one module shows and saves for one reply. limits is the number of rows in the limit list,
// and sensitivity tells whether the module has that list at all.
struct FocusCase {
    const char* modelType;
    Values values;
    int limits;
    bool sensitivity;
    QString limitShown;
    std::string body;
};

// The same limit "4" is the fifth row on both modules, yet reads "1.5 m" in the list of 5 and
// "1.23m" in the list of 14. The "M1D_D" bodies also carry the sensitivity and end in "&". "13" is
// the last row of the longer list, and "20" is past the end of the shorter one.
const FocusCase kFocusCases[] = {
    {"M1C_D", kFocusValues, 5, false, "1.5 m", "app=set&focus_mode=2&focus_limit=4"},
    {"M1D_D", kFocusValues, 14, true, "1.23m", "app=set&focus_mode=2&focus_limit=4&focus_sensitivity=1&"},
    // No focus_limit shows as 0, the first entry, and an untouched save does not send it.
    {"M1C_D", WithoutValue(kFocusValues, "focus_limit"), 5, false, "1 cm", "app=set&focus_mode=2"},
    // A limit no entry has shows none and goes back as it came.
    {"M1C_D", WithValue(kFocusValues, "focus_limit", "20"), 5, false, "",
     "app=set&focus_mode=2&focus_limit=20"},
    {"M1D_D", WithValue(kFocusValues, "focus_limit", "13"), 14, true, "25m",
     "app=set&focus_mode=2&focus_limit=13&focus_sensitivity=1&"},
};

// One test per module and reply, each in a window of its own, so that each has its own limit.
class CameraFocusReplies : public CameraFocus, public ::testing::WithParamInterface<size_t> {};

// The parameter is an index into kFocusCases, so the test and its name both look up the same
// entry.
TEST_P(CameraFocusReplies, TheModuleShowsItsListsAndSavesItsQuery) {
    const FocusCase& c = kFocusCases[GetParam()];
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab(c.modelType, "/video/auto_focus.php", c.values, "Auto Focus"));
    ASSERT_NE(Shown<CSetupVideo00xAutoFocus>(), nullptr);
    EXPECT_EQ(Rows(CSetupVideo00xAutoFocus::kIdMode),
              (QStringList{"Auto", "Manual", "One Push", "Constant Manual"}));
    EXPECT_EQ(Rows(CSetupVideo00xAutoFocus::kIdLimit).size(), c.limits);
    EXPECT_EQ(Selected(CSetupVideo00xAutoFocus::kIdMode), "One Push");
    EXPECT_EQ(Selected(CSetupVideo00xAutoFocus::kIdLimit), c.limitShown);
    // The label must go together with its list, or a module without the setting would show a
    // caption beside nothing.
    EXPECT_EQ(Control(CSetupVideo00xAutoFocus::kIdSensitivity)->isVisible(), c.sensitivity);
    EXPECT_EQ(Control(CSetupVideo00xAutoFocus::kIdSensitivityLabel)->isVisible(), c.sensitivity);
    if (c.sensitivity) {
        EXPECT_EQ(Rows(CSetupVideo00xAutoFocus::kIdSensitivity), (QStringList{"Low", "Normal"}));
        EXPECT_EQ(Selected(CSetupVideo00xAutoFocus::kIdSensitivity), "Normal");
    }
    // Nothing was picked, so the body shows whether each value survives a load and a save,
    // including one without a row.
    EXPECT_EQ(SaveBody("/video/auto_focus.php"), c.body);
}

// Range leaves out its end, so the size of the table gives exactly its valid indexes, and a new
// case is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Replies, CameraFocusReplies, ::testing::Range<size_t>(0, std::size(kFocusCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Several cases share a model type, and gtest needs unique names, so
                             // the index goes in as well.
                             return testsupport::CaseName(info.param, kFocusCases[info.param].modelType);
                         });

TEST_F(CameraFocus, TheTwentyTimesModuleListsItsLimitsAndSavesWhatIsPicked) {
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1D_D", "/video/auto_focus.php",
                                          WithValue(kFocusValues, "focus_limit", "13"), "Auto Focus"));
    ASSERT_NE(Shown<CSetupVideo00xAutoFocus>(), nullptr);
    EXPECT_EQ(Rows(CSetupVideo00xAutoFocus::kIdLimit),
              (QStringList{"1cm", "8cm", "30cm", "1m", "1.23m", "1.5m", "1.85m", "2.3m", "2.9m", "3.7m",
                           "4.9m", "7m", "11m", "25m"}));
    // "Low" is sent as "0" and "Constant Manual", the fourth mode, as "3". The limit is left alone
    // and keeps its "13".
    Pick(CSetupVideo00xAutoFocus::kIdSensitivity, "Low");
    Pick(CSetupVideo00xAutoFocus::kIdMode, "Constant Manual");
    EXPECT_EQ(SaveBody("/video/auto_focus.php"), "app=set&focus_mode=3&focus_limit=13&focus_sensitivity=0&");
}

TEST_F(CameraFocus, AFailedLoadWarnsLeavesTheListsEmptyAndRefusesTheSave) {
    setuptest::DeviceSpec spec = CameraSpec("M1C_D");
    // Makes each read of this page fail, while the values stay defined.
    spec.Page("/video/auto_focus.php", kFocusValues).getRes = 500;
    // Opens on another tab first, so that the prompts of the opening can be cleared and the one
    // counted below belongs to the focus page's load.
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "Basic"));
    prompts.clear();
    SelectTab(QStringLiteral("Auto Focus"));
    ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
    EXPECT_EQ(Selected(CSetupVideo00xAutoFocus::kIdMode), "");
    // The preview does not wait for the settings: a failed load leaves the picture connected.
    EXPECT_EQ(live_.connects.back().url, "127.0.0.1/1/stream0") << "the picture connects all the same";
    prompts.clear();
    // With nothing loaded there is nothing to send back, so the save repeats the warning and makes
    // no request.
    EXPECT_EQ(SaveBody("/video/auto_focus.php"), "");
    ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
    EXPECT_EQ(prompts[0].title, "Warning");
    EXPECT_EQ(prompts[0].mainInstruction, "Can not load setup information.");
}

class CameraWhite : public setuptest::CameraBlockTest {};

// A held mode with the row it selects, and whether that row enables the two gains.
struct WhiteCase {
    const char* modelType;
    const char* mode;
    QString shown;
    bool gains;
};

// "Manual Gain" is position 3 on "M1C_D" and position 4 on "M1D_D", so the rule cannot go by one
// fixed number. On "M1C_D" a "4" is past its four rows: no row is selected and the gains stay
// grey, although the same number enables them on the other module.
const WhiteCase kWhiteCases[] = {
    {"M1C_D", "3", "Manual Gain", true},  {"M1C_D", "2", "Outdoor", false},
    {"M1D_D", "3", "ATW", false},         {"M1D_D", "4", "Manual Gain", true},
    {"M1D_D", "7", "Sodium Lamp", false}, {"M1C_D", "4", "", false},  // none: no entry, sent back as it came
};

// One test per module and mode, each in a window of its own, so that each has its own limit.
class CameraWhiteModes : public CameraWhite, public ::testing::WithParamInterface<size_t> {};

TEST_P(CameraWhiteModes, TheManualGainPositionOfTheModuleEnablesTheGainsWhichGoAsTheyStand) {
    const WhiteCase& c = kWhiteCases[GetParam()];
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab(c.modelType, "/video/white_balance.php",
                                          WithValue(kWhiteValues, "wb_mode", c.mode), "White Balance"));
    ASSERT_NE(Shown<CSetupVideo00xWhite>(), nullptr);
    EXPECT_EQ(Selected(CSetupVideo00xWhite::kIdMode), c.shown);
    EXPECT_EQ(Enabled(CSetupVideo00xWhite::kIdRedGain), c.gains);
    EXPECT_EQ(Enabled(CSetupVideo00xWhite::kIdBlueGain), c.gains);
    // The gain shows its held value even when it is grey, and the save below sends both gains in
    // every mode.
    EXPECT_EQ(Text(CSetupVideo00xWhite::kIdRedGain), "120");
    EXPECT_EQ(SaveBody("/video/white_balance.php"),
              std::string("app=set&wb_mode=") + c.mode + "&wb_rgain=120&wb_bgain=35");
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraWhiteModes, ::testing::Range<size_t>(0, std::size(kWhiteCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The mode joins the model type in the name, since each module
                             // appears with several modes.
                             const WhiteCase& c = kWhiteCases[info.param];
                             return testsupport::CaseName(info.param,
                                                          std::string(c.modelType) + " " + c.mode);
                         });

TEST_F(CameraWhite, TheEighteenTimesModuleListsItsModesAndSendsTheGainsItEnables) {
    // A mode no entry has, on the module of four modes.
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1C_D", "/video/white_balance.php",
                                          WithValue(kWhiteValues, "wb_mode", "4"), "White Balance"));
    ASSERT_NE(Shown<CSetupVideo00xWhite>(), nullptr);
    EXPECT_EQ(Rows(CSetupVideo00xWhite::kIdMode), (QStringList{"Auto", "Indoor", "Outdoor", "Manual Gain"}));
    // The device's "4" selects no row, so this pick replaces a value the list could not show.
    Pick(CSetupVideo00xWhite::kIdMode, "Manual Gain");
    EXPECT_TRUE(Enabled(CSetupVideo00xWhite::kIdRedGain));
    // The field takes digits only, so the letter is dropped and "2a5" becomes 25.
    Type(CSetupVideo00xWhite::kIdRedGain, "2a5");
    Pick(CSetupVideo00xWhite::kIdMode, "Indoor");
    EXPECT_FALSE(Enabled(CSetupVideo00xWhite::kIdRedGain));
    // "Indoor" greys the gain but does not undo it: the typed 25 goes out with mode "1".
    EXPECT_EQ(SaveBody("/video/white_balance.php"), "app=set&wb_mode=1&wb_rgain=25&wb_bgain=35");
}

// The mode and the gains it enables change together: a gain typed under "Manual Gain" is never written
// under the automatic mode another client chose meanwhile; the conflict is told and nothing is written.
TEST_F(CameraWhite, AGainTypedUnderAModeAnotherClientLeftIsAConflict) {
    const std::string path = "/video/white_balance.php";
    ASSERT_NO_FATAL_FAILURE(ShowCameraTab("M1C_D", path, kWhiteValues, "White Balance"));
    // Mode "3" was loaded, so the gain is enabled and can be typed over.
    Type(CSetupVideo00xWhite::kIdRedGain, "200");
    // Changes the values on the device behind the page's back, which still shows "Manual Gain".
    Device().HoldPage(path, WithValue(kWhiteValues, "wb_mode", "0"));
    prompts.clear();
    const size_t sets = Count(path, "app=set");
    Save();
    // The count is taken before and after the save, so the check holds whatever was sent earlier.
    EXPECT_EQ(Count(path, "app=set"), sets);
    ASSERT_EQ(prompts.size(), 1u) << PromptTexts();
    // The prompt names the mode the device holds now, "0" or "Auto", although the user changed
    // only a gain: the mode counts as part of the same change.
    EXPECT_TRUE(prompts[0].content.startsWith("White Balance Control: Auto"))
        << prompts[0].content.toStdString();
}

TEST_F(CameraWhite, BeforeAnyLoadTheGainsShowZeroDisabledAndTheModeNothing) {
    setuptest::DeviceSpec spec = CameraSpec("M1D_D");
    spec.Page("/video/white_balance.php", kWhiteValues).getRes = 500;
    ASSERT_NO_FATAL_FAILURE(ShowImageTab(spec, "White Balance"));
    ASSERT_NE(Shown<CSetupVideo00xWhite>(), nullptr);
    EXPECT_EQ(Selected(CSetupVideo00xWhite::kIdMode), "");
    // The rows come from the module and not from the reply, so all eight are there even though no
    // row is selected.
    EXPECT_EQ(Rows(CSetupVideo00xWhite::kIdMode).size(), 8);
    for (int id : {CSetupVideo00xWhite::kIdRedGain, CSetupVideo00xWhite::kIdBlueGain}) {
        EXPECT_EQ(Text(id), "0");
        EXPECT_FALSE(Enabled(id));
    }
}

// A tab and the address it loads from, with the option expected in its connect record and the menu
// mode expected of its stream manager.
struct PreviewCase {
    const char* modelType;
    const char* tab;
    const char* path;
    int option;
    int menu;
};

// The option is 1 just for "Basic" on the two "M1C" modules, and the menu is 1 just for the four
// exposure pages.
const PreviewCase kPreviewCases[] = {
    {"M1C_D", "Basic", "/video/image.php", 1, 0},
    {"M1C_D", "Auto Exposure", "/video/ae.php", 0, 1},
    {"M1C_D", "Auto Focus", "/video/auto_focus.php", 0, 0},
    {"M1C_D", "White Balance", "/video/white_balance.php", 0, 0},
    {"M1C_B", "Basic", "/video/image.php", 1, 0},
    {"M1C_B", "AE && AWB", "/video/ae_awb.php", 0, 1},
    {"M1D_D", "Auto Focus", "/video/auto_focus.php", 0, 0},
    {"M1D_D", "Basic", "/video/image.php", 0, 0},
    {"M1D_D", "Auto Exposure", "/video/ae.php", 0, 1},
    {"M1D_D", "Privacy Mask", "/video/masking.php", 0, 0},
    {"M1D_B", "Basic", "/video/image.php", 0, 0},
    {"M1D_B", "AE && AWB", "/video/ae_awb.php", 0, 1},  // its menu set comes with a load
};

// One test per page, so that each page's limit is its own.
class CameraPreview : public setuptest::CameraBlockTest, public ::testing::WithParamInterface<size_t> {};

// The page's reads fail throughout, so the connection, menu mode and placement checked here cannot
// depend on loaded values.
TEST_P(CameraPreview, ThePageConnectsStreamZeroAndBlanksItsSlotAtEveryLoad) {
    const PreviewCase& c = kPreviewCases[GetParam()];
    // A port with no listener is enough, because connects are recorded; the number only has to
    // turn up in the record.
    const uint16_t deadProxy = testsupport::FreeTcpPort();
    setuptest::DeviceSpec spec = CameraSpec(c.modelType);
    spec.Page(c.path, {}).getRes = 500;
    ASSERT_TRUE(Open(spec));
    // Set before the image group opens, so that the connection the page makes already carries the
    // proxy.
    Dialog().SetProxy(QStringLiteral("127.0.0.1"), deadProxy, QStringLiteral("pu"), QStringLiteral("pp"));
    Click("Image");
    // Opening the group may itself connect for its first tab; clearing here leaves just the
    // connection of the tab under test.
    live_.connects.clear();
    SelectTab(QString::fromLatin1(c.tab));
    if (live_.connects.empty()) {  // the group's first tab was already shown
        Click("Live View");
        Click("Image");
    }
    ASSERT_EQ(live_.connects.size(), 1u);
    // The proxy port and the option are the parts of the record that this test supplies.
    ExpectStreamZeroRecord(live_.connects[0], c.option, deadProxy);

    preview::CStreamMgr* manager = Page()->Preview().Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->MenuMode(), c.menu);
    const QWidget* area = Page()->GetDlgItem(ostrel::COstrelImagePage::kIdPreviewArea);
    const QRect frame = area->geometry();
    EXPECT_EQ(manager->Window()->parentWidget(), area);
    EXPECT_EQ(manager->Window()->geometry(), area->contentsRect());
    // However tall the window makes the page, the picture stays in its group.
    const QList<QGroupBox*> groups = Page()->findChildren<QGroupBox*>();
    // The whole rectangle must lie in one group; overlapping a group at an edge is not enough.
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(),
                            [&](const QGroupBox* group) { return group->geometry().contains(frame); }))
        << "the picture at y " << frame.top() << " leaves every group";
    // Even a load that fails starts from a blank slot.
    setuptest::FillPreviewSlot(manager->Dispatcher());
    // LoadSetup returns 0 for the failed load, and the slot must have been blanked all the same.
    EXPECT_EQ(Page()->LoadSetup(), 0);
    EXPECT_TRUE(setuptest::PreviewSlotWasReset(manager->Dispatcher()));
    Dialog().DestroySetupWindow();
}

INSTANTIATE_TEST_SUITE_P(Pages, CameraPreview, ::testing::Range<size_t>(0, std::size(kPreviewCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The tab is needed in the name because each module appears with more
                             // than one page.
                             const PreviewCase& c = kPreviewCases[info.param];
                             return testsupport::CaseName(info.param, std::string(c.modelType) + " " + c.tab);
                         });

}  // namespace camera_focus_white_test
