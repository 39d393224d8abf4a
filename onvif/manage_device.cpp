// The device service's network, user and WSDL operations.

#include <arpa/inet.h>

#include <iterator>
#include <string>

#include "onvif/onvif_manage.h"
#include "onvif/operation.h"
#include "onvif/xml_fields.h"

using onvif::ActionOf;
using onvif::AddBool;
using onvif::AddInt;
using onvif::Read;
using onvif::Request;
using onvif::Session;
using onvif::Write;

namespace {

const char* const kTds = onvif::ns::kDevice;

// An address the caller left unset: nothing is sent for it.
bool Unset(const char* address) {
    return address == nullptr || *address == '\0' || std::string(address) == "0.0.0.0";
}

bool IsIPv4(const char* address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address, &parsed) == 1;
}

bool IsIPv6(const char* address) {
    in6_addr parsed{};
    // Takes the bare address; one with a prefix length such as "fe80::1/64" does not parse.
    return inet_pton(AF_INET6, address, &parsed) == 1;
}

// Sends a finished request to the device service. The operation name gives both the action and the
// expected reply, so "SetDNS" waits for "SetDNSResponse" and must match the element the caller put
// into the request.
int Send(Session& session, const Request& request, const char* operation) {
    return Write(session, session.DeviceUrl(), ActionOf(kTds, operation), request, kTds,
                 (std::string(operation) + "Response").c_str());
}

// Runs a query without arguments. The reader fixes the response type T, so a reader that does not
// fit the response pointer fails to compile.
template <typename T>
int Ask(Session& session, const char* operation, bool (*reader)(pugi::xml_node, T&), T*& response) {
    Request request;
    // The request body is this one empty element, for example tds:GetDNS.
    request.Operation(("tds:" + std::string(operation)).c_str());
    return Read(session, session.DeviceUrl(), ActionOf(kTds, operation), request, reader,
                (std::string(operation) + "Response").c_str(), response);
}

// A tt:User element with an optional password.
int AddUser(Session& session, pugi::xml_node parent, const char* name, const char* password,
            const std::string& levelText) {
    std::string user;
    // The name is checked before the element is appended. Callers must pass the result on and not
    // send the request, since it then lacks its user.
    if (int result = onvif::Token(session, name, "user name", user); result != kOnvifOk) return result;
    pugi::xml_node node = parent.append_child("tds:User");
    Request::Add(node, "tt:Username", user);
    std::string secret = onvif::ToUtf8(password);
    // With no password the element is left out altogether instead of being sent empty.
    if (!secret.empty()) Request::Add(node, "tt:Password", secret);
    Request::Add(node, "tt:UserLevel", levelText);
    return kOnvifOk;
}

}  // namespace

int COnvifManage::GetNetworkDefaultGateway(_tds__GetNetworkDefaultGatewayResponse*& response) {
    return Ask(*session_, "GetNetworkDefaultGateway", onvif::ReadNetworkDefaultGateway, response);
}

int COnvifManage::SetNetworkDefaultGateWay(const char* ipv4Address) {
    tt__NetworkGateway gateway;
    if (!Unset(ipv4Address)) gateway.IPv4Address.push_back(ipv4Address);
    return SetNetworkDefaultGateway(gateway);
}

int COnvifManage::SetNetworkDefaultGateway(const tt__NetworkGateway& gateway) {
    for (const std::string& address : gateway.IPv4Address)
        if (!IsIPv4(address.c_str()))
            return session_->Fail(kOnvifBadArgument, "\"" + address + "\" is no IPv4 address");
    for (const std::string& address : gateway.IPv6Address)
        if (!IsIPv6(address.c_str()))
            return session_->Fail(kOnvifBadArgument, "\"" + address + "\" is no IPv6 address");
    Request request;
    pugi::xml_node operation = request.Operation("tds:SetNetworkDefaultGateway");
    for (const std::string& address : gateway.IPv4Address)
        Request::Add(operation, "tds:IPv4Address", address);
    for (const std::string& address : gateway.IPv6Address)
        Request::Add(operation, "tds:IPv6Address", address);
    return Send(*session_, request, "SetNetworkDefaultGateway");
}

int COnvifManage::GetDNS(_tds__GetDNSResponse*& response) {
    return Ask(*session_, "GetDNS", onvif::ReadDNS, response);
}

// The DHCP flag and the manual servers are independent here: both are sent as given, even when
// fromDhcp is nonzero.
int COnvifManage::SetDNS(int fromDhcp, const std::vector<std::string>& searchDomains,
                         const std::vector<std::string>& servers) {
    Request request;
    pugi::xml_node operation = request.Operation("tds:SetDNS");
    AddBool(operation, "tds:FromDHCP", fromDhcp != 0);
    for (const std::string& searchDomain : searchDomains) {
        const std::string domain = onvif::ToUtf8(searchDomain.c_str());
        // Empty domains are skipped, so a caller may pass blank form fields.
        if (!domain.empty()) Request::Add(operation, "tds:SearchDomain", domain);
    }
    for (const std::string& server : servers) {
        // Skipped before the address checks, because an empty entry would otherwise fail both of
        // them.
        if (Unset(server.c_str())) continue;
        bool v4 = IsIPv4(server.c_str());
        // Returning here drops the half-built request; servers already added have not reached the
        // device.
        if (!v4 && !IsIPv6(server.c_str()))
            return session_->Fail(kOnvifBadArgument, "\"" + server + "\" is no IP address");
        pugi::xml_node entry = operation.append_child("tds:DNSManual");
        // The type and the element that carries the address follow from the same flag and so
        // cannot disagree.
        Request::Add(entry, "tt:Type", v4 ? "IPv4" : "IPv6");
        Request::Add(entry, v4 ? "tt:IPv4Address" : "tt:IPv6Address", server);
    }
    return Send(*session_, request, "SetDNS");
}

int COnvifManage::SetNetworkProtocols(const std::vector<tt__NetworkProtocol>& protocols) {
    Request request;
    pugi::xml_node operation = request.Operation("tds:SetNetworkProtocols");
    // One check is shared by the whole loop and tested once after it, so an unknown protocol name
    // in any entry stops the request before it is sent.
    onvif::WriteCheck check;
    for (const tt__NetworkProtocol& protocol : protocols) {
        pugi::xml_node node = operation.append_child("tds:NetworkProtocols");
        onvif::AddEnum(node, "tt:Name", protocol.Name, onvif::kNetworkProtocolNames, std::string(), check);
        AddBool(node, "tt:Enabled", protocol.Enabled);
        // A protocol may have several ports, each in its own element; with an empty list none is
        // written.
        for (int port : protocol.Port)
            AddInt(node, "tt:Port", port);
    }
    if (!check.Ok()) return session_->Fail(kOnvifBadArgument, check.error);
    return Send(*session_, request, "SetNetworkProtocols");
}

int COnvifManage::GetWsdlUrl(_tds__GetWsdlUrlResponse*& response) {
    return Ask(*session_, "GetWsdlUrl", onvif::ReadWsdlUrl, response);
}

int COnvifManage::GetUsers(_tds__GetUsersResponse*& response) {
    return Ask(*session_, "GetUsers", onvif::ReadUsers, response);
}

// The level is turned into its text first, so a bad level is reported before the name is looked at
// and before anything is sent.
int COnvifManage::CreateUser(const char* name, const char* password, int level) {
    onvif::WriteCheck check;
    // The empty string is the place where SetUser passes the level already on the device; a new
    // user has none.
    std::string levelText = onvif::EnumText(level, onvif::kUserLevelNames, std::size(onvif::kUserLevelNames),
                                            std::string(), "User level", check);
    if (!check.Ok()) return session_->Fail(kOnvifBadArgument, check.error);
    Request request;
    pugi::xml_node operation = request.Operation("tds:CreateUsers");
    if (int result = AddUser(*session_, operation, name, password, levelText); result != kOnvifOk)
        return result;
    return Send(*session_, request, "CreateUsers");
}

// Changes a user's password, level or both. A level of -1 keeps the present one, which costs an
// extra GetUsers request before the change; if that fails, its result is returned and nothing is
// changed.
int COnvifManage::SetUser(const char* name, const char* password, int level) {
    std::string kept;
    if (level == -1) {
        // The level as the device has it, whatever it is called.
        _tds__GetUsersResponse* users = nullptr;
        if (int result = GetUsers(users); result != kOnvifOk) return result;
        // The text is copied into kept, so the response is not needed after the loop. Names are
        // compared exactly, with case; should a name occur twice, the last one counts.
        for (const tt__User& user : users->User)
            if (name != nullptr && user.Username == name) kept = user.UserLevelText;
    }
    onvif::WriteCheck check;
    // Passing kept lets a level outside the known names go back in the device's own wording.
    std::string levelText = onvif::EnumText(level, onvif::kUserLevelNames, std::size(onvif::kUserLevelNames),
                                            kept, "User level", check);
    if (!check.Ok()) return session_->Fail(kOnvifBadArgument, check.error);
    Request request;
    pugi::xml_node operation = request.Operation("tds:SetUser");
    if (int result = AddUser(*session_, operation, name, password, levelText); result != kOnvifOk)
        return result;
    return Send(*session_, request, "SetUser");
}

// An unacceptable name is refused by Token before a request exists. One user is removed per call,
// although the operation's name is plural.
int COnvifManage::DeleteUser(const char* name) {
    std::string user;
    if (int result = onvif::Token(*session_, name, "user name", user); result != kOnvifOk) return result;
    Request request;
    // Operation returns the new element, which becomes the parent of the name.
    Request::Add(request.Operation("tds:DeleteUsers"), "tds:Username", user);
    return Send(*session_, request, "DeleteUsers");
}
