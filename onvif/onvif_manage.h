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
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // How the calling thread spends each exchange's wait; none: blocked in it.
    // wait runs exchange (perhaps on another thread) and returns once it has
    // ended, true; or it calls giveUp (from any thread), which ends the
    // exchange at once, and returns false: the operation then fails with
    // kOnvifAborted and any reply is dropped. A window passes ui::WaitLive, so
    // it paints while the device answers and its Cancel or close gives up.
    using ExchangeWait =
        std::function<bool(const std::function<void()>& exchange, const std::function<void()>& giveUp)>;
    void SetExchangeWait(ExchangeWait wait);

    // Device service.
    int GetDeviceInformation(_tds__GetDeviceInformationResponse*& response);
    int GetNetworkInterfaces(_tds__GetNetworkInterfacesResponse*& response);
    // dhcp non-zero switches DHCP on; address and mask (dotted) set the manual
    // IPv4 address when address is not empty, followed by moreAddresses; ipv6 is an OnvifIPv6Choice.
    int SetNetworkInterfaces(const char* token, int dhcp, const char* address, const char* mask, int ipv6,
                             const std::vector<tt__PrefixedIPv4Address>& moreAddresses = {});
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
    int GetNetworkDefaultGateway(_tds__GetNetworkDefaultGatewayResponse*& response);
    // Sets the IPv4 default gateway; an empty or "0.0.0.0" address sets none.
    int SetNetworkDefaultGateWay(const char* ipv4Address);
    // Sets every gateway address given (none: no gateway).
    int SetNetworkDefaultGateway(const tt__NetworkGateway& gateway);
    int GetDNS(_tds__GetDNSResponse*& response);
    // Every search domain in order, empty ones left out; empty and "0.0.0.0" servers are left out.
    int SetDNS(int fromDhcp, const std::vector<std::string>& searchDomains,
               const std::vector<std::string>& servers);
    // Only the protocols given are sent.
    int SetNetworkProtocols(const std::vector<tt__NetworkProtocol>& protocols);
    int GetWsdlUrl(_tds__GetWsdlUrlResponse*& response);
    int GetUsers(_tds__GetUsersResponse*& response);
    // level is a tt__UserLevel.
    int CreateUser(const char* name, const char* password, int level);
    // An empty password leaves the user's password as it is; level -1 keeps
    // the level the device reports for the user (also one outside tt__UserLevel).
    int SetUser(const char* name, const char* password, int level);
    int DeleteUser(const char* name);

    // Media service; its address is asked of the device once per session.
    int GetProfiles(_trt__GetProfilesResponse*& response);
    int GetStreamUri(const char* profileToken, tt__StreamType stream, tt__TransportProtocol protocol,
                     _trt__GetStreamUriResponse*& response);
    // An empty token lets the device choose one; the response has it.
    int CreateProfile(const char* name, const char* token, _trt__CreateProfileResponse*& response);
    int DeleteProfile(const char* profileToken);
    int AddVideoSourceConfiguration(const char* profileToken, const char* configurationToken);
    int AddVideoEncoderConfiguration(const char* profileToken, const char* configurationToken);
    int AddAudioSourceConfiguration(const char* profileToken, const char* configurationToken);
    int AddAudioEncoderConfiguration(const char* profileToken, const char* configurationToken);
    int AddPTZConfiguration(const char* profileToken, const char* configurationToken);
    int RemoveVideoSourceConfiguration(const char* profileToken);
    int RemoveVideoEncoderConfiguration(const char* profileToken);
    int RemoveAudioSourceConfiguration(const char* profileToken);
    int RemoveAudioEncoderConfiguration(const char* profileToken);
    int RemovePTZConfiguration(const char* profileToken);
    int GetVideoSourceConfigurations(_trt__GetVideoSourceConfigurationsResponse*& response);
    int GetVideoEncoderConfigurations(_trt__GetVideoEncoderConfigurationsResponse*& response);
    int GetAudioSourceConfigurations(_trt__GetAudioSourceConfigurationsResponse*& response);
    int GetAudioEncoderConfigurations(_trt__GetAudioEncoderConfigurationsResponse*& response);
    int GetVideoEncoderConfiguration(const char* configurationToken,
                                     _trt__GetVideoEncoderConfigurationResponse*& response);
    // Either token may be empty (then it is not sent).
    int GetVideoEncoderConfigurationOptions(const char* configurationToken, const char* profileToken,
                                            _trt__GetVideoEncoderConfigurationOptionsResponse*& response);
    // Writes the configuration as given, kept members included, to stay after a reboot.
    int SetVideoEncoderConfiguration(const tt__VideoEncoderConfiguration& configuration);
    // An empty H.264 or MPEG-4 part owned by the session, for a configuration
    // that changes its encoding.
    int AllocH264Configuration(tt__H264Configuration*& part);
    int AllocMPEG4Configuration(tt__Mpeg4Configuration*& part);
    int GetAudioEncoderConfiguration(const char* configurationToken,
                                     _trt__GetAudioEncoderConfigurationResponse*& response);
    int GetAudioEncoderConfigurationOptions(const char* configurationToken, const char* profileToken,
                                            _trt__GetAudioEncoderConfigurationOptionsResponse*& response);
    int SetAudioEncoderConfiguration(const tt__AudioEncoderConfiguration& configuration);

    // Imaging service, by video source token; kOnvifNoService without one.
    int GetImagingSettings(const char* videoSourceToken, _timg__GetImagingSettingsResponse*& response);
    int GetOptions(const char* videoSourceToken, _timg__GetOptionsResponse*& response);
    int SetImagingSettings(const char* videoSourceToken, const tt__ImagingSettings20& settings);

    // PTZ service; kOnvifNoService without one.
    int PTZ_GetConfigurations(_tptz__GetConfigurationsResponse*& response);
    int PTZ_GetNodes(_tptz__GetNodesResponse*& response);
    // unused: a second text callers pass empty; nothing is sent for it.
    int PTZ_GetConfiguration(const char* configurationToken, const char* unused,
                             _tptz__GetConfigurationResponse*& response);
    int PTZ_GetConfigurationOptions(const char* configurationToken,
                                    _tptz__GetConfigurationOptionsResponse*& response);
    // Starts moving the profile's PTZ node at these velocities (-1 to 1) until
    // the next move or stop.
    int PTZ_ContinuousMove(const char* profileToken, float pan, float tilt, float zoom);
    int PTZ_Stop(const char* profileToken, bool panTilt, bool zoom);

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
ONVIF_API int OnvifPTZMove(intptr_t handle, const char* profileToken, float pan, float tilt, float zoom);
ONVIF_API int OnvifPTZStop(intptr_t handle, const char* profileToken);
}
