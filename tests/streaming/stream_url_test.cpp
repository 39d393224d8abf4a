/*
 * Runs ParseStreamUrl over a table of addresses and compares the host, port, path, query and IPv6
 * flag it splits out. The port argument works both ways: it brings in the caller's port and
 * returns the one to use.
 */
#include "streaming/kestrow/stream_url.h"

#include <gtest/gtest.h>

namespace stream_url_test {

TEST(KestrowStreamUrl, SplitsHostPortPathAndQuery) {
    struct Case {
        const char* url;
        int portIn;
        int ok;
        const char* host;
        int port;
        const char* path;
        const char* query;
        bool ipv6;
    };
    const Case cases[] = {
        {"rtsp://10.0.0.5/stream1", 0, 1, "10.0.0.5", 554, "/stream1", "", false},
        {"RTSP://10.0.0.5:8554/a/b?x=1", 0, 1, "10.0.0.5", 8554, "/a/b", "x=1", false},
        {"rtsp://[fe80::1]:554/s", 0, 1, "fe80::1", 554, "/s", "", true},
        {"rtsp://[::1]/live", 0, 1, "::1", 554, "/live", "", true},
        {"http://cam.local/video.cgi", 0, 1, "cam.local", 80, "/video.cgi", "", false},
        {"http://cam.local:8080", 0, 1, "cam.local", 8080, "", "", false},
        {"rtsps://10.0.0.7/s", 322, 1, "10.0.0.7", 322, "/s", "", false},
        {"10.0.0.8/stream", 7000, 1, "10.0.0.8", 7000, "/stream", "", false},
        {"10.0.0.8:9000", 7000, 1, "10.0.0.8", 9000, "", "", false},
        // A ":" after the host part is not a port separator.
        {"rtsp://10.0.0.5/rec?start=12:30", 0, 1, "10.0.0.5", 554, "/rec", "start=12:30", false},
        {"rtsp://10.0.0.5?a=1", 0, 1, "10.0.0.5", 554, "", "a=1", false},
        {"rtsp:///nohost", 0, 0, "", 554, "/nohost", "", false},
        {"rtsp://[::1/broken", 0, 0, "", 554, "", "", false},
    };
    for (const auto& c : cases) {
        Live5::StreamUrlParts parts;
        int port = c.portIn;
        EXPECT_EQ(Live5::ParseStreamUrl(c.url, port, parts), c.ok) << c.url;
        // Rows that must fail are checked for their result only; their other columns are not
        // compared.
        if (!c.ok) continue;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.query, c.query) << c.url;
        EXPECT_EQ(parts.ipv6, c.ipv6) << c.url;
    }
    Live5::StreamUrlParts parts;
    int port = 0;
    // A null address is refused with 0, like a malformed one.
    EXPECT_EQ(Live5::ParseStreamUrl(nullptr, port, parts), 0);
}

}  // namespace stream_url_test
