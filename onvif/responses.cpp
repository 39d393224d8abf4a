#include "onvif/responses.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "onvif/soap.h"
#include "platform/text/text.h"

namespace onvif {

namespace {

const char* const kTt = ns::kSchema;
const char* const kTds = ns::kDevice;
const char* const kTrt = ns::kMedia;

std::string Narrow(pugi::xml_node node) {
    return FromUtf8(Text(node));
}

std::string AttributeText(pugi::xml_node node, const char* name) {
    // Attributes of the schema types are unqualified.
    return FromUtf8(node.attribute(name).value());
}

int ToInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return 0;
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int Int(pugi::xml_node node) {
    return ToInt(Text(node));
}

float Float(pugi::xml_node node) {
    std::string text = Text(node);
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    return end == text.c_str() || !std::isfinite(value) ? 0.0f : value;
}

bool Bool(std::string_view text) {
    return text == "true" || text == "1";
}

bool Bool(pugi::xml_node node) {
    return Bool(Text(node));
}

tt__PrefixedIPv4Address ReadPrefixed(pugi::xml_node node) {
    tt__PrefixedIPv4Address address;
    address.Address = Narrow(Child(node, kTt, "Address"));
    address.PrefixLength = Int(Child(node, kTt, "PrefixLength"));
    return address;
}

tt__NetworkInterface ReadInterface(pugi::xml_node node) {
    tt__NetworkInterface nic;
    nic.token = AttributeText(node, "token");
    nic.Enabled = Bool(Child(node, kTt, "Enabled"));
    if (pugi::xml_node info = Child(node, kTt, "Info")) {
        tt__NetworkInterfaceInfo& i = nic.Info.emplace();
        if (pugi::xml_node name = Child(info, kTt, "Name")) i.Name = Narrow(name);
        i.HwAddress = Narrow(Child(info, kTt, "HwAddress"));
        if (pugi::xml_node mtu = Child(info, kTt, "MTU")) i.MTU = Int(mtu);
    }
    if (pugi::xml_node ipv4 = Child(node, kTt, "IPv4")) {
        tt__IPv4NetworkInterface& v4 = nic.IPv4.emplace();
        v4.Enabled = Bool(Child(ipv4, kTt, "Enabled"));
        if (pugi::xml_node config = Child(ipv4, kTt, "Config")) {
            tt__IPv4Configuration& c = v4.Config.emplace();
            for (pugi::xml_node manual : Children(config, kTt, "Manual"))
                c.Manual.push_back(ReadPrefixed(manual));
            if (pugi::xml_node linkLocal = Child(config, kTt, "LinkLocal"))
                c.LinkLocal = ReadPrefixed(linkLocal);
            if (pugi::xml_node fromDhcp = Child(config, kTt, "FromDHCP")) c.FromDHCP = ReadPrefixed(fromDhcp);
            c.DHCP = Bool(Child(config, kTt, "DHCP"));
        }
    }
    if (pugi::xml_node ipv6 = Child(node, kTt, "IPv6"))
        nic.IPv6.emplace().Enabled = Bool(Child(ipv6, kTt, "Enabled"));
    return nic;
}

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

std::optional<tt__ServiceAddress> ReadAddress(pugi::xml_node capabilities, const char* name) {
    pugi::xml_node node = Child(capabilities, kTt, name);
    if (!node) return std::nullopt;
    return tt__ServiceAddress{Narrow(Child(node, kTt, "XAddr"))};
}

tt__MulticastConfiguration ReadMulticast(pugi::xml_node node) {
    tt__MulticastConfiguration m;
    pugi::xml_node address = Child(node, kTt, "Address");
    m.Address.Type = Text(Child(address, kTt, "Type")) == "IPv6" ? tt__IPType__IPv6 : tt__IPType__IPv4;
    if (pugi::xml_node v4 = Child(address, kTt, "IPv4Address")) m.Address.IPv4Address = Narrow(v4);
    if (pugi::xml_node v6 = Child(address, kTt, "IPv6Address")) m.Address.IPv6Address = Narrow(v6);
    m.Port = Int(Child(node, kTt, "Port"));
    m.TTL = Int(Child(node, kTt, "TTL"));
    m.AutoStart = Bool(Child(node, kTt, "AutoStart"));
    return m;
}

// The members every configuration starts with.
template <typename Configuration>
void ReadConfigurationBase(pugi::xml_node node, Configuration& c) {
    c.token = AttributeText(node, "token");
    c.Name = Narrow(Child(node, kTt, "Name"));
    c.UseCount = Int(Child(node, kTt, "UseCount"));
}

bool VideoEncoding(const std::string& text, tt__VideoEncoding& encoding) {
    if (text == "JPEG")
        encoding = tt__VideoEncoding__JPEG;
    else if (text == "MPEG4")
        encoding = tt__VideoEncoding__MPEG4;
    else if (text == "H264")
        encoding = tt__VideoEncoding__H264;
    else
        return false;
    return true;
}

std::optional<tt__VideoEncoderConfiguration> ReadVideoEncoder(pugi::xml_node node) {
    tt__VideoEncoderConfiguration c;
    if (!VideoEncoding(Text(Child(node, kTt, "Encoding")), c.Encoding)) return std::nullopt;
    ReadConfigurationBase(node, c);
    if (pugi::xml_node resolution = Child(node, kTt, "Resolution")) {
        c.Resolution =
            tt__VideoResolution{Int(Child(resolution, kTt, "Width")), Int(Child(resolution, kTt, "Height"))};
    }
    c.Quality = Float(Child(node, kTt, "Quality"));
    if (pugi::xml_node rate = Child(node, kTt, "RateControl")) {
        c.RateControl = tt__VideoRateControl{Int(Child(rate, kTt, "FrameRateLimit")),
                                             Int(Child(rate, kTt, "EncodingInterval")),
                                             Int(Child(rate, kTt, "BitrateLimit"))};
    }
    if (pugi::xml_node mpeg4 = Child(node, kTt, "MPEG4")) {
        tt__Mpeg4Configuration& m = c.MPEG4.emplace();
        m.GovLength = Int(Child(mpeg4, kTt, "GovLength"));
        m.Mpeg4Profile =
            Text(Child(mpeg4, kTt, "Mpeg4Profile")) == "ASP" ? tt__Mpeg4Profile__ASP : tt__Mpeg4Profile__SP;
    }
    if (pugi::xml_node h264 = Child(node, kTt, "H264")) {
        tt__H264Configuration& h = c.H264.emplace();
        h.GovLength = Int(Child(h264, kTt, "GovLength"));
        std::string profile = Text(Child(h264, kTt, "H264Profile"));
        h.H264Profile = profile == "Main"       ? tt__H264Profile__Main
                        : profile == "Extended" ? tt__H264Profile__Extended
                        : profile == "High"     ? tt__H264Profile__High
                                                : tt__H264Profile__Baseline;
    }
    c.Multicast = ReadMulticast(Child(node, kTt, "Multicast"));
    c.SessionTimeout = Narrow(Child(node, kTt, "SessionTimeout"));
    return c;
}

std::optional<tt__AudioEncoderConfiguration> ReadAudioEncoder(pugi::xml_node node) {
    tt__AudioEncoderConfiguration c;
    std::string encoding = Text(Child(node, kTt, "Encoding"));
    if (encoding == "G711")
        c.Encoding = tt__AudioEncoding__G711;
    else if (encoding == "G726")
        c.Encoding = tt__AudioEncoding__G726;
    else if (encoding == "AAC")
        c.Encoding = tt__AudioEncoding__AAC;
    else
        return std::nullopt;
    ReadConfigurationBase(node, c);
    c.Bitrate = Int(Child(node, kTt, "Bitrate"));
    c.SampleRate = Int(Child(node, kTt, "SampleRate"));
    c.Multicast = ReadMulticast(Child(node, kTt, "Multicast"));
    c.SessionTimeout = Narrow(Child(node, kTt, "SessionTimeout"));
    return c;
}

tt__Profile ReadProfile(pugi::xml_node node) {
    tt__Profile p;
    p.token = AttributeText(node, "token");
    if (pugi::xml_attribute fixed = node.attribute("fixed")) p.fixed = Bool(fixed.value());
    p.Name = Narrow(Child(node, kTt, "Name"));
    if (pugi::xml_node vs = Child(node, kTt, "VideoSourceConfiguration")) {
        tt__VideoSourceConfiguration& c = p.VideoSourceConfiguration.emplace();
        ReadConfigurationBase(vs, c);
        c.SourceToken = Narrow(Child(vs, kTt, "SourceToken"));
        pugi::xml_node bounds = Child(vs, kTt, "Bounds");
        c.Bounds = tt__IntRectangle{
            ToInt(bounds.attribute("x").value()), ToInt(bounds.attribute("y").value()),
            ToInt(bounds.attribute("width").value()), ToInt(bounds.attribute("height").value())};
    }
    if (pugi::xml_node as = Child(node, kTt, "AudioSourceConfiguration")) {
        tt__AudioSourceConfiguration& c = p.AudioSourceConfiguration.emplace();
        ReadConfigurationBase(as, c);
        c.SourceToken = Narrow(Child(as, kTt, "SourceToken"));
    }
    if (pugi::xml_node ve = Child(node, kTt, "VideoEncoderConfiguration"))
        p.VideoEncoderConfiguration = ReadVideoEncoder(ve);
    if (pugi::xml_node ae = Child(node, kTt, "AudioEncoderConfiguration"))
        p.AudioEncoderConfiguration = ReadAudioEncoder(ae);
    if (pugi::xml_node ptz = Child(node, kTt, "PTZConfiguration")) {
        tt__PTZConfiguration& c = p.PTZConfiguration.emplace();
        ReadConfigurationBase(ptz, c);
        c.NodeToken = Narrow(Child(ptz, kTt, "NodeToken"));
    }
    return p;
}

}  // namespace

std::string ToUtf8(const char* legacy) {
    if (legacy == nullptr) return std::string();
    return platform::text::EncodeUtf8(platform::text::LegacyToWide(legacy));
}

std::string FromUtf8(const std::string& utf8) {
    return platform::text::WideToLegacy(platform::text::DecodeUtf8(utf8));
}

bool IsResponse(pugi::xml_node content, const char* uri, const char* name) {
    return Is(content, uri, name);
}

bool ReadDeviceInformation(pugi::xml_node content, _tds__GetDeviceInformationResponse& out) {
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
        std::string name = Text(Child(node, kTt, "Name"));
        if (name == "HTTP")
            protocol.Name = tt__NetworkProtocolType__HTTP;
        else if (name == "HTTPS")
            protocol.Name = tt__NetworkProtocolType__HTTPS;
        else if (name == "RTSP")
            protocol.Name = tt__NetworkProtocolType__RTSP;
        else
            continue;
        protocol.Enabled = Bool(Child(node, kTt, "Enabled"));
        for (pugi::xml_node port : Children(node, kTt, "Port"))
            protocol.Port.push_back(Int(port));
        out.NetworkProtocols.push_back(std::move(protocol));
    }
    return true;
}

bool ReadHostname(pugi::xml_node content, _tds__GetHostnameResponse& out) {
    if (!Is(content, kTds, "GetHostnameResponse")) return false;
    if (pugi::xml_node info = Child(content, kTds, "HostnameInformation")) {
        tt__HostnameInformation& h = out.HostnameInformation.emplace();
        h.FromDHCP = Bool(Child(info, kTt, "FromDHCP"));
        if (pugi::xml_node name = Child(info, kTt, "Name")) h.Name = Narrow(name);
    }
    return true;
}

bool ReadSystemDateAndTime(pugi::xml_node content, _tds__GetSystemDateAndTimeResponse& out) {
    if (!Is(content, kTds, "GetSystemDateAndTimeResponse")) return false;
    pugi::xml_node node = Child(content, kTds, "SystemDateAndTime");
    tt__SystemDateTime& t = out.SystemDateAndTime;
    t.DateTimeType = Text(Child(node, kTt, "DateTimeType")) == "NTP" ? tt__SetDateTimeType__NTP
                                                                     : tt__SetDateTimeType__Manual;
    t.DaylightSavings = Bool(Child(node, kTt, "DaylightSavings"));
    if (pugi::xml_node zone = Child(node, kTt, "TimeZone"))
        t.TimeZone = tt__TimeZone{Narrow(Child(zone, kTt, "TZ"))};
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
        pugi::xml_node version = Child(node, kTds, "Version");
        service.Version.Major = Int(Child(version, kTt, "Major"));
        service.Version.Minor = Int(Child(version, kTt, "Minor"));
        out.Service.push_back(std::move(service));
    }
    return true;
}

bool ReadProfiles(pugi::xml_node content, _trt__GetProfilesResponse& out) {
    if (!Is(content, kTrt, "GetProfilesResponse")) return false;
    for (pugi::xml_node node : Children(content, kTrt, "Profiles"))
        out.Profiles.push_back(ReadProfile(node));
    return true;
}

bool ReadStreamUri(pugi::xml_node content, _trt__GetStreamUriResponse& out) {
    if (!Is(content, kTrt, "GetStreamUriResponse")) return false;
    pugi::xml_node uri = Child(content, kTrt, "MediaUri");
    if (!uri) return false;
    out.MediaUri.Uri = Narrow(Child(uri, kTt, "Uri"));
    out.MediaUri.InvalidAfterConnect = Bool(Child(uri, kTt, "InvalidAfterConnect"));
    out.MediaUri.InvalidAfterReboot = Bool(Child(uri, kTt, "InvalidAfterReboot"));
    out.MediaUri.Timeout = Narrow(Child(uri, kTt, "Timeout"));
    return !out.MediaUri.Uri.empty();
}

}  // namespace onvif
