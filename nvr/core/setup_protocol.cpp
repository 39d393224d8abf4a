/*
 * Builds request paths for the recorder and turns raw headers and reply bodies into verdicts. The
 * functions keep no state between calls. JudgeWriteReply combines the smaller readers: the
 * credential test first, then the HTTP status, then the body's code.
 */
#include "nvr/core/setup_protocol.h"

#include <cstdlib>

#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/core/url_codec.h"

namespace nvr {

std::string BuildReadPath(int readCode) {
    std::string path;
    FormatStringA(path, "%s?setup_code=%d", kSetupPath, readCode);
    return path;
}

std::string BuildLoginPath(const std::string& user, const std::string& password) {
    std::string path;
    // The encoded temporaries live until the call ends, so their c_str() pointers stay valid while
    // the path is formatted.
    FormatStringA(path, "%s?setup_code=%d&id=%s&pw=%s&level=%d", kSetupPath, kLoginCheckCode,
                  UrlEncode(user).c_str(), UrlEncode(password).c_str(), kLoginLevel);
    return path;
}

bool IsLoginAccepted(const std::string& rawHeaders, const std::string& reply) {
    const int pieces = ForEachReplyPiece(reply, "&", nullptr);
    // A negative count means the reply could not be split within the piece limit, so even "200 OK"
    // headers cannot accept it.
    if (pieces < 0) return false;
    if (pieces > 0) return AcceptedReply(reply) != nullptr;
    return rawHeaders.find("200 OK\r\n") != std::string::npos;
}

bool IsWriteAccepted(const std::string& reply) {
    return EqualsNoCase(reply, "res=200");
}

int ReplyCode(const std::string& reply) {
    const CTokenA token(reply);
    int code = 0;
    for (char c : token.value) {
        // Testing before multiplying prevents int overflow: from 100000000, one more digit gives
        // at most 1000000009.
        if (c < '0' || c > '9' || code > 100000000) break;
        code = code * 10 + (c - '0');
    }
    return code;
}

bool IsCredentialRefused(const std::string& rawHeaders, const std::string& reply) {
    const size_t space = rawHeaders.find(' ');
    const bool statusRefused = rawHeaders.rfind("HTTP/", 0) == 0 && space != std::string::npos &&
                               rawHeaders.compare(space + 1, 3, "401") == 0;
    return statusRefused || ReplyCode(reply) == kReplyRefused;
}

int HttpStatus(const std::string& rawHeaders) {
    if (rawHeaders.rfind("HTTP/", 0) != 0) return 0;
    const size_t space = rawHeaders.find(' ');
    if (space == std::string::npos) return 0;
    int status = 0;
    for (size_t i = space + 1; i < rawHeaders.size() && i < space + 4; ++i) {
        const char c = rawHeaders[i];
        // A short status such as "20" followed by CR gives 0, not 20.
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

std::wstring WithStatus(const std::wstring& text, int status) {
    if (status < 100) return text;
    return text + L" (HTTP " + std::to_wstring(status) + L")";
}

int JudgeWriteReply(const std::string& rawHeaders, const std::string& reply, WriteCheck check) {
    // This goes first so that "res=401" sent with status 200 still counts as a refused credential.
    if (IsCredentialRefused(rawHeaders, reply)) return kReplyRefused;
    const int status = HttpStatus(rawHeaders);
    if (!StatusTaken(status)) return status != 0 ? status : kTransportFailed;
    const int pieces = ForEachReplyPiece(reply, "&", nullptr);
    if (pieces < 0) return kTransportFailed;
    // An empty body has no code to read, so an unchecked write rests on its 2xx status alone.
    if (check == WriteCheck::Unchecked && pieces == 0) return kReplyOk;
    return ReplyCode(reply);
}

}  // namespace nvr
