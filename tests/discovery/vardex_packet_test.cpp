// Reply parsing, the kind-0 record, command packets, the device map and OEM
// renaming, without any network.

#include "discovery/vardex_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vardex_packet_test {

using scoutline::DiscoveryPacket;
using scoutline::FieldText;

// A reply datagram written from the device's side: code 1001 and texts at their offsets.
class VardexDatagram {
public:
    // The datagram starts as zeros with only the code set, low byte first: 1001 is 0x03E9 and
    // gives E9 03 00 00. The length is free so that tests can build short and overlong replies.
    explicit VardexDatagram(size_t length = 740, uint32_t code = 1001) : bytes_(length, '\0') {
        // The second bound keeps a datagram shorter than the four code bytes from being written
        // past its end.
        for (int i = 0; i < 4 && i < static_cast<int>(length); ++i)
            bytes_[i] = static_cast<char>(code >> (8 * i));
    }
    // Overwrites in place and adds no terminator; the zeros around the text do that. Text running
    // past the end would lengthen the datagram, and an offset beyond the end throws, so callers
    // keep offset plus size within the length. Returning the object allows chaining.
    VardexDatagram& Put(size_t offset, const std::string& text) {
        bytes_.replace(offset, text.size(), text);
        return *this;
    }
    // The packet is returned even when the reply is refused, so a test that cares about acceptance
    // must pass ok.
    DiscoveryPacket Parse(bool* ok = nullptr) const {
        DiscoveryPacket p;
        bool parsed = scoutline::ParseReply(bytes_.data(), bytes_.size(), p);
        if (ok) *ok = parsed;
        return p;
    }
    std::string bytes_;
};

TEST(VardexReply, OnlyDiscoveryRepliesAreRead) {
    // The last value, 66537, has the same low 16 bits as 1001. It is refused only if all four
    // bytes of the code are compared.
    for (uint32_t code : {1000u, 1005u, 1007u, 1009u, 1011u, 1013u, 0u, 1001u + 65536u}) {
        // Starts as the opposite of the expected result, so the check can only pass if Parse
        // really wrote it. The accepted case below does the same with false.
        bool ok = true;
        VardexDatagram(740, code).Put(4, "Cam").Parse(&ok);
        EXPECT_FALSE(ok) << code;
    }
    bool ok = false;
    VardexDatagram(740).Parse(&ok);
    EXPECT_TRUE(ok);
}

TEST(VardexReply, FieldsAreCleanedAsTheDevicesSendThem) {
    // Fills the name field, 4 to 131, to its last byte. The final byte is given up for the
    // terminator, which leaves 127.
    std::string fullName(128, 'N');
    DiscoveryPacket p = VardexDatagram()
                            .Put(4, "Front Door")              // name stops at the blank
                            .Put(132, "00:1C:63:00:00:01xyz")  // 20 bytes: the last is cut
                            .Put(152, "10.1.2.3\x80\x81")      // bytes of 128 or more go
                            .Put(240, "1.0\r\n2.0")            // a line end cuts the text
                            .Put(416, "VX|}~")                 // 125 and above go: "VX|"
                            .Put(480, "Front Door \xC3\xA9")   // the camera name keeps blanks and bytes
                            .Put(184, "80")
                            .Put(408, "443")
                            .Parse();
    EXPECT_EQ(FieldText(p.name), "Front");
    // The field holds 20 bytes and the last becomes the terminator, so 19 characters remain and
    // only the z is lost.
    EXPECT_EQ(FieldText(p.mac), "00:1C:63:00:00:01xy");
    EXPECT_EQ(FieldText(p.ip), "10.1.2.3");
    EXPECT_EQ(FieldText(p.firmware), "1.0");
    // '|' is 124 and stays, while '}' is 125 and '~' is 126.
    EXPECT_EQ(FieldText(p.model), "VX|");
    EXPECT_EQ(FieldText(p.camName), "Front Door \xC3\xA9");
    EXPECT_EQ(FieldText(p.httpPort), "80");
    EXPECT_EQ(FieldText(p.httpsPort), "443");

    DiscoveryPacket full = VardexDatagram().Put(4, fullName).Parse();
    EXPECT_EQ(FieldText(full.name), std::string(127, 'N'));
}

TEST(VardexReply, LengthIsCutOrCompleted) {
    // 800 bytes: the first 740 count and the last of them is zeroed.
    VardexDatagram longOne(800);
    // 708 + 92 = 800, so the text reaches the end of the datagram. The gateway takes 708 to 739,
    // and with byte 739 zeroed 31 of its 32 characters remain.
    longOne.Put(708, std::string(92, 'G'));
    DiscoveryPacket p = longOne.Parse();
    EXPECT_EQ(FieldText(p.gateway), std::string(31, 'G'));

    // 450 bytes: the rest reads as zeros; the last received byte is zeroed.
    DiscoveryPacket shortOne = VardexDatagram(450).Put(416, "VX-100").Put(448, "CC").Parse();
    EXPECT_EQ(FieldText(shortOne.model), "VX-100");
    // "CC" sits at 448 and 449. Byte 449 is the last one received and is zeroed, which leaves one
    // C. The camera name at 480 was never received and reads as empty.
    EXPECT_EQ(FieldText(shortOne.customerModel), "C");
    EXPECT_EQ(FieldText(shortOne.camName), "");
}

// The buffer is not initialised, so the conversion to a string relies on FormatVardexRecord
// terminating its text.
std::string VardexRecordText(const DiscoveryPacket& p) {
    char text[8192];
    scoutline::FormatVardexRecord(p, text, sizeof text);
    return text;
}

TEST(VardexRecord, HasEveryAttributeInItsPlace) {
    // The fields are put in packet order, but the record has an order of its own: https_port from
    // 408 comes before ssl from 400, and fw from 240 follows both.
    DiscoveryPacket p = VardexDatagram()
                            .Put(4, "Lobby")
                            .Put(132, "00:1C:63:00:00:01")
                            .Put(152, "10.77.0.1")
                            .Put(184, "80")
                            .Put(192, "554")
                            .Put(240, "2.4.1")
                            .Put(400, "1")
                            .Put(408, "443")
                            .Put(416, "VX-100")
                            .Put(448, "CX-1")
                            .Put(480, "Lobby East")
                            .Put(544, "169.254.0.1")
                            .Put(576, "00:1C:63:10:00:01")
                            .Put(596, "10.78.0.1")
                            .Put(628, "Acme")
                            .Parse();
    EXPECT_EQ(
        VardexRecordText(p),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><discovery ver=\"1.0\"><info mf=\"Vardex\" "
        "ip=\"10.77.0.1\" mac=\"00:1C:63:00:00:01\" name=\"Lobby\" model=\"VX-100\" customer_model=\"CX-1\" "
        "video_port=\"554\" http_port=\"80\" https_port=\"443\" ssl=\"1\" fw=\"2.4.1\" "
        "linklocal_ip=\"169.254.0.1\" cam_name=\"Lobby East\" wireless_mac=\"00:1C:63:10:00:01\" "
        "wireless_ip=\"10.78.0.1\" customer=\"Acme\" /></discovery>");
}

TEST(VardexRecord, ValuesAreEscapedAndNeverReadPastTheirField) {
    // Uncleaned fields filled to their full width: video port (8 bytes, then
    // unused bytes), customer (48) and the wireless address (32).
    DiscoveryPacket p = VardexDatagram()
                            .Put(4, "a\"b&c<d>")
                            .Put(192, "12345678")
                            .Put(200, "UNUSED")
                            .Put(628, std::string(47, 'C') + "&")
                            .Put(596, std::string(32, 'W'))
                            .Parse();
    // None of the three full fields has a terminator, so only the field width can end the copy.
    // The video port at 192 to 199 runs straight into "UNUSED" at 200, and the wireless address at
    // 596 to 627 into the customer at 628.
    std::string record = VardexRecordText(p);
    EXPECT_NE(record.find(" name=\"a&quot;b&amp;c&lt;d&gt;\" "), std::string::npos) << record;
    EXPECT_NE(record.find(" video_port=\"12345678\" "), std::string::npos) << record;
    EXPECT_EQ(record.find("UNUSED"), std::string::npos);
    // The limit applies to the bytes read, not to the text written: 48 bytes give 52 characters,
    // since the final & becomes five.
    EXPECT_NE(record.find(" customer=\"" + std::string(47, 'C') + "&amp;\" "), std::string::npos) << record;
    EXPECT_NE(record.find(" wireless_ip=\"" + std::string(32, 'W') + "\" "), std::string::npos) << record;

    // The bytes of the last field run to the packet's very end.
    DiscoveryPacket raw;
    // This overwrites the code as well, so it is set again below. The bytes behind the customer
    // field are X too, and only its width stops the value at 48.
    std::memset(&raw, 'X', sizeof raw);
    scoutline::SetPacketCommand(raw, 1001);
    std::string all = VardexRecordText(raw);
    EXPECT_NE(all.find(" customer=\"" + std::string(48, 'X') + "\" /></discovery>"), std::string::npos);

    // Too small for the record: 39 characters plus the terminator fit, and the return value is the
    // number written, not the length of the full text.
    char small[40];
    EXPECT_EQ(scoutline::FormatVardexRecord(raw, small, sizeof small), 39u);
    EXPECT_EQ(std::string(small), all.substr(0, 39));
}

TEST(VardexCommand, MacTextForm) {
    // Colons are added only to twelve characters without separators, and letter case is kept.
    // Eleven digits, or a MAC already written with colons or dashes, go through unchanged, and so
    // does an empty text. A null pointer counts as empty.
    struct Case {
        const char* given;
        const char* sent;
    } cases[] = {
        {"001C63000001", "00:1C:63:00:00:01"},
        {"001c63abcdef", "00:1c:63:ab:cd:ef"},
        {"00:1C:63:00:00:01", "00:1C:63:00:00:01"},
        {"00-1C-63-00-00-01", "00-1C-63-00-00-01"},
        {"001C6300001", "001C6300001"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scoutline::CommandMacText(c.given), c.sent) << c.given;
    EXPECT_EQ(scoutline::CommandMacText(nullptr), "");
}

TEST(VardexCommand, PacketsCarryTheirFieldsCutToFit) {
    DiscoveryPacket m = scoutline::BuildMaintenancePacket(1012, "001C63000001", "10.77.0.1");
    // A maintenance packet carries the code, the MAC and the IP only. The comparison covers the
    // whole struct, so it also fixes its size at 740 and every other byte at zero.
    std::string expected(740, '\0');
    expected[0] = static_cast<char>(1012 & 0xFF);
    expected[1] = static_cast<char>(1012 >> 8);
    expected.replace(132, 17, "00:1C:63:00:00:01");
    expected.replace(152, 9, "10.77.0.1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m), sizeof m), expected);

    // Texts are cut to leave room for the terminator: 40 nines become 31 in the 32-byte IP field,
    // and the 26-character MAC becomes 19 in its 20-byte field.
    std::string tooLong(40, '9');
    DiscoveryPacket a = scoutline::BuildAssignIpPacket("AA-BB-CC-DD-EE-FF-00-11-22", tooLong.c_str(),
                                                       "10.0.0.9", nullptr, "");
    EXPECT_EQ(scoutline::PacketCommand(a), 1004u);
    EXPECT_EQ(FieldText(a.mac), "AA-BB-CC-DD-EE-FF-0");
    EXPECT_EQ(FieldText(a.ip), std::string(31, '9'));
    EXPECT_EQ(FieldText(a.newIp), "10.0.0.9");
    // A null mask and an empty gateway come to the same thing. All 32 bytes are compared, not just
    // the first, so nothing may be left behind the terminator.
    EXPECT_EQ(std::string(a.subnetMask, 32), std::string(32, '\0'));
    EXPECT_EQ(std::string(a.gateway, 32), std::string(32, '\0'));
}

// The defaults let a test vary one field at a time. The packet goes through Parse, so it has been
// cleaned like a received one.
DiscoveryPacket Device(const std::string& mac, const std::string& ip, const std::string& fw = "1.0",
                       const std::string& http = "80", const std::string& video = "554",
                       const std::string& name = "Cam") {
    return VardexDatagram()
        .Put(132, mac)
        .Put(152, ip)
        .Put(240, fw)
        .Put(184, http)
        .Put(192, video)
        .Put(4, name)
        .Parse();
}

TEST(VardexDeviceMap, ChangeStatesDecideWhatIsKept) {
    scoutline::VardexDeviceMap map;
    // Update returns 1 for a MAC not yet in the map, 2 when a compared field changed, and 3 when
    // none did.
    EXPECT_EQ(map.Update(Device("M1", "10.0.0.1")), 1);
    EXPECT_EQ(map.Update(Device("M1", "10.0.0.1")), 3);
    // A new name alone is no change: the old packet stays.
    EXPECT_EQ(map.Update(Device("M1", "10.0.0.1", "1.0", "80", "554", "Renamed")), 3);
    EXPECT_EQ(FieldText(map.Find("M1")->name), "Cam");

    // The steps build on each other: each packet differs from the one before in the field named.
    // Their order matters, since a repeated packet would give 3.
    struct Change {
        DiscoveryPacket packet;
        const char* what;
    } changes[] = {
        {Device("M1", "10.0.0.2"), "address"},
        {Device("M1", "10.0.0.2", "1.1"), "firmware"},
        {Device("M1", "10.0.0.2", "1.1", "8080"), "http port"},
        {Device("M1", "10.0.0.2", "1.1", "8080", "7070", "Named"), "video port"},
    };
    for (const Change& c : changes) {
        EXPECT_EQ(map.Update(c.packet), 2) << c.what;
        // The whole packet is replaced on a change, not only the field that differed. That is how
        // the name "Named" gets in with the new video port.
        EXPECT_EQ(std::memcmp(map.Find("M1"), &c.packet, sizeof c.packet), 0) << c.what;
    }
    EXPECT_EQ(FieldText(map.Find("M1")->name), "Named");
    // The MAC alone is the key: M2 is new although M1 once had the same address.
    EXPECT_EQ(map.Update(Device("M2", "10.0.0.1")), 1);
    EXPECT_EQ(map.Size(), 2u);
}

TEST(VardexDeviceMap, StopsGrowingAtItsCap) {
    scoutline::VardexDeviceMap map(3);
    for (const char* mac : {"M1", "M2", "M3"})
        EXPECT_EQ(map.Update(Device(mac, "10.0.0.1")), 1);
    // Past the cap a new MAC is still reported as new, but not stored.
    EXPECT_EQ(map.Update(Device("M4", "10.0.0.1")), 1);
    // A stored device would give 3 the second time; M4 gives 1 again because the map kept nothing
    // of it.
    EXPECT_EQ(map.Update(Device("M4", "10.0.0.1")), 1);
    EXPECT_EQ(map.Size(), 3u);
    EXPECT_EQ(map.Find("M4"), nullptr);
    // A full map still updates the devices it already holds.
    EXPECT_EQ(map.Update(Device("M2", "10.0.0.9")), 2);
    EXPECT_EQ(scoutline::VardexDeviceMap::kMaxDevices, 65536u);
}

TEST(VardexDeviceMap, ListsDevicesInKeyOrderEscaped) {
    scoutline::VardexDeviceMap map;
    // M2 goes in before M1, so the list below can only come out right if it follows the keys and
    // not the order of arrival.
    map.Update(Device("M2", "10.0.0.2", "1.0", "80", "554", "Two"));
    // Built without ports to show that missing values become empty attributes. In the list the
    // video port appears as rtsp_port.
    DiscoveryPacket first =
        VardexDatagram().Put(132, "M1").Put(152, "10.0.0.1").Put(4, "a&b").Put(400, "1").Parse();
    map.Update(first);
    EXPECT_EQ(
        map.DeviceList(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>"
        "<message cmd=\"discovery\" error=\"0\" mac=\"M1\" ip=\"10.0.0.1\" rtsp_port=\"\" http_port=\"\" "
        "https_port=\"\" ssl=\"1\" model=\"\" name=\"a&amp;b\" msg=\"\" do=\"\" />"
        "<message cmd=\"discovery\" error=\"0\" mac=\"M2\" ip=\"10.0.0.2\" rtsp_port=\"554\" "
        "http_port=\"80\" https_port=\"\" ssl=\"\" model=\"\" name=\"Two\" msg=\"\" do=\"\" />"
        "</root>");
}

TEST(VardexOem, FirstMarkerFoundSelectsTheColumn) {
    // In each row the first column is the model to match, the second the new name for OEMA and the
    // third the one for OEMB. The repeated VX-100 row shows that the first matching row wins: OEMB
    // gives "BX-100", not "never".
    scoutline::OemTables tables{{"OEMA", "OEMB", "OEMC"},
                                {{"VX-100", "AX-100", "BX-100"},
                                 {"VX-200", std::string(40, 'L'), "VX-200"},
                                 {"VX-100", "second row", "never"}}};
    struct Case {
        const char* firmware;
        const char* model;
        const char* customerModel;
    } cases[] = {
        {"2.0-OEMA", "VX-100", "AX-100"},
        {"2.0-OEMB", "VX-100", "BX-100"},
        {"2.0-OEMC", "VX-100", "own"},                          // the third marker renames nothing
        {"OEMB-OEMA", "VX-100", "AX-100"},                      // markers are tried in table order
        {"2.0-oema", "VX-100", "own"},                          // case-sensitive
        {"2.0-OEMA", "VX-300", "own"},                          // model not in the table
        {"2.0-OEMA", "vx-100", "own"},                          // models compare exactly
        {"OEMA", "VX-200", "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},  // cut to 31
        {"2.0", "VX-100", "own"},
    };
    for (const Case& c : cases) {
        // The customer model starts as "own", so an unchanged value shows that no renaming took
        // place. The 40 L's are cut to 31 to leave room for the terminator in the 32-byte field.
        DiscoveryPacket p = VardexDatagram().Put(240, c.firmware).Put(416, c.model).Put(448, "own").Parse();
        scoutline::ApplyOemRenaming(p, tables);
        EXPECT_EQ(FieldText(p.customerModel), c.customerModel) << c.firmware << " " << c.model;
    }
    // Without the product's tables nothing is renamed.
    DiscoveryPacket p = VardexDatagram().Put(240, "OEMA").Put(416, "VX-100").Put(448, "own").Parse();
    scoutline::ApplyOemRenaming(p, scoutline::BuiltInOemTables());
    EXPECT_EQ(FieldText(p.customerModel), "own");
}

}  // namespace vardex_packet_test
