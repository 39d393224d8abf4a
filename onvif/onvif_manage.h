#pragma once
// Our ONVIF client (libOnvifClient.so): SOAP 1.2 over HTTP(S) through libcurl,
// WS-Security UsernameToken with PasswordDigest dated by the device's own
// clock, and HTTP Digest when a device asks for it.
//
// One COnvifManage is one session with one device, used by one thread at a
// time; only CloseSocket and Close may be called from another thread. Every
// operation returns 0 on success, kOnvifNotAuthorized when the device refused
// the account, and another OnvifResult otherwise (GetLastErrorText says more).
// A read sets its response pointer to an object owned by the session, valid
// until the session is destroyed, or to null when it fails.

#include <cstdint>
#include <memory>

#include "onvif/onvif_types.h"

#define ONVIF_API __attribute__((visibility("default")))

enum OnvifResult {
    kOnvifOk = 0,
    kOnvifNotOpen = 1,         // Open was not called, failed, or Close ended the session
    kOnvifBadArgument = 2,     // an address, token or mask that cannot be sent
    kOnvifConnectFailed = 3,   // no connection, or the connection broke
    kOnvifTimeout = 4,         // no complete reply within the session's time limit
    kOnvifTlsRefused = 5,      // the device's certificate was not trusted
    kOnvifHttpError = 6,       // an HTTP status without a SOAP reply
    kOnvifFault = 7,           // a SOAP fault other than a refused account
    kOnvifBadReply = 8,        // not the SOAP reply the operation expects
    kOnvifReplyTooLarge = 9,   // the reply passed the size limit
    kOnvifNotAuthorized = 10,  // the device refused the account
    kOnvifAborted = 11,        // CloseSocket or Close ended the operation
    kOnvifNoService = 12,      // the device does not offer the service
};

// How SetNetworkInterfaces treats IPv6 on the interface.
enum OnvifIPv6Choice { kIPv6Unchanged = 0, kIPv6Enable = 1, kIPv6Disable = 2 };

namespace onvif {
class Session;
}

class ONVIF_API COnvifManage {
public:
    // Each request may take this many seconds (every caller passes 10).
    explicit COnvifManage(int timeoutSeconds);
    virtual ~COnvifManage();
    COnvifManage(const COnvifManage&) = delete;
    COnvifManage& operator=(const COnvifManage&) = delete;

    // address: the device service address ("http://" or "https://"). No proxy
    // when proxyHost is null or empty. Sends nothing; kOnvifBadArgument for an
    // address that cannot be used.
    int Open(const char* address, const char* user, const char* password, const char* proxyHost,
             unsigned short proxyPort, const char* proxyUser, const char* proxyPassword);
    // From any thread: ends the operation in progress and drops the connection;
    // the next operation connects again.
    void CloseSocket();
    // From any thread: as CloseSocket, and the session stays closed until Open.
    void Close();

    // Device service.
    int GetDeviceInformation(_tds__GetDeviceInformationResponse*& response);
    int GetNetworkInterfaces(_tds__GetNetworkInterfacesResponse*& response);
    // dhcp non-zero switches DHCP on; address and mask (dotted) set the manual
    // IPv4 address when address is not empty; ipv6 is an OnvifIPv6Choice.
    int SetNetworkInterfaces(const char* token, int dhcp, const char* address, const char* mask, int ipv6);
    int GetNetworkProtocols(_tds__GetNetworkProtocolsResponse*& response);
    int GetHostname(_tds__GetHostnameResponse*& response);
    // Asked without the account first (devices answer it to anyone); also
    // renews the device clock that dates our tokens.
    int GetSystemDateAndTime(_tds__GetSystemDateAndTimeResponse*& response);
    int SystemReboot(_tds__SystemRebootResponse*& response);
    int SetSystemFactoryDefault(tt__FactoryDefaultType type);
    // kOnvifNoService when the device does not offer the category's service
    // (its fault says so, or its answer lacks the category).
    int GetCapabilities(tt__CapabilityCategory category, _tds__GetCapabilitiesResponse*& response);
    int GetServices(_tds__GetServicesResponse*& response);

    // Media service; its address is asked of the device once per session.
    int GetProfiles(_trt__GetProfilesResponse*& response);
    int GetStreamUri(const char* profileToken, tt__StreamType stream, tt__TransportProtocol protocol,
                     _trt__GetStreamUriResponse*& response);

    // What went wrong in the last failed operation (empty after a success).
    const char* GetLastErrorText() const;
    // A short text for a result code.
    static const char* ErrorText(int result);

private:
    std::unique_ptr<onvif::Session> session_;
};

// The flat functions that are loaded by name (PTZ adapter). The handle is a
// COnvifManage made with a 10-second limit.
extern "C" {
ONVIF_API intptr_t InitializeOnvifLib();
ONVIF_API void DestroyOnvifLib(intptr_t handle);
ONVIF_API int OpenOnvif(intptr_t handle, const char* address, const char* user, const char* password,
                        const char* proxyHost, unsigned short proxyPort, const char* proxyUser,
                        const char* proxyPassword);
}
