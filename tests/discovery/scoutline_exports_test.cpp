// The flat exports' answers to bad handles and kinds, the start and stop of
// kinds without a searcher, the collector and the direct-query marshalling.
// Nothing here probes: no searcher is ever started outside a namespace, and
// the one direct query goes to a closed port on the loopback address.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "discovery/device_info.h"
#include "discovery/query_record.h"
#include "discovery/scoutline.h"
#include "discovery/vardex_packet.h"
#include "tests/support/process.h"

namespace scoutline_exports_test {

// The text is copied into a string, because the pointer given to the callback leads into a buffer
// of the handle that the next report overwrites.
struct Seen {
    unsigned type;
    std::string text;
    long user;
};
// Shared by the whole file and not emptied between tests, so a test that counts reports clears it
// first.
std::vector<Seen> seen;
void Callback(unsigned int type, char* text, long user) {
    seen.push_back({type, text, user});
}
// Does nothing. It exists to have another address than Callback, so that a replaced callback can
// be told from the first.
void OtherCallback(unsigned int, char*, long) {}

// Without a handle the commands answer 6 and the direct queries 100, while Destroy simply accepts
// null.
TEST(ScoutlineExports, NullHandles) {
    EXPECT_EQ(Scoutline_Start(nullptr, DiscoveryVardex, Callback, 10000, 0), 6);
    EXPECT_EQ(Scoutline_Stop(nullptr), 6);
    EXPECT_EQ(Scoutline_Stop2(nullptr, DiscoveryVardex), 6);
    EXPECT_EQ(Scoutline_SetAssignIP(nullptr, DiscoveryVardex, "001C63000001", "a", "b", "c", "d"), 6);
    EXPECT_EQ(Scoutline_SetMaintenanceCmd(nullptr, DiscoveryVardex, 1006, "001C63000001", "a"), 6);
    EXPECT_EQ(Scoutline_Device_Reboot(nullptr, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_FactoryDefault(nullptr, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_Reset(nullptr, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_AssignIP(nullptr, DiscoveryOnvif, "http://x", "a", "b", "u", "p"), 6);
    DiscoveryDeviceRecord record{};
    DeviceQueryResult result{};
    EXPECT_EQ(Scoutline_GetDeviceInfoA(nullptr, 0, "h", 80, "u", "p", 0, 0, &record), 100);
    EXPECT_EQ(Scoutline_GetDeviceInfoW(nullptr, 0, L"h", 80, L"u", L"p", 0, 0, &result), 100);
    Scoutline_Destroy(nullptr);
}

// The handle has no searcher at all here, so an answer of 50 instead of 6 shows that the type is
// checked before the searcher is looked for.
TEST(ScoutlineExports, WrongTypesAreRefusedBeforeAnythingIsSent) {
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_NE(handle, nullptr);
    // 0x3 has two bits set, so a combination is refused like a single wrong kind.
    for (unsigned type : {0u, 0x2u, 0x4u, 0x10000000u, 0x3u}) {
        EXPECT_EQ(Scoutline_SetAssignIP(handle, type, "001C63000001", "a", "b", "", ""), 50) << type;
        EXPECT_EQ(Scoutline_SetMaintenanceCmd(handle, type, 1006, "001C63000001", "a"), 50) << type;
    }
    EXPECT_EQ(Scoutline_Device_Reboot(handle, DiscoveryVardex, "http://x", "u", "p"), 50);
    EXPECT_EQ(Scoutline_Device_AssignIP(handle, 0, "http://x", "a", "b", "u", "p"), 50);
    // The right type, but no ONVIF searcher exists.
    EXPECT_EQ(Scoutline_Device_Reboot(handle, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_FactoryDefault(handle, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_Reset(handle, DiscoveryOnvif, "http://x", "u", "p"), 6);
    EXPECT_EQ(Scoutline_Device_AssignIP(handle, DiscoveryOnvif, "http://x", "a", "b", "u", "p"), 6);
    Scoutline_Destroy(handle);
}

// Start answers 0 even when no searcher comes of it, and still stores the callback and the user
// value.
TEST(ScoutlineExports, KindsWithoutASearcherStartNothing) {
    CScoutline* handle = Scoutline_Initialize();
    ASSERT_NE(handle, nullptr);
    unsigned others = DiscoveryReserved | 0x80000000u;
    EXPECT_EQ(Scoutline_Start(handle, others, Callback, 0, 7), 0);
    for (int kind = 0; kind < scoutline::kKindCount; ++kind)
        EXPECT_EQ(handle->params[kind].searcher, nullptr);
    EXPECT_EQ(handle->callback, &Callback);
    EXPECT_EQ(handle->user, 7);
    // A second start replaces callback and user value.
    EXPECT_EQ(Scoutline_Start(handle, DiscoveryReserved, OtherCallback, 10000, 8), 0);
    EXPECT_EQ(handle->callback, &OtherCallback);
    EXPECT_EQ(handle->user, 8);
    // Stopping a kind that was not started is no error, and neither is a second stop of
    // everything.
    EXPECT_EQ(Scoutline_Stop2(handle, DiscoveryAxis), 0);
    EXPECT_EQ(Scoutline_Stop(handle), 0);
    EXPECT_EQ(Scoutline_Stop(handle), 0);
    Scoutline_Destroy(handle);
}

TEST(ScoutlineExports, DirectQueriesOfKindsWithoutAQueryAnswer101) {
    CScoutline* handle = Scoutline_Initialize();
    DiscoveryDeviceRecord record{};
    DeviceQueryResult result{};
    // -1 cannot be an index into params, so the kind has to be checked before its slot is touched.
    // The narrow export and the wide one with a proxy must agree on the answer.
    for (int kind : {-1, 1, 7, 100}) {
        EXPECT_EQ(Scoutline_GetDeviceInfoA(handle, kind, "10.0.0.1", 80, "u", "p", 0, 0, &record), 101)
            << kind;
        EXPECT_EQ(Scoutline_GetDeviceInfoProxyW(handle, kind, L"10.0.0.1", 80, L"u", L"p", 0, 0, &result,
                                                L"proxy", 3128, L"pu", L"pp"),
                  101)
            << kind;
    }
    EXPECT_EQ(handle->params[1].searcher, nullptr);

    // The maker's kind gets its searcher (not started), which a stop removes again.
    std::memset(&record, 0x5A, sizeof record);
    // The one field that is carried through the query. Everything else of the 0x5A pattern must be
    // overwritten.
    record.streamIndex = 3;
    const uint16_t closed = testsupport::FreeTcpPort();
    // Null user and password are accepted. The query gets as far as connecting and answers 102,
    // because nothing listens on the port.
    EXPECT_EQ(Scoutline_GetDeviceInfoA(handle, 0, "127.0.0.1", closed, nullptr, nullptr, 0, 1, &record), 102);
    ASSERT_NE(handle->params[0].searcher, nullptr);
    EXPECT_EQ(handle->params[0].searcher->kindIndex, 0);
    // The record is written also when the query failed: the default ports, the stream index kept.
    DiscoveryDeviceRecord expected{};
    expected.rtspPort = 7070;
    expected.httpPort = 80;
    expected.httpsPort = 443;
    expected.fourthPort = 7000;
    expected.streamIndex = 3;
    // Compares the whole record, so a single 0x5A left in a text, a port or the address bytes
    // would show.
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    EXPECT_EQ(Scoutline_Stop2(handle, DiscoveryVardex), 0);
    EXPECT_EQ(handle->params[0].searcher, nullptr);
    Scoutline_Destroy(handle);
}

// Takes the field's size from its type, clears the field and copies at most N characters. Text of
// N characters or more leaves no terminator, which the test of the narrow record uses on purpose.
template <size_t N>
void Fill(wchar_t (&field)[N], const std::wstring& text) {
    std::wmemset(field, 0, N);
    std::wmemcpy(field, text.data(), text.size() < N ? text.size() : N);
}

// The offsets are written as numbers to pin the layout that callers of the flat export rely on.
// Three texts of 64 bytes end at 192, four 16-bit ports at 200, the https flag at 204, user and
// password at 332, the model code at 336, the address text at 368 and its bytes at 376.
TEST(ScoutlineExports, QueryResultBecomesTheNarrowRecordAtItsOffsets) {
    auto* from = new DeviceQueryResult{};
    Fill(from->address, L"10.0.0.1");
    Fill(from->streamPath, L"/1/stream2");
    Fill(from->model, std::wstring(64, L'M'));  // fills the field: cut to 63
    from->rtspPort = 0x1234;
    from->httpPort = 80;
    from->httpsPort = 443;
    from->fourthPort = 7000;
    from->https = 1;
    Fill(from->user, L"admin");
    Fill(from->password, L"p\u00e4ss");
    from->modelCode = 0x01020304;
    Fill(from->macText, std::wstring(40, L'A'));
    // The last two bytes are not zero, so the comparison fails if just the six bytes of a usual
    // hardware address are copied.
    const uint8_t mac[8] = {0x00, 0x1C, 0x63, 0x01, 0x02, 0x03, 0xEE, 0xFF};
    std::memcpy(from->macBytes, mac, 8);
    from->streamIndex = 2;
    from->unicastVideoPort = 50000;
    from->unicastAudioPort = 50002;

    DiscoveryDeviceRecord record;
    // With the record filled beforehand, a terminator that the copy does not write itself would
    // let the text run on into the pattern.
    std::memset(&record, 0x5A, sizeof record);
    scoutline::CopyQueryResult(*from, record);
    delete from;
    const auto* raw = reinterpret_cast<const unsigned char*>(&record);
    auto text = [raw](size_t offset) { return std::string(reinterpret_cast<const char*>(raw + offset)); };
    // Reads the low byte first whatever the host's order: 0x1234 must lie in the record as 34 12.
    auto u16 = [raw](size_t offset) { return raw[offset] | raw[offset + 1] << 8; };
    auto u32 = [raw](size_t offset) {
        return static_cast<uint32_t>(raw[offset] | raw[offset + 1] << 8 | raw[offset + 2] << 16 |
                                     raw[offset + 3] << 24);
    };
    EXPECT_EQ(text(0), "10.0.0.1");
    EXPECT_EQ(text(64), "/1/stream2");
    EXPECT_EQ(text(128), std::string(63, 'M'));
    EXPECT_EQ(u16(192), 0x1234);
    EXPECT_EQ(u16(194), 80);
    EXPECT_EQ(u16(196), 443);
    EXPECT_EQ(u16(198), 7000);
    EXPECT_EQ(u32(200), 1u);
    EXPECT_EQ(text(204), "admin");
    // Four wide characters become five bytes, since the a with two dots takes C3 A4.
    EXPECT_EQ(text(268), "p\xC3\xA4ss");  // the legacy encoding is UTF-8 unless configured
    EXPECT_EQ(u32(332), 0x01020304u);
    // The narrow field is 32 bytes, 336 to 367, so 40 characters are cut to 31 and a terminator.
    EXPECT_EQ(text(336), std::string(31, 'A'));
    EXPECT_EQ(std::memcmp(raw + 368, mac, 8), 0);
    EXPECT_EQ(u32(376), 2u);
    EXPECT_EQ(u16(380), 50000);
    EXPECT_EQ(u16(382), 50002);

    // Null texts become empty strings, as user and proxyHost show. The proxy port is kept even
    // when there is no proxy host.
    scoutline::DeviceQuery query =
        scoutline::MakeQuery(L"cam", 8080, nullptr, L"pw", 1, nullptr, 3128, L"pu", nullptr);
    EXPECT_EQ(query.host, L"cam");
    EXPECT_EQ(query.port, 8080);
    EXPECT_EQ(query.user, L"");
    EXPECT_EQ(query.proxyHost, L"");
    EXPECT_EQ(query.proxyPort, 3128);
    EXPECT_EQ(query.proxyUser, L"pu");
}

// Calls the collector directly, with callback and user set by hand, so neither Start nor a
// searcher is involved.
TEST(ScoutlineExports, CollectorFormatsTheMakersRecordIntoTheKindsBuffer) {
    CScoutline* handle = Scoutline_Initialize();
    handle->callback = Callback;
    handle->user = 42;
    seen.clear();
    scoutline::DiscoveryPacket packet{};
    scoutline::SetPacketCommand(packet, 1001);
    scoutline::SetField(packet.ip, "10.0.0.5");
    scoutline::SetField(packet.name, "Door&Gate");
    scoutline::CollectDeviceResult(0, &packet, sizeof packet, 3, handle);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, DiscoveryVardex);
    EXPECT_EQ(seen[0].user, 42);
    // The text passed on must be the one in the kind's own buffer. The next report reuses it,
    // which is why Callback copies.
    EXPECT_EQ(seen[0].text, std::string(handle->params[0].text));
    // The ampersand in the name is escaped, and fields the packet leaves empty still appear as
    // empty attributes.
    EXPECT_EQ(
        seen[0].text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=\"Vardex\" "
        "ip=\"10.0.0.5\" mac=\"\" name=\"Door&amp;Gate\" model=\"\" customer_model=\"\" video_port=\"\" "
        "http_port=\"\" https_port=\"\" ssl=\"\" fw=\"\" linklocal_ip=\"\" cam_name=\"\" wireless_mac=\"\" "
        "wireless_ip=\"\" customer=\"\" /></discovery>");
    // A short record is completed with zeros; kinds without a record and bad contexts report nothing.
    scoutline::CollectDeviceResult(0, &packet, 156, 1, handle);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].text.find(" ip=\"10.0\" "), std::string::npos) << seen[1].text;
    scoutline::CollectDeviceResult(1, &packet, sizeof packet, 1, handle);
    scoutline::CollectDeviceResult(7, &packet, sizeof packet, 1, handle);
    scoutline::CollectDeviceResult(0, &packet, sizeof packet, 1, nullptr);
    // The handle is valid this time but has no callback, so the record is dropped and the count
    // stays at 2.
    handle->callback = nullptr;
    scoutline::CollectDeviceResult(0, &packet, sizeof packet, 1, handle);
    EXPECT_EQ(seen.size(), 2u);
    Scoutline_Destroy(handle);
}

}  // namespace scoutline_exports_test
