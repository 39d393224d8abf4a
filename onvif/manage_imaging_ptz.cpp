// The imaging and PTZ services' operations.

#include <string>

#include "onvif/onvif_manage.h"
#include "onvif/operation.h"
#include "onvif/writers.h"

using onvif::Request;
using onvif::Service;
using onvif::Session;

namespace {

// The service's prefix, namespace and address for one operation.
struct Target {
    // Tells AskService and SendService which of the device's services to address.
    Service service;
    // Includes the colon, so it can be joined directly to an element name.
    const char* prefix;
    const char* uri;
};

// Prefix and namespace must belong together: the prefix goes into element names, the namespace is
// passed along with the request.
const Target kImaging{Service::Imaging, "timg:", onvif::ns::kImaging};
const Target kPtz{Service::Ptz, "tptz:", onvif::ns::kPtz};

// The operation's element in request's body.
pugi::xml_node Operation(Request& request, const Target& target, const char* operation) {
    // "timg:" and "GetOptions" give "timg:GetOptions". The bare operation name is used again when
    // the request is sent, so pass it without the prefix.
    return request.Operation((target.prefix + std::string(operation)).c_str());
}

// Sends an already built request and has reader fill response. The helpers below differ in what
// they put into the request beforehand.
template <typename T>
int Ask(COnvifManage& manage, Session& session, const Target& target, const Request& request,
        const char* operation, bool (*reader)(pugi::xml_node, T&), T*& response) {
    return onvif::AskService(manage, session, target.service, target.uri, request, operation, reader,
                             response);
}

// operation with one token element named tokenName.
template <typename T>
int AskByToken(COnvifManage& manage, Session& session, const Target& target, const char* operation,
               const char* tokenName, const char* token, bool (*reader)(pugi::xml_node, T&), T*& response) {
    // Cleared first, so that a caller sees null and not an old pointer when the token is refused.
    response = nullptr;
    std::string value;
    if (int result = onvif::Token(session, token, tokenName, value); result != kOnvifOk) return result;
    Request request;
    // tokenName serves twice: as the label handed to Token and, with the prefix, as the element's
    // name. It must therefore be spelled as the schema has it.
    Request::Add(Operation(request, target, operation), (target.prefix + std::string(tokenName)).c_str(),
                 value);
    return Ask(manage, session, target, request, operation, reader, response);
}

// Write with one token element named tokenName, then what fill adds (fill's
// result other than kOnvifOk ends it before anything is sent).
template <typename Fill>
int SendByToken(COnvifManage& manage, Session& session, const Target& target, const char* operation,
                const char* tokenName, const char* token, Fill fill) {
    std::string value;
    if (int result = onvif::Token(session, token, tokenName, value); result != kOnvifOk) return result;
    Request request;
    pugi::xml_node node = Operation(request, target, operation);
    // Added before fill runs, so the token comes first in the element; schema sequences depend on
    // that order.
    Request::Add(node, (target.prefix + std::string(tokenName)).c_str(), value);
    if (int result = fill(node); result != kOnvifOk) return result;
    return onvif::SendService(manage, session, target.service, target.uri, request, operation);
}

// For queries without arguments: the request holds just the operation's empty element.
template <typename T>
int AskPlain(COnvifManage& manage, Session& session, const Target& target, const char* operation,
             bool (*reader)(pugi::xml_node, T&), T*& response) {
    Request request;
    // Called for its effect on request; the returned node is not needed as nothing goes inside it.
    Operation(request, target, operation);
    return Ask(manage, session, target, request, operation, reader, response);
}

}  // namespace

// The result is also the starting point for SetImagingSettings, which expects a struct that still
// holds what the device sent.
int COnvifManage::GetImagingSettings(const char* videoSourceToken,
                                     _timg__GetImagingSettingsResponse*& response) {
    return AskByToken(*this, *session_, kImaging, "GetImagingSettings", "VideoSourceToken", videoSourceToken,
                      onvif::ReadImagingSettings, response);
}

// Asks the imaging service for the ranges and modes of one video source, despite the general name.
int COnvifManage::GetOptions(const char* videoSourceToken, _timg__GetOptionsResponse*& response) {
    return AskByToken(*this, *session_, kImaging, "GetOptions", "VideoSourceToken", videoSourceToken,
                      onvif::ReadImagingOptions, response);
}

// Writes the whole settings struct for one video source. The lambda runs after the token was
// accepted and before sending, so settings that cannot be written end the call with
// kOnvifBadArgument and leave the device unchanged.
int COnvifManage::SetImagingSettings(const char* videoSourceToken, const tt__ImagingSettings20& settings) {
    return SendByToken(*this, *session_, kImaging, "SetImagingSettings", "VideoSourceToken", videoSourceToken,
                       [&](pugi::xml_node node) {
                           onvif::WriteCheck check;
                           onvif::AddImagingSettings(node, "timg:ImagingSettings", settings, check);
                           // Asks the device to keep the settings over a restart. It has to follow
                           // ImagingSettings, as the schema fixes the order.
                           onvif::AddBool(node, "timg:ForcePersistence", true);
                           // check is looked at after everything was added; a partly filled
                           // request is simply dropped.
                           return check.Ok() ? kOnvifOk : session_->Fail(kOnvifBadArgument, check.error);
                       });
}

// Needs no token, so there is no argument check before the request goes out.
int COnvifManage::PTZ_GetConfigurations(_tptz__GetConfigurationsResponse*& response) {
    return AskPlain(*this, *session_, kPtz, "GetConfigurations", onvif::ReadPtzConfigurations, response);
}

int COnvifManage::PTZ_GetNodes(_tptz__GetNodesResponse*& response) {
    return AskPlain(*this, *session_, kPtz, "GetNodes", onvif::ReadPtzNodes, response);
}

// The second argument is ignored and may be anything, null included.
int COnvifManage::PTZ_GetConfiguration(const char* configurationToken, const char* /*unused*/,
                                       _tptz__GetConfigurationResponse*& response) {
    // This operation calls its element PTZConfigurationToken, while GetConfigurationOptions uses
    // ConfigurationToken for the same token; the two are not interchangeable.
    return AskByToken(*this, *session_, kPtz, "GetConfiguration", "PTZConfigurationToken", configurationToken,
                      onvif::ReadPtzConfiguration, response);
}

int COnvifManage::PTZ_GetConfigurationOptions(const char* configurationToken,
                                              _tptz__GetConfigurationOptionsResponse*& response) {
    return AskByToken(*this, *session_, kPtz, "GetConfigurationOptions", "ConfigurationToken",
                      configurationToken, onvif::ReadPtzConfigurationOptions, response);
}

// Starts a movement at the given speeds. No timeout is sent with it, so the caller should end it
// with PTZ_Stop. The speeds are passed on without a range check.
int COnvifManage::PTZ_ContinuousMove(const char* profileToken, float pan, float tilt, float zoom) {
    return SendByToken(
        *this, *session_, kPtz, "ContinuousMove", "ProfileToken", profileToken, [&](pugi::xml_node node) {
            pugi::xml_node velocity = node.append_child("tptz:Velocity");
            // PanTilt and Zoom are both written even when a speed is 0, so a pure zoom still
            // states a pan and tilt of 0.
            pugi::xml_node panTilt = velocity.append_child("tt:PanTilt");
            // Pan goes to x and tilt to y. The temporary string may end with the statement because
            // pugixml copies the value.
            panTilt.append_attribute("x") = onvif::FloatText(pan).c_str();
            panTilt.append_attribute("y") = onvif::FloatText(tilt).c_str();
            velocity.append_child("tt:Zoom").append_attribute("x") = onvif::FloatText(zoom).c_str();
            return kOnvifOk;
        });
}

// Stops the chosen movements of a profile; pan and tilt share one flag and cannot be stopped
// apart.
int COnvifManage::PTZ_Stop(const char* profileToken, bool panTilt, bool zoom) {
    return SendByToken(*this, *session_, kPtz, "Stop", "ProfileToken", profileToken,
                       [&](pugi::xml_node node) {
                           // Both flags are written even when false. Leaving one out would not
                           // mean false, as the service treats a missing flag as a request to
                           // stop.
                           onvif::AddBool(node, "tptz:PanTilt", panTilt);
                           onvif::AddBool(node, "tptz:Zoom", zoom);
                           return kOnvifOk;
                       });
}
