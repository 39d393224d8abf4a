// The media service's profile, configuration and encoder operations.

#include <string>

#include "onvif/onvif_manage.h"
#include "onvif/operation.h"
#include "onvif/writers.h"

using onvif::Request;
using onvif::Service;
using onvif::Session;

namespace {

// Builds media service requests and sends them, returning a result code and, for queries, a parsed
// response. A public method picks the operation name and the tokens, a helper below checks them
// and fills a Request, and SendMedia or AskMedia hands it to the shared service code together with
// the session. Queries also pass a reader that turns the reply into the response type. Required
// arguments are checked before a request is built, so such a failure returns early and sends
// nothing.
const char* const kTrt = onvif::ns::kMedia;

// For operations whose reply holds nothing the caller needs: only the result code comes back, and
// no reader is involved.
int SendMedia(COnvifManage& manage, Session& session, const Request& request, const char* operation) {
    return onvif::SendService(manage, session, Service::Media, kTrt, request, operation);
}

// T is deduced from both the reader and the response pointer, so a reader for another response
// type does not compile. The request must already hold its operation element, since the operation
// name is passed on separately and without the "trt:" prefix.
template <typename T>
int AskMedia(COnvifManage& manage, Session& session, const Request& request, const char* operation,
             bool (*reader)(pugi::xml_node, T&), T*& response) {
    return onvif::AskService(manage, session, Service::Media, kTrt, request, operation, reader, response);
}

// Overload for operations without arguments: the request consists of the operation element alone.
// "GetVideoSourceConfigurations" becomes the element trt:GetVideoSourceConfigurations, then the
// overload above does the asking.
template <typename T>
int AskMedia(COnvifManage& manage, Session& session, const char* operation,
             bool (*reader)(pugi::xml_node, T&), T*& response) {
    Request request;
    request.Operation(("trt:" + std::string(operation)).c_str());
    return AskMedia(manage, session, request, operation, reader, response);
}

// Add<Kind>Configuration with both tokens, or Remove<Kind>Configuration with
// the profile's only.
int Bind(COnvifManage& manage, Session& session, const std::string& operation, const char* profileToken,
         const char* configurationToken, bool add) {
    std::string profile, configuration;
    if (int result = onvif::Token(session, profileToken, "profile token", profile); result != kOnvifOk)
        return result;
    // Checked only when adding, because Remove passes a null configuration token.
    if (add) {
        if (int result = onvif::Token(session, configurationToken, "configuration token", configuration);
            result != kOnvifOk)
            return result;
    }
    Request request;
    pugi::xml_node node = request.Operation(("trt:" + operation).c_str());
    // The media schema defines these children as a sequence, so the profile token has to come
    // before the configuration token.
    Request::Add(node, "trt:ProfileToken", profile);
    if (add) Request::Add(node, "trt:ConfigurationToken", configuration);
    return SendMedia(manage, session, request, operation.c_str());
}

// The kind goes into the middle of the operation name: "PTZ" gives "AddPTZConfiguration". It must
// therefore be spelled exactly as the service spells it, as nothing here checks it.
int Add(COnvifManage& manage, Session& session, const char* kind, const char* profileToken,
        const char* configurationToken) {
    return Bind(manage, session, std::string("Add") + kind + "Configuration", profileToken,
                configurationToken, true);
}

// A profile holds at most one configuration of a kind, so the profile token is enough to say what
// to detach.
int Remove(COnvifManage& manage, Session& session, const char* kind, const char* profileToken) {
    return Bind(manage, session, std::string("Remove") + kind + "Configuration", profileToken, nullptr,
                false);
}

// Get<Kind>Configuration by its token.
template <typename T>
int AskConfiguration(COnvifManage& manage, Session& session, const char* operation, const char* token,
                     bool (*reader)(pugi::xml_node, T&), T*& response) {
    // Cleared before the token check, so that an early return does not leave the caller with a
    // pointer from a previous call.
    response = nullptr;
    std::string configuration;
    if (int result = onvif::Token(session, token, "configuration token", configuration); result != kOnvifOk)
        return result;
    Request request;
    // Operation returns the new element, which takes the token as its only child.
    Request::Add(request.Operation(("trt:" + std::string(operation)).c_str()), "trt:ConfigurationToken",
                 configuration);
    return AskMedia(manage, session, request, operation, reader, response);
}

// Get<Kind>ConfigurationOptions; an empty token is not sent.
template <typename T>
int AskOptions(COnvifManage& manage, Session& session, const char* operation, const char* configurationToken,
               const char* profileToken, bool (*reader)(pugi::xml_node, T&), T*& response) {
    Request request;
    pugi::xml_node node = request.Operation(("trt:" + std::string(operation)).c_str());
    // Both tokens are optional filters, so they are converted without onvif::Token and an empty
    // one is no error. With configuration token "V1" and an empty profile token, only
    // trt:ConfigurationToken is sent.
    std::string configuration = onvif::ToUtf8(configurationToken);
    std::string profile = onvif::ToUtf8(profileToken);
    if (!configuration.empty()) Request::Add(node, "trt:ConfigurationToken", configuration);
    if (!profile.empty()) Request::Add(node, "trt:ProfileToken", profile);
    return AskMedia(manage, session, request, operation, reader, response);
}

// Set<Kind>EncoderConfiguration with the configuration written by add.
template <typename Configuration>
int SetEncoder(COnvifManage& manage, Session& session, const char* operation,
               const Configuration& configuration,
               void (*add)(pugi::xml_node, const char*, const Configuration&, onvif::WriteCheck&)) {
    // The token comes inside the configuration here and not as an argument, so this test takes the
    // place of onvif::Token.
    if (configuration.token.empty()) return session.Fail(kOnvifBadArgument, "No configuration token");
    Request request;
    pugi::xml_node node = request.Operation(("trt:" + std::string(operation)).c_str());
    // Collects what the writer finds wrong with the values. The element is written first and the
    // check is read afterwards; on failure the half-built request is dropped unsent and
    // check.error becomes the session's message.
    onvif::WriteCheck check;
    add(node, "trt:Configuration", configuration, check);
    // Asks the device to keep the change over a restart. It follows the configuration, as the
    // schema's order requires.
    onvif::AddBool(node, "trt:ForcePersistence", true);
    if (!check.Ok()) return session.Fail(kOnvifBadArgument, check.error);
    return SendMedia(manage, session, request, operation);
}

}  // namespace

int COnvifManage::CreateProfile(const char* name, const char* token, _trt__CreateProfileResponse*& response) {
    // Cleared first, so a rejected name leaves no old response behind.
    response = nullptr;
    std::string profileName;
    if (int result = onvif::Token(*session_, name, "profile name", profileName); result != kOnvifOk)
        return result;
    Request request;
    pugi::xml_node node = request.Operation("trt:CreateProfile");
    Request::Add(node, "trt:Name", profileName);
    // Unlike the name, the token is optional. Without one the device chooses its own, which the
    // caller finds in the response's Profile.
    std::string profileToken = onvif::ToUtf8(token);
    if (!profileToken.empty()) Request::Add(node, "trt:Token", profileToken);
    return AskMedia(*this, *session_, request, "CreateProfile", onvif::ReadCreateProfile, response);
}

// The profile token is required; an unusable one returns its error before a request exists.
int COnvifManage::DeleteProfile(const char* profileToken) {
    std::string profile;
    if (int result = onvif::Token(*session_, profileToken, "profile token", profile); result != kOnvifOk)
        return result;
    Request request;
    Request::Add(request.Operation("trt:DeleteProfile"), "trt:ProfileToken", profile);
    return SendMedia(*this, *session_, request, "DeleteProfile");
}

int COnvifManage::AddVideoSourceConfiguration(const char* profileToken, const char* configurationToken) {
    return Add(*this, *session_, "VideoSource", profileToken, configurationToken);
}

int COnvifManage::AddVideoEncoderConfiguration(const char* profileToken, const char* configurationToken) {
    return Add(*this, *session_, "VideoEncoder", profileToken, configurationToken);
}

int COnvifManage::AddAudioSourceConfiguration(const char* profileToken, const char* configurationToken) {
    return Add(*this, *session_, "AudioSource", profileToken, configurationToken);
}

int COnvifManage::AddAudioEncoderConfiguration(const char* profileToken, const char* configurationToken) {
    return Add(*this, *session_, "AudioEncoder", profileToken, configurationToken);
}

// Uses the same path as the other kinds: the element is trt:AddPTZConfiguration, sent to the media
// service and not to the PTZ service.
int COnvifManage::AddPTZConfiguration(const char* profileToken, const char* configurationToken) {
    return Add(*this, *session_, "PTZ", profileToken, configurationToken);
}

int COnvifManage::RemoveVideoSourceConfiguration(const char* profileToken) {
    return Remove(*this, *session_, "VideoSource", profileToken);
}

int COnvifManage::RemoveVideoEncoderConfiguration(const char* profileToken) {
    return Remove(*this, *session_, "VideoEncoder", profileToken);
}

int COnvifManage::RemoveAudioSourceConfiguration(const char* profileToken) {
    return Remove(*this, *session_, "AudioSource", profileToken);
}

int COnvifManage::RemoveAudioEncoderConfiguration(const char* profileToken) {
    return Remove(*this, *session_, "AudioEncoder", profileToken);
}

int COnvifManage::RemovePTZConfiguration(const char* profileToken) {
    return Remove(*this, *session_, "PTZ", profileToken);
}

// Takes no token: the reply lists the configurations in the device, whether or not a profile uses
// them.
int COnvifManage::GetVideoSourceConfigurations(_trt__GetVideoSourceConfigurationsResponse*& response) {
    return AskMedia(*this, *session_, "GetVideoSourceConfigurations", onvif::ReadVideoSourceConfigurations,
                    response);
}

int COnvifManage::GetVideoEncoderConfigurations(_trt__GetVideoEncoderConfigurationsResponse*& response) {
    return AskMedia(*this, *session_, "GetVideoEncoderConfigurations", onvif::ReadVideoEncoderConfigurations,
                    response);
}

int COnvifManage::GetAudioSourceConfigurations(_trt__GetAudioSourceConfigurationsResponse*& response) {
    return AskMedia(*this, *session_, "GetAudioSourceConfigurations", onvif::ReadAudioSourceConfigurations,
                    response);
}

int COnvifManage::GetAudioEncoderConfigurations(_trt__GetAudioEncoderConfigurationsResponse*& response) {
    return AskMedia(*this, *session_, "GetAudioEncoderConfigurations", onvif::ReadAudioEncoderConfigurations,
                    response);
}

// Needs a token, unlike the plural form above, and yields one configuration, which can be changed
// and passed to SetVideoEncoderConfiguration.
int COnvifManage::GetVideoEncoderConfiguration(const char* configurationToken,
                                               _trt__GetVideoEncoderConfigurationResponse*& response) {
    return AskConfiguration(*this, *session_, "GetVideoEncoderConfiguration", configurationToken,
                            onvif::ReadVideoEncoderConfiguration, response);
}

// Either token may be empty; AskOptions then leaves it out of the request.
int COnvifManage::GetVideoEncoderConfigurationOptions(
    const char* configurationToken, const char* profileToken,
    _trt__GetVideoEncoderConfigurationOptionsResponse*& response) {
    return AskOptions(*this, *session_, "GetVideoEncoderConfigurationOptions", configurationToken,
                      profileToken, onvif::ReadVideoEncoderOptions, response);
}

// Start from a configuration read from the device, since its Any members carry elements this code
// has no field for. An empty token or a value the writer rejects returns kOnvifBadArgument.
int COnvifManage::SetVideoEncoderConfiguration(const tt__VideoEncoderConfiguration& configuration) {
    return SetEncoder(*this, *session_, "SetVideoEncoderConfiguration", configuration,
                      onvif::AddVideoEncoderConfiguration);
}

// Gives the caller a part obtained through the session's Keep. It starts with GovLength 0 and the
// Baseline profile, so both need setting before use.
int COnvifManage::AllocH264Configuration(tt__H264Configuration*& part) {
    part = session_->Keep(tt__H264Configuration{});
    return kOnvifOk;
}

// As for H.264, but the starting profile is SP.
int COnvifManage::AllocMPEG4Configuration(tt__Mpeg4Configuration*& part) {
    part = session_->Keep(tt__Mpeg4Configuration{});
    return kOnvifOk;
}

int COnvifManage::GetAudioEncoderConfiguration(const char* configurationToken,
                                               _trt__GetAudioEncoderConfigurationResponse*& response) {
    return AskConfiguration(*this, *session_, "GetAudioEncoderConfiguration", configurationToken,
                            onvif::ReadAudioEncoderConfiguration, response);
}

int COnvifManage::GetAudioEncoderConfigurationOptions(
    const char* configurationToken, const char* profileToken,
    _trt__GetAudioEncoderConfigurationOptionsResponse*& response) {
    return AskOptions(*this, *session_, "GetAudioEncoderConfigurationOptions", configurationToken,
                      profileToken, onvif::ReadAudioEncoderOptions, response);
}

// Same steps as for video: SetEncoder deduces the configuration type from the argument and the
// audio writer, which must agree.
int COnvifManage::SetAudioEncoderConfiguration(const tt__AudioEncoderConfiguration& configuration) {
    return SetEncoder(*this, *session_, "SetAudioEncoderConfiguration", configuration,
                      onvif::AddAudioEncoderConfiguration);
}
