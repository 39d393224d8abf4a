// The direct queries of one known device: the maker's three generations and
// the ACTi, Axis and Sony pages, served by a simulated device in a device
// namespace (through tinyproxy when the query names a proxy).

#include <cstring>
#include <cwchar>
#include <map>

#include "discovery/vardex_device.h"
#include "tests/discovery/vendor_lab.h"
#include "tests/support/deadlines.h"

namespace device_query_test {

using namespace std::chrono_literals;
using scoutline::CVardexDevice;
using scoutline::DeviceQuery;
using testsupport::NetnsLab;

// Queries simulated devices from a separate client network namespace and checks the returned code,
// the filled record and the requests that the device logged. Pages turns a map of replies into
// JSON, Device starts a server for it under a new name, and Requests reads the log of the latest
// one. Query goes through the exported functions with a handle kept until TearDown, while Ask
// builds a searcher of its own for each call, with or without a model list. Result records come
// from Fresh, which hands out one shared record.
const char kDevice[] = "10.31.1.1";

// Credentials with characters that must not reach a URL or a form unescaped.
const char kUser[] = "ad min";
// The ampersand, equals sign and percent sign have a meaning in a query or form, so they must
// arrive as p%26ss%3Dw%25.
const char kPassword[] = "p&ss=w%";
// The simulated device compares and logs Basic credentials in decoded form, so they are written
// here without escapes.
const char kAuth[] = "ad min:p&ss=w%";

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Only the backslash is added here; the quote or backslash itself follows in the last
        // branch below. Line ends become two-character escapes, and other characters pass
        // unchanged, so a page must not contain other control characters.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// "METHOD target" -> body, every page asking for the test's credentials unless noted.
std::string Pages(const std::map<std::string, std::string>& pages, const char* auth = kAuth,
                  const std::map<std::string, int>& statuses = {}) {
    std::string json = "{";
    for (const auto& [key, body] : pages) {
        // More than the opening brace means that an entry is already there and needs a comma
        // before the next.
        if (json.size() > 1) json += ",";
        json += Json(key) + ": {\"body\": " + Json(body);
        // Pages under /admin/ never ask for authorization, as the first generation sends its
        // credentials inside the form. A null auth turns the demand off for the other pages too.
        if (auth && key.rfind("POST /admin/", 0) != 0 && key.rfind("GET /admin/", 0) != 0)
            json += ", \"auth\": " + Json(auth);
        // A status is written only for the pages listed in statuses; the others keep the server's
        // default.
        auto status = statuses.find(key);
        if (status != statuses.end()) json += ", \"status\": " + std::to_string(status->second);
        json += "}";
    }
    return json + "}";
}

// Each byte becomes one wide character, which is right for ASCII text only, such as the test's
// credentials.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// A camera names its type by id: VX-E points to W and so to Wistra. The tests expect the form
// query for that type, the network.php query for Ostrel and Pardeen, and 107 for Quorrin and
// Other.
const char kModelList[] = R"(<?xml version="1.0"?><ModelList><Class><ModelTypeList>
  <Type id="W"><Name>Wistra</Name></Type><Type id="O"><Name>Ostrel</Name></Type>
  <Type id="P"><Name>Pardeen</Name></Type><Type id="Q"><Name>Quorrin</Name></Type>
  <Type id="X"><Name>Other</Name></Type>
</ModelTypeList></Class><Cameras>
  <Camera id="1"><ModelType>W</ModelType><Model name="VX-E"/></Camera>
  <Camera id="2"><ModelType>O</ModelType><Model name="VX-H"/></Camera>
  <Camera id="3"><ModelType>P</ModelType><Model name="VX-S"/></Camera>
  <Camera id="4"><ModelType>Q</ModelType><Model name="NVR-1"/></Camera>
  <Camera id="5"><ModelType>X</ModelType><Model name="VX-X"/></Camera>
</Cameras></ModelList>)";

class DeviceQueryTest : public vendorlab::VendorLab {
protected:
    void SetUp() override {
        VendorLab::SetUp();
        // A skip in the base class only leaves the base class's SetUp, so it is asked for here;
        // otherwise the adapter would be set up for a test that is not going to run.
        if (IsSkipped()) return;
        OneAdapter();
    }

    // A fresh simulated device with these pages; its port.
    uint16_t Device(const std::string& pagesJson) {
        // A new name for each device keeps the logs apart, so a request count covers only the
        // latest one.
        name_ = "pages" + std::to_string(++count_);
        return StartPages(Lab().DeviceNs(), "0.0.0.0", pagesJson, name_);
    }
    std::string Requests() { return RequestsTo(name_); }

    // The searchers that the exports create read this model list (the shared data folder comes first).
    void UseModelList() {
        std::string shared = Dir().File("xdg/BVSorvanta/Shared");
        // The folder must exist before the file is written into it. Tests call this before they
        // create the handle, so the list and the variable are in place whichever later step reads
        // them.
        ASSERT_EQ(testsupport::RunProgram({"mkdir", "-p", shared}), 0);
        testsupport::WriteFile(shared + "/ModelList.xml", kModelList);
        setenv("XDG_DATA_HOME", Dir().File("xdg").c_str(), 1);
    }

    // The query through the wide export, from the client namespace.
    int Query(int kind, uint16_t port, DeviceQueryResult& result, const wchar_t* host = L"10.31.1.1",
              int flags = 0, const wchar_t* proxy = nullptr, int proxyPort = 0) {
        // On Linux the network namespace belongs to the thread, so the scope has to stay open
        // until the query has returned. The check below guards against queries leaving through the
        // machine's real network.
        NetnsLab::ClientScope scope(Lab());
        EXPECT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
        // The handle is created by the first query of a test and reused by the later ones.
        if (!handle_) handle_ = Scoutline_Initialize();
        // The temporary wide strings live until the end of this full expression, so their pointers
        // are valid during the call but not after it.
        return Scoutline_GetDeviceInfoProxyW(handle_, kind, host, port, Wide(kUser).c_str(),
                                             Wide(kPassword).c_str(), 0, flags, &result, proxy, proxyPort,
                                             L"", L"");
    }

    void TearDown() override {
        // The handle goes before the lab that its queries ran in. It is null in tests that use
        // only Ask.
        if (handle_) Scoutline_Destroy(handle_);
        VendorLab::TearDown();
    }

    CScoutline* handle_ = nullptr;
    std::string name_;
    int count_ = 0;
};

DeviceQueryResult* Fresh() {
    // Every call clears and returns the same record. A reference from an earlier call therefore
    // sees the new contents, and a test must finish its checks on one result before it asks for
    // the next.
    static DeviceQueryResult result;
    std::memset(&result, 0, sizeof result);
    return &result;
}

// ---- ACTi ----

const std::string kActiSystem = "GET /cgi-bin/system?USER=ad%20min&PWD=p%26ss%3Dw%25&SYSTEM_INFO";
// The model is expected to be the Production ID up to its first hyphen, so A1D-310-Y gives A1D.
// The last MAC digit is in lower case to show what happens to case.
const std::string kActiInfo =
    "Firmware Version = A1D-310-V5.12\nMAC Address = 00:0F:7C:01:02:0a\nProduction ID = A1D-310-Y\n";
const std::string kActiUpdate = "#ports\nPORT_HTTP='8080'\nV2_PORT_RTSP='7070'\nWAN_IP='10.31.1.1'\n";

TEST_F(DeviceQueryTest, ActiSystemInfoAndUpdateConf) {
    uint16_t port = Device(Pages({{kActiSystem, kActiInfo}, {"GET /update.conf", kActiUpdate}}));
    DeviceQueryResult& r = *Fresh();
    ASSERT_EQ(Query(3, port, r), 0) << Requests();
    EXPECT_STREQ(r.address, L"10.31.1.1");
    EXPECT_STREQ(r.model, L"A1D");
    // The colons are dropped but the case is kept, unlike in the Sony query below.
    EXPECT_STREQ(r.macText, L"000F7C01020a");
    // Six address bytes are followed by two that stay zero.
    const uint8_t mac[8] = {0x00, 0x0F, 0x7C, 0x01, 0x02, 0x0A, 0, 0};
    EXPECT_EQ(std::memcmp(r.macBytes, mac, 8), 0);
    EXPECT_EQ(r.httpPort, 8080);
    EXPECT_EQ(r.rtspPort, 7070);
    // Neither 443 nor the 7000 below occurs in a page, so both are values that the query fills in
    // by itself.
    EXPECT_EQ(r.httpsPort, 443);
    EXPECT_EQ(r.fourthPort, 7000);
    EXPECT_EQ(r.https, 0);
    EXPECT_STREQ(r.user, L"ad min");
    EXPECT_STREQ(r.password, L"p&ss=w%");
    // The credentials went into the URL encoded, and as Basic authorization.
    std::string requests = Requests();
    EXPECT_NE(requests.find("\"target\": \"/cgi-bin/system?USER=ad%20min&PWD=p%26ss%3Dw%25&SYSTEM_INFO\""),
              std::string::npos)
        << requests;
    EXPECT_NE(requests.find("\"target\": \"/update.conf\", \"authorization\": \"ad min:p&ss=w%\""),
              std::string::npos)
        << requests;
}

TEST_F(DeviceQueryTest, ActiFailures) {
    struct Case {
        const char* what;
        std::string info;
        std::string update;
        int expected;
        size_t requests;
    };
    // The request count shows where the query stops: with 1, update.conf was never fetched. An
    // ERROR reply gives 103, a missing value 102, and a WAN_IP other than the queried host 104.
    const std::vector<Case> cases = {
        {"ERROR in the first reply", "ERROR: bad account\n", kActiUpdate, 103, 1},
        {"no Production ID", "Firmware Version = 1\nMAC Address = 00\n", kActiUpdate, 102, 1},
        {"no WAN_IP", kActiInfo, "PORT_HTTP='80'\nV2_PORT_RTSP='554'\n", 102, 2},
        {"another address", kActiInfo, "PORT_HTTP='80'\nV2_PORT_RTSP='554'\nWAN_IP='10.31.1.9'\n", 104, 2},
        {"empty update.conf", kActiInfo, "", 102, 2},
    };
    for (const Case& c : cases) {
        uint16_t port = Device(Pages({{kActiSystem, c.info}, {"GET /update.conf", c.update}}));
        DeviceQueryResult& r = *Fresh();
        EXPECT_EQ(Query(3, port, r), c.expected) << c.what;
        std::string requests = Requests();
        // The log has one line per request, so counting line ends counts requests.
        EXPECT_EQ(static_cast<size_t>(std::count(requests.begin(), requests.end(), '\n')), c.requests)
            << c.what;
        // Only the address mismatch leaves the reply's port 554 behind, so the ports are stored
        // before the address is compared. Without WAN_IP the default 7070 stays, although that
        // reply names 554 too.
        EXPECT_EQ(r.rtspPort, c.expected == 104 ? 554 : 7070) << c.what;
    }
    // Wrong credentials: the device answers 401.
    uint16_t port = Device(Pages({{kActiSystem, kActiInfo}}, "other:secret"));
    // The page demands another account, and the refusal gives the same 103 as the ERROR text.
    EXPECT_EQ(Query(3, port, *Fresh()), 103);
}

// ---- Axis ----

std::string AxisParams(const std::string& firmware = "4.40", const std::string& extra = "") {
    return "root.Brand.Brand=AXIS\nroot.Brand.ProdFullName=AXIS 211 Network Camera\nroot.Brand.ProdNbr=211\n"
           "root.System.BoaPort=8080\nroot.Properties.API.HTTP.Version=2\n"
           "root.Properties.Firmware.Version=" +
           firmware +
           "\nroot.Properties.Image.Format=jpeg,mjpeg,mpeg4\nroot.Network.RTSP.Port=5540\n"
           "root.Brand.ProdShortName=AXIS 211\nroot.Network.eth0.MACAddress=00:40:8C:12:34:56\n"
           "root.Network.eth0.IPAddress=10.31.1.1\n" +
           extra;
}
const std::string kAxisPath = "GET /axis-cgi/admin/param.cgi?action=list";

TEST_F(DeviceQueryTest, AxisParameterList) {
    struct Case {
        const char* what;
        std::string params;
        int expected;
        int https;
        uint16_t httpsPort;
    };
    // The firmware case shows that 5.01 is refused with 107. The last case overwrites the ten
    // characters "root.Brand", so the key becomes root.X.ProdShortName and is no longer found.
    // Where the reply gives no HTTPS port, 443 is expected.
    const std::vector<Case> cases = {
        {"plain", AxisParams(), 0, 0, 443},
        {"HTTPS enabled", AxisParams("4.40", "root.HTTPS.Enabled=yes\nroot.HTTPS.Port=4443\n"), 0, 1, 4443},
        {"HTTPS off", AxisParams("4.40", "root.HTTPS.Enabled=no\n"), 0, 0, 443},
        {"firmware without 4.", AxisParams("5.01"), 107, 0, 443},
        {"no ProdShortName",
         AxisParams().replace(AxisParams().find("root.Brand.ProdShortName"), 10, "root.X"), 102, 0, 443},
    };
    for (const Case& c : cases) {
        uint16_t port = Device(Pages({{kAxisPath, c.params}}));
        DeviceQueryResult& r = *Fresh();
        ASSERT_EQ(Query(2, port, r), c.expected) << c.what;
        EXPECT_EQ(r.https, c.https) << c.what;
        EXPECT_EQ(r.httpsPort, c.httpsPort) << c.what;
        // A failed query is checked only for its code and the two HTTPS values; the rest of the
        // record is filled just in the successful cases.
        if (c.expected != 0) continue;
        EXPECT_STREQ(r.streamPath, L"/mpeg4/media.amp");
        EXPECT_STREQ(r.model, L"AXIS 211");
        EXPECT_STREQ(r.macText, L"00408C123456");
        EXPECT_EQ(r.macBytes[5], 0x56);
        EXPECT_EQ(r.rtspPort, 5540);
        EXPECT_EQ(r.httpPort, 8080);
        EXPECT_EQ(r.fourthPort, 7000);
    }
    uint16_t port = Device(Pages({{kAxisPath, AxisParams()}}, "root:other"));
    DeviceQueryResult& r = *Fresh();
    EXPECT_EQ(Query(2, port, r), 103);
    EXPECT_EQ(r.rtspPort, 554);  // the default ports are written first
}

// ---- Sony ----

std::string SonyPage(const std::string& codec, const std::string& ip = "10.31.1.1") {
    return "var SoftVersion=\"1.20\";\nvar ModelName=\"SNC-RZ30\";\nvar MacAddress=\"08:00:46:ab:cd:ef\";\n"
           "var ImageCodec=\"" +
           codec +
           "\";\nvar HttpPort=\"8000\";\nvar UcVideoPort=\"50010\";\nvar UcAudioPort=\"50012\";\n"
           "var Ip=\"" +
           ip + "\";\n";
}
const std::string kSonyPath = "GET /command/inquiry.cgi?inqjs=system&inqjs=camera&inqjs=network";

TEST_F(DeviceQueryTest, SonyInquiry) {
    uint16_t port = Device(Pages({{kSonyPath, SonyPage("mpeg4,jpeg")}}));
    DeviceQueryResult& r = *Fresh();
    ASSERT_EQ(Query(4, port, r), 0) << Requests();
    EXPECT_STREQ(r.model, L"SNC-RZ30");
    // The page gives ab:cd:ef in lower case, and this query turns it into upper case.
    EXPECT_STREQ(r.macText, L"080046ABCDEF");
    EXPECT_EQ(r.httpPort, 8000);
    // The page names no RTSP port; the HTTP port 8000 is expected here as well.
    EXPECT_EQ(r.rtspPort, 8000);
    EXPECT_EQ(r.unicastVideoPort, 50010);
    EXPECT_EQ(r.unicastAudioPort, 50012);
    EXPECT_STREQ(r.address, L"10.31.1.1");

    port = Device(Pages({{kSonyPath, SonyPage("jpeg")}}));
    DeviceQueryResult& j = *Fresh();
    // A codec list without mpeg4 is refused as unsupported.
    EXPECT_EQ(Query(4, port, j), 107);
    EXPECT_STREQ(j.macText, L"080046ABCDEF");  // stored before the codec is looked at
    // The page says 50010, so this default shows that the query ended before it took over the
    // video port.
    EXPECT_EQ(j.unicastVideoPort, 50000);

    port = Device(Pages({{kSonyPath, SonyPage("mpeg4", "10.31.1.8")}}));
    EXPECT_EQ(Query(4, port, *Fresh()), 104);
}

TEST_F(DeviceQueryTest, EncoderHasNoDirectQuery) {
    // No device is started. The answer 108 instead of 102 shows that it does not depend on a
    // reachable device.
    EXPECT_EQ(Query(5, 80, *Fresh()), 108);
}

TEST_F(DeviceQueryTest, HostNameResolvingToTheReportedAddress) {
    // The device answers on the client namespace's own loopback, reporting 127.0.0.1.
    uint16_t port =
        StartPages(Lab().ClientNs(), "::", Pages({{kSonyPath, SonyPage("mpeg4", "127.0.0.1")}}), "local");
    // The device listens on the IPv6 wildcard address, so localhost may resolve to either address
    // family.
    DeviceQueryResult& r = *Fresh();
    ASSERT_EQ(Query(4, port, r, L"localhost"), 0) << RequestsTo("local");
    // The record keeps the host as it was asked for, not the address it resolves to.
    EXPECT_STREQ(r.address, L"localhost");
}

TEST_F(DeviceQueryTest, VendorAndMakersQueriesThroughAProxy) {
    // The device listens on the device namespace's loopback: only the proxy there reaches it.
    uint16_t device = StartPages(
        Lab().DeviceNs(), "127.0.0.1",
        Pages({{kAxisPath, AxisParams("4.40").replace(AxisParams().find("10.31.1.1"), 9, "127.0.0.1")},
               {"GET /config.txt", "model=VX-E\n"},
               {"POST /admin/network.html", "res=s&net_ip=127.0.0.1"},
               {"GET /admin/loadmac.cgi", "mac=\"00:1c:63:00:00:01\""}}),
        "behind");
    // The maker's query needs the list to learn that VX-E belongs to the first generation.
    UseModelList();
    uint16_t proxyPort = testsupport::FreeTcpPort();
    // The proxy listens on the device's outer address, admits the client's subnet and may open
    // tunnels only to the device's port.
    testsupport::WriteFile(Dir().File("tinyproxy.conf"),
                           "Port " + std::to_string(proxyPort) + "\nListen 10.31.1.1\nTimeout " +
                               std::to_string(testsupport::kWorkEnds.count()) +
                               "\nMaxClients 10\nAllow 10.31.1.0/24\nConnectPort " + std::to_string(device) +
                               "\nLogLevel Info\n");
    // The -d option keeps tinyproxy in the foreground, so the process started here is the proxy
    // itself and its output can be shown on failure.
    auto& proxy = Start(
        {"ip", "netns", "exec", Lab().DeviceNs(), "tinyproxy", "-d", "-c", Dir().File("tinyproxy.conf")});
    {
        // The wait runs in the client namespace because the queries will reach the proxy from
        // there. The scope is closed again before Query opens its own.
        NetnsLab::ClientScope scope(Lab());
        ASSERT_TRUE(testsupport::WaitForTcpPort(proxyPort, testsupport::kPeerStarts, kDevice)) << proxy.Log();
    }
    DeviceQueryResult& direct = *Fresh();
    EXPECT_EQ(Query(2, device, direct, L"127.0.0.1"), 102);  // not reachable without the proxy
    DeviceQueryResult& axis = *Fresh();
    EXPECT_EQ(Query(2, device, axis, L"127.0.0.1", 0, L"10.31.1.1", proxyPort), 0) << proxy.Log();
    EXPECT_STREQ(axis.model, L"AXIS 211");
    DeviceQueryResult& maker = *Fresh();
    EXPECT_EQ(Query(0, device, maker, L"127.0.0.1", 0, L"10.31.1.1", proxyPort), 0) << proxy.Log();
    EXPECT_STREQ(maker.macText, L"001C63000001");
    EXPECT_NE(RequestsTo("behind").find("/admin/loadmac.cgi"), std::string::npos);
}

// ---- the maker's devices ----

class MakersQuery : public DeviceQueryTest {
protected:
    // The searcher with the model list above (or without one), queried directly.
    int Ask(const std::string& pagesJson, DeviceQueryResult& result, bool withList = true, int flags = 0,
            const wchar_t* host = L"10.31.1.1", const scoutline::VardexModelTables* tables = nullptr) {
        uint16_t port = Device(pagesJson);
        testsupport::WriteFile(Dir().File("ModelList.xml"), kModelList);
        // The list file is written in either case; an empty folder name is what makes the searcher
        // go without it. The check below confirms that the list was really loaded or really
        // absent.
        CVardexDevice searcher(scoutline::BuiltInOemTables(), "", withList ? Dir().Path() : "");
        if (tables) searcher.SetModelTables(*tables);
        EXPECT_EQ(searcher.ModelList().Loaded(), withList);
        DeviceQuery query;
        query.host = host;
        query.port = port;
        query.user = Wide(kUser);
        query.password = Wide(kPassword);
        // The scope is opened last, so only the query itself runs in the client namespace, and it
        // is left again on return.
        NetnsLab::ClientScope scope(Lab());
        EXPECT_TRUE(scope.Entered() && testsupport::InsideTestNamespace());
        return searcher.GetDeviceInfo(query, flags, &result);
    }
};

std::string Config(const std::string& model, const std::string& more = "") {
    // These ports and this MAC are what a test sees unless a later page of the same device gives
    // other values.
    return "model=" + model + "\nrtsp_port=554\nhttp_port=8080\nhttps_port=8443\nmac=001C63000003\n" + more;
}

TEST_F(MakersQuery, FirstGenerationFormWithoutAuthorization) {
    auto pages = [](const std::string& res, const std::string& ip) {
        // The later pages disagree with config.txt on purpose: 5554 against 554 for RTSP, 80
        // against 8080 for HTTP, and a MAC ending in 0A against 03. The checks below expect the
        // later values.
        return Pages(
            {{"GET /config.txt", Config("VX-E", "options=IR,PTZ\nm_ptz_option=p1\n")},
             {"POST /admin/network.html",
              "res=" + res + "&net_ip=" + ip + "&rtsp_port=5554&ptz_port=7001&http_port=80&https_port=443"},
             {"GET /admin/loadmac.cgi", "mac=\"00:1c:63:00:00:0a\";"}});
    };
    DeviceQueryResult& r = *Fresh();
    ASSERT_EQ(Ask(pages("s", kDevice), r), 0) << Requests();
    EXPECT_STREQ(r.address, L"10.31.1.1");
    EXPECT_STREQ(r.streamPath, L"");
    EXPECT_STREQ(r.model, L"VX-E");
    EXPECT_STREQ(r.macText, L"001C6300000A");
    EXPECT_EQ(r.macBytes[5], 0x0A);
    EXPECT_EQ(r.rtspPort, 5554);
    EXPECT_EQ(r.fourthPort, 7001);
    EXPECT_EQ(r.httpPort, 80);
    EXPECT_EQ(r.ptz, 1);
    EXPECT_STREQ(r.options, L"IR,PTZ");
    EXPECT_STREQ(r.ptzOptions, L"p1");
    std::string requests = Requests();
    // The credentials travel only in the form, encoded; config.txt asked with Basic authorization.
    EXPECT_NE(
        requests.find("{\"method\": \"POST\", \"target\": \"/admin/network.html\", \"authorization\": null, "
                      "\"body\": \"app=get&user=ad%20min&pwd=p%26ss%3Dw%25\"}"),
        std::string::npos)
        << requests;
    EXPECT_NE(requests.find("\"target\": \"/config.txt\", \"authorization\": \"ad min:p&ss=w%\""),
              std::string::npos);

    // Refused credentials: 103, unless flags bit 0 says go on.
    EXPECT_EQ(Ask(pages("f", kDevice), *Fresh()), 103);
    EXPECT_EQ(Ask(pages("f", kDevice), *Fresh(), true, 1), 0);
    // Another reported address: 104, the MAC bytes not written.
    DeviceQueryResult& other = *Fresh();
    EXPECT_EQ(Ask(pages("s", "10.31.1.7"), other), 104);
    EXPECT_STREQ(other.macText, L"001C6300000A");
    // The text form of the MAC is already stored at this point, so after a 104 the record is only
    // partly filled.
    EXPECT_EQ(other.macBytes[5], 0);
}

TEST_F(MakersQuery, SecondAndThirdGenerationStreamPaths) {
    auto pages = [](const std::string& model, const std::string& ip = kDevice) {
        return Pages(
            {{"GET /config.txt", Config(model)}, {"POST /system/network.php", "res=200&net_ip=" + ip}});
    };
    struct Case {
        const char* model;
        int index;
        const wchar_t* path;
    };
    // VX-S counts from stream1, so index 1 gives stream2, and index 2 falls back to stream1. VX-H
    // uses the index as it is: 3 gives stream3, while 5 falls back to stream0. A model that the
    // list lacks behaves like VX-S.
    const std::vector<Case> cases = {
        {"VX-S", 0, L"/1/stream1"}, {"VX-S", 1, L"/1/stream2"}, {"VX-S", 2, L"/1/stream1"},
        {"VX-H", 3, L"/1/stream3"}, {"VX-H", 5, L"/1/stream0"}, {"unlisted", 0, L"/1/stream1"},
    };
    for (const Case& c : cases) {
        DeviceQueryResult& r = *Fresh();
        // The stream index is an input that the query reads from the record, so it is set after
        // Fresh has cleared it.
        r.streamIndex = c.index;
        ASSERT_EQ(Ask(pages(c.model), r), 0) << c.model << Requests();
        EXPECT_STREQ(r.streamPath, c.path) << c.model << " " << c.index;
        EXPECT_EQ(r.streamIndex, c.index);
        EXPECT_EQ(r.rtspPort, 554);
        EXPECT_EQ(r.httpPort, 8080);
        EXPECT_EQ(r.httpsPort, 8443);
        // The fourth port follows the HTTP port in these generations instead of the 7000 of the
        // other makers' queries.
        EXPECT_EQ(r.fourthPort, 8080);
        EXPECT_STREQ(r.macText, L"001C63000003");
        EXPECT_EQ(r.macBytes[5], 0x03);
    }
    // Each case started its own device, so this is the log of the last one.
    std::string requests = Requests();
    EXPECT_NE(
        requests.find("{\"method\": \"POST\", \"target\": \"/system/network.php\", \"authorization\": \"ad "
                      "min:p&ss=w%\", \"body\": \"app=get\"}"),
        std::string::npos)
        << requests;

    // The same address rule holds as for the first generation, and an error status from
    // network.php counts as 103.
    EXPECT_EQ(Ask(pages("VX-S", "10.31.1.7"), *Fresh()), 104);
    EXPECT_EQ(Ask(Pages({{"GET /config.txt", Config("VX-S")}, {"POST /system/network.php", "res=500"}}, kAuth,
                        {{"POST /system/network.php", 500}}),
                  *Fresh()),
              103);
}

TEST_F(MakersQuery, LinkLocalHostAcceptsAnotherReportedAddress) {
    ASSERT_TRUE(Lab().IpInDevice({"addr", "add", "169.254.31.1/16", "dev", "d0"}));
    ASSERT_TRUE(Lab().IpInClient({"addr", "add", "169.254.31.2/16", "dev", "c0"}));
    EXPECT_EQ(
        Ask(Pages({{"GET /config.txt", Config("VX-S")}, {"POST /system/network.php", "net_ip=10.1.1.1"}}),
            *Fresh(), true, 0, L"169.254.31.1"),
        0);
}

TEST_F(MakersQuery, RecordersUnknownTypesAndBrokenConfigurations) {
    DeviceQueryResult& nvr = *Fresh();
    // A recorder is refused after config.txt, but its ports, MAC and account are already in the
    // record. The RTSP port stays at the default 7070 although the page says 554, and the address
    // stays empty.
    EXPECT_EQ(Ask(Pages({{"GET /config.txt", Config("NVR-1")}}), nvr), 107);
    EXPECT_EQ(nvr.httpPort, 8080);
    EXPECT_EQ(nvr.httpsPort, 8443);
    EXPECT_EQ(nvr.rtspPort, 7070);
    EXPECT_STREQ(nvr.macText, L"001C63000003");
    EXPECT_STREQ(nvr.user, L"ad min");
    EXPECT_STREQ(nvr.address, L"");
    // The log has no request for either network page, so the query ended with the configuration.
    EXPECT_EQ(Requests().find("network"), std::string::npos);

    EXPECT_EQ(Ask(Pages({{"GET /config.txt", Config("VX-X")}}), *Fresh()), 107);
    // A configuration without a model line gives 102, while a known model of an unsupported type
    // gives 107.
    EXPECT_EQ(Ask(Pages({{"GET /config.txt", "mac=001C63000003\nhttp_port=80\n"}}), *Fresh()), 102);
    // A 404 page has no model either.
    EXPECT_EQ(Ask(Pages({}), *Fresh()), 102);
    // Nobody listening.
    DeviceQueryResult& none = *Fresh();
    none.streamIndex = 4;
    {
        NetnsLab::ClientScope scope(Lab());
        CVardexDevice searcher(scoutline::BuiltInOemTables(), "", "");
        DeviceQuery query;
        query.host = L"10.31.1.1";
        // A free port has no listener, so the connection itself fails.
        query.port = testsupport::FreeTcpPort();
        EXPECT_EQ(searcher.GetDeviceInfo(query, 0, &none), 102);
    }
    EXPECT_EQ(none.httpPort, 80);
    // Filling in the defaults, such as port 80 above, must not overwrite the caller's stream
    // index.
    EXPECT_EQ(none.streamIndex, 4);
}

TEST_F(MakersQuery, FixedListsWithoutAModelListAndCarriageReturns) {
    scoutline::VardexModelTables tables;
    // VX-2000 is a prefix and so covers VX-2000-IR, while VX-300 has to match as a whole. The last
    // value of a code entry is true for the one that is expected to match by prefix, which gives
    // VX-2000-IR the code 7.
    tables.secondGenerationPrefixes = {"VX-2000"};
    tables.thirdGenerationModels = {"VX-300"};
    tables.codes = {{"VX-300", 42, false}, {"VX-2000", 7, true}};
    auto crlf = [](const std::string& model) {
        return Pages({{"GET /config.txt", "model=" + model + "\r\nhttp_port=80\r\nmac=001C63000003\r\n"},
                      {"POST /system/network.php", "res=200&net_ip=10.31.1.1"},
                      {"POST /admin/network.html", "res=s&net_ip=10.31.1.1"},
                      {"GET /admin/loadmac.cgi", "\"00:1c:63:00:00:0b\""}});
    };
    // A prefix still matches a model ending in CR: second generation.
    DeviceQueryResult& h = *Fresh();
    // No list is loaded in this test, so the generation can come only from the tables passed in.
    ASSERT_EQ(Ask(crlf("VX-2000-IR"), h, false, 0, L"10.31.1.1", &tables), 0);
    EXPECT_STREQ(h.streamPath, L"/1/stream0");
    EXPECT_EQ(h.modelCode, 7);
    // The CR is part of the line end, so an exact name matches too: the third generation.
    DeviceQueryResult& e = *Fresh();
    ASSERT_EQ(Ask(crlf("VX-300"), e, false, 0, L"10.31.1.1", &tables), 0);
    EXPECT_STREQ(e.streamPath, L"/1/stream1");
    EXPECT_EQ(e.modelCode, 42);
    // A model of no table gets the first generation's query, where a loadmac
    // reply that starts with its quote gives twelve zeros.
    DeviceQueryResult& f = *Fresh();
    ASSERT_EQ(Ask(crlf("VX-100"), f, false, 0, L"10.31.1.1", &tables), 0);
    EXPECT_STREQ(f.streamPath, L"");
    EXPECT_EQ(f.modelCode, 0);
    EXPECT_STREQ(f.macText, L"000000000000");
    // The form page was requested, which confirms that a model in no table takes the first
    // generation's path.
    EXPECT_NE(Requests().find("/admin/network.html"), std::string::npos);
}

TEST_F(DeviceQueryTest, MakersQueryThroughTheNarrowExport) {
    UseModelList();
    // The x keeps the quote away from the first position, so the MAC is read here.
    uint16_t port = Device(Pages({{"GET /config.txt", Config("VX-E")},
                                  {"POST /admin/network.html", "res=s&net_ip=10.31.1.1&http_port=80"},
                                  {"GET /admin/loadmac.cgi", "x\"00:1c:63:00:00:0c\""}}));
    DiscoveryDeviceRecord record{};
    // The rest of the record starts at zero; the index is set to see that the narrow export hands
    // it in and back unchanged.
    record.streamIndex = 2;
    {
        NetnsLab::ClientScope scope(Lab());
        // The handle is stored in the fixture, so TearDown destroys it even if the ASSERT below
        // ends the test. It is created after UseModelList and inside the client namespace.
        handle_ = Scoutline_Initialize();
        ASSERT_EQ(Scoutline_GetDeviceInfoA(handle_, 0, kDevice, port, kUser, kPassword, 0, 0, &record), 0)
            << Requests();
    }
    EXPECT_STREQ(record.address, kDevice);
    EXPECT_STREQ(record.macText, "001C6300000C");
    // The record returns the password as it was given, not in its escaped form.
    EXPECT_STREQ(record.password, kPassword);
    EXPECT_EQ(record.httpPort, 80);
    EXPECT_EQ(record.streamIndex, 2);
}

}  // namespace device_query_test
