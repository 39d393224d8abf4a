/*
 * Pins how ParseUrl splits a URL into host, port, path, query and two flags, and that ParseUrlW
 * makes the same kind of split on wide text. A table drives the narrow form, and its outputs are
 * compared even in rows whose result is 0. The wide form gets one URL with non-ASCII text, and
 * both forms get a null URL, which must return 0.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/http_request.h"

using common::ParseUrl;
using common::ParseUrlW;

TEST(ParseUrl, Table) {
    struct Case {
        const char* url;
        int result;
        const char* host;
        uint16_t port;
        const char* path;
        const char* query;
        int secure;
        int ipv6;
    };
    // With no port in the URL, the scheme decides: 80 for http or no scheme, 443 for https, 554
    // for rtsp. A URL that ends after the host gives 0, yet host, port and both flags are still
    // filled in.
    const Case cases[] = {
        {"https://[fe80::1]:8443/cgi-bin/admin.cgi?x=1&y=2", 1, "fe80::1", 8443, "/cgi-bin/admin.cgi",
         "x=1&y=2", 1, 1},
        {"http://192.168.0.10/index.html", 1, "192.168.0.10", 80, "/index.html", "", 0, 0},
        {"rtsp://10.0.0.5/stream1", 1, "10.0.0.5", 554, "/stream1", "", 0, 0},
        {"HTTPS://Cam.Local/setup?", 1, "Cam.Local", 443, "/setup", "", 1, 0},
        {"http://10.0.0.1:8080/a/b?c=d", 1, "10.0.0.1", 8080, "/a/b", "c=d", 0, 0},
        {"http://[::1]/x", 1, "::1", 80, "/x", "", 0, 1},
        {"10.0.0.1/no-scheme", 1, "10.0.0.1", 80, "/no-scheme", "", 0, 0},
        {"ftp://10.0.0.1/file", 1, "ftp", 0, "//10.0.0.1/file", "", 0,
         0},  // an unknown scheme's colon is a port
        {"http://10.0.0.1", 0, "10.0.0.1", 80, "", "", 0, 0},
        {"https://[fe80::1]", 0, "fe80::1", 443, "", "", 1, 1},
        // Any later colon separates the port, even in the path or query.
        {"http://10.0.0.1/cgi?time=12:30", 0, "10.0.0.1/cgi?time=12", 30, "", "", 0, 0},
        {"http://10.0.0.1:81/cgi?time=12:30", 1, "10.0.0.1", 81, "/cgi", "time=12:30", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Junk in each output shows that an empty path or query is really written, not just left
        // alone.
        std::string host = "stale", path = "stale", query = "stale";
        uint16_t port = 1;
        int secure = -1, ipv6 = -1;
        EXPECT_EQ(ParseUrl(c.url, host, port, path, query, secure, ipv6), c.result);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(query, c.query);
        EXPECT_EQ(secure, c.secure);
        EXPECT_EQ(ipv6, c.ipv6);
    }
    std::string host, path, query;
    uint16_t port = 0;
    int secure = 0, ipv6 = 0;
    EXPECT_EQ(ParseUrl(nullptr, host, port, path, query, secure, ipv6), 0);
}

TEST(ParseUrl, WideFormConvertsBothWays) {
    std::wstring path, host, query;
    uint16_t port = 0;
    int secure = 0, ipv6 = 0;
    // Path comes before host here, unlike in ParseUrl. Both are wstring, so swapping them would
    // still compile.
    EXPECT_EQ(ParseUrlW(L"https://[fe80::1]:8443/\uCE74\uBA54\uB77C.html?name=\uC804\uBA74", path, host, port,
                        query, secure, ipv6),
              1);
    EXPECT_EQ(host, L"fe80::1");
    EXPECT_EQ(port, 8443);
    EXPECT_EQ(path, L"/\uCE74\uBA54\uB77C.html");
    EXPECT_EQ(query, L"name=\uC804\uBA74");
    EXPECT_EQ(secure, 1);
    EXPECT_EQ(ipv6, 1);
    EXPECT_EQ(ParseUrlW(nullptr, path, host, port, query, secure, ipv6), 0);
}
