#pragma once
// The recorder's camera section: every camera request is an ordinary
// "/setup.php" request to the recorder whose query or body names the camera
// (address, port, user, password); the recorder does the work on the camera
// and answers with its key=value reply. Every value, camera parameters
// included, goes out URL-encoded, so none can add or override a key.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nvr/core/tokens.h"

namespace nvr {

class CBaseMainDlg;

// Read codes of the camera section; a write code is its read code + 1000000.
inline constexpr int kCameraDeviceCode = 1010202;
inline constexpr int kVideoSourcesCode = 1010204;
inline constexpr int kVideoEncodersCode = 1010205;
inline constexpr int kAudioSourcesCode = 1010207;
inline constexpr int kAudioEncodersCode = 1010208;
inline constexpr int kProfilesCode = 1010209;
inline constexpr int kProfileListCode = 1010210;
inline constexpr int kCameraNetworkCode = 1010211;
inline constexpr int kChannelNoticeCode = 2010212;

// What every camera request carries.
struct CameraAccount {
    std::string address;
    int port = 0;
    std::string user;
    std::string password;
};

// "/setup.php?setup_code=<code>&cam_address=..&cam_port=..&cam_user=..&cam_password=..".
std::string BuildCameraReadPath(int readCode, const CameraAccount& camera);

using CameraValues = std::vector<std::pair<const char*, std::string>>;
// "setup_code=<code>", the camera parameters and then values, each "&key=value".
std::string BuildCameraWriteBody(int writeCode, const CameraAccount& camera, const CameraValues& values);
// POSTs body through the main dialog, reply read: 200 when the whole reply
// is "res=200" (any case), else the reply's code (401 among them), -1 when
// the recorder was not reached.
int SendCameraWrite(CBaseMainDlg& main, const std::string& body);
// Tells the recorder that channel (from 1) has a new camera: true only for
// the whole reply "res=200" (any case).
bool NotifyChannel(CBaseMainDlg& main, int channel);

// The most "&" pieces of a camera reply that are read (parts.Cut() tells of
// more): room for a search's kMaxSearchCameras cameras of six keys each several
// times over, and far more than any other camera reply has.
inline constexpr size_t kMaxCameraReplyPairs = kMaxReplyPieces;

// What a camera's "|" list (codecs, resolutions, bit and sample rates) gives
// at most: far more, and far longer, than any camera offers.
inline constexpr size_t kMostCameraListItems = 256;
inline constexpr size_t kMostCameraListItemChars = 256;

// The reply rules every camera record and reader shares.
class CParseUtil {
public:
    virtual ~CParseUtil() = default;

    // The reply's first kMaxCameraReplyPairs "&" pieces into parts and one token per piece into tokens:
    // 1 when the first value is "200" (any case); else 0 and tokens null.
    int ParseTokens(const std::string& reply, CStrListA& parts, std::unique_ptr<TokenTable>& tokens) const;
    // The "|"-separated items of text (empty ones dropped) into items, at most
    // kMostCameraListItems of them and none longer than kMostCameraListItemChars
    // (such an item is left out, never shortened, so that no cut text can be
    // chosen): their count; *cut (when given) tells that something was left out.
    int SplitList(const std::string& text, std::vector<std::string>& items, bool* cut = nullptr) const;
    // The value of the first token whose key matches (any case); "" when none.
    const std::string& FindValue(const TokenTable* tokens, const std::string& key) const;
    // The leading integer of the key's value (0 when it has none).
    int FindInt(const TokenTable* tokens, const std::string& key) const;
    // The entries a "*_count" key announces: none for 0 or less, and never
    // more than the reply has pieces (every entry brings keys of its own).
    int FindCount(const TokenTable* tokens, const std::string& key) const;
};

// "<prefix><n><suffix>", as "encoder2_name".
std::string EntryKey(const char* prefix, int n, const char* suffix);

// A token and its name: what every list of a camera's configurations holds.
class CTok : public CParseUtil {
public:
    CTok() = default;
    CTok(std::string token, std::string name) : token(std::move(token)), name(std::move(name)) {}
    // Token and name, without regard to case.
    bool operator==(const CTok& other) const;
    void Read(const TokenTable* tokens, const std::string& tokenKey, const std::string& nameKey);

    std::string token;
    std::string name;
};

// The base of every class that reads camera data through the recorder: the
// recorder's address and credential copied when it is made, so a reader made
// before a re-login keeps the old credential.
class COnvifParser : public CParseUtil {
public:
    explicit COnvifParser(const CBaseMainDlg& main);
    COnvifParser(std::string host, int port, std::string credential);

    // GET path with the reply read, then ParseTokens: 1 or 0.
    int LoadTokens(const std::string& path, CStrListA& parts, std::unique_ptr<TokenTable>& tokens) const;
    // One request to the recorder with the reader's own address and credential.
    int HttpRequest(const char* path, const char* body, std::string* rawHeaders, std::string* reply, int read,
                    int secure) const;
    // Fills the reader from the camera's reply: 1, or 0 with the old content kept.
    virtual int Read(const std::string& address, int port, const std::string& user,
                     const std::string& password) = 0;

    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const std::string& Credential() const { return credential_; }

protected:
    // The tokens of readCode's reply for that camera, or null.
    std::unique_ptr<TokenTable> LoadCamera(int readCode, const std::string& address, int port,
                                           const std::string& user, const std::string& password) const;

private:
    std::string host_;
    int port_ = 0;
    std::string credential_;
};

}  // namespace nvr
