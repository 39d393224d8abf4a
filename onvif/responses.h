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
bool ReadProfiles(pugi::xml_node content, _trt__GetProfilesResponse& out);
bool ReadStreamUri(pugi::xml_node content, _trt__GetStreamUriResponse& out);
// Responses that carry nothing we read: only their name is checked.
bool IsResponse(pugi::xml_node content, const char* uri, const char* name);

}  // namespace onvif
