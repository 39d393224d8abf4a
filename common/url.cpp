/*
 * Cuts a URL into its parts in one left-to-right pass of a TextScanner: scheme, bracketed or plain
 * host, port, path, query. The order of the reads matters, since each begins where the previous
 * one stopped. The wide form converts to the legacy encoding, runs the same pass and converts the
 * parts back.
 */
#include <cstring>
#include <string>

#include "common/http_request.h"
#include "common/text.h"
#include "common/text_scanner.h"

namespace common {

namespace {

bool SkipScheme(TextScanner& scanner, const char* scheme) {
    size_t n = std::strlen(scheme);
    if (!scanner.StartsWithNoCase(n, scheme)) return false;
    scanner.Skip(n);
    return true;
}

}  // namespace

int ParseUrl(const char* url, std::string& host, uint16_t& port, std::string& path, std::string& query,
             int& secure, int& ipv6) {
    host.clear();
    path.clear();
    query.clear();
    // A null url leaves port, secure and ipv6 as the caller had them; only the strings are
    // cleared.
    if (url == nullptr) return 0;

    TextScanner scanner(url);
    secure = 0;
    if (!SkipScheme(scanner, "http://") && SkipScheme(scanner, "https://")) secure = 1;
    const bool rtsp = SkipScheme(scanner, "rtsp://");

    ipv6 = 0;
    if (*scanner.cursor == '[') {
        scanner.Skip(1);
        scanner.ReadUntil(']');
        host = scanner.token;
        scanner.Skip(1);
        ipv6 = 1;
    }

    port = rtsp ? 554 : (secure ? 443 : 80);

    // Any later ":" counts as the port separator, even one inside the path or query.
    if (std::strchr(scanner.cursor, ':') != nullptr) {
        scanner.ReadUntil(':');
        // A bracketed host is already stored, so here the read only moves the cursor up to the
        // colon.
        if (!ipv6) host = scanner.token;
        scanner.Skip(1);
        port = static_cast<uint16_t>(scanner.ReadInt());
    }

    scanner.ReadUntil('/');
    if (host.empty()) host = scanner.token;
    scanner.ReadUntil('?');
    path = scanner.token;
    if (*scanner.cursor == '?') {
        scanner.Skip(1);
        scanner.ReadUntil('\0');
        query = scanner.token;
    }
    return (!host.empty() && !path.empty()) ? 1 : 0;
}

int ParseUrlW(const wchar_t* url, std::wstring& path, std::wstring& host, uint16_t& port, std::wstring& query,
              int& secure, int& ipv6) {
    path.clear();
    host.clear();
    query.clear();
    if (url == nullptr) return 0;
    std::string narrowHost, narrowPath, narrowQuery;
    int result = ParseUrl(WideToAnsi(url).c_str(), narrowHost, port, narrowPath, narrowQuery, secure, ipv6);
    host = AnsiToWide(narrowHost);
    path = AnsiToWide(narrowPath);
    query = AnsiToWide(narrowQuery);
    return result;
}

}  // namespace common
