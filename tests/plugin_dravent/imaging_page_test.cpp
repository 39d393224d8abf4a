// The imaging page against the simulated device: the nine groups of a video
// source, groups the options do not fully carry, the float edits' ranges and
// sign, and what a save leaves on the device.

#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/float_edit.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/ui/focus_pass.h"

#include <QComboBox>
#include <QFocusEvent>

namespace imaging_page_test {

using dravent::CFloatEdit;
using dravent::OnvifImageSetup;
using draventtest::DraventDialogTest;
using Page = OnvifImageSetup;

// "Sub" shows video source vs1: brightness from -20 to 20, and a wide dynamic range without a level range.
const char* const kSubOnVs1 =
    R"({"profiles.prof1": {"Name": "Sub", "VideoSource": "vsc1", "VideoEncoder": "vec1"}})";

class ImagingPage : public DraventDialogTest {
protected:
    void OpenImaging(const std::string& config = "") {
        ASSERT_NE(Open(config), nullptr);
        Click("Image");
        ASSERT_NE(Shown<OnvifImageSetup>(), nullptr);
    }
    QString Text(int id) { return Control<QWidget>(id)->property("text").toString(); }
    // An edit's text and its range label.
    std::pair<QString, QString> Field(Page::Field field) { return {Text(field.edit), Text(field.label)}; }
    std::string Kept(const std::string& path) { return Device().Dump("imaging.vs0.settings" + path); }
};

using FieldShown = std::pair<QString, QString>;

TEST_F(ImagingPage, ShowsEveryGroupTheSourceCarriesAndWritesTheWindowUnchanged) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Rows(Page::kIdProfile), QStringList({"Main", "Newer codec"}));
    for (int group = 0; group < Page::kGroupCount; ++group)
        EXPECT_TRUE(Shown<OnvifImageSetup>()->GroupShown(static_cast<Page::Group>(group))) << group;
    EXPECT_EQ(Field(Page::kBrightness), FieldShown("50", "[0.000...100.000]"));
    EXPECT_EQ(Field(Page::kContrast), FieldShown("55", "[0.000...100.000]"));
    EXPECT_EQ(Field(Page::kCbGain), FieldShown("25", "[0.000...255.000]"));
    EXPECT_EQ(Field(Page::kNearLimit), FieldShown("0.5", "[0.000...3.000]"));
    EXPECT_EQ(Field(Page::kWdrLevel), FieldShown("60", "[-10.000...100.000]"));
    EXPECT_EQ(Field(Page::kExposureValues[1]), FieldShown("40000", "[10.000...40000.000]"));
    EXPECT_EQ(Rows(Page::kIdIrCutFilter), QStringList({"On", "Off", "Auto"}));
    const struct {
        int id;
        const char* shown;
    } lists[] = {{Page::kIdWhiteBalanceMode, "Manual"}, {Page::kIdFocusMode, "Auto"},
                 {Page::kIdIrCutFilter, "Auto"},        {Page::kIdWdrMode, "On"},
                 {Page::kIdExposureMode, "Auto"},       {Page::kIdExposurePriority, "Low Noise"}};
    for (const auto& list : lists)
        EXPECT_EQ(Selected(list.id), list.shown) << list.id;
    QStringList window;
    for (int id : Page::kIdWindow)
        window << Text(id);
    EXPECT_EQ(window, QStringList({"1", "0", "1", "0"}));

    Type(Page::kBrightness.edit, "62.5");
    Pick(Page::kIdIrCutFilter, "Off");
    Type(Page::kExposureValues[7].edit, "45");
    const size_t mark = Mark();
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(ActionsSince(mark),
              (std::vector<std::string>{"GetImagingSettings", "SetImagingSettings", "GetProfiles",
                                        "GetProfiles", "GetImagingSettings", "GetOptions"}));
    EXPECT_EQ(Kept(".Brightness"), R"("62.5")");
    EXPECT_EQ(Kept(".IrCutFilter"), R"("OFF")");
    EXPECT_EQ(Kept(".Exposure.Gain"), R"("45")");
    EXPECT_EQ(Kept(".Exposure.Window"), R"({"@bottom": "1", "@left": "0", "@right": "1", "@top": "0"})");
    // What the page does not show goes back as it was.
    EXPECT_EQ(Kept(".BacklightCompensation.Mode"), R"("OFF")");
    EXPECT_EQ(Kept(".Extension"), R"({"ImageStabilization": {"Mode": "OFF"}})");
    EXPECT_EQ(Field(Page::kBrightness), FieldShown("62.5", "[0.000...100.000]"));
    ASSERT_EQ(draventtest::reports.size(), 1u);
}

TEST_F(ImagingPage, ValuesFinerThanTheEditsShowGoBackExactlyUntilEdited) {
    OpenImaging(
        R"({"imaging.vs0.settings.Contrast": "33.33333", "imaging.vs0.settings.Sharpness": "12.34567"})");
    EXPECT_EQ(Text(Page::kContrast.edit), "33.3333");
    EXPECT_EQ(Text(Page::kSharpness.edit), "12.3457");
    Type(Page::kSharpness.edit, "12.5");
    EXPECT_EQ(SaveResult(), "Update Success");
    const std::string body = Device().Last("SetImagingSettings").body;
    EXPECT_TRUE(onvifla::Contains(body, "<tt:Contrast>33.33333</tt:Contrast>")) << body;
    EXPECT_TRUE(onvifla::Contains(body, "<tt:Sharpness>12.5</tt:Sharpness>")) << body;
}

// Texts a single-precision number cannot hold go back as the device wrote them while their edit is left.
TEST_F(ImagingPage, NumbersBeyondSinglePrecisionGoBackInTheDevicesTextUntilEdited) {
    OpenImaging(
        R"({"imaging.vs0.settings.Brightness": "50.123456", "imaging.vs0.settings.ColorSaturation": )"
        R"("40.000017", "imaging.vs0.settings.Sharpness": "30.987654321", )"
        R"("imaging.vs0.settings.Exposure.Window": {"@bottom": "0.99999999", "@left": "0", "@right": "1", )"
        R"("@top": "0"}})");
    Type(Page::kContrast.edit, "20");
    EXPECT_EQ(SaveResult(), "Update Success");
    std::string body = Device().Last("SetImagingSettings").body;
    for (const char* sent :
         {"<tt:Brightness>50.123456</tt:Brightness>", "<tt:ColorSaturation>40.000017</tt:ColorSaturation>",
          "<tt:Sharpness>30.987654321</tt:Sharpness>", "<tt:Contrast>20</tt:Contrast>",
          "bottom=\"0.99999999\""})
        EXPECT_TRUE(onvifla::Contains(body, sent)) << sent << "\n" << body;
    // The reload shows the device's values again; an edit sends its own.
    Type(Page::kBrightness.edit, "51");
    EXPECT_EQ(SaveResult(), "Update Success");
    body = Device().Last("SetImagingSettings").body;
    EXPECT_TRUE(onvifla::Contains(body, "<tt:Brightness>51</tt:Brightness>")) << body;
    EXPECT_TRUE(onvifla::Contains(body, "<tt:Sharpness>30.987654321</tt:Sharpness>")) << body;
}

TEST_F(ImagingPage, AMinusCanBeTypedOnlyWhereTheRangeGoesBelowZeroAndFocusLossClamps) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(kSubOnVs1));
    Type(Page::kBrightness.edit, "-5");
    EXPECT_EQ(Text(Page::kBrightness.edit), "5");
    // Nine digits before the point and four after.
    Type(Page::kWdrLevel.edit, "-1234567890.123456");
    EXPECT_EQ(Text(Page::kWdrLevel.edit), "-123456789.1234");
    // Losing the focus brings it to the nearer bound.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Control<CFloatEdit>(Page::kWdrLevel.edit), &focusOut);
    EXPECT_EQ(Text(Page::kWdrLevel.edit), "-10");

    Pick(Page::kIdProfile, "Sub");
    EXPECT_EQ(Field(Page::kBrightness), FieldShown("10", "[-20.000...20.000]"));
    Type(Page::kBrightness.edit, "-7.25");
    EXPECT_EQ(Text(Page::kBrightness.edit), "-7.25");
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(Device().Dump("imaging.vs1.settings.Brightness"), R"("-7.25")");
}

// Moving the focus is not an edit: values outside the ranges stay as the device holds them.
TEST_F(ImagingPage, PassingTheFocusThroughLeavesValuesOutOfRangeAsTheDeviceHoldsThem) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(R"({"imaging.vs0.settings.Brightness": "150", )"
                                        R"("imaging.vs0.settings.ColorSaturation": "-3", )"
                                        R"("imaging.vs0.settings.Sharpness": "1e3"})"));
    const guitest::FocusPass pass = guitest::PassFocusThrough(Shown());
    ASSERT_TRUE(pass.active);
    EXPECT_GT(pass.lost, pass.controls);
    EXPECT_EQ(Text(Page::kBrightness.edit), "150");
    EXPECT_EQ(Text(Page::kColorSaturation.edit), "-3");
    EXPECT_EQ(LeaveQuestion(), "");
    // The simulated device refuses values outside its options, as a strict one does; the page sends
    // them as it read them.
    const size_t mark = Mark();
    SaveResult();
    // The save reads the settings again, then writes them.
    const std::vector<std::string> actions = ActionsSince(mark);
    ASSERT_GE(actions.size(), 2u);
    ASSERT_EQ(actions[0], "GetImagingSettings");
    ASSERT_EQ(actions[1], "SetImagingSettings");
    const std::string body = Device().Last("SetImagingSettings").body;
    for (const char* sent :
         {"<tt:Brightness>150</tt:Brightness>", "<tt:ColorSaturation>-3</tt:ColorSaturation>",
          "<tt:Sharpness>1e3</tt:Sharpness>"})
        EXPECT_TRUE(onvifla::Contains(body, sent)) << sent << "\n" << body;
}

// An edit is judged by the text left: a digit typed and deleted again corrects nothing.
TEST_F(ImagingPage, KeysThatLeaveTheDevicesTextAsItWasAreNoEdit) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(R"({"imaging.vs0.settings.Brightness": "150", )"
                                        R"("imaging.vs0.settings.Sharpness": "1e3"})"));
    for (const Page::Field field : {Page::kBrightness, Page::kSharpness}) {
        auto* edit = Control<CFloatEdit>(field.edit);
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_7);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &focusOut);
    }
    EXPECT_EQ(Text(Page::kBrightness.edit), "150");
    EXPECT_EQ(Text(Page::kSharpness.edit), "1000");
    SaveResult();
    const std::string body = Device().Last("SetImagingSettings").body;
    for (const char* sent : {"<tt:Brightness>150</tt:Brightness>", "<tt:Sharpness>1e3</tt:Sharpness>"})
        EXPECT_TRUE(onvifla::Contains(body, sent)) << sent << "\n" << body;
    // A text the user changed is brought into the range.
    Type(Page::kContrast.edit, "120");
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Control<CFloatEdit>(Page::kContrast.edit), &focusOut);
    EXPECT_EQ(Text(Page::kContrast.edit), "100");
}

TEST_F(ImagingPage, AGroupTheOptionsDoNotFullyCarryIsGreyedAndNotWritten) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(kSubOnVs1));
    // Main's wide dynamic range showed "On"; Sub's source has no level range.
    Pick(Page::kIdProfile, "Sub");
    auto* page = Shown<OnvifImageSetup>();
    EXPECT_TRUE(page->GroupShown(Page::kGroupBrightness));
    for (Page::Group group : {Page::kGroupWideDynamicRange, Page::kGroupExposure, Page::kGroupWhiteBalance})
        EXPECT_FALSE(page->GroupShown(group)) << group;
    EXPECT_FALSE(Control<QWidget>(Page::kIdWdrMode)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(Page::kWdrLevel.edit)->isEnabled());
    EXPECT_EQ(Selected(Page::kIdWdrMode), "");  // not Main's "On"
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(Device().Dump("imaging.vs1.settings.WideDynamicRange"), R"({"Mode": "OFF"})");

    // One exposure range missing greys the whole exposure group.
    ASSERT_NO_FATAL_FAILURE(OpenImaging(R"({"imaging.vs0.options.Exposure": {"Mode": ["AUTO", "MANUAL"],
        "MinExposureTime": {"Min": 10, "Max": 40000}, "MaxExposureTime": {"Min": 10, "Max": 40000},
        "MinGain": {"Min": 0, "Max": 100}, "MaxGain": {"Min": 0, "Max": 100}, "MinIris": {"Min": 0, "Max": 10},
        "MaxIris": {"Min": 0, "Max": 10}, "ExposureTime": {"Min": 10, "Max": 40000}, "Gain": {"Min": 0, "Max": 100}}})"));
    EXPECT_FALSE(Shown<OnvifImageSetup>()->GroupShown(Page::kGroupExposure));
    Control<CFloatEdit>(Page::kExposureValues[7].edit)->setText("99");
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(Kept(".Exposure.Gain"), R"("30")");
}

TEST_F(ImagingPage, AnotherProfileShowsItsSourceAloneAndAFailedReadOfItTakesThePickBack) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(kSubOnVs1));
    Pick(Page::kIdProfile, "Sub");
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Field(Page::kBrightness), FieldShown("10", "[-20.000...20.000]"));
    // The greyed groups show nothing of Main's source.
    for (Page::Field field : {Page::kColorSaturation, Page::kCbGain, Page::kFocusSpeed, Page::kWdrLevel,
                              Page::kExposureValues[7]})
        EXPECT_EQ(Field(field), FieldShown("", "")) << field.edit;
    for (int id : {Page::kIdWhiteBalanceMode, Page::kIdFocusMode, Page::kIdIrCutFilter, Page::kIdWdrMode,
                   Page::kIdExposureMode, Page::kIdExposurePriority, Page::kIdWindow[0]})
        EXPECT_EQ(Text(id), "") << id;
    // A switch alone is no edit: leaving asks nothing.
    Click("Video");
    EXPECT_TRUE(prompts.empty());
    Click("Image");
    EXPECT_EQ(Selected(Page::kIdProfile), "Sub");

    // Main's source cannot be read: told, and the list names Sub again, whose values stay and are saved.
    for (const char* kind : {"400", "fault", "close"}) {
        SCOPED_TRACE(kind);
        prompts.clear();
        ASSERT_TRUE(Device().FailRead(kind, 2));  // GetProfiles, then GetImagingSettings
        Pick(Page::kIdProfile, "Main");
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Selected(Page::kIdProfile), "Sub");
        EXPECT_EQ(Field(Page::kBrightness), FieldShown("10", "[-20.000...20.000]"));
        EXPECT_TRUE(Control<QWidget>(Page::kBrightness.edit)->isEnabled());
    }
    Type(Page::kBrightness.edit, "-5");
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(Device().Dump("imaging.vs1.settings.Brightness"), R"("-5")");
    EXPECT_EQ(Kept(".Brightness"), R"("50")");
}

TEST_F(ImagingPage, AModeTheOptionsDoNotOfferShowsNoRowAndGoesBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(OpenImaging(
        R"({"imaging.vs0.options.WhiteBalance": {"Mode": ["AUTO"], "YrGain": {"Min": 0, "Max": 255},
                    "YbGain": {"Min": 0, "Max": 255}}, "imaging.vs0.options.IrCutFilterModes": ["ON", "OFF"]})"));
    EXPECT_EQ(Rows(Page::kIdWhiteBalanceMode), QStringList({"Auto"}));
    EXPECT_EQ(Selected(Page::kIdWhiteBalanceMode), "");
    EXPECT_EQ(Selected(Page::kIdIrCutFilter), "");
    EXPECT_EQ(SaveResult(), "Update Success");
    EXPECT_EQ(Kept(".WhiteBalance.Mode"), R"("MANUAL")");
    EXPECT_EQ(Kept(".IrCutFilter"), R"("AUTO")");
}

}  // namespace imaging_page_test
