// The other vendors' probe bytes, reply parsers and discovery records, and the
// text helpers of the direct queries. Nothing here touches a socket.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/acti_device.h"
#include "discovery/axis_device.h"
#include "discovery/sony_device.h"
#include "discovery/udp_device.h"
#include "discovery/vardex_packet.h"
#include "discovery/vardex_query.h"
#include "discovery/vendor_query.h"
#include "discovery/vendor_records.h"
#include "discovery/vendor_searcher.h"

namespace vendor_records_test {

using namespace scoutline;

// Stops right after mf= so that each expectation can add its own quoted vendor name.
const std::string kRecordHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=";

// Formats a record and returns its text, or "(none)" when the formatter returns 0. The buffer is
// filled with 0x7F first, so a missing terminator isn't hidden by zeros that happened to be there.
std::string VendorRecordText(int kind, const void* data, unsigned length, unsigned* bit = nullptr) {
    char text[8192];
    std::memset(text, 0x7F, sizeof text);
    unsigned b = FormatVendorRecord(kind, data, length, text, sizeof text);
    if (bit) *bit = b;
    return b ? std::string(text) : std::string("(none)");
}

// ---- ACTi ----

std::string ActiDatagram(const std::string& mac, const std::string& ip, const std::string& fw,
                         const std::string& name, const std::string& model, uint16_t http, uint16_t video) {
    // Starts as 268 zero bytes, the only accepted length. Each replace swaps equal lengths, so the
    // later offsets hold, but a text longer than its field would run into the next one.
    std::string d(268, '\0');
    d.replace(0, 4, "ACTi");
    d.replace(12, name.size(), name);
    d.replace(36, model.size(), model);
    d.replace(44, ip.size(), ip);
    d.replace(92, mac.size(), mac);
    d.replace(128, fw.size(), fw);
    // Ports are stored low byte first: 8080 is 0x1F90, so bytes 160 and 161 become 90 1F.
    d[160] = static_cast<char>(http & 0xFF);
    d[161] = static_cast<char>(http >> 8);
    d[170] = static_cast<char>(video & 0xFF);
    d[171] = static_cast<char>(video >> 8);
    return d;
}

TEST(ActiReply, LayoutCleaningAndRecord) {
    // The parser's structure has to match the offsets that ActiDatagram writes by hand. These
    // checks catch a shifted member before the parsing results become confusing.
    EXPECT_EQ(offsetof(ActiDiscoveryReply, name), 12u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, model), 36u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, ip), 44u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, text76), 76u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, mac), 92u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, firmware), 128u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, httpPort), 160u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, videoPort), 170u);
    EXPECT_EQ(offsetof(ActiDiscoveryReply, text192), 192u);

    // The model field's 8 characters keep 7; a blank and a byte above 124 end a text; CR LF too.
    std::string d =
        ActiDatagram("00:0F:7C:01:02:03", "10.1.2.3", "A1D-310\r\nX", "Front Gate", "KCM-5211", 8080, 554);
    // 0x7D is 125, one above the highest kept value, and it replaces the "t" at index 4. The name
    // therefore ends before the blank is reached.
    d[12 + 4] = '\x7D';  // "Fron}Gate" -> "Fron"
    ActiDiscoveryReply reply;
    ASSERT_TRUE(ParseActiReply(d.data(), d.size(), reply));
    // The model fills its 8 bytes from 36 up to the address at 44, leaving no room for a
    // terminator, so the last digit is given up.
    EXPECT_EQ(FieldText(reply.model), "KCM-521");
    EXPECT_EQ(FieldText(reply.name), "Fron");
    EXPECT_EQ(FieldText(reply.firmware), "A1D-310");
    EXPECT_EQ(ActiHttpPort(reply), 8080);
    EXPECT_EQ(ActiVideoPort(reply), 554);
    unsigned bit = 0;
    EXPECT_EQ(VendorRecordText(3, &reply, sizeof reply, &bit),
              kRecordHead +
                  "\"ACTi\" ip=\"10.1.2.3\" mac=\"00:0F:7C:01:02:03\" name=\"Fron\" model=\"KCM-521\" "
                  "video_port=\"554\" http_port=\"8080\" fw=\"A1D-310\" /></discovery>");
    EXPECT_EQ(bit, DiscoveryActi);

    // Only exactly 268 bytes are a reply.
    for (size_t length : {8u, 267u, 269u}) {
        // Resizing cuts the datagram or pads it with "x" while the leading "ACTi" stays intact, so
        // the length alone must cause the refusal.
        std::string other = d;
        other.resize(length, 'x');
        EXPECT_FALSE(ParseActiReply(other.data(), other.size(), reply)) << length;
    }
}

// Field texts are placed inside XML attributes, where a raw quote would end the value early. Here
// "m<" has to come out as "m&lt;" and the quote after the address as "&quot;".
TEST(ActiReply, RecordValuesAreEscaped) {
    // Quote, ampersand and angle brackets are all within the kept byte range.
    std::string d = ActiDatagram("<mac>", "1.2.3.4\"", "f&w", "a\"b", "m<", 1, 2);
    ActiDiscoveryReply reply;
    ASSERT_TRUE(ParseActiReply(d.data(), d.size(), reply));
    EXPECT_EQ(VendorRecordText(3, &reply, sizeof reply),
              kRecordHead +
                  "\"ACTi\" ip=\"1.2.3.4&quot;\" mac=\"&lt;mac&gt;\" name=\"a&quot;b\" model=\"m&lt;\" "
                  "video_port=\"2\" http_port=\"1\" fw=\"f&amp;w\" /></discovery>");
}

// ---- Sony ----

std::string SonyDatagram(const std::vector<std::string>& fields) {
    // Frames the fields as a reply: 0x02, the fields with 0xFF between them, then 0xFF and 0x03.
    // The separator is written before each field except the first.
    std::string d = "\x02";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) d += '\xFF';
        d += fields[i];
    }
    return d + "\xFF\x03";
}

// The tests below edit this list by position: 0 is MAC, 1 MODEL, 2 SERIAL and 4 WEBPORT.
// Reordering it would change what their cases mean.
const std::vector<std::string> kSonyFields = {"MAC:08-00-46-ab-cd-ef", "MODEL:SNC-RZ30", "SERIAL:12345",
                                              "IPADR:10.1.2.4",        "WEBPORT:80",     "SOFTVERSION:1.20"};

TEST(SonyReply, FieldsRecordAndMacConversion) {
    // The literal is split after \x02 because the following "E" is a hex digit and would be read
    // as part of the escape. The 14 bytes are 0x02, eleven characters, 0xFF and 0x03.
    EXPECT_EQ(std::string(kSonyProbe, kSonyProbeSize), std::string("\x02"
                                                                   "ENQ:allinfo\xFF\x03",
                                                                   14));
    std::string d = SonyDatagram(kSonyFields);
    SonyDiscoveryRecord record;
    ASSERT_TRUE(ParseSonyReply(d.data(), d.size(), record));
    // Dashes become colons and the letters become upper case, so this address has the same form as
    // those of the other vendors.
    EXPECT_EQ(FieldText(record.mac), "08:00:46:AB:CD:EF");
    EXPECT_EQ(FieldText(record.serial), "12345");
    unsigned bit = 0;
    // The reply has no field for a name, so the record shows the model in both attributes.
    EXPECT_EQ(VendorRecordText(4, &record, sizeof record, &bit),
              kRecordHead +
                  "\"SONY\" ip=\"10.1.2.4\" mac=\"08:00:46:AB:CD:EF\" name=\"SNC-RZ30\" model=\"SNC-RZ30\" "
                  "http_port=\"80\" fw=\"1.20\" /></discovery>");
    EXPECT_EQ(bit, DiscoverySony);
}

TEST(SonyReply, WhatIsDroppedAndWhatEndsTheFields) {
    SonyDiscoveryRecord record;
    struct Case {
        const char* what;
        std::string datagram;
        bool accepted;
    };
    std::vector<std::string> withoutSerial = kSonyFields;
    withoutSerial.erase(withoutSerial.begin() + 2);
    // The broken field sits before IPADR. Parsing stops there, so IPADR, WEBPORT and SOFTVERSION
    // are never read and the reply is refused as incomplete.
    std::vector<std::string> brokenMiddle = kSonyFields;
    brokenMiddle.insert(brokenMiddle.begin() + 3, "NOCOLON");
    // A field holding nothing but 0x03 is inserted between MAC and MODEL. It has no colon either,
    // yet it must be passed over rather than end the parse.
    std::vector<std::string> etxField = kSonyFields;
    etxField.insert(etxField.begin() + 1, "\x03");
    std::vector<std::string> repeated = kSonyFields;
    repeated.push_back("MODEL:OTHER");
    // The probe uses the same framing as a reply, so it needs a case of its own. In the last case
    // the zero byte lands at offset 10, inside the MAC value after "08-00", which cuts off the
    // fields behind it.
    const std::vector<Case> cases = {
        {"own probe", std::string(kSonyProbe, kSonyProbeSize), false},
        {"nothing after the first byte", std::string("\x02\0", 2), false},
        {"one byte", "\x02", false},
        {"missing SERIAL", SonyDatagram(withoutSerial), false},
        {"a field without colon ends the parse", SonyDatagram(brokenMiddle), false},
        {"an ETX field is skipped", SonyDatagram(etxField), true},
        {"repeated key keeps the first", SonyDatagram(repeated), true},
        {"a zero byte ends the data", SonyDatagram(kSonyFields).insert(10, 1, '\0'), false},
    };
    for (const Case& c : cases) {
        // One record serves all the cases, so its contents are looked at only after an accepted
        // parse.
        EXPECT_EQ(ParseSonyReply(c.datagram.data(), c.datagram.size(), record), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(FieldText(record.model), "SNC-RZ30") << c.what;
        }
    }
    // Values are cut to their fields; upper case stays; a CR before the colon leaves the key.
    std::vector<std::string> longValues = kSonyFields;
    // The value itself contains colons, so only the first colon may separate key and value.
    longValues[0] = "MAC:08:00:46:AB:CD:EF";
    // 200 characters are cut to 127, which leaves room for the terminator in a 128-character
    // field.
    longValues[1] = "MODEL\r:" + std::string(200, 'M');
    // The number ends at the first character that isn't a digit, so "8080x" gives 8080.
    longValues[4] = "WEBPORT:8080x";
    std::string d = SonyDatagram(longValues);
    ASSERT_TRUE(ParseSonyReply(d.data(), d.size(), record));
    EXPECT_EQ(FieldText(record.mac), "08:00:46:AB:CD:EF");
    EXPECT_EQ(FieldText(record.model), std::string(127, 'M'));
    EXPECT_EQ(record.httpPort, 8080);
}

// ---- Axis ----

std::string Name(std::initializer_list<std::string> labels) {
    // Encodes a DNS name: a length byte before each label and a zero byte at the end. "_tcp"
    // becomes 04 followed by its four characters. Labels must stay below 64 characters, because
    // larger length bytes have another meaning in DNS.
    std::string n;
    for (const auto& l : labels) {
        n += static_cast<char>(l.size());
        n += l;
    }
    return n + std::string(1, '\0');
}

// DNS numbers go high byte first, so 12 becomes 00 0C.
std::string RecordU16(uint16_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// Lays out one resource record: name, type, class 1, a time to live of 120 seconds, the data
// length and the data. The time to live needs its explicit length of 4, since the literal begins
// with zero bytes that would otherwise end it.
std::string Rr(const std::string& name, uint16_t type, const std::string& data) {
    return name + RecordU16(type) + RecordU16(1) + std::string("\0\0\0\x78", 4) +
           RecordU16(static_cast<uint16_t>(data.size())) + data;
}

// Twelve bytes: id 0, the flags of an authoritative response and four record counts. The counts
// aren't derived from the records, so a caller must keep them in step with what it appends.
std::string Header(uint16_t qd, uint16_t an, uint16_t ns, uint16_t ar) {
    return RecordU16(0) + RecordU16(0x8400) + RecordU16(qd) + RecordU16(an) + RecordU16(ns) + RecordU16(ar);
}

const std::string kService = Name({"_axis-video", "_tcp", "local"});
const std::string kInstanceLabel = "AXIS M1011 - 00408C123456";

// Has to come directly after the header, because the other records point into it. Its owner name
// starts at offset 12 (C0 0C) and takes 24 bytes. Ten bytes of fixed fields follow, so the
// instance label starts at 12 + 24 + 10 = 46, which is C0 2E.
std::string Ptr() {
    return Rr(kService, 12, static_cast<char>(kInstanceLabel.size()) + kInstanceLabel + "\xC0\x0C");
}
// TXT data is a string behind a single length byte, so the text can't exceed 255 characters.
std::string Txt(const std::string& text) {
    return Rr("\xC0\x2E", 16, static_cast<char>(text.size()) + text);
}
// Priority and weight are 0. The target points to offset 29 (C0 1D), the "local" label inside the
// service name: 12 for the header, 12 for "_axis-video" and 5 for "_tcp".
std::string Srv(uint16_t port) {
    return Rr("\xC0\x2E", 33, RecordU16(0) + RecordU16(0) + RecordU16(port) + "\xC0\x1D");
}
// The length is given explicitly because an address may contain zero bytes, as in the "address 0"
// case.
std::string A(const char* bytes) {
    return Rr("\xC0\x50", 1, std::string(bytes, 4));
}

// What an Axis camera sends: the PTR as the answer, the rest as additional records.
std::string CameraAnswer(uint16_t port = 80, const char* address = "\x0A\x27\x01\x01") {
    // One answer and three additional records, matching the four appended here. The default
    // address is 10.39.1.1.
    return Header(0, 1, 0, 3) + Ptr() + Srv(port) + Txt("macaddress=00408C123456") + A(address);
}

TEST(AxisAnswer, QueryBytes) {
    const std::string query(kAxisQuery, kAxisQuerySize);
    // Header always sets the response flags, so bytes 2 and 3 are put back to 0 for a query. With
    // 12 bytes of header, 24 of name and 4 of type and class, the query has 40 bytes.
    EXPECT_EQ(query, Header(1, 0, 0, 0).replace(2, 2, std::string(2, '\0')) + kService + RecordU16(12) +
                         RecordU16(1));
    EXPECT_EQ(query.size(), 40u);
}

// Both messages carry the same four records and differ only in their sections and order, so they
// must yield the same report.
TEST(AxisAnswer, RecordFromACamerasAndFromAvahisLayout) {
    // avahi puts every record among the answers.
    const std::string avahi =
        Header(0, 4, 0, 0) + Ptr() + Txt("macaddress=00408C123456") + Srv(80) + A("\x0A\x27\x01\x01");
    for (const std::string& message : {CameraAnswer(), avahi}) {
        AxisParseState state;
        ASSERT_TRUE(ParseAxisAnswer(reinterpret_cast<const uint8_t*>(message.data()), message.size(), state));
        EXPECT_STREQ(state.instance, kInstanceLabel.c_str());
        // The part of the instance name before " - " is kept in the parse state only. The model
        // attribute of the record checked below stays empty.
        EXPECT_STREQ(state.instanceModel, "AXIS M1011");
        AxisDiscoveryRecord record;
        ASSERT_TRUE(BuildAxisRecord(state, record));
        // The address is held with its first number in the highest byte: 0A 27 01 01 is 10.39.1.1.
        EXPECT_EQ(record.address, 0x0A270101u);
        EXPECT_EQ(record.port, 80);
        unsigned bit = 0;
        EXPECT_EQ(VendorRecordText(2, &record, sizeof record, &bit),
                  kRecordHead +
                      "\"Axis\" ip=\"10.39.1.1\" mac=\"00:40:8C:12:34:56\" name=\"\" model=\"\" "
                      "video_port=\"80\" fw=\"\" /></discovery>");
        EXPECT_EQ(bit, DiscoveryAxis);
    }
}

// Parsing and reporting are checked separately. A well-formed message can be accepted by
// ParseAxisAnswer and still give no record, for example when it has no address.
TEST(AxisAnswer, AcceptedRejectedAndDropped) {
    auto parse = [](const std::string& m, AxisParseState& s) {
        return ParseAxisAnswer(reinterpret_cast<const uint8_t*>(m.data()), m.size(), s);
    };
    // Each call starts from a fresh state, so nothing found in one message can complete the next.
    auto build = [&](const std::string& m, AxisDiscoveryRecord& r) {
        AxisParseState s;
        return parse(m, s) && BuildAxisRecord(s, r);
    };
    AxisDiscoveryRecord record;
    const std::string full = CameraAnswer();
    struct Case {
        const char* what;
        std::string message;
        bool parsed;
        bool reported;
    };
    // Two cases depend on exact cuts. The first 14 bytes are the header and two bytes of the
    // service name, while dropping the last 2 bytes leaves half of the A record's address. In the
    // overlong record, the length field lies 8 bytes after the name, behind type, class and time
    // to live, and claims 500 bytes where one exists.
    const std::vector<Case> cases = {
        {"two services among the answers",
         Header(0, 6, 0, 0) + Ptr() + Srv(80) + Txt("macaddress=00408C123456") + Ptr() + Srv(81) +
             Txt("macaddress=00408C654321"),
         false, false},
        {"one service with another PTR, as avahi announces it",
         Header(0, 5, 0, 0) + Ptr() + Rr(Name({"_services", "_dns-sd", "_udp", "local"}), 12, "\xC0\x0C") +
             Srv(80) + Txt("macaddress=00408C123456") + A("\x0A\x27\x01\x01"),
         true, true},
        {"goodbye: every record with time to live 0",
         [] {
             std::string m = Header(0, 1, 0, 3) + Ptr() + Srv(80) + Txt("macaddress=00408C123456") +
                             A("\x0A\x27\x01\x01");
             // Clearing the last byte breaks the match at that place, so searching again from the
             // same position moves on to the next record's time to live.
             for (size_t at = m.find(std::string("\0\0\0\x78", 4)); at != std::string::npos;
                  at = m.find(std::string("\0\0\0\x78", 4), at))
                 m[at + 3] = '\0';
             return m;
         }(),
         true, false},
        {"an authority record",
         Header(0, 1, 1, 2) + Ptr() + Srv(80) + Txt("macaddress=00408C123456") + A("\x0A\x27\x01\x01"), false,
         false},
        {"no A record", Header(0, 1, 0, 2) + Ptr() + Srv(80) + Txt("macaddress=00408C123456"), true, false},
        {"no TXT record", Header(0, 1, 0, 2) + Ptr() + Srv(80) + A("\x0A\x27\x01\x01"), true, false},
        {"SRV port 0", CameraAnswer(0), true, false},
        {"address 0", CameraAnswer(80, "\0\0\0\0"), true, false},
        {"the datagram ends inside a record", full.substr(0, full.size() - 2), false, false},
        {"the datagram ends inside a name", full.substr(0, 14), false, false},
        {"a record longer than the datagram",
         Header(0, 1, 0, 0) + Rr(kService, 16, "x").replace(kService.size() + 8, 2, RecordU16(500)), false,
         false},
        {"the MAC runs past its TXT data",
         Header(0, 1, 0, 3) + Ptr() + Srv(80) + Txt("macaddress=00408C") + A("\x0A\x27\x01\x01"), false,
         false},
        {"a short header", std::string(11, '\0'), false, false},
    };
    for (const Case& c : cases) {
        // This state serves only the parse check. The build helper parses the message again into
        // its own.
        AxisParseState s;
        EXPECT_EQ(parse(c.message, s), c.parsed) << c.what;
        EXPECT_EQ(build(c.message, record), c.reported) << c.what;
    }

    // Two A records: the first counts. Characters after the first "=" are the MAC, as they are.
    std::string twoA = Header(0, 1, 0, 4) + Ptr() + Srv(8080) + Txt("macaddress=aa:bb:cc:dd:ee") +
                       A("\x0A\x00\x00\x07") + A("\x0A\x00\x00\x08");
    ASSERT_TRUE(build(twoA, record));
    EXPECT_STREQ(record.ip, "10.0.0.7");
    // Twelve characters are taken as they stand, here "aa:bb:cc:dd:", and a colon is put after
    // each pair but the last. The pairs are "aa", ":b", "b:", "cc", ":d" and "d:", which explains
    // the doubled colons.
    EXPECT_STREQ(record.mac, "aa::b:b::cc::d:d:");
    EXPECT_EQ(record.port, 8080);
    // Line ends in the MAC end it; a MAC that starts with one is dropped. Ports of 10 and 13 stay.
    ASSERT_TRUE(build(
        Header(0, 1, 0, 3) + Ptr() + Srv(0x0D0A) + Txt("macaddress=00\r08C123456") + A("\x0A\x0D\x0A\x01"),
        record));
    // The pair "00" and its colon are written before the carriage return ends the text.
    EXPECT_STREQ(record.mac, "00:");
    // 0x0D0A consists of the two line-end bytes, and so does the middle of the address 10.13.10.1.
    // Ending texts at line ends must not touch binary fields.
    EXPECT_EQ(record.port, 0x0D0A);
    EXPECT_EQ(record.address, 0x0A0D0A01u);
    EXPECT_FALSE(
        build(Header(0, 1, 0, 3) + Ptr() + Srv(80) + Txt("macaddress=\n0408C123456") + A("\x0A\x27\x01\x01"),
              record));
}

// ---- encoder ----

std::string EncoderDatagram(const std::string& items, uint16_t flags = 0x8400, uint16_t answers = 1,
                            const std::string& label = "_enc2-video") {
    // The two leading items belong to each datagram built here, so the tests pass only what
    // follows them.
    std::string data = "res=0|id=0001|" + items;
    // One question for the service comes first, then a "Command" record carrying the items. The
    // data starts at byte 59: 12 for the header, 28 for the question, 9 for the name and 10 for
    // the record's fixed fields.
    return RecordU16(0) + RecordU16(flags) + RecordU16(1) + RecordU16(answers) + RecordU16(0) + RecordU16(0) +
           Name({label, "_tcp", "local"}) + RecordU16(12) + RecordU16(1) + Name({"Command"}) + RecordU16(50) +
           RecordU16(1) + std::string("\0\0\0\xF0", 4) + RecordU16(static_cast<uint16_t>(data.size())) + data;
}

TEST(EncoderReply, QueryBytes) {
    const std::string query(kEncoderQuery, kEncoderQuerySize);
    const std::string text =
        "cmd=query|req_id=Admin1.1|request=devicetype,prod_sname,eth_hostname,eth_count,eth_interface,eth_ip,"
        "eth_mac,eth_subnet,eth_gateway,eth_ipmode,eth_dns,bootmode,safe_ver,firmware,bootloader,web_url,"
        "web_port,rtsp_port,update_port,sys_uptime,sys_key,sys_serialno,rack_info,description";
    // The expected bytes below state this length as 280, so a slip in the long text is noticed
    // here first.
    ASSERT_EQ(text.size(), 280u);
    EXPECT_EQ(query, RecordU16(0) + RecordU16(0) + RecordU16(1) + RecordU16(0) + RecordU16(0) + RecordU16(1) +
                         Name({"_enc2-video", "_tcp", "local"}) + RecordU16(12) + RecordU16(1) +
                         Name({"Command"}) + RecordU16(50) + RecordU16(1) + std::string("\0\0\0\xF0", 4) +
                         RecordU16(280) + text);
    _UDP_DISCOVERY_MSG message;
    // The query has flags 0 and no answer, so it meets neither condition by which a message counts
    // as a reply.
    EXPECT_FALSE(ParseEncoderReply(query.data(), query.size(), message));  // our own query
}

TEST(EncoderReply, ItemsAcceptanceAndRecord) {
    _UDP_DISCOVERY_MSG m;
    std::string d = EncoderDatagram(
        "eth_mac=00:11:22:33:44:55|eth_ip= 10.0.0.9 |firmware=1.0|deviceid=7|eth_hostname=enc|"
        "prod_sname=E&4<\"x\">|description=Dock \"A\" & B|web_url=http://x/|web_port=8080|rtsp_port=554|"
        "update_port=9000");
    ASSERT_TRUE(ParseEncoderReply(d.data(), d.size(), m));
    // Blanks around a value are removed, and the texts are stored as wide strings.
    EXPECT_EQ(m.eth_ip, L"10.0.0.9");
    EXPECT_EQ(m.deviceid, L"7");
    EXPECT_EQ(m.update_port, 9000);
    unsigned bit = 0;
    // The name comes from description, while model and customer_model both come from prod_sname.
    // The host name "enc" appears nowhere in the record.
    EXPECT_EQ(
        VendorRecordText(5, &m, sizeof m, &bit),
        kRecordHead +
            "\"UDP\" ip=\"10.0.0.9\" mac=\"00:11:22:33:44:55\" name=\"Dock &quot;A&quot; &amp; B\" "
            "model=\"E&amp;4&lt;&quot;x&quot;&gt;\" customer_model=\"E&amp;4&lt;&quot;x&quot;&gt;\" "
            "video_port=\"554\" ssl=\"0\" http_port=\"8080\" https_port=\"0\" fw=\"1.0\" /></discovery>");
    EXPECT_EQ(bit, DiscoveryUdp);
    // The scheme of web_url decides where web_port is reported. With https the 8080 moves to
    // https_port, http_port becomes 0 and ssl becomes 1.
    m.web_url = L"https://x/";
    EXPECT_NE(VendorRecordText(5, &m, sizeof m).find("ssl=\"1\" http_port=\"0\" https_port=\"8080\""),
              std::string::npos);
    m.eth_ip = L"1.2.3.4\"";
    EXPECT_NE(VendorRecordText(5, &m, sizeof m).find("ip=\"1.2.3.4&quot;\""), std::string::npos);
    // This kind needs the complete structure. A shorter length is refused instead of being filled
    // with zeros as an ACTi record is.
    EXPECT_EQ(VendorRecordText(5, &m, 56), "(none)");  // not the record

    struct Case {
        const char* what;
        std::string datagram;
        bool accepted;
    };
    const std::string minimal = EncoderDatagram("eth_mac=");
    // The 74-byte case joins the first 59 bytes with 15 bytes of data, so its last item is a lone
    // "x". In the final case eth_mac follows the broken item, is never reached and therefore
    // counts as missing.
    const std::vector<Case> cases = {
        {"73 bytes", minimal.substr(0, 73), false},
        {"74 bytes", EncoderDatagram("").substr(0, 59) + "res=0|id=0001|x", false},  // one item without "="
        {"empty eth_mac counts as present", minimal, true},
        {"no eth_mac", EncoderDatagram("eth_ip=1.2.3.4"), false},
        {"one answer without the response flags", EncoderDatagram("eth_mac=1", 0, 1), true},
        {"neither flags nor one answer", EncoderDatagram("eth_mac=1", 0, 2), false},
        {"another service", EncoderDatagram("eth_mac=1", 0x8400, 1, "_enc3-video"), false},
        {"second item without = ends the items", EncoderDatagram("eth_ip=1|broken|eth_mac=1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEncoderReply(c.datagram.data(), c.datagram.size(), m), c.accepted) << c.what;
}

TEST(VendorRecords, UnknownKindsAndShortDataReportNothingAmiss) {
    ActiDiscoveryReply acti{};
    EXPECT_EQ(VendorRecordText(0, &acti, sizeof acti), "(none)");
    EXPECT_EQ(VendorRecordText(1, &acti, sizeof acti), "(none)");
    EXPECT_EQ(VendorRecordText(6, &acti, sizeof acti), "(none)");
    // A short record is completed with zeros.
    std::string d = ActiDatagram("M", "1.1.1.1", "", "", "", 0, 0);
    ASSERT_TRUE(ParseActiReply(d.data(), d.size(), acti));
    EXPECT_NE(VendorRecordText(3, &acti, 50).find(" ip=\"1.1.1.\" "), std::string::npos);
    // The record is cut to 8191 characters.
    _UDP_DISCOVERY_MSG m;
    // Each "&" grows to the five characters of "&amp;", so 3000 of them need 15000 and overflow
    // both buffers used below.
    m.description.assign(3000, L'&');
    char small[64];
    // A cut record still returns its bit, so the return value doesn't tell a caller that text was
    // lost. The 64-byte buffer holds 63 characters and the terminator.
    EXPECT_EQ(FormatVendorRecord(5, &m, sizeof m, small, sizeof small), DiscoveryUdp);
    EXPECT_EQ(std::strlen(small), 63u);
    char text[8192];
    FormatVendorRecord(5, &m, sizeof m, text, sizeof text);
    EXPECT_EQ(std::strlen(text), 8191u);
}

// ---- the device table ----

TEST(VendorDeviceTable, ChangeStatesAndTheCap) {
    // The cap of 2 lets the third key below meet a full table.
    VendorDeviceTable<std::string, int> table(2);
    // The caller supplies the comparison, so it decides which differences count as a change.
    auto same = [](int a, int b) { return a == b; };
    EXPECT_EQ(table.Update("a", 1, same), kNewDevice);
    EXPECT_EQ(table.Update("a", 1, same), kUnchangedDevice);
    EXPECT_EQ(table.Update("a", 2, same), kChangedDevice);
    // A changed value replaces the stored one, so the next comparison is made against 2.
    EXPECT_EQ(*table.Find("a"), 2);
    EXPECT_EQ(table.Update("b", 1, same), kNewDevice);
    // Full: a third device is reported as new every time, never stored.
    EXPECT_EQ(table.Update("c", 1, same), kNewDevice);
    EXPECT_EQ(table.Update("c", 1, same), kNewDevice);
    EXPECT_EQ(table.Size(), 2u);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
}

// ---- the direct queries' text helpers ----

TEST(ReplyLines, EqualsAndQuoteForms) {
    struct Case {
        const char* what;
        std::string body;
        char quote;
        ReplyTable expected;
    };
    // A quote of 0 selects the plain "key=value" form; otherwise the value stands between the
    // given quotes, and a missing closing quote is tolerated. In the long-line case "x=" and 257
    // characters fill the 259 kept, "Y" is skipped, and "a=1" is read as a line of its own.
    const std::vector<Case> cases = {
        {"second line without separator ends", "a=1\nbroken\nc=3", 0, {{"a", "1"}}},
        {"# lines skipped, first = splits", "#x=y\na=b=c\n", 0, {{"a", "b=c"}}},
        {"CR before = leaves key, CR at end stays", "k\r=v\r\n", 0, {{"k", "v\r"}}},
        {"first value of a repeated key", "a=1\na=2", 0, {{"a", "1"}}},
        {"blanks belong to the key", "MAC Address = 00:0F\n", 0, {{"MAC Address ", " 00:0F"}}},
        {"zero byte ends the body", std::string("a=1\0b=2", 7), 0, {{"a", "1"}}},
        {"apostrophe form",
         "PORT_HTTP='80'\nWAN_IP='10.0.0.1'\n",
         '\'',
         {{"PORT_HTTP", "80"}, {"WAN_IP", "10.0.0.1"}}},
        {"quote form with var",
         "var ModelName=\"SNC\";\nvar Ip=\"1.2\n",
         '"',
         {{"var ModelName", "SNC"}, {"var Ip", "1.2"}}},
        {"long line is cut, the cut character skipped",
         "x=" + std::string(257, 'v') + "Ya=1\n",
         0,
         {{"x", std::string(257, 'v')}, {"a", "1"}}},
    };
    for (const Case& c : cases) {
        ReplyTable table;
        ParseReplyLines(c.body, c.quote, table);
        EXPECT_EQ(table, c.expected) << c.what;
    }
    // A cut line with its separator in the first part.
    ReplyTable table;
    // The first 259 characters give the key and 257 of the value. One more is skipped, and the
    // remaining 42 form a line without a separator.
    ParseReplyLines("a=" + std::string(300, 'v') + "\n", 0, table);
    EXPECT_EQ(table["a"], std::string(257, 'v'));
    EXPECT_EQ(table.size(), 1u);  // the rest (without "=") ends the parse
}

TEST(QueryHelpers, DecimalsMacsEncodingAndAddresses) {
    // Leading blanks are skipped and reading stops at the first character that isn't a digit.
    // Without digits the result is 0, and a value too large stays at the 32-bit maximum instead of
    // wrapping.
    EXPECT_EQ(DecimalValue(std::string_view("8080\r")), 8080u);
    EXPECT_EQ(DecimalValue(std::string_view(" 554x")), 554u);
    EXPECT_EQ(DecimalValue(std::string_view("x1")), 0u);
    EXPECT_EQ(DecimalValue(std::string_view("99999999999999")), UINT32_MAX);
    // A blank becomes %20, not "+", and the two UTF-8 bytes of the last character are encoded
    // separately.
    EXPECT_EQ(PercentEncode("a Z-_.~09&=%+/\xC3\xA4"), "a%20Z-_.~09%26%3D%25%2B%2F%C3%A4");

    DeviceQueryResult result{};
    // The separator is removed but the letters keep their case in the text. Case makes no
    // difference to the bytes.
    StoreMac(L"00:1a:2B:3c:4D:5e", L":", result);
    EXPECT_STREQ(result.macText, L"001a2B3c4D5e");
    // Six bytes hold the address; the last two of the eight are zero.
    const uint8_t bytes[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0};
    EXPECT_EQ(std::memcmp(result.macBytes, bytes, 8), 0);
    // Fewer than 12 characters leave the bytes; a non-hex character ends its pair.
    std::memset(result.macBytes, 0xEE, 8);
    StoreMac(L"00 1A", L" ", result);
    EXPECT_STREQ(result.macText, L"001A");
    EXPECT_EQ(result.macBytes[0], 0xEE);
    // The pair "0G" yields 0 because only its first digit counts, and the next pair is still read
    // as 1A. Byte 6 held 0xEE before, so the check below shows that the unused tail is cleared.
    StoreMac(L"0G1A2B3C4D5E", L"", result);
    EXPECT_EQ(result.macBytes[0], 0x00);
    EXPECT_EQ(result.macBytes[1], 0x1A);
    EXPECT_EQ(result.macBytes[6], 0);
    // Forty characters are cut to 31 plus the terminator.
    StoreMac(std::wstring(40, L'A'), L"", result);
    EXPECT_EQ(std::wcslen(result.macText), 31u);

    // Numeric addresses come back unchanged, while a host name is resolved so that the two can be
    // compared.
    EXPECT_EQ(CompareAddress("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(CompareAddress("localhost"), "127.0.0.1");
}

TEST(VardexConfig, LinesModelCodesAndTables) {
    std::map<std::string, std::string> config;
    // Carriage returns are removed from keys and line ends, the empty line is skipped and the
    // first "model" wins. "noequals" ends the parse, so "late" is never stored.
    ParseConfigText("model=VX-100\r\n\nmac=001C63000001\r\nmodel=other\nx\r=y\nnoequals\nlate=1", config);
    EXPECT_EQ(config,
              (std::map<std::string, std::string>{{"model", "VX-100"}, {"mac", "001C63000001"}, {"x", "y"}}));
    ParseConfigText("a=" + std::string(300, 'v') + "\nb=2", config);
    // The two characters of "a=" leave 257 for the value. Unlike ParseReplyLines, the surplus
    // isn't read as a line of its own, so "b" is still found.
    EXPECT_EQ(config["a"].size(), 257u);  // cut at 259 characters, the rest of the line dropped
    EXPECT_EQ(config["b"], "2");

    VardexModelTables tables;
    // The flag lets an entry match longer names that begin with it: "VX-2000-IR" gives 9, while
    // "VX-100" must match exactly, so a trailing carriage return gives 0.
    tables.codes = {{"VX-100", 5, false}, {"VX-2000", 9, true}};
    EXPECT_EQ(VardexModelCode("VX-100", tables), 5);
    EXPECT_EQ(VardexModelCode("VX-100\r", tables), 0);
    EXPECT_EQ(VardexModelCode("VX-2000-IR", tables), 9);
    EXPECT_EQ(VardexModelCode("VX-200", tables), 0);
    EXPECT_EQ(VardexModelCode("VX-100", BuiltInModelTables()), 0);
}

}  // namespace vendor_records_test
