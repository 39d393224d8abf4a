/*
 * Builds the recorder requests that name a camera, sends them and turns the key=value replies into
 * tokens and typed values. Reads and writes share one query text: a read puts it after the path's
 * "?", a write makes it the start of the POST body. Writes and the channel notice go through the
 * main dialog, while readers derived from COnvifParser send with their own copy of address and
 * credential. A read runs from LoadCamera through LoadTokens and HttpRequest to ParseTokens, and
 * the Find methods then pick values from the resulting table.
 */
#include "nvr/cameras/camera_protocol.h"

#include <algorithm>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/http.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/url_codec.h"
#include "nvr/pages/page_controls.h"
#include "platform/ui/live_wait.h"

namespace nvr {

namespace {

// "&key=<URL-encoded value>"
void AppendCameraValue(std::string& out, const char* key, const std::string& value) {
    out += '&';
    // Only the value is encoded; the key goes out as it stands, so it must hold no character that
    // means something in a query.
    out += key;
    out += '=';
    out += UrlEncode(value);
}

std::string CameraQuery(int code, const CameraAccount& camera) {
    std::string query = "setup_code=" + std::to_string(code);
    AppendCameraValue(query, "cam_address", camera.address);
    AppendCameraValue(query, "cam_port", std::to_string(camera.port));
    AppendCameraValue(query, "cam_user", camera.user);
    AppendCameraValue(query, "cam_password", camera.password);
    return query;
}

}  // namespace

std::string BuildCameraReadPath(int readCode, const CameraAccount& camera) {
    return std::string(kSetupPath) + "?" + CameraQuery(readCode, camera);
}

std::string BuildCameraWriteBody(int writeCode, const CameraAccount& camera, const CameraValues& values) {
    std::string body = CameraQuery(writeCode, camera);
    for (const auto& [key, value] : values)
        AppendCameraValue(body, key, value);
    return body;
}

int SendCameraWrite(CBaseMainDlg& main, const std::string& body) {
    std::string rawHeaders;
    std::string reply;
    if (!main.HttpRequest(kSetupPath, body.c_str(), &rawHeaders, &reply, 1, 0)) return kTransportFailed;
    return IsWriteAccepted(reply) ? kReplyOk : ReplyCode(reply);
}

bool NotifyChannel(CBaseMainDlg& main, int channel) {
    std::string path = std::string(kSetupPath) + "?setup_code=" + std::to_string(kChannelNoticeCode) +
                       "&channel=" + std::to_string(channel);
    std::string rawHeaders;
    std::string reply;
    return main.HttpRequest(path.c_str(), nullptr, &rawHeaders, &reply, 1, 0) && IsWriteAccepted(reply);
}

int CParseUtil::ParseTokens(const std::string& reply, CStrListA& parts,
                            std::unique_ptr<TokenTable>& tokens) const {
    // Cleared first, so an empty or refused reply cannot leave the table of an earlier one with
    // the caller.
    tokens.reset();
    if (parts.Split(reply, "&", kMaxCameraReplyPairs) == 0) return 0;
    tokens = TokenTableFromList(parts);
    return tokens != nullptr ? 1 : 0;
}

int CParseUtil::SplitList(const std::string& text, std::vector<std::string>& items, bool* cut) const {
    items.clear();
    bool tooLong = false;
    const bool more = ForEachPiece(text, "|", kMostCameraListItems, [&](std::string&& item) {
        // An item of 256 characters is kept; one of 257 is dropped and sets tooLong, and the items
        // after it are still read.
        if (item.size() > kMostCameraListItemChars)
            tooLong = true;
        else
            items.push_back(std::move(item));
    });
    if (cut != nullptr) *cut = more || tooLong;
    return static_cast<int>(items.size());
}

const std::string& CParseUtil::FindValue(const TokenTable* tokens, const std::string& key) const {
    return TokenTableGet(tokens, key);
}

int CParseUtil::FindInt(const TokenTable* tokens, const std::string& key) const {
    return IntOfValue(FindValue(tokens, key));
}

int CParseUtil::FindCount(const TokenTable* tokens, const std::string& key) const {
    if (tokens == nullptr) return 0;
    // With 12 tokens a count of 5 stays 5, 99999999 becomes 12 and -3 becomes 0, so a loop over
    // the entries stays bounded by the reply.
    return std::clamp(FindInt(tokens, key), 0, static_cast<int>(tokens->size()));
}

std::string EntryKey(const char* prefix, int n, const char* suffix) {
    return prefix + std::to_string(n) + suffix;
}

// Both parts must match, so a renamed configuration with the same token compares as different.
bool CTok::operator==(const CTok& other) const {
    return EqualsNoCase(token, other.token) && EqualsNoCase(name, other.name);
}

void CTok::Read(const TokenTable* tokens, const std::string& tokenKey, const std::string& nameKey) {
    token = FindValue(tokens, tokenKey);
    name = FindValue(tokens, nameKey);
}

COnvifParser::COnvifParser(const CBaseMainDlg& main)
    : COnvifParser(main.Host(), main.Port(), main.Credential()) {}

COnvifParser::COnvifParser(std::string host, int port, std::string credential)
    : host_(std::move(host)), port_(port), credential_(std::move(credential)) {}

int COnvifParser::HttpRequest(const char* path, const char* body, std::string* rawHeaders, std::string* reply,
                              int read, int secure) const {
    // The camera windows and pages that ask are modal: the one in front waits.
    return ui::WaitLiveFor(
        nullptr,
        [&] {
            return RequestRecorder(host_, port_, credential_, path, body, rawHeaders, reply, read, secure);
        },
        0);
}

int COnvifParser::LoadTokens(const std::string& path, CStrListA& parts,
                             std::unique_ptr<TokenTable>& tokens) const {
    std::string rawHeaders;
    std::string reply;
    // ParseTokens is not reached here and tokens stays as passed in, so callers hand over a null
    // pointer, as LoadCamera does.
    if (!HttpRequest(path.c_str(), nullptr, &rawHeaders, &reply, 1, 0)) return 0;
    return ParseTokens(reply, parts, tokens);
}

std::unique_ptr<TokenTable> COnvifParser::LoadCamera(int readCode, const std::string& address, int port,
                                                     const std::string& user,
                                                     const std::string& password) const {
    CStrListA parts;
    std::unique_ptr<TokenTable> tokens;
    // The result needs no check: tokens starts null and is filled only for an accepted reply, so
    // null itself tells of failure.
    LoadTokens(BuildCameraReadPath(readCode, CameraAccount{address, port, user, password}), parts, tokens);
    return tokens;
}

}  // namespace nvr
