#pragma once
// WS-Security UsernameToken with PasswordDigest, and the clock of each device
// that dates the tokens: a device refuses a token whose creation time is far
// from its own clock, however wrong that clock is.

#include <ctime>
#include <optional>
#include <string>

#include "onvif/onvif_types.h"
#include "onvif/soap.h"

namespace onvif {

// Digest = Base64(SHA-1(nonce + created + password)); texts in UTF-8.
UsernameToken MakeUsernameToken(const std::string& user, const std::string& password, std::time_t deviceNow,
                                const std::string& nonce);
// The same with 16 fresh random bytes as nonce; an empty nonce when no random
// bytes could be had (the caller then sends nothing).
UsernameToken MakeUsernameToken(const std::string& user, const std::string& password, std::time_t deviceNow);
// xs:dateTime in UTC, whole seconds: "2024-05-01T12:00:00Z".
std::string FormatCreated(std::time_t when);

// The device's idea of the current UTC time; a device that reports only its
// local time is taken to keep that as UTC. False when it reports neither.
bool DeviceTime(const tt__SystemDateTime& reported, std::time_t& when);

// Seconds to add to our clock to get the device's, per device (scheme, host
// and port of its service address), shared by every session of the process.
std::optional<long long> KnownClockOffset(const std::string& device);
void RememberClockOffset(const std::string& device, long long seconds);
void ForgetClockOffsets();

}  // namespace onvif
