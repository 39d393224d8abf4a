/*
 * Copies the response elements of the device service into their schema structs and converts text
 * between UTF-8 and the legacy encoding. Each reader first compares the element's name and
 * namespace, returning false before it touches out, and then copies the children through small
 * helpers for the nested parts. After that check the readers do not fail: a missing child leaves
 * an optional absent, a list empty or a value at what the field helpers give for a null node.
 * Lists are appended to without being cleared, so callers pass a fresh object. No state is kept
 * between calls.
 */
#include "onvif/responses.h"

#include "onvif/soap.h"
#include "onvif/xml_fields.h"
#include "platform/text/text.h"

namespace onvif {

namespace {

const char* const kTds = ns::kDevice;

// Shared by the manual, link-local and DHCP addresses of an interface, which have the same two
// children.
tt__PrefixedIPv4Address ReadPrefixed(pugi::xml_node node) {
    tt__PrefixedIPv4Address address;
    address.Address = Narrow(Child(node, kTt, "Address"));
    address.PrefixLength = Int(Child(node, kTt, "PrefixLength"));
    return address;
}

// Info, IPv4 and IPv6 are created only when their elements exist, so a caller can tell "not
// reported" from "reported as disabled".
tt__NetworkInterface ReadInterface(pugi::xml_node node) {
    tt__NetworkInterface nic;
    nic.token = AttributeText(node, "token");
    nic.Enabled = Bool(Child(node, kTt, "Enabled"));
    if (pugi::xml_node info = Child(node, kTt, "Info")) {
        tt__NetworkInterfaceInfo& i = nic.Info.emplace();
        // Name and MTU are optional fields and are tested for first; HwAddress is a plain string
        // and is read without a test.
        if (pugi::xml_node name = Child(info, kTt, "Name")) i.Name = Narrow(name);
        i.HwAddress = Narrow(Child(info, kTt, "HwAddress"));
        if (pugi::xml_node mtu = Child(info, kTt, "MTU")) i.MTU = Int(mtu);
    }
    if (pugi::xml_node ipv4 = Child(node, kTt, "IPv4")) {
        tt__IPv4NetworkInterface& v4 = nic.IPv4.emplace();
        v4.Enabled = Bool(Child(ipv4, kTt, "Enabled"));
        if (pugi::xml_node config = Child(ipv4, kTt, "Config")) {
            tt__IPv4Configuration& c = v4.Config.emplace();
            // Manual may occur several times and is collected in order, while LinkLocal and
            // FromDHCP hold one address each.
            for (pugi::xml_node manual : Children(config, kTt, "Manual"))
                c.Manual.push_back(ReadPrefixed(manual));
            if (pugi::xml_node linkLocal = Child(config, kTt, "LinkLocal"))
                c.LinkLocal = ReadPrefixed(linkLocal);
            // FromDHCP is an address and DHCP is a flag; they are read independently, so the flag
            // may be set while the address is absent.
            if (pugi::xml_node fromDhcp = Child(config, kTt, "FromDHCP")) c.FromDHCP = ReadPrefixed(fromDhcp);
            c.DHCP = Bool(Child(config, kTt, "DHCP"));
        }
    }
    // emplace returns the new object, so this both marks IPv6 as present and fills in Enabled, the
    // one IPv6 value that is read.
    if (pugi::xml_node ipv6 = Child(node, kTt, "IPv6"))
        nic.IPv6.emplace().Enabled = Bool(Child(ipv6, kTt, "Enabled"));
    return nic;
}

// The numbers are taken as sent, without a range check; Session::ReadClock leaves it to DeviceTime
// to say whether they make a usable time. If Time or Date is missing, the lookups below run on a
// null node.
tt__DateTime ReadDateTime(pugi::xml_node node) {
    tt__DateTime t;
    pugi::xml_node time = Child(node, kTt, "Time");
    t.Time.Hour = Int(Child(time, kTt, "Hour"));
    t.Time.Minute = Int(Child(time, kTt, "Minute"));
    t.Time.Second = Int(Child(time, kTt, "Second"));
    pugi::xml_node date = Child(node, kTt, "Date");
    t.Date.Year = Int(Child(date, kTt, "Year"));
    t.Date.Month = Int(Child(date, kTt, "Month"));
    t.Date.Day = Int(Child(date, kTt, "Day"));
    return t;
}

// The optional tells whether the device listed the category, not whether it gave an address: an
// element without XAddr still yields a present value, so callers should look at the text as well.
std::optional<tt__ServiceAddress> ReadAddress(pugi::xml_node capabilities, const char* name) {
    pugi::xml_node node = Child(capabilities, kTt, name);
    if (!node) return std::nullopt;
    return tt__ServiceAddress{Narrow(Child(node, kTt, "XAddr"))};
}

std::vector<std::string> Texts(pugi::xml_node parent, const char* uri, const char* name) {
    std::vector<std::string> texts;
    for (pugi::xml_node child : Children(parent, uri, name))
        texts.push_back(Narrow(child));
    return texts;
}

}  // namespace

// Null becomes an empty string, which lets Session::Open hand over an absent user, password or
// proxy account unchecked. The conversion goes through wide text, as it does on the way back in
// FromUtf8.
std::string ToUtf8(const char* legacy) {
    if (legacy == nullptr) return std::string();
    return platform::text::EncodeUtf8(platform::text::LegacyToWide(legacy));
}

std::string FromUtf8(const std::string& utf8) {
    return platform::text::WideToLegacy(platform::text::DecodeUtf8(utf8));
}

// Gives callers that need only the name check, and no content, the same test the readers start
// with.
bool IsResponse(pugi::xml_node content, const char* uri, const char* name) {
    return Is(content, uri, name);
}

bool ReadDeviceInformation(pugi::xml_node content, _tds__GetDeviceInformationResponse& out) {
    // Only the element's name decides success; a device that leaves out some of these texts is
    // still accepted.
    if (!Is(content, kTds, "GetDeviceInformationResponse")) return false;
    out.Manufacturer = Narrow(Child(content, kTds, "Manufacturer"));
    out.Model = Narrow(Child(content, kTds, "Model"));
    out.FirmwareVersion = Narrow(Child(content, kTds, "FirmwareVersion"));
    out.SerialNumber = Narrow(Child(content, kTds, "SerialNumber"));
    out.HardwareId = Narrow(Child(content, kTds, "HardwareId"));
    return true;
}

bool ReadNetworkInterfaces(pugi::xml_node content, _tds__GetNetworkInterfacesResponse& out) {
    if (!Is(content, kTds, "GetNetworkInterfacesResponse")) return false;
    for (pugi::xml_node nic : Children(content, kTds, "NetworkInterfaces"))
        out.NetworkInterfaces.push_back(ReadInterface(nic));
    return true;
}

bool ReadNetworkProtocols(pugi::xml_node content, _tds__GetNetworkProtocolsResponse& out) {
    if (!Is(content, kTds, "GetNetworkProtocolsResponse")) return false;
    for (pugi::xml_node node : Children(content, kTds, "NetworkProtocols")) {
        tt__NetworkProtocol protocol;
        protocol.Name = ReadEnum<tt__NetworkProtocolType>(Child(node, kTt, "Name"), kNetworkProtocolNames);
        // ReadEnum gives -1 for a name outside the list, and such an entry is dropped. If a device
        // sends HTTP, an unlisted name and RTSP, out gets two entries, with Name 0 and 2, so
        // positions here need not match those in the reply.
        if (protocol.Name < 0) continue;
        protocol.Enabled = Bool(Child(node, kTt, "Enabled"));
        // A protocol may name several ports, or none, which leaves the list empty.
        for (pugi::xml_node port : Children(node, kTt, "Port"))
            protocol.Port.push_back(Int(port));
        out.NetworkProtocols.push_back(std::move(protocol));
    }
    return true;
}

bool ReadHostname(pugi::xml_node content, _tds__GetHostnameResponse& out) {
    if (!Is(content, kTds, "GetHostnameResponse")) return false;
    // A response without HostnameInformation is still a success. Inside it, a missing Name stays
    // absent, which differs from a name sent empty.
    if (pugi::xml_node info = Child(content, kTds, "HostnameInformation")) {
        tt__HostnameInformation& h = out.HostnameInformation.emplace();
        h.FromDHCP = Bool(Child(info, kTt, "FromDHCP"));
        if (pugi::xml_node name = Child(info, kTt, "Name")) h.Name = Narrow(name);
    }
    return true;
}

bool ReadSystemDateAndTime(pugi::xml_node content, _tds__GetSystemDateAndTimeResponse& out) {
    if (!Is(content, kTds, "GetSystemDateAndTimeResponse")) return false;
    // If this element is missing, the reader still returns true with both times absent, so a
    // caller that needs a time has to check for one itself.
    pugi::xml_node node = Child(content, kTds, "SystemDateAndTime");
    tt__SystemDateTime& t = out.SystemDateAndTime;
    // Any text other than exactly "NTP", a missing one included, counts as Manual.
    t.DateTimeType = Text(Child(node, kTt, "DateTimeType")) == "NTP" ? tt__SetDateTimeType__NTP
                                                                     : tt__SetDateTimeType__Manual;
    t.DaylightSavings = Bool(Child(node, kTt, "DaylightSavings"));
    if (pugi::xml_node zone = Child(node, kTt, "TimeZone"))
        t.TimeZone = tt__TimeZone{Narrow(Child(zone, kTt, "TZ"))};
    // The UTC and local times are kept apart as sent; neither is worked out from the other.
    if (pugi::xml_node utc = Child(node, kTt, "UTCDateTime")) t.UTCDateTime = ReadDateTime(utc);
    if (pugi::xml_node local = Child(node, kTt, "LocalDateTime")) t.LocalDateTime = ReadDateTime(local);
    return true;
}

bool ReadSystemReboot(pugi::xml_node content, _tds__SystemRebootResponse& out) {
    if (!Is(content, kTds, "SystemRebootResponse")) return false;
    out.Message = Narrow(Child(content, kTds, "Message"));
    return true;
}

bool ReadCapabilities(pugi::xml_node content, _tds__GetCapabilitiesResponse& out) {
    if (!Is(content, kTds, "GetCapabilitiesResponse")) return false;
    // Each category is looked up on its own, so a device may list Media but not PTZ. Without a
    // Capabilities element all six come out absent.
    pugi::xml_node caps = Child(content, kTds, "Capabilities");
    tt__Capabilities& c = out.Capabilities;
    c.Analytics = ReadAddress(caps, "Analytics");
    c.Device = ReadAddress(caps, "Device");
    c.Events = ReadAddress(caps, "Events");
    c.Imaging = ReadAddress(caps, "Imaging");
    c.Media = ReadAddress(caps, "Media");
    c.PTZ = ReadAddress(caps, "PTZ");
    return true;
}

bool ReadServices(pugi::xml_node content, _tds__GetServicesResponse& out) {
    if (!Is(content, kTds, "GetServicesResponse")) return false;
    for (pugi::xml_node node : Children(content, kTds, "Service")) {
        tds__Service service;
        service.Namespace = Narrow(Child(node, kTds, "Namespace"));
        service.XAddr = Narrow(Child(node, kTds, "XAddr"));
        // Version itself is in the device namespace, but its two numbers are in kTt; looking for
        // them in kTds would miss them.
        pugi::xml_node version = Child(node, kTds, "Version");
        service.Version.Major = Int(Child(version, kTt, "Major"));
        service.Version.Minor = Int(Child(version, kTt, "Minor"));
        // Entries are neither filtered nor merged, so one with an empty address or a repeated
        // namespace reaches the caller as it came.
        out.Service.push_back(std::move(service));
    }
    return true;
}

bool ReadNetworkDefaultGateway(pugi::xml_node content, _tds__GetNetworkDefaultGatewayResponse& out) {
    if (!Is(content, kTds, "GetNetworkDefaultGatewayResponse")) return false;
    // A device with no gateway element gives two empty lists, not a failure.
    pugi::xml_node gateway = Child(content, kTds, "NetworkGateway");
    out.NetworkGateway.IPv4Address = Texts(gateway, kTt, "IPv4Address");
    out.NetworkGateway.IPv6Address = Texts(gateway, kTt, "IPv6Address");
    return true;
}

bool ReadDNS(pugi::xml_node content, _tds__GetDNSResponse& out) {
    if (!Is(content, kTds, "GetDNSResponse")) return false;
    pugi::xml_node info = Child(content, kTds, "DNSInformation");
    tt__DNSInformation& d = out.DNSInformation;
    d.FromDHCP = Bool(Child(info, kTt, "FromDHCP"));
    d.SearchDomain = Texts(info, kTt, "SearchDomain");
    // Both server lists are filled whatever FromDHCP says, so the caller decides which of them
    // applies.
    for (pugi::xml_node server : Children(info, kTt, "DNSFromDHCP"))
        d.DNSFromDHCP.push_back(ReadIPAddress(server));
    for (pugi::xml_node server : Children(info, kTt, "DNSManual"))
        d.DNSManual.push_back(ReadIPAddress(server));
    return true;
}

bool ReadWsdlUrl(pugi::xml_node content, _tds__GetWsdlUrlResponse& out) {
    if (!Is(content, kTds, "GetWsdlUrlResponse")) return false;
    out.WsdlUrl = Narrow(Child(content, kTds, "WsdlUrl"));
    return true;
}

bool ReadUsers(pugi::xml_node content, _tds__GetUsersResponse& out) {
    if (!Is(content, kTds, "GetUsersResponse")) return false;
    for (pugi::xml_node node : Children(content, kTds, "User")) {
        tt__User user;
        // xs:string: " sp " and "sp" are two accounts.
        user.Username = NarrowAsSent(Child(node, kTt, "Username"));
        // The password stays absent unless the device sends the element.
        if (pugi::xml_node password = Child(node, kTt, "Password")) user.Password = NarrowAsSent(password);
        // A level outside the list does not drop the user, unlike an unknown protocol above: the
        // entry is kept, and UserLevelText is passed along to take the level's text.
        user.UserLevel =
            ReadEnum<tt__UserLevel>(Child(node, kTt, "UserLevel"), kUserLevelNames, &user.UserLevelText);
        out.User.push_back(std::move(user));
    }
    return true;
}

}  // namespace onvif
