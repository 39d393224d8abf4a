// COnvifManage's imaging and PTZ operations against the simulated ONVIF
// device: the settings, options and spaces they read, the settings they
// write back whole, and devices without those services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onvif/onvif_manage.h"
#include "tests/onvif/onvif_lab.h"

namespace onvif_imaging_ptz_test {

using onvifla::Contains;
using onvifla::Lab;

// The first source, vs0, reports every group and the second, vs1, only some, so the test covers
// both the values and their absence. Absent groups must stay absent: a later write sends back what
// was read, and an invented zero would change the camera.
TEST(OnvifImaging, SettingsAndOptionsReadEveryGroup) {
    Lab lab;
    _timg__GetImagingSettingsResponse* got = nullptr;
    ASSERT_EQ(lab.onvif.GetImagingSettings("vs0", got), 0) << lab.onvif.GetLastErrorText();
    // The request goes to the imaging service's own path, not to the device service the client was
    // opened with.
    EXPECT_EQ(lab.device.Last("GetImagingSettings").path, "/onvif/imaging_service");
    EXPECT_EQ(lab.device.Last("GetImagingSettings").body,
              "<timg:GetImagingSettings><timg:VideoSourceToken>vs0</timg:VideoSourceToken></"
              "timg:GetImagingSettings>");
    const tt__ImagingSettings20& s = got->ImagingSettings;
    EXPECT_EQ(s.Brightness, 50.0f);
    EXPECT_EQ(s.ColorSaturation, 40.0f);
    EXPECT_EQ(s.Contrast, 55.0f);
    EXPECT_EQ(s.Sharpness, 30.0f);
    ASSERT_TRUE(s.BacklightCompensation);
    EXPECT_EQ(s.BacklightCompensation->Mode, tt__BacklightCompensationMode__OFF);
    ASSERT_TRUE(s.WhiteBalance);
    EXPECT_EQ(s.WhiteBalance->Mode, tt__WhiteBalanceMode__MANUAL);
    EXPECT_EQ(s.WhiteBalance->CbGain, 25.0f);
    EXPECT_EQ(s.WhiteBalance->CrGain, 20.0f);
    ASSERT_TRUE(s.Focus);
    EXPECT_EQ(s.Focus->AutoFocusMode, tt__AutoFocusMode__AUTO);
    EXPECT_EQ(s.Focus->NearLimit, 0.5f);
    EXPECT_EQ(s.IrCutFilter, tt__IrCutFilterMode__AUTO);
    ASSERT_TRUE(s.WideDynamicRange);
    EXPECT_EQ(s.WideDynamicRange->Mode, tt__WideDynamicMode__ON);
    EXPECT_EQ(s.WideDynamicRange->Level, 60.0f);
    // The window is nested inside the exposure group, and both are optional, so both are asserted
    // before either is followed.
    ASSERT_TRUE(s.Exposure && s.Exposure->Window);
    const tt__Exposure20& e = *s.Exposure;
    EXPECT_EQ(e.Mode, tt__ExposureMode__AUTO);
    EXPECT_EQ(e.Priority, tt__ExposurePriority__LowNoise);
    EXPECT_EQ(e.Window->bottom, 1.0f);
    EXPECT_EQ(e.Window->left, 0.0f);
    // These point at the optionals themselves, not at their values. An empty optional never equals
    // a number, so a missing MinGain fails against the expected 0 instead of passing as zero.
    const std::optional<float>* nine[] = {
        &e.MinExposureTime, &e.MaxExposureTime, &e.MinGain, &e.MaxGain, &e.MinIris,
        &e.MaxIris,         &e.ExposureTime,    &e.Gain,    &e.Iris};
    // The values stand in the same order as the pointers above; a change to one list needs the
    // same change in the other.
    const float expected[] = {10, 40000, 0, 100, 0, 10, 20000, 30, 5};
    for (size_t i = 0; i < std::size(nine); ++i)
        EXPECT_EQ(*nine[i], expected[i]) << i;
    ASSERT_EQ(s.Any.size(), 1u);  // the Extension, kept as sent
    EXPECT_TRUE(Contains(s.Any[0], "<sc:ImageStabilization><sc:Mode>OFF</sc:Mode></sc:ImageStabilization>"));

    _timg__GetOptionsResponse* options = nullptr;
    ASSERT_EQ(lab.onvif.GetOptions("vs0", options), 0) << lab.onvif.GetLastErrorText();
    const tt__ImagingOptions20& o = options->ImagingOptions;
    EXPECT_EQ(o.Brightness->Max, 100.0f);
    EXPECT_EQ(o.WhiteBalance->Mode,
              (std::vector<tt__WhiteBalanceMode>{tt__WhiteBalanceMode__AUTO, tt__WhiteBalanceMode__MANUAL}));
    EXPECT_EQ(o.WhiteBalance->YbGain->Max, 255.0f);
    EXPECT_EQ(o.Focus->AutoFocusModes.size(), 2u);
    EXPECT_EQ(o.Focus->FarLimit->Max, 10.0f);
    EXPECT_EQ(o.IrCutFilterModes,
              (std::vector<tt__IrCutFilterMode>{tt__IrCutFilterMode__ON, tt__IrCutFilterMode__OFF,
                                                tt__IrCutFilterMode__AUTO}));
    // The lower bound is negative, so a level such as the -5 written in the next test is valid for
    // this source.
    EXPECT_EQ(o.WideDynamicRange->Level->Min, -10.0f);
    EXPECT_EQ(o.Exposure->Priority, (std::vector<tt__ExposurePriority>{tt__ExposurePriority__LowNoise,
                                                                       tt__ExposurePriority__FrameRate}));
    const std::optional<tt__FloatRange>* ranges[] = {&o.Exposure->MinExposureTime,
                                                     &o.Exposure->MaxExposureTime,
                                                     &o.Exposure->MinGain,
                                                     &o.Exposure->MaxGain,
                                                     &o.Exposure->MinIris,
                                                     &o.Exposure->MaxIris,
                                                     &o.Exposure->ExposureTime,
                                                     &o.Exposure->Gain,
                                                     &o.Exposure->Iris};
    // Only presence is checked for all nine ranges; the Iris maximum below stands as the one
    // sample of their values.
    for (const auto* range : ranges)
        EXPECT_TRUE(range->has_value());
    EXPECT_EQ(o.Exposure->Iris->Max, 10.0f);

    // A source whose device reports only some groups.
    ASSERT_EQ(lab.onvif.GetImagingSettings("vs1", got), 0);
    EXPECT_EQ(got->ImagingSettings.Brightness, 10.0f);
    // None of these groups is reported for vs1, and none may be filled in from the vs0 read that
    // used the same pointer before.
    EXPECT_FALSE(got->ImagingSettings.Exposure || got->ImagingSettings.Focus ||
                 got->ImagingSettings.Contrast || got->ImagingSettings.IrCutFilter ||
                 got->ImagingSettings.WhiteBalance);
    // The wide dynamic range group is there but its level is not, so absence is kept inside a
    // group as well as for whole groups.
    EXPECT_FALSE(got->ImagingSettings.WideDynamicRange->Level);
    ASSERT_EQ(lab.onvif.GetOptions("vs1", options), 0);
    EXPECT_FALSE(options->ImagingOptions.WideDynamicRange->Level);
    EXPECT_TRUE(options->ImagingOptions.IrCutFilterModes.empty());
    EXPECT_EQ(options->ImagingOptions.Brightness->Min, -20.0f);

    // The pointer still holds the vs1 response when this call starts. The failed read must set it
    // to null, or a caller could mistake the old source's settings for the new one's.
    EXPECT_EQ(lab.onvif.GetImagingSettings("vs9", got), kOnvifFault);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "NoSource")) << lab.onvif.GetLastErrorText();
}

// The flow is the one a settings page needs: read everything, change a few values, write
// everything. The body is compared in full because element order, untouched values and the
// extension all have to survive.
TEST(OnvifImaging, ASetWritesTheWholeSettingsBack) {
    Lab lab;
    _timg__GetImagingSettingsResponse* got = nullptr;
    ASSERT_EQ(lab.onvif.GetImagingSettings("vs0", got), 0);
    // The settings are copied, so the edits below do not alter the response they came from.
    tt__ImagingSettings20 settings = got->ImagingSettings;
    // The new values 62.5, -5 and 0.25 are exact in binary floating point, so their text in the
    // request can be compared literally. Whole numbers are written without a decimal point, 40 and
    // not 40.0.
    settings.Brightness = 62.5f;
    settings.WideDynamicRange->Level = -5;
    settings.Exposure->Window->top = 0.25f;
    settings.IrCutFilter = tt__IrCutFilterMode__OFF;
    ASSERT_EQ(lab.onvif.SetImagingSettings("vs0", settings), 0) << lab.onvif.GetLastErrorText();

    // Four values differ from what was read: Brightness, the wide dynamic range Level, the
    // window's top and IrCutFilter. The rest goes back as it came, and the call adds
    // ForcePersistence by itself.
    std::string body = lab.device.Last("SetImagingSettings").body;
    EXPECT_EQ(
        body,
        "<timg:SetImagingSettings><timg:VideoSourceToken>vs0</timg:VideoSourceToken><timg:ImagingSettings>"
        "<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode><tt:Level>0</tt:Level></tt:BacklightCompensation>"
        "<tt:Brightness>62.5</tt:Brightness><tt:ColorSaturation>40</tt:ColorSaturation>"
        "<tt:Contrast>55</tt:Contrast><tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:Priority>LowNoise</tt:Priority>"
        "<tt:Window bottom=\"1\" top=\"0.25\" right=\"1\" "
        "left=\"0\"/><tt:MinExposureTime>10</tt:MinExposureTime>"
        "<tt:MaxExposureTime>40000</tt:MaxExposureTime><tt:MinGain>0</tt:MinGain><tt:MaxGain>100</tt:MaxGain>"
        "<tt:MinIris>0</tt:MinIris><tt:MaxIris>10</tt:MaxIris><tt:ExposureTime>20000</tt:ExposureTime>"
        "<tt:Gain>30</tt:Gain><tt:Iris>5</tt:Iris></tt:Exposure><tt:Focus><tt:AutoFocusMode>AUTO"
        "</tt:AutoFocusMode><tt:DefaultSpeed>1</tt:DefaultSpeed><tt:NearLimit>0.5</tt:NearLimit>"
        "<tt:FarLimit>0</tt:FarLimit></tt:Focus><tt:IrCutFilter>OFF</tt:IrCutFilter>"
        "<tt:Sharpness>30</tt:Sharpness><tt:WideDynamicRange><tt:Mode>ON</tt:Mode><tt:Level>-5</tt:Level>"
        "</tt:WideDynamicRange><tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode><tt:CrGain>20</tt:CrGain>"
        "<tt:CbGain>25</tt:CbGain></tt:WhiteBalance>"
        // The Extension as the device sent it, its prefix declared where it now stands.
        "<sc:Extension xmlns:sc=\"http://www.onvif.org/ver10/schema\"><sc:ImageStabilization>"
        "<sc:Mode>OFF</sc:Mode></sc:ImageStabilization></sc:Extension>"
        "</timg:ImagingSettings><timg:ForcePersistence>true</timg:ForcePersistence></"
        "timg:SetImagingSettings>");

    // The device keeps the values as the text it received, hence the quotes around the numbers,
    // and marks XML attributes with an @, as in "@top".
    std::string kept = lab.device.Dump("imaging.vs0.settings");
    for (const char* part : {"\"Brightness\": \"62.5\"", "\"Level\": \"-5\"", "\"@top\": \"0.25\"",
                             "\"IrCutFilter\": \"OFF\"", "\"ImageStabilization\": {\"Mode\": \"OFF\"}"})
        EXPECT_TRUE(Contains(kept, part)) << part << " in " << kept;

    // Outside the device's range: its fault and text.
    settings.Brightness = 101;
    // GetOptions gives 100 as the upper limit of Brightness for this source, so 101 is one step
    // beyond it. The client sends it anyway and passes on the device's fault; an empty source
    // token, in contrast, is a bad argument.
    EXPECT_EQ(lab.onvif.SetImagingSettings("vs0", settings), kOnvifFault);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "Brightness")) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.onvif.SetImagingSettings("", settings), kOnvifBadArgument);
}

TEST(OnvifImaging, DevicesWithoutTheServiceGiveTwelve) {
    for (const char* how : {"--no-services", ""}) {  // neither the service list nor the capabilities name it
        // Both services are switched off together, so one device serves for the imaging and the
        // PTZ checks.
        std::vector<std::string> options = {"--no-imaging", "--no-ptz"};
        // The empty string stands for the run that keeps the service list; passing it on would
        // hand the device an empty option.
        if (*how != '\0') options.push_back(how);
        Lab lab(options);
        _timg__GetImagingSettingsResponse* settings = nullptr;
        EXPECT_EQ(lab.onvif.GetImagingSettings("vs0", settings), kOnvifNoService) << how;
        EXPECT_EQ(settings, nullptr);
        EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "imaging")) << lab.onvif.GetLastErrorText();
        _timg__GetOptionsResponse* imagingOptions = nullptr;
        EXPECT_EQ(lab.onvif.GetOptions("vs0", imagingOptions), kOnvifNoService);
        // The missing service is reported although the settings are empty, so the caller learns
        // the real obstacle.
        EXPECT_EQ(lab.onvif.SetImagingSettings("vs0", tt__ImagingSettings20{}), kOnvifNoService);
        _tptz__GetConfigurationsResponse* ptz = nullptr;
        EXPECT_EQ(lab.onvif.PTZ_GetConfigurations(ptz), kOnvifNoService);
        EXPECT_EQ(ptz, nullptr);
        EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "PTZ")) << lab.onvif.GetLastErrorText();
        // The move and the stop give the same result as the reads, so a caller can treat a device
        // without PTZ alike in all of them.
        EXPECT_EQ(lab.onvif.PTZ_ContinuousMove("prof0", 0, 1, 0), kOnvifNoService);
        EXPECT_EQ(lab.onvif.PTZ_Stop("prof0", true, true), kOnvifNoService);
        // Every request the device saw went to the device service. The client only asked where the
        // services are and never tried a guessed address.
        for (const onvifla::Seen& seen : lab.device.Requests())
            EXPECT_EQ(seen.path, "/onvif/device_service");
    }
    // Found through the capabilities when the service list is missing.
    Lab older({"--no-services"});
    _timg__GetOptionsResponse* options = nullptr;
    // Imaging is on for this device and only the service list is off, so success here means that
    // the address came from the capabilities.
    EXPECT_EQ(older.onvif.GetOptions("vs0", options), 0) << older.onvif.GetLastErrorText();
}

// The device has two PTZ configurations: ptz0 with every default filled in and ptz1 with hardly
// any. Together they show that spaces, speeds and options are read when present and left absent
// when not.
TEST(OnvifPtz, ConfigurationsNodesAndSpacesAreRead) {
    Lab lab;
    _tptz__GetConfigurationsResponse* all = nullptr;
    ASSERT_EQ(lab.onvif.PTZ_GetConfigurations(all), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("GetConfigurations").path, "/onvif/ptz_service");
    ASSERT_EQ(all->PTZConfiguration.size(), 2u);
    EXPECT_EQ(all->PTZConfiguration[1].token, "ptz1");
    // The second configuration names no default speed or space, and the fields must say so by
    // being empty.
    EXPECT_FALSE(all->PTZConfiguration[1].DefaultPTZSpeed);
    EXPECT_FALSE(all->PTZConfiguration[1].DefaultAbsolutePantTiltPositionSpace);

    _tptz__GetNodesResponse* nodes = nullptr;
    ASSERT_EQ(lab.onvif.PTZ_GetNodes(nodes), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(nodes->PTZNode.size(), 2u);
    EXPECT_EQ(nodes->PTZNode[0].token, "node0");
    EXPECT_EQ(nodes->PTZNode[1].Name, "Lens");

    _tptz__GetConfigurationResponse* one = nullptr;
    ASSERT_EQ(lab.onvif.PTZ_GetConfiguration("ptz0", "", one), 0) << lab.onvif.GetLastErrorText();
    // The empty second argument leaves no trace in the request; only the configuration token is
    // sent.
    EXPECT_EQ(lab.device.Last("GetConfiguration").body,
              "<tptz:GetConfiguration><tptz:PTZConfigurationToken>ptz0</tptz:PTZConfigurationToken>"
              "</tptz:GetConfiguration>");
    const tt__PTZConfiguration& c = one->PTZConfiguration;
    // The space names share two long prefixes, one for pan and tilt and one for zoom. Building the
    // expected URIs from them makes a mix-up between the two axes show.
    const std::string pt = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/";
    const std::string zoom = "http://www.onvif.org/ver10/tptz/ZoomSpaces/";
    EXPECT_EQ(c.Name, "PTZ0");
    EXPECT_EQ(c.NodeToken, "node0");
    EXPECT_EQ(c.DefaultAbsolutePantTiltPositionSpace, pt + "PositionGenericSpace");
    EXPECT_EQ(c.DefaultAbsoluteZoomPositionSpace, zoom + "PositionGenericSpace");
    EXPECT_EQ(c.DefaultRelativePanTiltTranslationSpace, pt + "TranslationGenericSpace");
    EXPECT_EQ(c.DefaultRelativeZoomTranslationSpace, zoom + "TranslationGenericSpace");
    EXPECT_EQ(c.DefaultContinuousPanTiltVelocitySpace, pt + "VelocityGenericSpace");
    EXPECT_EQ(c.DefaultContinuousZoomVelocitySpace, zoom + "VelocityGenericSpace");
    // The speed and its two halves are each optional, so all three are asserted before the values
    // are read.
    ASSERT_TRUE(c.DefaultPTZSpeed && c.DefaultPTZSpeed->PanTilt && c.DefaultPTZSpeed->Zoom);
    EXPECT_EQ(c.DefaultPTZSpeed->PanTilt->x, 0.5f);
    // The sign and the distinct values of x, y and zoom would reveal swapped axes. All three are
    // exact as floats, so plain equality holds.
    EXPECT_EQ(c.DefaultPTZSpeed->PanTilt->y, -0.25f);
    EXPECT_EQ(c.DefaultPTZSpeed->PanTilt->space, pt + "GenericSpeedSpace");
    EXPECT_EQ(c.DefaultPTZSpeed->Zoom->x, 0.75f);
    EXPECT_EQ(c.DefaultPTZSpeed->Zoom->space, zoom + "ZoomGenericSpeedSpace");
    // The timeout stays the duration text the device sent, five seconds in XML form, and is not
    // turned into a number.
    EXPECT_EQ(c.DefaultPTZTimeout, "PT5S");

    _tptz__GetConfigurationOptionsResponse* options = nullptr;
    ASSERT_EQ(lab.onvif.PTZ_GetConfigurationOptions("ptz0", options), 0) << lab.onvif.GetLastErrorText();
    // The spaces are optional, as ptz1 shows below, so they are asserted before the reference to
    // them is taken.
    ASSERT_TRUE(options->PTZConfigurationOptions.Spaces);
    const tt__PTZSpaces& s = *options->PTZConfigurationOptions.Spaces;
    // Each row gathers what is compared for one kind of space, so that the loop can name the kind
    // that fails. The order of rows matters: the loop treats the first three as the pan and tilt
    // movement spaces.
    struct Kind {
        const char* name;
        size_t count;
        std::string uri;
        bool hasY;
    } kinds[] = {
        {"AbsolutePanTiltPositionSpace", s.AbsolutePanTiltPositionSpace.size(),
         s.AbsolutePanTiltPositionSpace[0].URI, s.AbsolutePanTiltPositionSpace[0].YRange.has_value()},
        {"RelativePanTiltTranslationSpace", s.RelativePanTiltTranslationSpace.size(),
         s.RelativePanTiltTranslationSpace[0].URI, s.RelativePanTiltTranslationSpace[0].YRange.has_value()},
        {"ContinuousPanTiltVelocitySpace", s.ContinuousPanTiltVelocitySpace.size(),
         s.ContinuousPanTiltVelocitySpace[0].URI, s.ContinuousPanTiltVelocitySpace[0].YRange.has_value()},
        {"AbsoluteZoomPositionSpace", s.AbsoluteZoomPositionSpace.size(), s.AbsoluteZoomPositionSpace[0].URI,
         false},
        {"RelativeZoomTranslationSpace", s.RelativeZoomTranslationSpace.size(),
         s.RelativeZoomTranslationSpace[0].URI, false},
        {"ContinuousZoomVelocitySpace", s.ContinuousZoomVelocitySpace.size(),
         s.ContinuousZoomVelocitySpace[0].URI, false},
        {"PanTiltSpeedSpace", s.PanTiltSpeedSpace.size(), s.PanTiltSpeedSpace[0].URI, false},
        {"ZoomSpeedSpace", s.ZoomSpeedSpace.size(), s.ZoomSpeedSpace[0].URI, false},
    };
    const char* uris[] = {"PositionGenericSpace", "TranslationGenericSpace", "VelocityGenericSpace"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        // Row 1, the relative pan and tilt space, has two entries because the device offers a
        // second one measured against the field of view; every other kind has one.
        EXPECT_EQ(kinds[i].count, i == 1 ? 2u : 1u) << kinds[i].name;
        // Only the first three rows read their Y range from the response. The false in the others
        // is written in the table.
        EXPECT_EQ(kinds[i].hasY, i < 3) << kinds[i].name;
        // The list of expected names has three entries, so the index must stay below 3 here.
        if (i < 3) {
            EXPECT_EQ(kinds[i].uri, pt + uris[i]) << kinds[i].name;
        }
    }
    EXPECT_EQ(s.ZoomSpeedSpace[0].URI, zoom + "ZoomGenericSpeedSpace");
    EXPECT_EQ(s.AbsolutePanTiltPositionSpace[0].XRange->Min, -1.0f);
    EXPECT_EQ(s.PanTiltSpeedSpace[0].XRange->Max, 1.0f);
    // A description without the range the page needs keeps it absent.
    EXPECT_EQ(s.RelativePanTiltTranslationSpace[1].URI, pt + "TranslationSpaceFov");
    EXPECT_TRUE(s.RelativePanTiltTranslationSpace[1].XRange);
    EXPECT_FALSE(s.RelativePanTiltTranslationSpace[1].YRange);

    ASSERT_EQ(lab.onvif.PTZ_GetConfigurationOptions("ptz1", options), 0);
    // The options variable is used again for ptz1, whose answer must not carry over the spaces
    // read for ptz0.
    EXPECT_FALSE(options->PTZConfigurationOptions.Spaces);
    // The pointer held ptz0's configuration until now; the fault must leave it null.
    EXPECT_EQ(lab.onvif.PTZ_GetConfiguration("ptz9", "", one), kOnvifFault);
    EXPECT_EQ(one, nullptr);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "NoEntity")) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.onvif.PTZ_GetConfigurationOptions("", options), kOnvifBadArgument);
}

TEST(OnvifPtz, ContinuousMoveAndStopCarryTheVelocitiesAndTheProfile) {
    Lab lab;
    // The three numbers are pan, tilt and zoom in that order: -1 and 0.5 become x and y of
    // PanTilt. The zoom of 0 is still written out, so each move states the speed of every axis.
    ASSERT_EQ(lab.onvif.PTZ_ContinuousMove("prof0", -1, 0.5f, 0), 0) << lab.onvif.GetLastErrorText();
    onvifla::Seen move = lab.device.Last("ContinuousMove");
    EXPECT_EQ(move.path, "/onvif/ptz_service");
    // The request names the account that the lab's client was opened with.
    EXPECT_EQ(move.tokenUser, "admin");
    EXPECT_EQ(move.body,
              "<tptz:ContinuousMove><tptz:ProfileToken>prof0</tptz:ProfileToken><tptz:Velocity><tt:PanTilt "
              "x=\"-1\" y=\"0.5\"/><tt:Zoom x=\"0\"/></tptz:Velocity></tptz:ContinuousMove>");
    ASSERT_EQ(lab.onvif.PTZ_ContinuousMove("prof0", 0, 0, -1), 0) << lab.onvif.GetLastErrorText();
    // The two flags choose the axes to stop. Both are written, so the false for zoom is sent
    // explicitly and not left out.
    ASSERT_EQ(lab.onvif.PTZ_Stop("prof0", true, false), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("Stop").body,
              "<tptz:Stop><tptz:ProfileToken>prof0</tptz:ProfileToken><tptz:PanTilt>true</tptz:PanTilt>"
              "<tptz:Zoom>false</tptz:Zoom></tptz:Stop>");
    // The device's log holds the three calls in the order made. Moves are kept as numbers and the
    // flags of Stop as text, which is why only the latter are quoted.
    EXPECT_EQ(lab.device.Dump("ptz_moves"),
              "[{\"Operation\": \"ContinuousMove\", \"PanTilt\": [-1.0, 0.5], \"ProfileToken\": \"prof0\", "
              "\"Zoom\": [0.0]}, {\"Operation\": \"ContinuousMove\", \"PanTilt\": [0.0, 0.0], "
              "\"ProfileToken\": \"prof0\", \"Zoom\": [-1.0]}, {\"Operation\": \"Stop\", \"PanTilt\": "
              "\"true\", \"ProfileToken\": \"prof0\", \"Zoom\": \"false\"}]");
}

// Refusals come from two places: the device faults a known or unknown profile it cannot move and a
// speed beyond the range of 1, while the client itself rejects an empty or null profile.
TEST(OnvifPtz, MovesTheDeviceRefusesFail) {
    Lab lab;
    struct Case {
        const char* profile;
        float pan;
        int expected;
    } cases[] = {
        {"prof1", 1, kOnvifFault},    // a profile without a PTZ configuration
        {"nothing", 1, kOnvifFault},  // no such profile
        {"prof0", 2, kOnvifFault},    // outside the velocity space
        {"", 1, kOnvifBadArgument},   // nothing is sent without a token
        {nullptr, 1, kOnvifBadArgument},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lab.onvif.PTZ_ContinuousMove(c.profile, c.pan, 0, 0), c.expected)
            << (c.profile ? c.profile : "null");
        // Every failure must leave a text to show, also those where no request was made.
        EXPECT_FALSE(std::string(lab.onvif.GetLastErrorText()).empty());
    }
    EXPECT_EQ(lab.onvif.PTZ_Stop("prof1", true, true), kOnvifFault);
    // The log is still empty, so a refused move or stop is not recorded as if it had happened.
    EXPECT_EQ(lab.device.Dump("ptz_moves"), "[]");

    // A second client on the same device keeps the lab's own login out of this check.
    COnvifManage wrongPassword{10};
    ASSERT_EQ(wrongPassword.Open(lab.device.Url().c_str(), "admin", "wrong", nullptr, 0, nullptr, nullptr),
              0);
    // The profile and speed are ones the device accepts from the right account, so the password
    // alone causes the refusal.
    EXPECT_EQ(wrongPassword.PTZ_ContinuousMove("prof0", 1, 0, 0), kOnvifNotAuthorized);
    EXPECT_EQ(wrongPassword.PTZ_Stop("prof0", true, true), kOnvifNotAuthorized);
    // The log is read once more after the refused login: neither the move nor the stop reached the
    // motors.
    EXPECT_EQ(lab.device.Dump("ptz_moves"), "[]");
}

}  // namespace onvif_imaging_ptz_test
