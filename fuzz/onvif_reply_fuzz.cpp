// A device's SOAP reply as the ONVIF client reads it: the envelope, the fault,
// and every response reader on whatever the body holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "onvif/responses.h"
#include "onvif/soap.h"
#include "onvif/ws_security.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onvif::Reply reply;
    std::string error;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!onvif::ParseReply(bytes, reply, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(reply.content);
    Check(!reply.NotAuthorized() || reply.fault);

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
    int read = onvif::ReadDeviceInformation(reply.content, info) +
               onvif::ReadNetworkInterfaces(reply.content, nics) +
               onvif::ReadNetworkProtocols(reply.content, protocols) +
               onvif::ReadHostname(reply.content, host) + onvif::ReadSystemDateAndTime(reply.content, clock) +
               onvif::ReadSystemReboot(reply.content, reboot) + onvif::ReadCapabilities(reply.content, caps) +
               onvif::ReadServices(reply.content, services) + onvif::ReadProfiles(reply.content, profiles) +
               onvif::ReadStreamUri(reply.content, uri);
    Check(read <= 1);  // one element is one operation's response at most
    std::time_t when;
    if (onvif::DeviceTime(clock.SystemDateAndTime, when)) Check(when >= 0);
    for (const tt__NetworkProtocol& p : protocols.NetworkProtocols)
        Check(p.Name >= tt__NetworkProtocolType__HTTP && p.Name <= tt__NetworkProtocolType__RTSP);
    return 0;
}
