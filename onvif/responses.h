#pragma once
// Reading the response element of each operation into its schema type. Each
// reader returns false when the element is not that operation's response;
// missing optional parts stay absent, missing values keep their defaults.
// Texts come out in the legacy ("ANSI") encoding.

#include <pugixml.hpp>

#include <string>

#include "onvif/onvif_types.h"

namespace onvif {

// The caller's narrow text (legacy encoding) as UTF-8, and back.
std::string ToUtf8(const char* legacy);
std::string FromUtf8(const std::string& utf8);

bool ReadDeviceInformation(pugi::xml_node content, _tds__GetDeviceInformationResponse& out);
bool ReadNetworkInterfaces(pugi::xml_node content, _tds__GetNetworkInterfacesResponse& out);
bool ReadNetworkProtocols(pugi::xml_node content, _tds__GetNetworkProtocolsResponse& out);
bool ReadHostname(pugi::xml_node content, _tds__GetHostnameResponse& out);
bool ReadSystemDateAndTime(pugi::xml_node content, _tds__GetSystemDateAndTimeResponse& out);
bool ReadSystemReboot(pugi::xml_node content, _tds__SystemRebootResponse& out);
bool ReadCapabilities(pugi::xml_node content, _tds__GetCapabilitiesResponse& out);
bool ReadServices(pugi::xml_node content, _tds__GetServicesResponse& out);
bool ReadNetworkDefaultGateway(pugi::xml_node content, _tds__GetNetworkDefaultGatewayResponse& out);
bool ReadDNS(pugi::xml_node content, _tds__GetDNSResponse& out);
bool ReadWsdlUrl(pugi::xml_node content, _tds__GetWsdlUrlResponse& out);
bool ReadUsers(pugi::xml_node content, _tds__GetUsersResponse& out);

bool ReadProfiles(pugi::xml_node content, _trt__GetProfilesResponse& out);
bool ReadCreateProfile(pugi::xml_node content, _trt__CreateProfileResponse& out);
bool ReadStreamUri(pugi::xml_node content, _trt__GetStreamUriResponse& out);
bool ReadVideoSourceConfigurations(pugi::xml_node content, _trt__GetVideoSourceConfigurationsResponse& out);
bool ReadAudioSourceConfigurations(pugi::xml_node content, _trt__GetAudioSourceConfigurationsResponse& out);
bool ReadVideoEncoderConfigurations(pugi::xml_node content, _trt__GetVideoEncoderConfigurationsResponse& out);
bool ReadAudioEncoderConfigurations(pugi::xml_node content, _trt__GetAudioEncoderConfigurationsResponse& out);
bool ReadVideoEncoderConfiguration(pugi::xml_node content, _trt__GetVideoEncoderConfigurationResponse& out);
bool ReadAudioEncoderConfiguration(pugi::xml_node content, _trt__GetAudioEncoderConfigurationResponse& out);
bool ReadVideoEncoderOptions(pugi::xml_node content, _trt__GetVideoEncoderConfigurationOptionsResponse& out);
bool ReadAudioEncoderOptions(pugi::xml_node content, _trt__GetAudioEncoderConfigurationOptionsResponse& out);

bool ReadImagingSettings(pugi::xml_node content, _timg__GetImagingSettingsResponse& out);
bool ReadImagingOptions(pugi::xml_node content, _timg__GetOptionsResponse& out);

// A PTZ configuration element (also inside profiles).
tt__PTZConfiguration ReadPtzConfigurationElement(pugi::xml_node node);
bool ReadPtzConfigurations(pugi::xml_node content, _tptz__GetConfigurationsResponse& out);
bool ReadPtzConfiguration(pugi::xml_node content, _tptz__GetConfigurationResponse& out);
bool ReadPtzNodes(pugi::xml_node content, _tptz__GetNodesResponse& out);
bool ReadPtzConfigurationOptions(pugi::xml_node content, _tptz__GetConfigurationOptionsResponse& out);

// Responses that carry nothing we read: only their name is checked.
bool IsResponse(pugi::xml_node content, const char* uri, const char* name);

}  // namespace onvif
