#pragma once
// Media service (_trt__) types; see onvif_types.h. The encoder configurations
// are written back as they were read, so they keep every member the device
// sent.

#include <optional>
#include <string>
#include <vector>

#include "onvif/device_types.h"
#include "onvif/schema_basics.h"

struct tt__IntRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct tt__IntRange {
    int Min = 0;
    int Max = 0;
};

struct tt__VideoResolution {
    int Width = 0;
    int Height = 0;
};

struct tt__VideoRateControl {
    int FrameRateLimit = 0;
    int EncodingInterval = 0;
    int BitrateLimit = 0;
    tt__AnyElements Any;
};

struct tt__Mpeg4Configuration {
    int GovLength = 0;
    tt__Mpeg4Profile Mpeg4Profile = tt__Mpeg4Profile__SP;
    std::string Mpeg4ProfileText;
};

struct tt__H264Configuration {
    int GovLength = 0;
    tt__H264Profile H264Profile = tt__H264Profile__Baseline;
    std::string H264ProfileText;
};

struct tt__MulticastConfiguration {
    tt__IPAddress Address;
    int Port = 0;
    int TTL = 0;
    bool AutoStart = false;
    tt__AnyElements Any;
};

struct tt__VideoSourceConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string SourceToken;
    tt__IntRectangle Bounds;
};

struct tt__AudioSourceConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string SourceToken;
};

struct tt__VideoEncoderConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    // -1 for an encoding outside JPEG, MPEG4 and H264 (EncodingText names it).
    tt__VideoEncoding Encoding = tt__VideoEncoding__JPEG;
    std::string EncodingText;
    std::optional<tt__VideoResolution> Resolution;
    float Quality = 0;
    std::optional<tt__VideoRateControl> RateControl;
    std::optional<tt__Mpeg4Configuration> MPEG4;
    std::optional<tt__H264Configuration> H264;
    tt__MulticastConfiguration Multicast;
    std::string SessionTimeout;  // xs:duration as the device wrote it
    tt__AnyElements Any;
    tt__AnyAttributes AnyAttribute;
};

struct tt__AudioEncoderConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    tt__AudioEncoding Encoding = tt__AudioEncoding__G711;
    std::string EncodingText;
    int Bitrate = 0;
    int SampleRate = 0;
    tt__MulticastConfiguration Multicast;
    std::string SessionTimeout;
    tt__AnyElements Any;
    tt__AnyAttributes AnyAttribute;
};

// The configurations a profile only names (analytics, metadata).
struct tt__NamedConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
};

struct tt__PTZSpeedPart2D {
    float x = 0;
    float y = 0;
    std::optional<std::string> space;
};

struct tt__PTZSpeedPart1D {
    float x = 0;
    std::optional<std::string> space;
};

struct tt__PTZSpeed {
    std::optional<tt__PTZSpeedPart2D> PanTilt;
    std::optional<tt__PTZSpeedPart1D> Zoom;
};

struct tt__PTZConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string NodeToken;
    std::optional<std::string> DefaultAbsolutePantTiltPositionSpace;
    std::optional<std::string> DefaultAbsoluteZoomPositionSpace;
    std::optional<std::string> DefaultRelativePanTiltTranslationSpace;
    std::optional<std::string> DefaultRelativeZoomTranslationSpace;
    std::optional<std::string> DefaultContinuousPanTiltVelocitySpace;
    std::optional<std::string> DefaultContinuousZoomVelocitySpace;
    std::optional<tt__PTZSpeed> DefaultPTZSpeed;
    std::optional<std::string> DefaultPTZTimeout;  // xs:duration as the device wrote it
};

struct tt__Profile {
    std::string token;
    std::optional<bool> fixed;
    std::string Name;
    std::optional<tt__VideoSourceConfiguration> VideoSourceConfiguration;
    std::optional<tt__AudioSourceConfiguration> AudioSourceConfiguration;
    std::optional<tt__VideoEncoderConfiguration> VideoEncoderConfiguration;
    std::optional<tt__AudioEncoderConfiguration> AudioEncoderConfiguration;
    std::optional<tt__NamedConfiguration> VideoAnalyticsConfiguration;
    std::optional<tt__PTZConfiguration> PTZConfiguration;
    std::optional<tt__NamedConfiguration> MetadataConfiguration;
};

// A GetProfiles reply is read up to this many profiles, the rest left out: a
// 4 MiB reply of empty profiles would otherwise cost half a gigabyte, and Quick
// View asks a stream address for each (the "/config.txt" list stops at 32 x 8 too).
inline constexpr size_t kMaxProfiles = 256;

struct _trt__GetProfilesResponse {
    std::vector<tt__Profile> Profiles;  // at most kMaxProfiles, in the reply's order
};

struct _trt__CreateProfileResponse {
    tt__Profile Profile;  // with the token the device assigned
};

struct tt__MediaUri {
    std::string Uri;
    bool InvalidAfterConnect = false;
    bool InvalidAfterReboot = false;
    std::string Timeout;  // xs:duration as the device wrote it
};

struct _trt__GetStreamUriResponse {
    tt__MediaUri MediaUri;
};

struct _trt__GetVideoSourceConfigurationsResponse {
    std::vector<tt__VideoSourceConfiguration> Configurations;
};

struct _trt__GetAudioSourceConfigurationsResponse {
    std::vector<tt__AudioSourceConfiguration> Configurations;
};

struct _trt__GetVideoEncoderConfigurationsResponse {
    std::vector<tt__VideoEncoderConfiguration> Configurations;
};

struct _trt__GetAudioEncoderConfigurationsResponse {
    std::vector<tt__AudioEncoderConfiguration> Configurations;
};

struct _trt__GetVideoEncoderConfigurationResponse {
    tt__VideoEncoderConfiguration Configuration;
};

struct _trt__GetAudioEncoderConfigurationResponse {
    tt__AudioEncoderConfiguration Configuration;
};

// The options of one video codec; GovLengthRange and the profiles list only
// for MPEG-4 and H.264.
struct tt__VideoCodecOptions {
    std::vector<tt__VideoResolution> ResolutionsAvailable;
    std::optional<tt__IntRange> GovLengthRange;
    std::optional<tt__IntRange> FrameRateRange;
    std::optional<tt__IntRange> EncodingIntervalRange;
};

struct tt__JpegOptions : tt__VideoCodecOptions {};

struct tt__Mpeg4Options : tt__VideoCodecOptions {
    std::vector<tt__Mpeg4Profile> Mpeg4ProfilesSupported;  // -1 for a profile not listed in tt__Mpeg4Profile
};

struct tt__H264Options : tt__VideoCodecOptions {
    std::vector<tt__H264Profile> H264ProfilesSupported;  // -1 for a profile not listed in tt__H264Profile
};

struct tt__VideoEncoderConfigurationOptions {
    std::optional<tt__IntRange> QualityRange;
    std::optional<tt__JpegOptions> JPEG;
    std::optional<tt__Mpeg4Options> MPEG4;
    std::optional<tt__H264Options> H264;
};

struct _trt__GetVideoEncoderConfigurationOptionsResponse {
    tt__VideoEncoderConfigurationOptions Options;
};

struct tt__IntList {
    std::vector<int> Items;
};

struct tt__AudioEncoderConfigurationOption {
    tt__AudioEncoding Encoding = tt__AudioEncoding__G711;  // -1 for a codec outside the list
    std::optional<tt__IntList> BitrateList;
    std::optional<tt__IntList> SampleRateList;
};

struct tt__AudioEncoderConfigurationOptions {
    std::vector<tt__AudioEncoderConfigurationOption> Options;
};

struct _trt__GetAudioEncoderConfigurationOptionsResponse {
    tt__AudioEncoderConfigurationOptions Options;
};
