// COnvifManage's media profile, configuration and encoder operations against
// the simulated ONVIF device: what they read, what they send, what the device
// keeps afterwards, and what a Set writes back untouched.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "onvif/onvif_manage.h"
#include "tests/onvif/onvif_lab.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/deadlines.h"

namespace onvif_media_test {

using onvifla::Contains;
using onvifla::Lab;

// The element as the device wrote it, with our prefix for its namespace.
std::string AsSent(std::string xml) {
    // The replacement is as long as what it replaces, so the search can resume at the same offset.
    // That spot now reads "tt:" and cannot match again, so the loop ends once no "sc:" is left.
    // The match is on plain text: "sc:" inside a value would be rewritten too.
    for (size_t at = xml.find("sc:"); at != std::string::npos; at = xml.find("sc:", at))
        xml.replace(at, 3, "tt:");
    return xml;
}

// The vendor element the device sends inside vec0, byte for byte.
const char kVendorElement[] = "<vx:Tuning xmlns:vx=\"urn:example:vendor\" level=\"2\">sharp</vx:Tuning>";

// A vendor element under vec0 nested depth levels deep.
std::string NestedVendorElement(int depth) {
    // The outermost element counts as level one and carries the namespace declaration. The first
    // loop opens the other depth - 1 elements and the last loop closes all of them: depth 3 gives
    // one opening here, two in the loop and three closings. Depth must be at least 1, or this
    // element stays open. The attribute uses single quotes so that the text fits in a JSON string
    // without escapes.
    std::string xml = "<v:d xmlns:v='urn:example:vendor'>";
    for (int i = 1; i < depth; ++i)
        xml += "<v:d>";
    xml += "x";
    for (int i = 0; i < depth; ++i)
        xml += "</v:d>";
    return xml;
}

// Runs the same read twice, with a vendor element below the nesting limit and with one far above
// it. The first must come through whole. The second must end in kOnvifBadReply with a session that
// still works, and both must finish within the time bound.
TEST(OnvifMedia, ProfilesNestedDeeperThanTheLimitAreRefusedInLinearTime) {
    testsupport::TempDir dir;
    struct Case {
        // 200 lies under the limit of 256 and 50000 far over it. The exact boundary is not probed,
        // so a small shift of the limit would pass here, apart from the error text check below.
        int depth;
        int result;
    } cases[] = {{200, kOnvifOk}, {50000, kOnvifBadReply}};
    for (const Case& c : cases) {
        std::string config = dir.File("deep" + std::to_string(c.depth) + ".json");
        // The key addresses the raw XML children of vec0 in the simulated device, given as a list
        // with a single string. The element then arrives inside the first profile's video encoder.
        testsupport::WriteFile(config, "{\"configurations.VideoEncoder.vec0.#xml\": [\"" +
                                           NestedVendorElement(c.depth) + "\"]}");
        // Each case needs its own device, since the nested element reaches it through the
        // configuration file named at start.
        Lab lab({"--config", config});
        auto started = std::chrono::steady_clock::now();
        _trt__GetProfilesResponse* profiles = nullptr;
        // An unexpected result ends the test here, so the branches below can rely on c.result
        // being what GetProfiles returned.
        ASSERT_EQ(lab.onvif.GetProfiles(profiles), c.result)
            << c.depth << ": " << lab.onvif.GetLastErrorText();
        // The bound is deliberately wide: it tells work that grows with the depth from work that
        // grows with its square, and is no measure of speed.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << c.depth;
        if (c.result == kOnvifOk) {
            // Kept whole, as pugixml writes it (double quotes).
            std::string kept = NestedVendorElement(c.depth);
            // The only single quotes in the generated text are the two around the namespace, so
            // swapping every one of them is enough.
            for (char& q : kept)
                if (q == '\'') q = '"';
            EXPECT_TRUE(profiles->Profiles[0].VideoEncoderConfiguration->Any ==
                        std::vector<std::string>{kept});
        } else {
            // A refused reply hands out no partial result: the caller's pointer is still null.
            EXPECT_EQ(profiles, nullptr);
            EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "deeper than 256"))
                << lab.onvif.GetLastErrorText();
            // The session goes on.
            _tds__GetHostnameResponse* host = nullptr;
            // A second operation on the same object shows that the refusal concerned one reply
            // only and did not leave the connection or the login unusable.
            EXPECT_EQ(lab.onvif.GetHostname(host), kOnvifOk) << lab.onvif.GetLastErrorText();
        }
    }
}

// 120,000 empty profiles in a reply under the 4 MiB cap: read up to
// kMaxProfiles, the device's own first, in bounded heap and time.
TEST(OnvifMedia, AReplyOfCountlessProfilesIsCutAtTheLimit) {
    // To stay under 4 MiB (4,194,304 bytes) each of the 120,000 profiles has about 34 bytes. The
    // reply therefore passes the size cap, and the limit on the number of profiles is what must
    // stop it.
    constexpr int kEmptyProfiles = 120000;
    // 128 << 20 is 134,217,728 bytes, 32 times the reply cap. That leaves room for the parsed
    // document while still catching a full profile structure built for each of the 120,000
    // elements.
    constexpr size_t kMostHeapGrowth = 128u << 20;  // the reply, its document and 256 profiles
    Lab lab({"--empty-profiles", std::to_string(kEmptyProfiles)});
    const testsupport::AllocationWatch watch;
    // The clock starts once the Lab is up, so the time taken to start the device does not count
    // against the call.
    const auto started = std::chrono::steady_clock::now();
    _trt__GetProfilesResponse* profiles = nullptr;
    // Too many profiles is not an error: the call succeeds with a shortened list, unlike the
    // nesting limit, which rejects the reply.
    ASSERT_EQ(lab.onvif.GetProfiles(profiles), kOnvifOk) << lab.onvif.GetLastErrorText();
    EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kWorkEnds);
    // Where the heap cannot be measured, only this check drops out; the time and count checks
    // still hold.
    if (watch.MeasuresHeap()) {
        EXPECT_LT(watch.PeakGrowth(), kMostHeapGrowth);
    }
    ASSERT_EQ(profiles->Profiles.size(), kMaxProfiles);
    EXPECT_FALSE(profiles->Profiles[0].Name.empty());
    // The device's own three profiles fill indexes 0 to 2, so index i holds "e" followed by i - 3.
    // With a limit of 256 the last index is 255 and its token is "e252", which is kMaxProfiles -
    // 4. A change in the number of built-in profiles shifts both expectations.
    EXPECT_EQ(profiles->Profiles[3].token, "e0");
    EXPECT_EQ(profiles->Profiles.back().token, "e" + std::to_string(kMaxProfiles - 4));
}

// Reads the first profile, which has all seven kinds of configuration, and the second, which has
// only a video encoder. Together they show that present parts are filled in and missing ones are
// left as empty optionals.
TEST(OnvifMedia, ProfilesCarryEveryConfigurationThePagesRead) {
    Lab lab;
    _trt__GetProfilesResponse* profiles = nullptr;
    ASSERT_EQ(lab.onvif.GetProfiles(profiles), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(profiles->Profiles.size(), 3u);

    const tt__Profile& main = profiles->Profiles[0];
    // Each row records whether the optional is set and takes the token only if it is. A missing
    // configuration then shows up as a failed check with its kind, not as a read of an empty
    // optional.
    struct Present {
        const char* kind;
        bool there;
        std::string token, name;
        int useCount;
    } present[] = {
        {"video source", main.VideoSourceConfiguration.has_value(),
         main.VideoSourceConfiguration ? main.VideoSourceConfiguration->token : "", "VS0", 2},
        {"audio source", main.AudioSourceConfiguration.has_value(),
         main.AudioSourceConfiguration ? main.AudioSourceConfiguration->token : "", "AS0", 1},
        {"video encoder", main.VideoEncoderConfiguration.has_value(),
         main.VideoEncoderConfiguration ? main.VideoEncoderConfiguration->token : "", "VE0", 1},
        {"audio encoder", main.AudioEncoderConfiguration.has_value(),
         main.AudioEncoderConfiguration ? main.AudioEncoderConfiguration->token : "", "AE0", 1},
        {"analytics", main.VideoAnalyticsConfiguration.has_value(),
         main.VideoAnalyticsConfiguration ? main.VideoAnalyticsConfiguration->token : "", "VA0", 1},
        {"PTZ", main.PTZConfiguration.has_value(), main.PTZConfiguration ? main.PTZConfiguration->token : "",
         "PTZ0", 1},
        {"metadata", main.MetadataConfiguration.has_value(),
         main.MetadataConfiguration ? main.MetadataConfiguration->token : "", "MD0", 1},
    };
    // Matched to the rows above by index, so a new row needs its token at the same position here.
    const char* tokens[] = {"vsc0", "asc0", "vec0", "aec0", "vac0", "ptz0", "meta0"};
    for (size_t i = 0; i < std::size(present); ++i) {
        EXPECT_TRUE(present[i].there) << present[i].kind;
        EXPECT_EQ(present[i].token, tokens[i]) << present[i].kind;
    }
    EXPECT_EQ(main.VideoSourceConfiguration->UseCount, 2);  // Main and "Newer codec"
    EXPECT_EQ(main.VideoAnalyticsConfiguration->Name, "VA0");
    EXPECT_EQ(main.MetadataConfiguration->Name, "MD0");
    EXPECT_EQ(main.PTZConfiguration->NodeToken, "node0");
    EXPECT_EQ(main.AudioSourceConfiguration->SourceToken, "as0");

    const tt__VideoEncoderConfiguration& vec = *main.VideoEncoderConfiguration;
    EXPECT_EQ(vec.Name, "VE0");
    EXPECT_EQ(vec.UseCount, 1);
    EXPECT_EQ(vec.RateControl->EncodingInterval, 1);
    EXPECT_EQ(vec.Multicast.Port, 5000);
    EXPECT_EQ(vec.Multicast.TTL, 2);
    EXPECT_EQ(vec.Multicast.Address.Type, tt__IPType__IPv4);
    // An element with no field of its own is kept as its raw text in Any, and an unknown attribute
    // goes into AnyAttribute as a name and value. A later Set depends on both to send them back.
    EXPECT_EQ(vec.Any, std::vector<std::string>{kVendorElement});
    EXPECT_EQ(vec.AnyAttribute, (tt__AnyAttributes{{"GuaranteedFrameRate", "false"}}));
    const tt__AudioEncoderConfiguration& aec = *main.AudioEncoderConfiguration;
    EXPECT_EQ(aec.Bitrate, 64);
    EXPECT_EQ(aec.SampleRate, 8);
    EXPECT_EQ(aec.SessionTimeout, "PT60S");

    // Absent parts stay absent.
    const tt__Profile& sub = profiles->Profiles[1];
    // Each operand is an optional tested for being set, so one configuration that is wrongly
    // present fails the whole expression.
    EXPECT_FALSE(sub.VideoSourceConfiguration || sub.AudioSourceConfiguration ||
                 sub.AudioEncoderConfiguration || sub.VideoAnalyticsConfiguration || sub.PTZConfiguration ||
                 sub.MetadataConfiguration);
    // This profile's encoder is vec1, which uses JPEG, so neither codec part may appear. Filling
    // in a default part here would make a later Set send settings the device did not report.
    EXPECT_FALSE(sub.VideoEncoderConfiguration->H264 || sub.VideoEncoderConfiguration->MPEG4);
    EXPECT_TRUE(sub.VideoEncoderConfiguration->Any.empty());
}

// Makes all four list calls first and reads the responses afterwards. Each response must therefore
// stay valid while other operations run on the same object.
TEST(OnvifMedia, ConfigurationListsHaveTokensNamesAndUseCounts) {
    Lab lab;
    _trt__GetVideoSourceConfigurationsResponse* vs = nullptr;
    _trt__GetVideoEncoderConfigurationsResponse* ve = nullptr;
    _trt__GetAudioSourceConfigurationsResponse* as = nullptr;
    _trt__GetAudioEncoderConfigurationsResponse* ae = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoSourceConfigurations(vs), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(lab.onvif.GetVideoEncoderConfigurations(ve), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(lab.onvif.GetAudioSourceConfigurations(as), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(lab.onvif.GetAudioEncoderConfigurations(ae), 0) << lab.onvif.GetLastErrorText();
    ASSERT_EQ(vs->Configurations.size(), 2u);
    EXPECT_EQ(vs->Configurations[1].token, "vsc1");
    EXPECT_EQ(vs->Configurations[1].Name, "VS1");
    // A use count of 0 marks a configuration that no profile refers to; the list includes it all
    // the same.
    EXPECT_EQ(vs->Configurations[1].UseCount, 0);
    EXPECT_EQ(vs->Configurations[1].Bounds.height, 720);
    ASSERT_EQ(ve->Configurations.size(), 3u);
    // The enumeration has no value for H265, so Encoding is -1 and the device's own word is kept
    // in EncodingText. The entry stays in the list instead of making the call fail.
    EXPECT_EQ(ve->Configurations[2].Encoding, -1);
    EXPECT_EQ(ve->Configurations[2].EncodingText, "H265");
    ASSERT_EQ(as->Configurations.size(), 1u);
    EXPECT_EQ(as->Configurations[0].UseCount, 1);
    ASSERT_EQ(ae->Configurations.size(), 2u);
    EXPECT_EQ(ae->Configurations[1].Encoding, tt__AudioEncoding__AAC);
    EXPECT_EQ(ae->Configurations[1].SessionTimeout, "PT30S");
}

// Binds five kinds of configuration to prof1, checks the use counts and then removes them all.
// Each step is checked in the request body and in the device's stored state, so a call that
// reports success without effect is caught.
TEST(OnvifMedia, AddAndRemoveBindConfigurationsToProfiles) {
    Lab lab;
    using Add = int (COnvifManage::*)(const char*, const char*);
    using Remove = int (COnvifManage::*)(const char*);
    // Pointers to member functions let one loop drive all five pairs. The kind has to match both
    // the device's key and the operation name, because the request names are built from it.
    struct Case {
        const char* kind;  // as the device keeps it
        Add add;
        Remove remove;
        const char* token;
    } cases[] = {
        {"VideoSource", &COnvifManage::AddVideoSourceConfiguration,
         &COnvifManage::RemoveVideoSourceConfiguration, "vsc1"},
        {"VideoEncoder", &COnvifManage::AddVideoEncoderConfiguration,
         &COnvifManage::RemoveVideoEncoderConfiguration, "vec0"},
        {"AudioSource", &COnvifManage::AddAudioSourceConfiguration,
         &COnvifManage::RemoveAudioSourceConfiguration, "asc0"},
        {"AudioEncoder", &COnvifManage::AddAudioEncoderConfiguration,
         &COnvifManage::RemoveAudioEncoderConfiguration, "aec1"},
        {"PTZ", &COnvifManage::AddPTZConfiguration, &COnvifManage::RemovePTZConfiguration, "ptz1"},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.kind) + "Configuration";
        ASSERT_EQ((lab.onvif.*c.add)("prof1", c.token), 0) << c.kind << ": " << lab.onvif.GetLastErrorText();
        EXPECT_EQ(lab.device.Last("Add" + name).body,
                  "<trt:Add" + name + "><trt:ProfileToken>prof1</trt:ProfileToken><trt:ConfigurationToken>" +
                      c.token + "</trt:ConfigurationToken></trt:Add" + name + ">");
        // Dump returns JSON text, so a stored token comes back inside double quotes and the
        // expected value needs them too.
        EXPECT_EQ(lab.device.Dump(std::string("profiles.prof1.") + c.kind),
                  std::string("\"") + c.token + "\"");
    }
    // The use counts follow.
    _trt__GetVideoSourceConfigurationsResponse* vs = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoSourceConfigurations(vs), 0);
    // vsc1 had a count of 0 before prof1 took it.
    EXPECT_EQ(vs->Configurations[1].UseCount, 1);
    _trt__GetVideoEncoderConfigurationsResponse* ve = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoEncoderConfigurations(ve), 0);
    // Adding replaces what the profile had of that kind. vec0 is now used by prof0 and prof1,
    // which makes 2, while vec1, which prof1 used before, falls from 1 to 0.
    EXPECT_EQ(ve->Configurations[0].UseCount, 2);
    EXPECT_EQ(ve->Configurations[1].UseCount, 0);

    for (const Case& c : cases) {
        std::string name = std::string(c.kind) + "Configuration";
        for (int twice = 0; twice < 2; ++twice) {  // the second finds nothing to remove and succeeds
            ASSERT_EQ((lab.onvif.*c.remove)("prof1"), 0) << c.kind << ": " << lab.onvif.GetLastErrorText();
        }
        EXPECT_EQ(
            lab.device.Last("Remove" + name).body,
            "<trt:Remove" + name + "><trt:ProfileToken>prof1</trt:ProfileToken></trt:Remove" + name + ">");
    }
    // Only the name is left. Removing does not bring back vec1, which the profile held before the
    // test replaced it.
    EXPECT_EQ(lab.device.Dump("profiles.prof1"), "{\"Name\": \"Sub\"}");

    // The device's faults, with their subcodes in the text.
    struct Refused {
        const char* profile;
        const char* configuration;
        const char* subcode;
    } refused[] = {{"gone", "vsc0", "NoProfile"}, {"prof1", "nothing", "NoConfig"}};
    // Each row has one wrong token and one that exists, so the subcode shows which of the two the
    // device objected to.
    for (const Refused& r : refused) {
        EXPECT_EQ(lab.onvif.AddVideoSourceConfiguration(r.profile, r.configuration), kOnvifFault);
        EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), r.subcode)) << lab.onvif.GetLastErrorText();
    }
    EXPECT_EQ(lab.onvif.RemoveAudioEncoderConfiguration("gone"), kOnvifFault);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "NoProfile")) << lab.onvif.GetLastErrorText();
    // Tokens that cannot be sent send nothing.
    size_t sent = lab.device.Requests().size();
    // An empty or null token is turned down with kOnvifBadArgument before a request is built. The
    // unchanged request count below is the proof, since a fault from the device would mean that
    // something had been sent.
    EXPECT_EQ(lab.onvif.AddVideoSourceConfiguration("prof1", ""), kOnvifBadArgument);
    EXPECT_EQ(lab.onvif.AddVideoSourceConfiguration(nullptr, "vsc0"), kOnvifBadArgument);
    EXPECT_EQ(lab.onvif.RemovePTZConfiguration(""), kOnvifBadArgument);
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

// Creates profiles with a chosen token, an empty one and a null one, then covers a duplicate
// token, a deletion and the refusal to delete a fixed profile.
TEST(OnvifMedia, CreatedProfilesHaveTheDevicesTokenAndDeleteRemovesThem) {
    Lab lab;
    struct Case {
        const char* name;
        const char* token;
        std::string body;
        std::string assigned;
    } cases[] = {
        {"Night", "night1",
         "<trt:CreateProfile><trt:Name>Night</trt:Name><trt:Token>night1</trt:Token>"
         "</trt:CreateProfile>",
         "night1"},
        // No token: the device chooses one.
        {"Auto", "", "<trt:CreateProfile><trt:Name>Auto</trt:Name></trt:CreateProfile>", "profile_4"},
        // Markup in a name is text.
        {"A<b>&\"c\"", nullptr,
         "<trt:CreateProfile><trt:Name>A&lt;b&gt;&amp;\"c\"</trt:Name></trt:CreateProfile>", "profile_5"},
    };
    // The order of the cases matters. "Auto" is created when the device holds four profiles and
    // gets profile_4; the next is created when it holds five and gets profile_5. Another case
    // placed before them would change both tokens.
    for (const Case& c : cases) {
        _trt__CreateProfileResponse* created = nullptr;
        ASSERT_EQ(lab.onvif.CreateProfile(c.name, c.token, created), 0)
            << c.name << ": " << lab.onvif.GetLastErrorText();
        EXPECT_EQ(created->Profile.token, c.assigned);
        EXPECT_EQ(created->Profile.Name, c.name);
        // An empty token and a null one give the same request, with the token element left out
        // entirely. In the name, the angle brackets and the ampersand are escaped while the double
        // quotes stay as they are, since quotes need no escape in element text.
        EXPECT_EQ(lab.device.Last("CreateProfile").body, c.body);
    }
    _trt__GetProfilesResponse* profiles = nullptr;
    ASSERT_EQ(lab.onvif.GetProfiles(profiles), 0);
    // Three built-in profiles plus three created ones make six. The last entry is the name with
    // markup, which must come back unescaped exactly as it was given.
    ASSERT_EQ(profiles->Profiles.size(), 6u);
    EXPECT_EQ(profiles->Profiles[5].Name, "A<b>&\"c\"");

    _trt__CreateProfileResponse* again = nullptr;
    // The token night1 is already taken. The fault must leave the output pointer null, so a caller
    // cannot mistake the earlier profile for a new one.
    EXPECT_EQ(lab.onvif.CreateProfile("Twice", "night1", again), kOnvifFault);
    EXPECT_EQ(again, nullptr);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "ProfileExists")) << lab.onvif.GetLastErrorText();

    ASSERT_EQ(lab.onvif.DeleteProfile("night1"), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("DeleteProfile").body,
              "<trt:DeleteProfile><trt:ProfileToken>night1</trt:ProfileToken></trt:DeleteProfile>");
    // Searches the dump of all profiles, so the token may not survive anywhere in it.
    EXPECT_EQ(lab.device.Dump("profiles").find("night1"), std::string::npos);
    EXPECT_EQ(lab.onvif.DeleteProfile("prof0"), kOnvifFault);  // fixed
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "DeletionOfFixedProfile"))
        << lab.onvif.GetLastErrorText();
}

// Checks the option ranges and lists for video and audio encoders, including a range the device
// leaves out and a request without a profile token.
TEST(OnvifMedia, EncoderOptionsReadEveryPartThePagesUse) {
    Lab lab;
    _trt__GetVideoEncoderConfigurationOptionsResponse* video = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoEncoderConfigurationOptions("vec0", "prof0", video), 0)
        << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("GetVideoEncoderConfigurationOptions").body,
              "<trt:GetVideoEncoderConfigurationOptions><trt:ConfigurationToken>vec0</trt:ConfigurationToken>"
              "<trt:ProfileToken>prof0</trt:ProfileToken></trt:GetVideoEncoderConfigurationOptions>");
    const tt__VideoEncoderConfigurationOptions& o = video->Options;
    // Stops the test before any of these optionals is dereferenced below.
    ASSERT_TRUE(o.QualityRange && o.JPEG && o.MPEG4 && o.H264);
    EXPECT_EQ(o.QualityRange->Max, 10);
    ASSERT_EQ(o.JPEG->ResolutionsAvailable.size(), 2u);
    EXPECT_EQ(o.JPEG->ResolutionsAvailable[1].Width, 640);
    EXPECT_EQ(o.JPEG->FrameRateRange->Max, 25);
    EXPECT_EQ(o.JPEG->EncodingIntervalRange->Max, 5);
    // JPEG has no group of pictures, so its range is absent; it must read as an empty optional and
    // not as a range of 0 to 0.
    EXPECT_FALSE(o.JPEG->GovLengthRange);
    EXPECT_EQ(o.MPEG4->GovLengthRange->Max, 60);
    EXPECT_EQ(o.MPEG4->Mpeg4ProfilesSupported,
              (std::vector<tt__Mpeg4Profile>{tt__Mpeg4Profile__SP, tt__Mpeg4Profile__ASP}));
    EXPECT_EQ(o.H264->H264ProfilesSupported,
              (std::vector<tt__H264Profile>{tt__H264Profile__Baseline, tt__H264Profile__Main,
                                            tt__H264Profile__High}));
    EXPECT_EQ(o.H264->FrameRateRange->Min, 1);
    EXPECT_EQ(o.H264->EncodingIntervalRange->Max, 4);

    _trt__GetAudioEncoderConfigurationOptionsResponse* audio = nullptr;
    // The empty profile token is allowed here, unlike in the Add calls: its element is dropped
    // from the request and only the configuration is named.
    ASSERT_EQ(lab.onvif.GetAudioEncoderConfigurationOptions("aec0", "", audio), 0)
        << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("GetAudioEncoderConfigurationOptions").body,
              "<trt:GetAudioEncoderConfigurationOptions><trt:ConfigurationToken>aec0</trt:ConfigurationToken>"
              "</trt:GetAudioEncoderConfigurationOptions>");
    // The outer Options is the container in the response and the inner one its list, with one
    // entry per encoding. Each entry has its own bitrates and sample rates, so valid settings
    // depend on the codec chosen.
    ASSERT_EQ(audio->Options.Options.size(), 3u);
    EXPECT_EQ(audio->Options.Options[1].Encoding, tt__AudioEncoding__G726);
    EXPECT_EQ(audio->Options.Options[1].BitrateList->Items, (std::vector<int>{16, 24, 32, 40}));
    EXPECT_EQ(audio->Options.Options[2].SampleRateList->Items, (std::vector<int>{16, 32, 48}));

    _trt__GetVideoEncoderConfigurationOptionsResponse* none = nullptr;
    EXPECT_EQ(lab.onvif.GetVideoEncoderConfigurationOptions("nothing", "prof0", none), kOnvifFault);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "NoConfig")) << lab.onvif.GetLastErrorText();
}

// Changes two fields of a configuration that was read from the device and checks that everything
// else returns unaltered: known fields, the unknown attribute and the vendor element.
TEST(OnvifMedia, ASetWritesBackWhatItDidNotChange) {
    Lab lab;
    _trt__GetProfilesResponse* profiles = nullptr;
    ASSERT_EQ(lab.onvif.GetProfiles(profiles), 0);
    // The copy is by value, so the edits leave the response as it was read.
    tt__VideoEncoderConfiguration vec = *profiles->Profiles[0].VideoEncoderConfiguration;  // a page's copy
    vec.Quality = 6;
    vec.RateControl->FrameRateLimit = 20;
    ASSERT_EQ(lab.onvif.SetVideoEncoderConfiguration(vec), 0) << lab.onvif.GetLastErrorText();

    std::string body = lab.device.Last("SetVideoEncoderConfiguration").body;
    // One unbroken match from the opening tag to the frame rate limit pins the order of the
    // elements as well as their values. Only Quality and FrameRateLimit differ from what was read.
    EXPECT_TRUE(Contains(body,
                         "<trt:Configuration token=\"vec0\" GuaranteedFrameRate=\"false\"><tt:Name>VE0"
                         "</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>"
                         "<tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080</tt:Height>"
                         "</tt:Resolution><tt:Quality>6</tt:Quality><tt:RateControl><tt:FrameRateLimit>20"
                         "</tt:FrameRateLimit>"))
        << body;
    // Multicast, SessionTimeout and the element we do not model, as the device sent them.
    std::string multicast = AsSent(
        "<sc:Multicast><sc:Address><sc:Type>IPv4</sc:Type><sc:IPv4Address>239.0.0.10</sc:IPv4Address>"
        "</sc:Address><sc:Port>5000</sc:Port><sc:TTL>2</sc:TTL><sc:AutoStart>false</sc:AutoStart></"
        "sc:Multicast>");
    // The pieces are joined without gaps, so this also proves that the vendor element comes last
    // inside the configuration, and that ForcePersistence follows outside it.
    EXPECT_TRUE(Contains(body, multicast + "<tt:SessionTimeout>PT60S</tt:SessionTimeout>" + kVendorElement +
                                   "</trt:Configuration><trt:ForcePersistence>true</trt:ForcePersistence>"))
        << body;

    // The request may be right and the device still lose something, so the stored state is checked
    // as well. The H264 profile and the vendor namespace were not touched by the test and must
    // still be there.
    std::string kept = lab.device.Dump("configurations.VideoEncoder.vec0");
    EXPECT_TRUE(Contains(kept, "\"Quality\": \"6\"")) << kept;
    EXPECT_TRUE(Contains(kept, "\"FrameRateLimit\": \"20\"")) << kept;
    EXPECT_TRUE(Contains(kept, "\"H264Profile\": \"High\"")) << kept;
    EXPECT_TRUE(Contains(kept, "urn:example:vendor")) << kept;

    // What the device refuses comes back as its fault.
    vec.Quality = 11;
    // The options for vec0 end at a quality of 10, so 11 is one too high. The range is enforced by
    // the device, not before sending, which is why the result is kOnvifFault and not
    // kOnvifBadArgument.
    EXPECT_EQ(lab.onvif.SetVideoEncoderConfiguration(vec), kOnvifFault);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "ConfigModify")) << lab.onvif.GetLastErrorText();
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "Quality")) << lab.onvif.GetLastErrorText();
}

// Moves vec1 from JPEG to MPEG4 and then to H264. Each time a part from the matching Alloc call is
// copied in, filled and written, and the result is read back.
TEST(OnvifMedia, ACodecChangeTakesAnAllocatedPart) {
    Lab lab;
    _trt__GetVideoEncoderConfigurationResponse* got = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoEncoderConfiguration("vec1", got), 0) << lab.onvif.GetLastErrorText();
    EXPECT_EQ(lab.device.Last("GetVideoEncoderConfiguration").body,
              "<trt:GetVideoEncoderConfiguration><trt:ConfigurationToken>vec1</trt:ConfigurationToken>"
              "</trt:GetVideoEncoderConfiguration>");
    ASSERT_EQ(got->Configuration.Encoding, tt__VideoEncoding__JPEG);

    // The profile is a plain int so that one field can hold a value of either codec's enumeration;
    // the branches below cast it back according to the encoding.
    struct Case {
        tt__VideoEncoding encoding;
        int width, height, gov, profile;
        const char* part;
    } cases[] = {
        {tt__VideoEncoding__MPEG4, 704, 576, 30, tt__Mpeg4Profile__ASP,
         "<tt:MPEG4><tt:GovLength>30</tt:GovLength><tt:Mpeg4Profile>ASP</tt:Mpeg4Profile></tt:MPEG4>"},
        {tt__VideoEncoding__H264, 1280, 720, 100, tt__H264Profile__Main,
         "<tt:H264><tt:GovLength>100</tt:GovLength><tt:H264Profile>Main</tt:H264Profile></tt:H264>"},
    };
    for (const Case& c : cases) {
        // Every case starts again from the JPEG configuration read at the top, so the H264 case
        // carries no MPEG4 part over. This needs got to stay valid after the later Alloc, Set and
        // Get calls, including a Get of the same kind.
        tt__VideoEncoderConfiguration vec = got->Configuration;
        vec.Encoding = c.encoding;
        vec.Resolution = tt__VideoResolution{c.width, c.height};
        if (c.encoding == tt__VideoEncoding__MPEG4) {
            tt__Mpeg4Configuration* part = nullptr;
            ASSERT_EQ(lab.onvif.AllocMPEG4Configuration(part), 0);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->GovLength, 0);
            // The part is copied into the optional by value. The edits after this go to the copy,
            // and the test does not free the pointer it was given.
            vec.MPEG4 = *part;
            vec.MPEG4->GovLength = c.gov;
            vec.MPEG4->Mpeg4Profile = static_cast<tt__Mpeg4Profile>(c.profile);
        } else {
            tt__H264Configuration* part = nullptr;
            ASSERT_EQ(lab.onvif.AllocH264Configuration(part), 0);
            ASSERT_NE(part, nullptr);
            vec.H264 = *part;
            vec.H264->GovLength = c.gov;
            vec.H264->H264Profile = static_cast<tt__H264Profile>(c.profile);
        }
        ASSERT_EQ(lab.onvif.SetVideoEncoderConfiguration(vec), 0) << lab.onvif.GetLastErrorText();
        EXPECT_TRUE(Contains(lab.device.Last("SetVideoEncoderConfiguration").body, c.part));
        // A separate pointer receives the new reading, because got is still needed as the starting
        // point of the next case.
        _trt__GetVideoEncoderConfigurationResponse* now = nullptr;
        ASSERT_EQ(lab.onvif.GetVideoEncoderConfiguration("vec1", now), 0);
        EXPECT_EQ(now->Configuration.Encoding, c.encoding);
        EXPECT_EQ(now->Configuration.Resolution->Width, c.width);
    }
}

// Renames a configuration whose codec has no enumeration value and checks that the codec survives
// the write, then tries four values that must be refused before sending.
TEST(OnvifMedia, AnUnknownEncodingGoesBackAsTheDeviceNamedIt) {
    Lab lab;
    _trt__GetVideoEncoderConfigurationResponse* got = nullptr;
    ASSERT_EQ(lab.onvif.GetVideoEncoderConfiguration("vec2", got), 0);
    tt__VideoEncoderConfiguration vec = got->Configuration;
    ASSERT_EQ(vec.Encoding, -1);
    vec.Name = "Renamed";
    ASSERT_EQ(lab.onvif.SetVideoEncoderConfiguration(vec), 0) << lab.onvif.GetLastErrorText();
    // With Encoding at -1 the word is taken from EncodingText, so renaming an H265 encoder does
    // not change its codec.
    EXPECT_TRUE(
        Contains(lab.device.Last("SetVideoEncoderConfiguration").body, "<tt:Encoding>H265</tt:Encoding>"));
    EXPECT_TRUE(Contains(lab.device.Dump("configurations.VideoEncoder.vec2"), "\"Name\": \"Renamed\""));

    // Values that name nothing send nothing.
    size_t sent = lab.device.Requests().size();
    // Each copy spoils one thing in a configuration that was just accepted: no text to go with -1,
    // an encoding outside the enumeration, an extra element that is not XML, and no token.
    tt__VideoEncoderConfiguration nameless = vec;
    nameless.EncodingText.clear();
    tt__VideoEncoderConfiguration outside = vec;
    // EncodingText still says H265 in this copy, yet the call is refused: the text stands in for
    // -1 only, not for an arbitrary number.
    outside.Encoding = static_cast<tt__VideoEncoding>(7);
    tt__VideoEncoderConfiguration kept = vec;
    kept.Any.push_back("not xml");
    tt__VideoEncoderConfiguration tokenless = vec;
    tokenless.token.clear();
    for (const tt__VideoEncoderConfiguration* refused : {&nameless, &outside, &kept, &tokenless})
        EXPECT_EQ(lab.onvif.SetVideoEncoderConfiguration(*refused), kOnvifBadArgument);
    EXPECT_EQ(lab.device.Requests().size(), sent);
}

// Switches aec1 from AAC to G.726 and compares the complete request, then sends a bitrate that the
// new codec does not have.
TEST(OnvifMedia, AudioEncoderSettingsAreWrittenWithTheRestKept) {
    Lab lab;
    _trt__GetAudioEncoderConfigurationResponse* got = nullptr;
    ASSERT_EQ(lab.onvif.GetAudioEncoderConfiguration("aec1", got), 0) << lab.onvif.GetLastErrorText();
    tt__AudioEncoderConfiguration aec = got->Configuration;
    EXPECT_EQ(aec.Encoding, tt__AudioEncoding__AAC);
    EXPECT_EQ(aec.Bitrate, 128);
    // Bitrate and sample rate change along with the codec because the device checks them together:
    // 128 suits the AAC setting read above, while G.726 offers 16, 24, 32 and 40.
    aec.Encoding = tt__AudioEncoding__G726;
    aec.Bitrate = 32;
    aec.SampleRate = 8;
    ASSERT_EQ(lab.onvif.SetAudioEncoderConfiguration(aec), 0) << lab.onvif.GetLastErrorText();
    // The whole body is compared, so a missing, extra or reordered element fails. Name, use count,
    // multicast and session timeout were not set by the test and come from the earlier read.
    EXPECT_EQ(lab.device.Last("SetAudioEncoderConfiguration").body,
              "<trt:SetAudioEncoderConfiguration><trt:Configuration token=\"aec1\"><tt:Name>AE1</tt:Name>"
              "<tt:UseCount>0</tt:UseCount><tt:Encoding>G726</tt:Encoding><tt:Bitrate>32</tt:Bitrate>"
              "<tt:SampleRate>8</tt:SampleRate><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>"
              "<tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL>"
              "<tt:AutoStart>false</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT30S</tt:SessionTimeout>"
              "</trt:Configuration><trt:ForcePersistence>true</trt:ForcePersistence>"
              "</trt:SetAudioEncoderConfiguration>");
    std::string kept = lab.device.Dump("configurations.AudioEncoder.aec1");
    EXPECT_TRUE(Contains(kept, "\"Encoding\": \"G726\"")) << kept;
    EXPECT_TRUE(Contains(kept, "\"Bitrate\": \"32\"")) << kept;

    aec.Bitrate = 33;  // not offered for G.726
    // 33 falls between two offered rates, which shows that the device compares against the list
    // and not just its lowest and highest values.
    EXPECT_EQ(lab.onvif.SetAudioEncoderConfiguration(aec), kOnvifFault);
    EXPECT_TRUE(Contains(lab.onvif.GetLastErrorText(), "Bitrate")) << lab.onvif.GetLastErrorText();
}

}  // namespace onvif_media_test
