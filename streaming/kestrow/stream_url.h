#pragma once
// Splits a stream URL ("rtsp://host[:port][/path][?query]", also "http://",
// "rtsps://" or a bare host) into the parts a session connects with.

#include <string>

namespace Live5 {

struct StreamUrlParts {
    std::string host;  // without the brackets of an IPv6 literal
    std::string path;  // keeps its leading "/"
    std::string query;
    bool ipv6 = false;
};

// 1 when a host was found, else 0. port: in, the default; out, the scheme's
// port ("rtsp" 554, "http" 80) or the one the URL names.
int ParseStreamUrl(const char* url, int& port, StreamUrlParts& out);

}  // namespace Live5
