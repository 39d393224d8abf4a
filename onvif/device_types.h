/*
 * Plain value types that hold the answers of a device's management service, without any behaviour
 * of their own. The response structs wrap the nested types that carry the data, so a reader starts
 * at a response and walks down. An optional member keeps "not given" apart from an empty or zero
 * value and must be tested before use, while a list is simply empty when there is nothing in it.
 * Numbers and flags outside an optional start at zero or false, which by itself does not show that
 * a value was received.
 */
#pragma once
// Device service (_tds__) types; see onvif_types.h.

#include <optional>
#include <string>
#include <vector>

#include "onvif/schema_basics.h"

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

// The mask is kept as a count of leading one bits: a PrefixLength of 24 stands for 255.255.255.0.
struct tt__PrefixedIPv4Address {
    std::string Address;
    int PrefixLength = 0;
};

// Addresses are kept apart by origin. Nothing here ties the DHCP flag to FromDHCP, so the flag may
// be set while no leased address is present.
struct tt__IPv4Configuration {
    std::vector<tt__PrefixedIPv4Address> Manual;
    std::optional<tt__PrefixedIPv4Address> LinkLocal;
    std::optional<tt__PrefixedIPv4Address> FromDHCP;
    bool DHCP = false;
};

// Config can be missing even when Enabled is true, so test it separately.
struct tt__IPv4NetworkInterface {
    bool Enabled = false;
    std::optional<tt__IPv4Configuration> Config;
};

struct tt__IPv6NetworkInterface {
    bool Enabled = false;
};

// The interface has its own Enabled, independent of the ones inside IPv4 and IPv6.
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
    // One protocol may list several ports, or none; check for an empty list before taking the
    // first.
    std::vector<int> Port;
};

struct tt__NetworkGateway {
    std::vector<std::string> IPv4Address;
    std::vector<std::string> IPv6Address;
};

struct _tds__GetNetworkDefaultGatewayResponse {
    tt__NetworkGateway NetworkGateway;
};

// Type starts as IPv4, so it does not prove that IPv4Address is filled; test the optional itself
// before reading it.
struct tt__IPAddress {
    tt__IPType Type = tt__IPType__IPv4;
    std::string TypeText;
    std::optional<std::string> IPv4Address;
    std::optional<std::string> IPv6Address;
};

// Both server lists can hold entries whatever FromDHCP says; the flag does not select or clear
// either one.
struct tt__DNSInformation {
    bool FromDHCP = false;
    std::vector<std::string> SearchDomain;
    std::vector<tt__IPAddress> DNSFromDHCP;
    std::vector<tt__IPAddress> DNSManual;
};

struct _tds__GetDNSResponse {
    tt__DNSInformation DNSInformation;
};

struct _tds__GetWsdlUrlResponse {
    std::string WsdlUrl;
};

struct tt__User {
    std::string Username;
    // Some devices report passwords; never written to any log.
    std::optional<std::string> Password;
    tt__UserLevel UserLevel = tt__UserLevel__Administrator;
    std::string UserLevelText;
};

struct _tds__GetUsersResponse {
    std::vector<tt__User> User;
};

struct _tds__GetNetworkProtocolsResponse {
    // Protocols other than HTTP, HTTPS and RTSP are left out.
    std::vector<tt__NetworkProtocol> NetworkProtocols;
};

struct tt__HostnameInformation {
    bool FromDHCP = false;
    std::optional<std::string> Name;
};

// There are two levels of absence: the whole information may be missing, or it may be present
// without a Name.
struct _tds__GetHostnameResponse {
    std::optional<tt__HostnameInformation> HostnameInformation;
};

struct tt__Time {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// The zero defaults are not a calendar date, since months and days count from 1; check them before
// converting.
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

// The UTC and local times are independent optionals, so code that needs one must be ready to find
// only the other, or neither.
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

// One fixed member per service; an empty one means that no address is held for that service.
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

// Unlike the fixed members of tt__Capabilities, services here form an open list, and an entry is
// found by comparing its Namespace text.
struct tds__Service {
    std::string Namespace;
    std::string XAddr;
    tt__OnvifVersion Version;
};

struct _tds__GetServicesResponse {
    std::vector<tds__Service> Service;
};
