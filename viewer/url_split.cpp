/*
 * Splits with the common parser, then normalises only the path; the query stays as parsed.
 */
#include "viewer/url_split.h"

#include <cstring>

#include "common/http_request.h"

namespace viewer {

namespace {

bool Kept(unsigned char c) {
    // strchr also matches the terminating zero, so without the zero test a NUL byte would be kept
    // unencoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("-./:@\\_", c) != nullptr);
}

}  // namespace

std::string EncodePath(const std::string& path) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (Kept(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The byte is unsigned, so both indexes stay within 0 to 15: 0xE9 gives "%e9".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int SplitUrl(const std::string& url, UrlParts& parts) {
    const int found = common::ParseUrl(url.c_str(), parts.host, parts.port, parts.path, parts.query,
                                       parts.secure, parts.ipv6);
    parts.path = EncodePath(parts.path);
    // A path of just "/" stays.
    if (parts.path.size() > 1 && parts.path.back() == '/') parts.path.pop_back();
    return found;
}

std::string HostForUrl(const std::string& host) {
    // A colon is taken as IPv6, so the host must come without port or brackets.
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace viewer
