#pragma once
// The ONVIF schema types that COnvifManage hands out, named after the schema
// (tt: common schema, _tds__: device service, _trt__: media service) and with
// the schema's element names as members. An optional element is a
// std::optional, a repeated one a std::vector; texts are narrow in the legacy
// ("ANSI") encoding, as every caller reads them.
//
// Only the parts that our callers read are kept; members grow with the
// operations that need them.

#include <optional>
#include <string>
#include <vector>

// ---- Enumerations -------------------------------------------------------

enum tt__FactoryDefaultType { tt__FactoryDefaultType__Hard = 0, tt__FactoryDefaultType__Soft = 1 };

enum tt__NetworkProtocolType {
    tt__NetworkProtocolType__HTTP = 0,
    tt__NetworkProtocolType__HTTPS = 1,
    tt__NetworkProtocolType__RTSP = 2,
};

enum tt__SetDateTimeType { tt__SetDateTimeType__Manual = 0, tt__SetDateTimeType__NTP = 1 };

enum tt__CapabilityCategory {
    tt__CapabilityCategory__All = 0,
    tt__CapabilityCategory__Analytics = 1,
    tt__CapabilityCategory__Device = 2,
    tt__CapabilityCategory__Events = 3,
    tt__CapabilityCategory__Imaging = 4,
    tt__CapabilityCategory__Media = 5,
    tt__CapabilityCategory__PTZ = 6,
};

enum tt__VideoEncoding {
    tt__VideoEncoding__JPEG = 0,
    tt__VideoEncoding__MPEG4 = 1,
    tt__VideoEncoding__H264 = 2
};

enum tt__AudioEncoding {
    tt__AudioEncoding__G711 = 0,
    tt__AudioEncoding__G726 = 1,
    tt__AudioEncoding__AAC = 2
};

enum tt__Mpeg4Profile { tt__Mpeg4Profile__SP = 0, tt__Mpeg4Profile__ASP = 1 };

enum tt__H264Profile {
    tt__H264Profile__Baseline = 0,
    tt__H264Profile__Main = 1,
    tt__H264Profile__Extended = 2,
    tt__H264Profile__High = 3,
};

enum tt__IPType { tt__IPType__IPv4 = 0, tt__IPType__IPv6 = 1 };

enum tt__StreamType { tt__StreamType__RTP_Unicast = 0, tt__StreamType__RTP_Multicast = 1 };

enum tt__TransportProtocol {
    tt__TransportProtocol__UDP = 0,
    tt__TransportProtocol__TCP = 1,
    tt__TransportProtocol__RTSP = 2,
    tt__TransportProtocol__HTTP = 3,
};

// ---- Device service -----------------------------------------------------

struct _tds__GetDeviceInformationResponse {
    std::string Manufacturer;
    std::string Model;
    std::string FirmwareVersion;
    std::string SerialNumber;
    std::string HardwareId;
};

struct tt__NetworkInterfaceInfo {
    std::optional<std::string> Name;
    std::string HwAddress;
    std::optional<int> MTU;
};

struct tt__PrefixedIPv4Address {
    std::string Address;
    int PrefixLength = 0;
};

struct tt__IPv4Configuration {
    std::vector<tt__PrefixedIPv4Address> Manual;
    std::optional<tt__PrefixedIPv4Address> LinkLocal;
    std::optional<tt__PrefixedIPv4Address> FromDHCP;
    bool DHCP = false;
};

struct tt__IPv4NetworkInterface {
    bool Enabled = false;
    std::optional<tt__IPv4Configuration> Config;
};

struct tt__IPv6NetworkInterface {
    bool Enabled = false;
};

struct tt__NetworkInterface {
    std::string token;
    bool Enabled = false;
    std::optional<tt__NetworkInterfaceInfo> Info;
    std::optional<tt__IPv4NetworkInterface> IPv4;
    std::optional<tt__IPv6NetworkInterface> IPv6;
};

struct _tds__GetNetworkInterfacesResponse {
    std::vector<tt__NetworkInterface> NetworkInterfaces;
};

struct tt__NetworkProtocol {
    tt__NetworkProtocolType Name = tt__NetworkProtocolType__HTTP;
    bool Enabled = false;
    std::vector<int> Port;
};

struct _tds__GetNetworkProtocolsResponse {
    // Protocols other than HTTP, HTTPS and RTSP are left out.
    std::vector<tt__NetworkProtocol> NetworkProtocols;
};

struct tt__HostnameInformation {
    bool FromDHCP = false;
    std::optional<std::string> Name;
};

struct _tds__GetHostnameResponse {
    std::optional<tt__HostnameInformation> HostnameInformation;
};

struct tt__Time {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

struct tt__Date {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct tt__DateTime {
    tt__Time Time;
    tt__Date Date;
};

struct tt__TimeZone {
    std::string TZ;
};

struct tt__SystemDateTime {
    tt__SetDateTimeType DateTimeType = tt__SetDateTimeType__Manual;
    bool DaylightSavings = false;
    std::optional<tt__TimeZone> TimeZone;
    std::optional<tt__DateTime> UTCDateTime;
    std::optional<tt__DateTime> LocalDateTime;
};

struct _tds__GetSystemDateAndTimeResponse {
    tt__SystemDateTime SystemDateAndTime;
};

struct _tds__SystemRebootResponse {
    std::string Message;
};

// Each service's address; the capabilities themselves are not kept.
struct tt__ServiceAddress {
    std::string XAddr;
};

struct tt__Capabilities {
    std::optional<tt__ServiceAddress> Analytics;
    std::optional<tt__ServiceAddress> Device;
    std::optional<tt__ServiceAddress> Events;
    std::optional<tt__ServiceAddress> Imaging;
    std::optional<tt__ServiceAddress> Media;
    std::optional<tt__ServiceAddress> PTZ;
};

struct _tds__GetCapabilitiesResponse {
    tt__Capabilities Capabilities;
};

struct tt__OnvifVersion {
    int Major = 0;
    int Minor = 0;
};

struct tds__Service {
    std::string Namespace;
    std::string XAddr;
    tt__OnvifVersion Version;
};

struct _tds__GetServicesResponse {
    std::vector<tds__Service> Service;
};

// ---- Media service ------------------------------------------------------

struct tt__IntRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct tt__VideoResolution {
    int Width = 0;
    int Height = 0;
};

struct tt__VideoRateControl {
    int FrameRateLimit = 0;
    int EncodingInterval = 0;
    int BitrateLimit = 0;
};

struct tt__Mpeg4Configuration {
    int GovLength = 0;
    tt__Mpeg4Profile Mpeg4Profile = tt__Mpeg4Profile__SP;
};

struct tt__H264Configuration {
    int GovLength = 0;
    tt__H264Profile H264Profile = tt__H264Profile__Baseline;
};

struct tt__IPAddress {
    tt__IPType Type = tt__IPType__IPv4;
    std::optional<std::string> IPv4Address;
    std::optional<std::string> IPv6Address;
};

struct tt__MulticastConfiguration {
    tt__IPAddress Address;
    int Port = 0;
    int TTL = 0;
    bool AutoStart = false;
};

struct tt__VideoSourceConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string SourceToken;
    tt__IntRectangle Bounds;
};

struct tt__AudioSourceConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string SourceToken;
};

struct tt__VideoEncoderConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    tt__VideoEncoding Encoding = tt__VideoEncoding__JPEG;
    std::optional<tt__VideoResolution> Resolution;
    float Quality = 0;
    std::optional<tt__VideoRateControl> RateControl;
    std::optional<tt__Mpeg4Configuration> MPEG4;
    std::optional<tt__H264Configuration> H264;
    tt__MulticastConfiguration Multicast;
    std::string SessionTimeout;  // xs:duration as the device wrote it
};

struct tt__AudioEncoderConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    tt__AudioEncoding Encoding = tt__AudioEncoding__G711;
    int Bitrate = 0;
    int SampleRate = 0;
    tt__MulticastConfiguration Multicast;
    std::string SessionTimeout;
};

struct tt__PTZConfiguration {
    std::string token;
    std::string Name;
    int UseCount = 0;
    std::string NodeToken;
};

struct tt__Profile {
    std::string token;
    std::optional<bool> fixed;
    std::string Name;
    std::optional<tt__VideoSourceConfiguration> VideoSourceConfiguration;
    std::optional<tt__AudioSourceConfiguration> AudioSourceConfiguration;
    // Absent also when the device names an encoding other than JPEG, MPEG4 or H264.
    std::optional<tt__VideoEncoderConfiguration> VideoEncoderConfiguration;
    std::optional<tt__AudioEncoderConfiguration> AudioEncoderConfiguration;
    std::optional<tt__PTZConfiguration> PTZConfiguration;
};

struct _trt__GetProfilesResponse {
    std::vector<tt__Profile> Profiles;
};

struct tt__MediaUri {
    std::string Uri;
    bool InvalidAfterConnect = false;
    bool InvalidAfterReboot = false;
    std::string Timeout;  // xs:duration as the device wrote it
};

struct _trt__GetStreamUriResponse {
    tt__MediaUri MediaUri;
};
