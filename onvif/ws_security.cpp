/*
 * Builds the username token for a request and keeps a process-wide table of how far each device's
 * clock is from ours. DeviceTime turns a device's report into a time_t; the offset found with it
 * is stored per device and looked up later to date further tokens. The functions on the table
 * share one mutex, so they can be called from several threads.
 */
#include "onvif/ws_security.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <map>
#include <mutex>

namespace onvif {

namespace {

// Devices seen by one process; far more than any network holds.
constexpr size_t kMaxClocks = 4096;

std::string Base64(const std::string& bytes) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 20 digest bytes need 4 * 7
    // + 1 = 29, and the returned 28 then cuts the NUL off.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

struct Clocks {
    std::mutex lock;
    std::map<std::string, long long> offsets;
};

Clocks& GetClocks() {
    static Clocks clocks;
    return clocks;
}

// With the year at 1970 or later no accepted date yields -1, the error value of timegm. Second 60
// admits a leap second.
bool Valid(const tt__DateTime& t) {
    return t.Date.Year >= 1970 && t.Date.Year <= 9999 && t.Date.Month >= 1 && t.Date.Month <= 12 &&
           t.Date.Day >= 1 && t.Date.Day <= 31 && t.Time.Hour >= 0 && t.Time.Hour <= 23 &&
           t.Time.Minute >= 0 && t.Time.Minute <= 59 && t.Time.Second >= 0 && t.Time.Second <= 60;
}

}  // namespace

UsernameToken MakeUsernameToken(const std::string& user, const std::string& password, std::time_t deviceNow,
                                const std::string& nonce) {
    UsernameToken token;
    token.user = user;
    token.created = FormatCreated(deviceNow);
    // The raw nonce bytes are hashed, while the token carries them in Base64. The created text
    // must be the very one sent, since the device repeats the hash over it.
    std::string material = nonce + token.created + password;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(material.data()), material.size(), digest);
    token.digest = Base64(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
    token.nonce = Base64(nonce);
    return token;
}

UsernameToken MakeUsernameToken(const std::string& user, const std::string& password, std::time_t deviceNow) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return UsernameToken{};
    return MakeUsernameToken(user, password, deviceNow,
                             std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string FormatCreated(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool DeviceTime(const tt__SystemDateTime& reported, std::time_t& when) {
    const std::optional<tt__DateTime>& chosen =
        reported.UTCDateTime ? reported.UTCDateTime : reported.LocalDateTime;
    // A UTC time that is present but out of range is refused; the local time is not tried in its
    // place.
    if (!chosen || !Valid(*chosen)) return false;
    std::tm t{};
    t.tm_year = chosen->Date.Year - 1900;
    t.tm_mon = chosen->Date.Month - 1;
    t.tm_mday = chosen->Date.Day;
    t.tm_hour = chosen->Time.Hour;
    t.tm_min = chosen->Time.Minute;
    t.tm_sec = chosen->Time.Second;
    // timegm reads the fields as UTC, where mktime would apply the time zone of this machine.
    when = timegm(&t);
    return when != static_cast<std::time_t>(-1);
}

std::optional<long long> KnownClockOffset(const std::string& device) {
    Clocks& clocks = GetClocks();
    std::lock_guard guard(clocks.lock);
    auto found = clocks.offsets.find(device);
    if (found == clocks.offsets.end()) return std::nullopt;
    return found->second;
}

void RememberClockOffset(const std::string& device, long long seconds) {
    Clocks& clocks = GetClocks();
    std::lock_guard guard(clocks.lock);
    // Only a new device can overflow the table; updating a known one at 4096 entries leaves the
    // others alone.
    if (clocks.offsets.size() >= kMaxClocks && clocks.offsets.count(device) == 0) clocks.offsets.clear();
    clocks.offsets[device] = seconds;
}

void ForgetClockOffsets() {
    Clocks& clocks = GetClocks();
    std::lock_guard guard(clocks.lock);
    clocks.offsets.clear();
}

}  // namespace onvif
