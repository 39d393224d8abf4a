// The region client: its URL rule, the region, mask and ROI readers, and its
// requests against the simulated device (credentials, bodies, refusals, a
// dropped connection, a proxy).

#include <climits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/protocol/vardex_vmd.h"
#include "tests/plugin_protocol/peers.h"

using protocol::CVardexVMD;
using namespace protocol_test;

namespace vardex_vmd_test {

// A row holds the URL, the expected result of SetUrl and the complete state expected afterwards.
// In a refused row that state is the starting one, which shows that nothing was changed halfway.
struct UrlCase {
    const wchar_t* url;
    // 1 when the URL is taken, 0 when it is refused.
    int result;
    const wchar_t* host;
    const wchar_t* path;
    int port;
    int https;
    const wchar_t* query;
    // The value of ch or strm in the query. A query with neither of them, such as x=1, leaves the
    // earlier number in place.
    int number;
};

// Every case starts from a client on "http://old:81/old.php?app=get&ch=7".
const UrlCase kUrlCases[] = {
    {L"HTTPS://cam:8443/video/masking.php?app=get&ch=1", 1, L"cam", L"/video/masking.php", 8443, 1,
     L"app=get&ch=1", 1},
    {L"http://[fe80::1]:8080/event/motion.php?app=get&ch=2", 1, L"fe80::1", L"/event/motion.php", 8080, 0,
     L"app=get&ch=2", 2},
    {L"https://[::1]/roi.php?app=get&strm=3", 1, L"::1", L"/roi.php", 443, 1, L"app=get&strm=3", 3},
    {L"hTTp://cam/p.php?strm=5&ch=4", 1, L"cam", L"/p.php", 80, 0, L"strm=5&ch=4", 4},
    // Without '?' the query and number stay.
    {L"http://cam/p.php", 1, L"cam", L"/p.php", 80, 0, L"app=get&ch=7", 7},
    // No path: host and path stay, the rest is taken.
    {L"http://cam?app=get&ch=9", 1, L"old", L"/old.php", 80, 0, L"app=get&ch=9", 9},
    {L"http:///p.php?x=1", 1, L"old", L"/old.php", 80, 0, L"x=1", 7},
    // A ':' after the authority is no port.
    {L"http://cam/p.php?next=http://x:99", 1, L"cam", L"/p.php", 80, 0, L"next=http://x:99", 7},
    {L"http://cam:/p.php", 1, L"cam", L"/p.php", 0, 0, L"app=get&ch=7", 7},
    {L"ftp://cam/p.php?ch=1", 0, L"old", L"/old.php", 81, 0, L"app=get&ch=7", 7},
    {L"http:/cam/p.php", 0, L"old", L"/old.php", 81, 0, L"app=get&ch=7", 7},
};

TEST(VardexVmd, UrlTable) {
    for (const UrlCase& c : kUrlCases) {
        SCOPED_TRACE(std::string(c.url, c.url + wcslen(c.url)));
        CVardexVMD vmd;
        // Each part of this URL differs from what a default would give, so a kept value can be
        // told from a filled-in one: port 81 means kept, while 80 or 443 means derived from the
        // scheme.
        ASSERT_EQ(vmd.SetUrl(L"http://old:81/old.php?app=get&ch=7"), 1);
        // The scheme is compared without regard to case. The port falls back to 80 or 443 when the
        // host has no colon, but a colon with nothing behind it gives 0, as the "cam:" row shows.
        EXPECT_EQ(vmd.SetUrl(c.url), c.result);
        // An IPv6 address is expected without its brackets, so that the colons inside it are not
        // mistaken for the start of a port.
        EXPECT_EQ(vmd.Host(), c.host);
        EXPECT_EQ(vmd.Path(), c.path);
        EXPECT_EQ(vmd.Port(), c.port);
        EXPECT_EQ(vmd.Https(), c.https);
        EXPECT_EQ(vmd.Query(), c.query);
        EXPECT_EQ(vmd.Number(), c.number);
    }
}

TEST(VardexVmd, MotionRegionReader) {
    CVardexVMD vmd;
    ASSERT_EQ(vmd.ReadMotionRegions(L"res=200&md_max_width=10&md_max_height=8&md_enable=1&md_down_fps=5&"
                                    L"md_rgn_count=3&md_rgn1_id=4&md_rgn1_name=Gate&md_rgn1_type=1&"
                                    L"md_rgn1_thre=20&md_rgn1_sen=30&md_rgn1_time=2&md_rgn1_rgntype=roi&"
                                    L"md_rgn1_left=1&md_rgn1_top=2&md_rgn1_right=5&md_rgn1_bottom=6&"
                                    L"md_rgn2_id=9&md_rgn2_rgntype=ROI&md_rgn3_right=x7"),
              1);
    EXPECT_EQ(vmd.Motion().maxWidth, 10);
    EXPECT_EQ(vmd.Motion().maxHeight, 8);
    EXPECT_EQ(vmd.Motion().enable, 1);
    EXPECT_EQ(vmd.Motion().downFps, 5);
    // The count alone decides the number of regions: the third one has a single key in the reply
    // and is still created. The rows count from 1, the vector from 0.
    ASSERT_EQ(vmd.Regions().size(), 3u);
    const protocol::RegionInfo& gate = vmd.Regions()[0];
    // The id is the device's own number and has nothing to do with the row, which is 1 here.
    EXPECT_EQ(gate.id, 4);
    EXPECT_EQ(gate.name, L"Gate");
    EXPECT_EQ(gate.type, 1);
    EXPECT_EQ(gate.threshold, 20);
    EXPECT_EQ(gate.sensitivity, 30);
    EXPECT_EQ(gate.time, 2);
    // The text "roi" gives 1. The comparison is case-sensitive, as the second region shows.
    EXPECT_EQ(gate.kind, 1);
    EXPECT_EQ(gate.left, 1);
    EXPECT_EQ(gate.top, 2);
    EXPECT_EQ(gate.right, 5);
    EXPECT_EQ(gate.bottom, 6);
    EXPECT_EQ(vmd.Regions()[1].id, 9);
    EXPECT_EQ(vmd.Regions()[1].name, L"");  // no name key
    EXPECT_EQ(vmd.Regions()[1].kind, 2);    // "ROI" is not "roi"
    EXPECT_EQ(vmd.Regions()[2].right, 0);   // no number in the text

    // A refused reply leaves regions and settings; a count of 0 empties the regions.
    EXPECT_EQ(vmd.ReadMotionRegions(L"res=500&md_rgn_count=0&md_max_width=44"), 0);
    EXPECT_EQ(vmd.Regions().size(), 3u);
    // The refused reply carried a width of 44. That 10 is still there shows that "res" is judged
    // before any field is stored.
    EXPECT_EQ(vmd.Motion().maxWidth, 10);
    EXPECT_EQ(vmd.ReadMotionRegions(L"md_rgn_count=0"), 1);  // no "res": taken
    EXPECT_TRUE(vmd.Regions().empty());
}

// A mask list is taken only whole: its count there, digits alone, and every row it counts (a row
// with one of its keys); past the cap the first kMaxRegions rows are read.
TEST(VardexVmd, MaskReaderTakesWholeListsAndCapsTheCount) {
    struct Case {
        const wchar_t* count;  // nullptr: no count key
        // May differ from the count on purpose; that is how a list with missing rows is made.
        int rows;              // rows 1..rows in the reply
        // For a reply that is taken, this is also the number of regions expected afterwards.
        int read;              // -1: refused
    };
    // "3" with two rows is refused because row 3 is absent. 257 complete rows are taken but cut to
    // 256. The eleven-digit count is refused and not cut down to the cap, and a sign, a trailing
    // letter or an empty text is not digits alone.
    const Case cases[] = {{L"2", 2, 2},  {L"0", 0, 0},   {L"256", 256, 256},      {L"257", 257, 256},
                          {L"3", 2, -1}, {L"2", 0, -1},  {L"99999999999", 1, -1}, {L"-3", 0, -1},
                          {L"", 0, -1},  {L"2x", 2, -1}, {nullptr, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.count ? std::string(c.count, c.count + wcslen(c.count)) : "none") << " with "
                     << c.rows << " rows");
        CVardexVMD vmd;
        // Gives the client a known region first, so that a refused reply can be seen to leave it
        // alone. This reply names no width, which is what the 0 further down relies on.
        ASSERT_EQ(vmd.ReadMasks(L"res=200&masking_count=1&masking1_id=99"), 1);
        // The settings are there in the refused replies as well, so storing them before the list
        // has been judged would show.
        std::wstring reply = L"res=200&masking_enable=1&masking_max_width=704&masking_max_height=480";
        if (c.count) reply += std::wstring(L"&masking_count=") + c.count;
        // Rows start at 1 and their ids at 7, so an id cannot be confused with a row number or an
        // index.
        for (int n = 1; n <= c.rows; ++n) {
            const std::wstring row = L"&masking" + std::to_wstring(n);
            // Row 1 lacks its name: a key missing from a row is still a whole read.
            reply += row + L"_id=" + std::to_wstring(n + 6) + (n == 1 ? L"" : row + L"_name=Door") + row +
                     L"_left=10" + row + L"_right=30" + row + L"_bottom=40";
        }
        ASSERT_EQ(vmd.ReadMasks(reply.c_str()), c.read >= 0 ? 1 : 0);
        if (c.read < 0) {
            // Refused: the regions and settings of the last whole read stay.
            ASSERT_EQ(vmd.Regions().size(), 1u);
            EXPECT_EQ(vmd.Regions()[0].id, 99);
            // Still 0 from the first read; 704 would mean that the settings of a refused list had
            // been stored.
            EXPECT_EQ(vmd.Masks().maxWidth, 0);
            continue;
        }
        ASSERT_EQ(vmd.Regions().size(), static_cast<size_t>(c.read));
        EXPECT_EQ(vmd.Masks().enable, 1);
        EXPECT_EQ(vmd.Masks().maxWidth, 704);
        EXPECT_EQ(vmd.Masks().maxHeight, 480);
        // An empty list is a success, but it has no first or last region to look at.
        if (c.read == 0) continue;
        const protocol::RegionInfo& first = vmd.Regions()[0];
        EXPECT_EQ(first.id, 7);
        EXPECT_EQ(first.name, L"");
        // Mask regions get a kind of their own, apart from the 1 and 2 of the motion reader.
        EXPECT_EQ(first.kind, 3);
        EXPECT_EQ(first.type, 0);
        EXPECT_EQ(first.right, 30);
        EXPECT_EQ(first.bottom, 40);
        // With 257 rows the last id has to be 262 and not 263, so the rows dropped are those at
        // the end.
        EXPECT_EQ(vmd.Regions().back().id, c.read + 6);
    }
    // This conversion is lenient where the count is strict: it skips the leading blank, takes the
    // sign and digits and stops at the first other character. A value too large for an int becomes
    // INT_MAX.
    EXPECT_EQ(CVardexVMD::ToInt(L" -12x"), -12);
    EXPECT_EQ(CVardexVMD::ToInt(L"99999999999"), INT_MAX);
}

TEST(VardexVmd, RoiReaderAddressesTheStream) {
    CVardexVMD vmd;
    ASSERT_EQ(vmd.ReadRoi(L"res=200&strm=2&roi_zoom=3&roi_x=10&roi_y=20&roi_width=100&roi_height=50"), 1);
    EXPECT_EQ(vmd.Roi().stream, 2);
    // The stream in the reply also becomes the client's number, so later requests are addressed to
    // it.
    EXPECT_EQ(vmd.Number(), 2);
    EXPECT_EQ(vmd.Roi().zoom, 3);
    EXPECT_EQ(vmd.Roi().left, 10);
    EXPECT_EQ(vmd.Roi().top, 20);
    // The reply has a position and a size, while the client keeps edges: 10 + 100 = 110 and 20 +
    // 50 = 70.
    EXPECT_EQ(vmd.Roi().right, 110);
    EXPECT_EQ(vmd.Roi().bottom, 70);
}

class VardexVmdDevice : public ::testing::Test {
protected:
    // Has to be called before Bodies or any request, since there is no device until then. The
    // device comes first because its port is needed for the client's URL.
    CgiDevice& Start(const std::string& pages) {
        device_ = std::make_unique<CgiDevice>(
            dir_, CgiDevice::Options{.user = "admin", .password = "1234", .pages = pages});
        vmd_.SetCredentials(L"admin", L"1234");
        vmd_.SetUrl(L"http://127.0.0.1:" + std::to_wstring(device_->Port()) +
                    L"/video/masking.php?app=get&ch=1");
        return *device_;
    }
    std::vector<std::string> Bodies() const { return device_->Bodies(); }

    // Declared before the device that works in it, so it is destroyed after the device has gone.
    TempDir dir_;
    std::unique_ptr<CgiDevice> device_;
    CVardexVMD vmd_;
};

// The values answer a plain get and are what create and delete work on. The replies override that
// for matching bodies: deleting region 3 gets a refusal inside an HTTP 200, and a modify gets its
// connection closed.
constexpr char kMaskPage[] =
    R"({"/video/masking.php": {"values": {"masking_enable": "1", "masking_max_width": "704",
    "masking_max_height": "480", "masking_count": "1", "masking1_id": "3", "masking1_name": "Desk",
    "masking1_left": "8", "masking1_top": "8", "masking1_right": "80", "masking1_bottom": "60"},
    "replies": [{"match": "app=set&ch=1&method=delete&masking_id=3", "body": "res=500"},
                {"match": "app=set&ch=1&method=modify", "close": true}]}})";

TEST_F(VardexVmdDevice, LoadsCreatesAndRefusesAsTheDeviceAnswers) {
    // A fatal check inside the helper would only leave the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(Start(kMaskPage));
    ASSERT_EQ(vmd_.LoadMasks(), 1);
    ASSERT_EQ(vmd_.Regions().size(), 1u);
    EXPECT_EQ(vmd_.Regions()[0].name, L"Desk");
    EXPECT_EQ(vmd_.RequestKind(), protocol::kVmdMasks);

    const char* reply = nullptr;
    // The caller gives only the part after the address. The client puts "app=set&ch=1&" in front,
    // with the number taken from its URL.
    ASSERT_EQ(vmd_.SendSet(L"method=create&masking_name=New&masking_left=1&masking_top=2&masking_right=30&"
                           L"masking_bottom=40",
                           &reply),
              1);
    EXPECT_STREQ(reply,
                 "res=200&masking_id=4&masking_name=New&masking_left=1&masking_top=2&masking_right=30&"
                 "masking_bottom=40");

    // HTTP 200 with "res" 500, a dropped connection, an id the device lacks: refused, reply untouched.
    const char* untouched = "kept";
    // A marker address: the comparison below is between pointers, so it fails if a refused call
    // stores anything at all, even an equal text.
    reply = untouched;
    EXPECT_EQ(vmd_.SendSet(L"method=delete&masking_id=3", &reply), 0);
    EXPECT_EQ(vmd_.SendSet(L"method=modify&masking_id=3&masking_name=Desk", &reply), 0);
    EXPECT_EQ(vmd_.SendSet(L"method=delete&masking_id=99", &reply), 0);
    EXPECT_EQ(reply, untouched);
    // The second argument switches the request on. With 0, or with no text at all, the call fails
    // before anything is sent, as the list of bodies at the end proves.
    EXPECT_EQ(vmd_.SendSetChecked(L"method=delete&masking_id=4", 0, &reply), 0);
    EXPECT_EQ(vmd_.SendSetChecked(nullptr, 1, &reply), 0);
    EXPECT_EQ(vmd_.SendSetChecked(L"method=delete&masking_id=4", 1, &reply), 1);
    EXPECT_STREQ(reply, "res=200");

    ASSERT_EQ(vmd_.LoadMasks(), 1);
    ASSERT_EQ(vmd_.Regions().size(), 1u);  // 4 came and went, 3 stayed
    EXPECT_EQ(vmd_.Regions()[0].id, 3);
    // The full list in order. The closed connection appears once, so the modify was not sent
    // again, and region 4 is deleted once although three checked calls were made.
    EXPECT_THAT(Bodies(), ::testing::ElementsAre(
                              "app=get&ch=1",
                              "app=set&ch=1&method=create&masking_name=New&masking_left=1&masking_top=2&"
                              "masking_right=30&masking_bottom=40",
                              "app=set&ch=1&method=delete&masking_id=3",
                              "app=set&ch=1&method=modify&masking_id=3&masking_name=Desk",
                              "app=set&ch=1&method=delete&masking_id=99",
                              "app=set&ch=1&method=delete&masking_id=4", "app=get&ch=1"));
}

// The page hands out its five replies to app=get one after the other, so each load below meets the
// next one and the order of the calls must stay as it is.
TEST_F(VardexVmdDevice, AFailedLoadKeepsTheRegionsAndAnRoiLoadAddressesTheStream) {
    ASSERT_NO_FATAL_FAILURE(
        Start(R"({"/video/masking.php": {"replies": [{"match": "app=get", "status": 404, "body": "res=200"},
                         {"match": "app=get", "body": "res=401&masking_count=0"},
                         {"match": "app=get", "body": "res=200&masking_count=0", "cut": 12},
                         {"match": "app=get", "body": "res=200&masking_count=0", "chunked": 5, "no_end": true},
                         {"match": "app=get", "body": "res=200&strm=2&roi_x=4"}]}})"));
    // Fills the region list from a text without any request, so the device's replies are not used
    // up.
    ASSERT_EQ(vmd_.ReadMasks(L"masking_count=1&masking1_id=5"), 1);
    EXPECT_EQ(vmd_.LoadMasks(), 0);  // HTTP 404
    EXPECT_EQ(vmd_.LoadMasks(), 0);  // res 401
    EXPECT_EQ(vmd_.LoadMasks(), 0);  // "res=200&mask", then the close
    // The text itself arrived complete and would be a valid empty list. Taking it would wipe the
    // regions, so the absent end of the chunked body has to count as a failure.
    EXPECT_EQ(vmd_.LoadMasks(), 0);  // chunks without the end chunk
    ASSERT_EQ(vmd_.Regions().size(), 1u);
    EXPECT_EQ(vmd_.Regions()[0].id, 5);
    ASSERT_EQ(vmd_.LoadRoi(), 1);
    EXPECT_EQ(vmd_.Roi().left, 4);
    const char* reply = nullptr;
    EXPECT_EQ(vmd_.SendSet(L"roi_zoom=1", &reply), 1);
    // After LoadRoi the address is strm=2, taken from the reply, and no longer the ch=1 of the
    // URL.
    EXPECT_EQ(Bodies().back(), "app=set&strm=2&roi_zoom=1");

    // Without a host nothing is sent.
    CVardexVMD empty;
    EXPECT_EQ(empty.LoadMasks(), 0);
    EXPECT_EQ(empty.SendSet(L"method=delete&masking_id=1", &reply), 0);
    // Four failed loads, the ROI load and the set make six; the client without a host has added
    // none.
    EXPECT_EQ(Bodies().size(), 6u);
}

TEST_F(VardexVmdDevice, WrongCredentialsFailAndAProxyCarriesTheRequests) {
    ASSERT_NO_FATAL_FAILURE(Start(kMaskPage));
    // Set up after the device because it is given the device's port.
    Tinyproxy proxy(dir_, {device_->Port()});
    vmd_.SetProxy(L"127.0.0.1", proxy.Port(), L"", L"");
    ASSERT_EQ(vmd_.LoadMasks(), 1);
    // The URL is plain http, yet the request goes through a CONNECT tunnel.
    EXPECT_THAT(proxy.Log(), ::testing::HasSubstr("CONNECT"));
    // An empty host switches the proxy off, so the failure that follows comes from the wrong
    // password and not from the way there.
    vmd_.SetProxy(L"", 0, L"", L"");
    vmd_.SetCredentials(L"admin", L"wrong");
    EXPECT_EQ(vmd_.LoadMasks(), 0);
    // The region from the load through the proxy is still there after the refused one.
    EXPECT_EQ(vmd_.Regions().size(), 1u);
}

}  // namespace vardex_vmd_test
