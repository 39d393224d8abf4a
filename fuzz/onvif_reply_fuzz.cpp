// A device's SOAP reply as the ONVIF client reads it: the envelope, the fault,
// and every response reader on whatever the body holds; configurations and
// settings that would be written back are written and read again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "onvif/responses.h"
#include "onvif/soap.h"
#include "onvif/writers.h"
#include "onvif/ws_security.h"

namespace onvif_reply_fuzz {

// Ends the process on a false condition, which the fuzzer records as a crash; unlike assert it
// stays active when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Writes value as the member of a response element and reads it back with
// read: what the device sent and we keep goes back whole (same compares the
// value read again with the one written).
template <typename Value, typename Response, typename Same>
void CheckWriteBack(const Value& value, const char* responseName, const char* member,
                    void (*add)(pugi::xml_node, const char*, const Value&, onvif::WriteCheck&),
                    bool (*read)(pugi::xml_node, Response&), Same same) {
    // A value the writer marks as not Ok ends the round trip quietly. Only values that pass are
    // held to coming back whole, so a writer has to report through check what it cannot express.
    onvif::WriteCheck check;
    onvif::Request request;
    // The request builder stands in for the device here: its operation element is given a
    // response's name, so the finished envelope can go through ParseReply and the normal reader.
    add(request.Operation(responseName), member, value, check);
    if (!check.Ok()) return;
    onvif::Reply reply;
    std::string error;
    Check(onvif::ParseReply(request.Text(nullptr), reply, error));
    // A fresh object, so nothing left from the first read can make the comparison succeed.
    Response again;
    Check(read(reply.content, again));
    Check(same(again));
}

// Any is compared by count alone: a lost or doubled entry fails, an altered one passes. Quality is
// compared exactly, so the written text needs enough digits to give the same number back, and a
// NaN, unequal even to itself, has to be stopped before this comparison.
void CheckWriteBack(const tt__VideoEncoderConfiguration& c) {
    CheckWriteBack(c, "trt:GetVideoEncoderConfigurationResponse", "trt:Configuration",
                   onvif::AddVideoEncoderConfiguration, onvif::ReadVideoEncoderConfiguration,
                   [&](const _trt__GetVideoEncoderConfigurationResponse& r) {
                       return r.Configuration.Encoding == c.Encoding &&
                              r.Configuration.Any.size() == c.Any.size() &&
                              r.Configuration.Quality == c.Quality;
                   });
}

// The same round trip with Bitrate in the place of Quality; a member not named in the comparison
// can change without failing here.
void CheckWriteBack(const tt__AudioEncoderConfiguration& c) {
    CheckWriteBack(c, "trt:GetAudioEncoderConfigurationResponse", "trt:Configuration",
                   onvif::AddAudioEncoderConfiguration, onvif::ReadAudioEncoderConfiguration,
                   [&](const _trt__GetAudioEncoderConfigurationResponse& r) {
                       return r.Configuration.Encoding == c.Encoding &&
                              r.Configuration.Any.size() == c.Any.size() &&
                              r.Configuration.Bitrate == c.Bitrate;
                   });
}

// Brightness stands for the single settings; another one is covered only once it is added to this
// comparison.
void CheckWriteBack(const tt__ImagingSettings20& s) {
    CheckWriteBack(s, "timg:GetImagingSettingsResponse", "timg:ImagingSettings", onvif::AddImagingSettings,
                   onvif::ReadImagingSettings, [&](const _timg__GetImagingSettingsResponse& r) {
                       return r.ImagingSettings.Any.size() == s.Any.size() &&
                              r.ImagingSettings.Brightness == s.Brightness;
                   });
}

}  // namespace onvif_reply_fuzz
// Parses the envelope once, runs the readers on that one body, then checks ranges and write-back
// on whatever they filled in. A refused reply ends early and counts as a normal run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace onvif_reply_fuzz;
    onvif::Reply reply;
    std::string error;
    // The fuzzer's data has no terminating zero, so its length travels with it; the view copies
    // nothing and is good only during this call.
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size > onvif::kMaxReplyBytes) return 0;  // the transport never hands these on
    if (!onvif::ParseReply(bytes, reply, error)) {
        // A refusal has to come with a reason in error.
        Check(!error.empty());
        return 0;
    }
    Check(reply.content);
    // Missing authorization is reported by way of a fault, so the flag without a fault is a
    // contradiction.
    Check(!reply.NotAuthorized() || reply.fault);

    // Each reader gets its own result object. The loops further down walk these even when their
    // reader returned false, so what they hold untouched must pass the checks as well.
    _tds__GetDeviceInformationResponse info;
    _tds__GetNetworkInterfacesResponse nics;
    _tds__GetNetworkProtocolsResponse protocols;
    _tds__GetHostnameResponse host;
    _tds__GetSystemDateAndTimeResponse clock;
    _tds__SystemRebootResponse reboot;
    _tds__GetCapabilitiesResponse caps;
    _tds__GetServicesResponse services;
    _trt__GetProfilesResponse profiles;
    _trt__GetStreamUriResponse uri;
    _tds__GetNetworkDefaultGatewayResponse gateway;
    _tds__GetDNSResponse dns;
    _tds__GetWsdlUrlResponse wsdl;
    _tds__GetUsersResponse users;
    _trt__CreateProfileResponse created;
    _trt__GetVideoSourceConfigurationsResponse videoSources;
    _trt__GetAudioSourceConfigurationsResponse audioSources;
    _trt__GetVideoEncoderConfigurationsResponse videoEncoders;
    _trt__GetAudioEncoderConfigurationsResponse audioEncoders;
    _trt__GetVideoEncoderConfigurationResponse videoEncoder;
    _trt__GetAudioEncoderConfigurationResponse audioEncoder;
    _trt__GetVideoEncoderConfigurationOptionsResponse videoOptions;
    _trt__GetAudioEncoderConfigurationOptionsResponse audioOptions;
    _timg__GetImagingSettingsResponse imaging;
    _timg__GetOptionsResponse imagingOptions;
    _tptz__GetConfigurationsResponse ptzConfigurations;
    _tptz__GetConfigurationResponse ptzConfiguration;
    _tptz__GetNodesResponse ptzNodes;
    _tptz__GetConfigurationOptionsResponse ptzOptions;
    // Adding the results runs all the readers, where || would stop at the first success. Each
    // success counts 1: a hostname response gives 1, an unknown body 0, and a body claimed by two
    // readers 2, which fails the check below.
    int read = onvif::ReadDeviceInformation(reply.content, info) +
               onvif::ReadNetworkInterfaces(reply.content, nics) +
               onvif::ReadNetworkProtocols(reply.content, protocols) +
               onvif::ReadHostname(reply.content, host) + onvif::ReadSystemDateAndTime(reply.content, clock) +
               onvif::ReadSystemReboot(reply.content, reboot) + onvif::ReadCapabilities(reply.content, caps) +
               onvif::ReadServices(reply.content, services) + onvif::ReadProfiles(reply.content, profiles) +
               onvif::ReadStreamUri(reply.content, uri) +
               onvif::ReadNetworkDefaultGateway(reply.content, gateway) + onvif::ReadDNS(reply.content, dns) +
               onvif::ReadWsdlUrl(reply.content, wsdl) + onvif::ReadUsers(reply.content, users) +
               onvif::ReadCreateProfile(reply.content, created) +
               onvif::ReadVideoSourceConfigurations(reply.content, videoSources) +
               onvif::ReadAudioSourceConfigurations(reply.content, audioSources) +
               onvif::ReadVideoEncoderConfigurations(reply.content, videoEncoders) +
               onvif::ReadAudioEncoderConfigurations(reply.content, audioEncoders) +
               onvif::ReadVideoEncoderConfiguration(reply.content, videoEncoder) +
               onvif::ReadAudioEncoderConfiguration(reply.content, audioEncoder) +
               onvif::ReadVideoEncoderOptions(reply.content, videoOptions) +
               onvif::ReadAudioEncoderOptions(reply.content, audioOptions) +
               onvif::ReadImagingSettings(reply.content, imaging) +
               onvif::ReadImagingOptions(reply.content, imagingOptions) +
               onvif::ReadPtzConfigurations(reply.content, ptzConfigurations) +
               onvif::ReadPtzConfiguration(reply.content, ptzConfiguration) +
               onvif::ReadPtzNodes(reply.content, ptzNodes) +
               onvif::ReadPtzConfigurationOptions(reply.content, ptzOptions);
    Check(read <= 1);  // one element is one operation's response at most
    // Has no initial value, so it is looked at only after DeviceTime returns true; a time it
    // accepts must not lie before 1970.
    std::time_t when;
    if (onvif::DeviceTime(clock.SystemDateAndTime, when)) Check(when >= 0);
    for (const tt__NetworkProtocol& p : protocols.NetworkProtocols)
        Check(p.Name >= tt__NetworkProtocolType__HTTP && p.Name <= tt__NetworkProtocolType__RTSP);
    // The range reaches down to -1, below the enumeration's values, so code using UserLevel as an
    // index has to handle that case first.
    for (const tt__User& u : users.User)
        Check(u.UserLevel >= -1 && u.UserLevel <= tt__UserLevel__Extended);
    // A profile may come without either encoder configuration, hence the null tests before
    // dereferencing.
    for (const tt__Profile& p : profiles.Profiles) {
        if (p.VideoEncoderConfiguration) CheckWriteBack(*p.VideoEncoderConfiguration);
        if (p.AudioEncoderConfiguration) CheckWriteBack(*p.AudioEncoderConfiguration);
    }
    for (const tt__VideoEncoderConfiguration& c : videoEncoders.Configurations)
        CheckWriteBack(c);
    for (const tt__AudioEncoderConfiguration& c : audioEncoders.Configurations)
        CheckWriteBack(c);
    // Runs for every accepted reply: when the body held no imaging settings, the object as
    // declared is what has to survive the round trip, or be turned down by the writer.
    CheckWriteBack(imaging.ImagingSettings);
    return 0;
}
