#pragma once
// Stream and device addresses split as the viewer reads them: the common
// splitter, with the path percent-encoded and a trailing "/" dropped.

#include <cstdint>
#include <string>

namespace viewer {

struct UrlParts {
    std::string host;  // without brackets
    uint16_t port = 0;
    std::string path;
    std::string query;
    int secure = 0;
    int ipv6 = 0;  // the host was a bracketed literal
};

// 1 when both a host and a path were found, else 0 (the parts are filled anyway).
int SplitUrl(const std::string& url, UrlParts& parts);

// Letters, digits and "-./:@\_" stay; every other byte becomes "%" and two
// lower-case hex digits.
std::string EncodePath(const std::string& path);

// A host as it goes into an address: an IPv6 literal in brackets.
std::string HostForUrl(const std::string& host);

}  // namespace viewer
