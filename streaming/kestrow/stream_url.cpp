#include "streaming/kestrow/stream_url.h"

#include <strings.h>

#include <cctype>
#include <cstring>

namespace Live5 {

int ParseStreamUrl(const char* url, int& port, StreamUrlParts& out) {
    out = StreamUrlParts{};
    if (url == nullptr) return 0;
    std::string rest = url;
    if (strncasecmp(url, "rtsp://", 7) == 0) {
        rest.erase(0, 7);
        port = 554;
    } else if (strncasecmp(url, "rtsps://", 8) == 0) {
        rest.erase(0, 8);
    } else if (strncasecmp(url, "http://", 7) == 0) {
        rest.erase(0, 7);
        port = 80;
    }
    // Only the part before the path can name a port: a ":" in a path or query
    // (a time of day, say) is not one.
    size_t authorityEnd = rest.find_first_of("/?");
    std::string authority = rest.substr(0, authorityEnd);
    // The npos test is needed because substr throws when its start lies past the end.
    std::string tail = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);

    std::string afterHost = authority;
    // Brackets are removed first, so the colons of an IPv6 address are not taken for the port
    // separator: "[::1]:8554" leaves ":8554" to search.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return 0;
        out.host = authority.substr(1, close - 1);
        out.ipv6 = true;
        afterHost = authority.substr(close + 1);
    }
    size_t colon = afterHost.find(':');
    if (colon != std::string::npos) {
        if (!out.ipv6) out.host = afterHost.substr(0, colon);
        int value = 0;
        for (size_t i = colon + 1;
             i < afterHost.size() && std::isdigit(static_cast<unsigned char>(afterHost[i])); ++i) {
            value = value * 10 + (afterHost[i] - '0');
            if (value > 65535) break;
        }
        port = value;
    } else if (!out.ipv6) {
        out.host = afterHost;
    }
    // The path keeps its leading slash, while the query loses its question mark.
    size_t question = tail.find('?');
    out.path = tail.substr(0, question);
    if (question != std::string::npos) out.query = tail.substr(question + 1);
    return out.host.empty() ? 0 : 1;
}

}  // namespace Live5
