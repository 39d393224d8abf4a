/*
 * Builds the SOAP requests for device operations, such as network settings, reboot and
 * capabilities, and for media profiles and stream addresses, and sends them through the session
 * the object owns. An operation checks its arguments, fills a Request, then goes through Read when
 * the caller wants the answer's content, or Write when it is enough that the expected response
 * came back. Media operations use AskService instead, as they do not go to the device service
 * address. The flat C functions at the end wrap the same object in an integer handle:
 * InitializeOnvifLib first, then OpenOnvif, then the PTZ calls, and DestroyOnvifLib last.
 */
#include "onvif/onvif_manage.h"

#include <arpa/inet.h>

#include <new>
#include <string>

#include "onvif/operation.h"

using onvif::Read;
using onvif::Reply;
using onvif::Request;
using onvif::Session;
using onvif::Write;

namespace {

// Takes the bare operation name, without the "tds:" prefix that the element in the request body
// carries.
std::string DeviceAction(const char* operation) {
    return onvif::ActionOf(onvif::ns::kDevice, operation);
}

// The prefix length of a dotted mask whose one bits are contiguous.
bool PrefixOfMask(const char* mask, int& prefix) {
    in_addr parsed{};
    // Null and unparsable masks fail here with prefix untouched. A mask with gaps fails further
    // down, after prefix was written, so prefix means something only when the result is true.
    if (mask == nullptr || inet_pton(AF_INET, mask, &parsed) != 1) return false;
    // In host order the first number of the mask is in the top byte, so the loop can count one
    // bits from the top down.
    uint32_t bits = ntohl(parsed.s_addr);
    prefix = 0;
    while (prefix < 32 && (bits & (0x80000000u >> prefix)) != 0)
        ++prefix;
    uint32_t expected = prefix == 0 ? 0 : ~0u << (32 - prefix);
    return bits == expected;
}

// The text serves both as the category sent to the device and as the name in the error message.
// Values without a case of their own are sent as "All", and Offers accepts the same values without
// a check, so the two switches must stay in step.
const char* CategoryName(tt__CapabilityCategory category) {
    switch (category) {
        case tt__CapabilityCategory__Analytics:
            return "Analytics";
        case tt__CapabilityCategory__Device:
            return "Device";
        case tt__CapabilityCategory__Events:
            return "Events";
        case tt__CapabilityCategory__Imaging:
            return "Imaging";
        case tt__CapabilityCategory__Media:
            return "Media";
        case tt__CapabilityCategory__PTZ:
            return "PTZ";
        default:
            return "All";
    }
}

// Tells whether the answer holds the category that was asked for. "All" names no single service,
// so no member can be missing for it.
bool Offers(const tt__Capabilities& offered, tt__CapabilityCategory category) {
    switch (category) {
        case tt__CapabilityCategory__Analytics:
            return offered.Analytics.has_value();
        case tt__CapabilityCategory__Device:
            return offered.Device.has_value();
        case tt__CapabilityCategory__Events:
            return offered.Events.has_value();
        case tt__CapabilityCategory__Imaging:
            return offered.Imaging.has_value();
        case tt__CapabilityCategory__Media:
            return offered.Media.has_value();
        case tt__CapabilityCategory__PTZ:
            return offered.PTZ.has_value();
        default:
            return true;  // All
    }
}

// Returns null for a value outside the four cases, such as the -1 that an unknown text reads as;
// GetStreamUri turns that into kOnvifBadArgument.
const char* TransportName(tt__TransportProtocol protocol) {
    switch (protocol) {
        case tt__TransportProtocol__UDP:
            return "UDP";
        case tt__TransportProtocol__TCP:
            return "TCP";
        case tt__TransportProtocol__RTSP:
            return "RTSP";
        case tt__TransportProtocol__HTTP:
            return "HTTP";
    }
    return nullptr;
}

}  // namespace

COnvifManage::COnvifManage(int timeoutSeconds) : session_(std::make_unique<Session>(timeoutSeconds)) {}

// Defined here and not in the header, where Session is only declared: unique_ptr needs the
// complete type to delete it.
COnvifManage::~COnvifManage() = default;

int COnvifManage::Open(const char* address, const char* user, const char* password, const char* proxyHost,
                       unsigned short proxyPort, const char* proxyUser, const char* proxyPassword) {
    return session_->Open(address, user, password, proxyHost, proxyPort, proxyUser, proxyPassword);
}

void COnvifManage::CloseSocket() {
    session_->CloseSocket();
}

void COnvifManage::Close() {
    session_->Close();
}

void COnvifManage::SetExchangeWait(ExchangeWait wait) {
    session_->SetExchangeWait(std::move(wait));
}

// The pattern for the plain reads: an operation element without children, the device service
// address, the matching action, a parser for the content and the response name that is expected.
// The element, action and response name must belong to the same operation.
int COnvifManage::GetDeviceInformation(_tds__GetDeviceInformationResponse*& response) {
    Request request;
    request.Operation("tds:GetDeviceInformation");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("GetDeviceInformation"), request,
                onvif::ReadDeviceInformation, "GetDeviceInformationResponse", response);
}

int COnvifManage::GetNetworkInterfaces(_tds__GetNetworkInterfacesResponse*& response) {
    Request request;
    request.Operation("tds:GetNetworkInterfaces");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("GetNetworkInterfaces"), request,
                onvif::ReadNetworkInterfaces, "GetNetworkInterfacesResponse", response);
}

// All checks on the main address, the mask and the IPv6 choice come before the request is built,
// and the further addresses are checked while it is filled. Nothing is sent until the last line,
// so a bad argument leaves the device as it was.
int COnvifManage::SetNetworkInterfaces(const char* token, int dhcp, const char* address, const char* mask,
                                       int ipv6, const std::vector<tt__PrefixedIPv4Address>& moreAddresses) {
    std::string interfaceToken = onvif::ToUtf8(token);
    if (interfaceToken.empty()) return session_->Fail(kOnvifBadArgument, "No interface token");
    // Without an address the mask is not looked at and moreAddresses is not sent; the request then
    // carries only the enabled flag, DHCP and perhaps IPv6.
    bool manual = address != nullptr && *address != '\0';
    in_addr parsed{};
    int prefix = 0;
    if (manual && inet_pton(AF_INET, address, &parsed) != 1)
        return session_->Fail(kOnvifBadArgument, std::string("\"") + address + "\" is no IPv4 address");
    if (manual && !PrefixOfMask(mask, prefix))
        return session_->Fail(kOnvifBadArgument,
                              std::string("\"") + (mask ? mask : "") + "\" is no subnet mask");
    // Refused here because the choice between "true" and "false" below would send any unknown
    // value as a disable.
    if (ipv6 != kIPv6Unchanged && ipv6 != kIPv6Enable && ipv6 != kIPv6Disable)
        return session_->Fail(kOnvifBadArgument, "Unknown IPv6 choice " + std::to_string(ipv6));

    Request request;
    pugi::xml_node operation = request.Operation("tds:SetNetworkInterfaces");
    Request::Add(operation, "tds:InterfaceToken", interfaceToken);
    pugi::xml_node nic = operation.append_child("tds:NetworkInterface");
    pugi::xml_node ipv4 = nic.append_child("tt:IPv4");
    Request::Add(ipv4, "tt:Enabled", "true");
    if (manual) {
        pugi::xml_node entry = ipv4.append_child("tt:Manual");
        Request::Add(entry, "tt:Address", address);
        Request::Add(entry, "tt:PrefixLength", std::to_string(prefix));
        for (const tt__PrefixedIPv4Address& more : moreAddresses) {
            // Only the result of the parse counts here; parsed is scratch space. These entries
            // bring their own prefix length, so no mask is converted, but the length must lie from
            // 0 to 32.
            if (inet_pton(AF_INET, more.Address.c_str(), &parsed) != 1 || more.PrefixLength < 0 ||
                more.PrefixLength > 32)
                return session_->Fail(kOnvifBadArgument, "\"" + more.Address + "\" is no IPv4 address");
            pugi::xml_node kept = ipv4.append_child("tt:Manual");
            Request::Add(kept, "tt:Address", more.Address);
            Request::Add(kept, "tt:PrefixLength", std::to_string(more.PrefixLength));
        }
    }
    // Added after the manual addresses because the schema puts the DHCP element behind them. Zero
    // sends an explicit "false", so each call sets DHCP one way or the other.
    Request::Add(ipv4, "tt:DHCP", dhcp != 0 ? "true" : "false");
    // For kIPv6Unchanged the element is left out altogether, as sending either value would be a
    // change.
    if (ipv6 != kIPv6Unchanged) {
        pugi::xml_node v6 = nic.append_child("tt:IPv6");
        Request::Add(v6, "tt:Enabled", ipv6 == kIPv6Enable ? "true" : "false");
    }
    return Write(*session_, session_->DeviceUrl(), DeviceAction("SetNetworkInterfaces"), request,
                 onvif::ns::kDevice, "SetNetworkInterfacesResponse");
}

int COnvifManage::GetNetworkProtocols(_tds__GetNetworkProtocolsResponse*& response) {
    Request request;
    request.Operation("tds:GetNetworkProtocols");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("GetNetworkProtocols"), request,
                onvif::ReadNetworkProtocols, "GetNetworkProtocolsResponse", response);
}

int COnvifManage::GetHostname(_tds__GetHostnameResponse*& response) {
    Request request;
    request.Operation("tds:GetHostname");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("GetHostname"), request, onvif::ReadHostname,
                "GetHostnameResponse", response);
}

// Does not go through Read, since the clock is first asked through ReadClock and only a refusal
// leads to a second request with the account. Both ways leave the answer in the same reply, which
// is parsed once below.
int COnvifManage::GetSystemDateAndTime(_tds__GetSystemDateAndTimeResponse*& response) {
    // Cleared first so that each early return leaves the caller with null.
    response = nullptr;
    Reply reply;
    int result = session_->ReadClock(reply);
    if (result == kOnvifNotAuthorized) {
        // A device that keeps its time to its users.
        Request request;
        request.Operation("tds:GetSystemDateAndTime");
        result =
            session_->Call(session_->DeviceUrl(), DeviceAction("GetSystemDateAndTime"), request, reply, true);
    }
    if (result != kOnvifOk) return result;
    _tds__GetSystemDateAndTimeResponse value;
    if (!onvif::ReadSystemDateAndTime(reply.content, value))
        return session_->Fail(kOnvifBadReply, "The device did not answer with GetSystemDateAndTimeResponse");
    // The parsed value is local, so it is moved into the session, which then owns the object the
    // caller gets.
    response = session_->Keep(std::move(value));
    session_->Succeeded();
    return kOnvifOk;
}

// Uses Read although it changes the device's state, because the answer has content that is handed
// to the caller.
int COnvifManage::SystemReboot(_tds__SystemRebootResponse*& response) {
    Request request;
    request.Operation("tds:SystemReboot");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("SystemReboot"), request,
                onvif::ReadSystemReboot, "SystemRebootResponse", response);
}

int COnvifManage::SetSystemFactoryDefault(tt__FactoryDefaultType type) {
    // With other values refused, "Soft" below can only mean that the caller asked for it; the two
    // resets must not be mixed up.
    if (type != tt__FactoryDefaultType__Hard && type != tt__FactoryDefaultType__Soft)
        return session_->Fail(kOnvifBadArgument, "Unknown factory default type");
    Request request;
    pugi::xml_node operation = request.Operation("tds:SetSystemFactoryDefault");
    Request::Add(operation, "tds:FactoryDefault", type == tt__FactoryDefaultType__Hard ? "Hard" : "Soft");
    return Write(*session_, session_->DeviceUrl(), DeviceAction("SetSystemFactoryDefault"), request,
                 onvif::ns::kDevice, "SetSystemFactoryDefaultResponse");
}

int COnvifManage::GetCapabilities(tt__CapabilityCategory category, _tds__GetCapabilitiesResponse*& response) {
    Request request;
    pugi::xml_node operation = request.Operation("tds:GetCapabilities");
    Request::Add(operation, "tds:Category", CategoryName(category));
    int result = Read(*session_, session_->DeviceUrl(), DeviceAction("GetCapabilities"), request,
                      onvif::ReadCapabilities, "GetCapabilitiesResponse", response);
    // The response is looked into only after a success, when it points to an object. A failure of
    // Read is passed on as it is.
    if (result != kOnvifOk || Offers(response->Capabilities, category)) return result;
    // Some devices answer with the categories they have instead of a fault.
    response = nullptr;
    return session_->Fail(kOnvifNoService,
                          std::string("The device offers no ") + CategoryName(category) + " service");
}

int COnvifManage::GetServices(_tds__GetServicesResponse*& response) {
    Request request;
    pugi::xml_node operation = request.Operation("tds:GetServices");
    // Leaves the services' capabilities out of the answer; ServiceAddress needs only the namespace
    // and address of each service.
    Request::Add(operation, "tds:IncludeCapability", "false");
    return Read(*session_, session_->DeviceUrl(), DeviceAction("GetServices"), request, onvif::ReadServices,
                "GetServicesResponse", response);
}

// Passes the manager along with the session because a service address is found by calling
// GetServices and GetCapabilities on it, as ServiceAddress does.
int COnvifManage::GetProfiles(_trt__GetProfilesResponse*& response) {
    Request request;
    request.Operation("trt:GetProfiles");
    return onvif::AskService(*this, *session_, onvif::Service::Media, onvif::ns::kMedia, request,
                             "GetProfiles", onvif::ReadProfiles, response);
}

int COnvifManage::GetStreamUri(const char* profileToken, tt__StreamType stream,
                               tt__TransportProtocol protocol, _trt__GetStreamUriResponse*& response) {
    // The argument checks can return before AskService is reached, so the pointer is cleared here.
    response = nullptr;
    std::string token = onvif::ToUtf8(profileToken);
    if (token.empty()) return session_->Fail(kOnvifBadArgument, "No profile token");
    const char* transport = TransportName(protocol);
    // Both enumerations are checked before use: a null transport has no text to send, and an
    // unknown stream type would otherwise go out as "RTP-Multicast".
    if (transport == nullptr ||
        (stream != tt__StreamType__RTP_Unicast && stream != tt__StreamType__RTP_Multicast))
        return session_->Fail(kOnvifBadArgument, "Unknown stream type or transport protocol");
    Request request;
    pugi::xml_node operation = request.Operation("trt:GetStreamUri");
    pugi::xml_node setup = operation.append_child("trt:StreamSetup");
    Request::Add(setup, "tt:Stream", stream == tt__StreamType__RTP_Unicast ? "RTP-Unicast" : "RTP-Multicast");
    Request::Add(setup.append_child("tt:Transport"), "tt:Protocol", transport);
    Request::Add(operation, "trt:ProfileToken", token);
    return onvif::AskService(*this, *session_, onvif::Service::Media, onvif::ns::kMedia, request,
                             "GetStreamUri", onvif::ReadStreamUri, response);
}

const char* COnvifManage::GetLastErrorText() const {
    return session_->LastError().c_str();
}

// Depends on the code alone and returns string literals, so it works without an object and the
// text stays valid. Codes not listed get the default text; a new OnvifResult needs a case here.
const char* COnvifManage::ErrorText(int result) {
    switch (result) {
        case kOnvifOk:
            return "Success";
        case kOnvifNotOpen:
            return "The connection to the device is not open";
        case kOnvifBadArgument:
            return "The request cannot be sent as given";
        case kOnvifConnectFailed:
            return "The device cannot be reached";
        case kOnvifTimeout:
            return "The device did not answer in time";
        case kOnvifTlsRefused:
            return "The device's certificate is not trusted";
        case kOnvifHttpError:
            return "The device answered with an HTTP error";
        case kOnvifFault:
            return "The device refused the request";
        case kOnvifBadReply:
            return "The device's answer cannot be read";
        case kOnvifReplyTooLarge:
            return "The device's answer is too large";
        case kOnvifNotAuthorized:
            return "The device refused the user name or password";
        case kOnvifAborted:
            return "The request was cancelled";
        case kOnvifNoService:
            return "The device does not offer this service";
        default:
            return "Unknown error";
    }
}

extern "C" {

intptr_t InitializeOnvifLib() {
    // If the object cannot be allocated, new returns null and the handle is 0, which the calls
    // below answer with kOnvifNotOpen.
    return reinterpret_cast<intptr_t>(new (std::nothrow) COnvifManage(10));
}

void DestroyOnvifLib(intptr_t handle) {
    // Deleting null does nothing, so a handle of 0 may be passed. The handle must not be used
    // again afterwards, nor any response obtained through the object, as the session goes with it.
    delete reinterpret_cast<COnvifManage*>(handle);
}

int OpenOnvif(intptr_t handle, const char* address, const char* user, const char* password,
              const char* proxyHost, unsigned short proxyPort, const char* proxyUser,
              const char* proxyPassword) {
    if (handle == 0) return kOnvifNotOpen;
    return reinterpret_cast<COnvifManage*>(handle)->Open(address, user, password, proxyHost, proxyPort,
                                                         proxyUser, proxyPassword);
}

int OnvifPTZMove(intptr_t handle, const char* profileToken, float pan, float tilt, float zoom) {
    if (handle == 0) return kOnvifNotOpen;
    return reinterpret_cast<COnvifManage*>(handle)->PTZ_ContinuousMove(profileToken, pan, tilt, zoom);
}

int OnvifPTZStop(intptr_t handle, const char* profileToken) {
    if (handle == 0) return kOnvifNotOpen;
    // Stops pan/tilt and zoom together, since OnvifPTZMove can start both in one call.
    return reinterpret_cast<COnvifManage*>(handle)->PTZ_Stop(profileToken, true, true);
}

}  // extern "C"
