// The picture's place in the window, and the viewer's address handling.

#include <gtest/gtest.h>

#include "viewer/dest_rect.h"
#include "viewer/stream_lists.h"
#include "viewer/url_split.h"

namespace geometry_test {

using viewer::DestRect;
using viewer::Rect;

TEST(DestRectTest, KeepsTheAspectRatioWithBlackBars) {
    struct Case {
        int pw, ph, ww, wh;
        Rect window, picture;
    };
    const Case cases[] = {
        // 16:9 in a square: full width, bars above and below.
        {1920, 1080, 400, 400, {0, 87, 400, 312}, {0, 234, 1920, 841}},
        // 4:3 in a wide window: full height, bars left and right.
        {640, 480, 800, 400, {133, 0, 666, 399}, {106, 0, 532, 478}},
        // the window's own size fills it
        {640, 480, 640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        // a taller picture in a wide window
        {480, 640, 300, 200, {75, 0, 225, 200}, {120, 0, 360, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " in " + std::to_string(c.ww) + "x" +
                     std::to_string(c.wh));
        DestRect out;
        ASSERT_TRUE(viewer::UpdateDestRect(c.pw, c.ph, c.ww, c.wh, out));
        EXPECT_EQ(out.window, c.window);
        EXPECT_EQ(out.picture, c.picture);
    }
}

TEST(DestRectTest, NothingChangesWithoutAreaAndAPictureSizeChangeRecomputes) {
    viewer::DestRectKeeper keeper;
    keeper.SetPictureSize(1920, 1080);
    keeper.SetWindowSize(400, 400);
    const DestRect first = keeper.Current();
    EXPECT_EQ(first.window, (Rect{0, 87, 400, 312}));
    keeper.SetWindowSize(0, 300);  // a zero width keeps the rectangle
    EXPECT_EQ(keeper.Current().window, first.window);
    keeper.SetWindowSize(300, 0);
    EXPECT_EQ(keeper.Current().window, first.window);
    keeper.SetPictureSize(0, 1080);  // no picture width: the rectangle stays
    EXPECT_EQ(keeper.Current().window, first.window);
    keeper.SetPictureSize(640, 480);  // the window is still 400 × 400
    EXPECT_EQ(keeper.Current().window, (Rect{0, 50, 400, 350}));
}

TEST(ViewerUrlTest, PathsAreEncodedAndTrimmed) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        const char* query;
        int secure, ipv6;
    };
    const Case cases[] = {
        {"http://cam.local/config.txt", "cam.local", 80, "/config.txt", "", 0, 0},
        {"https://10.0.0.5:8443/a b/c%d~/", "10.0.0.5", 8443, "/a%20b/c%25d%7e", "", 1, 0},
        {"rtsp://[fe80::1]:554/live/-._@\\:x?t=1", "fe80::1", 554, "/live/-._@\\:x", "t=1", 0, 1},
        {"http://host/", "host", 80, "/", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        viewer::UrlParts parts;
        viewer::SplitUrl(c.url, parts);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.query, c.query);
        EXPECT_EQ(parts.secure, c.secure);
        EXPECT_EQ(parts.ipv6, c.ipv6);
    }
}

TEST(ViewerUrlTest, StreamAddressesAreAimedAtTheDeviceHost) {
    struct Case {
        const char* uri;
        const char* deviceHost;
        const char* expected;
    };
    const Case cases[] = {
        {"rtsp://192.168.0.20:8554/prof0/HTTP?s=1", "10.1.1.1", "rtsp://10.1.1.1:8554/prof0/HTTP?s=1"},
        {"rtsp://192.168.0.20/media", "10.1.1.1", "rtsp://10.1.1.1:554/media"},
        {"https://192.168.0.20/mjpg", "cam", "https://cam:443/mjpg"},
        {"http://192.168.0.20:81/mjpg", "cam", "http://cam:81/mjpg"},
        // already the device's host: kept exactly as given
        {"rtsp://10.1.1.1:8554/a%2Fb/", "10.1.1.1", "rtsp://10.1.1.1:8554/a%2Fb/"},
        // an IPv6 device host is written in brackets
        {"rtsp://[fd00::20]:554/live", "fd00::1", "rtsp://[fd00::1]:554/live"},
        {"rtsp://192.168.0.20:554/live", "fd00::1", "rtsp://[fd00::1]:554/live"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(viewer::AimAtHost(c.uri, c.deviceHost), c.expected);
    }
}

}  // namespace geometry_test
