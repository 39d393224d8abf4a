/*
 * Carries a direct query across the flat interface in both directions. MakeQuery turns the
 * caller's pointers into a DeviceQuery before a searcher runs, and CopyQueryResult narrows the
 * searcher's wide result into the fixed fields of the caller's record afterwards. Neither keeps
 * any state.
 */
#include "discovery/query_record.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "common/text.h"

namespace scoutline {

namespace {

std::wstring Text(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring();
}

template <size_t W, size_t N>
void CopyText(const wchar_t (&from)[W], char (&to)[N]) {
    // wcsnlen stops at W, so a source field without a terminator is not read past its end.
    std::string narrow = common::WideToAnsi(std::wstring(from, wcsnlen(from, W)));
    // The cut counts bytes after conversion: a char[64] field takes at most 63, and the zero fill
    // supplies the terminator.
    size_t n = narrow.size() < N - 1 ? narrow.size() : N - 1;
    std::memset(to, 0, N);
    std::memcpy(to, narrow.data(), n);
}

}  // namespace

DeviceQuery MakeQuery(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password, int https,
                      const wchar_t* proxyHost, int proxyPort, const wchar_t* proxyUser,
                      const wchar_t* proxyPassword) {
    DeviceQuery query;
    query.host = Text(host);
    query.port = port;
    query.user = Text(user);
    query.password = Text(password);
    query.https = https;
    query.proxyHost = Text(proxyHost);
    query.proxyPort = proxyPort;
    query.proxyUser = Text(proxyUser);
    query.proxyPassword = Text(proxyPassword);
    return query;
}

void CopyQueryResult(const DeviceQueryResult& from, DiscoveryDeviceRecord& to) {
    CopyText(from.address, to.address);
    CopyText(from.streamPath, to.streamPath);
    CopyText(from.model, to.model);
    to.rtspPort = from.rtspPort;
    to.httpPort = from.httpPort;
    to.httpsPort = from.httpsPort;
    to.fourthPort = from.fourthPort;
    to.https = from.https;
    CopyText(from.user, to.user);
    CopyText(from.password, to.password);
    to.modelCode = from.modelCode;
    CopyText(from.macText, to.macText);
    // Raw bytes, not text, so zeros among them must survive.
    std::memcpy(to.macBytes, from.macBytes, sizeof to.macBytes);
    to.streamIndex = from.streamIndex;
    to.unicastVideoPort = from.unicastVideoPort;
    to.unicastAudioPort = from.unicastAudioPort;
}

}  // namespace scoutline
