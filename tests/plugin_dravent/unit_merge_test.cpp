// Another client changes the simulated device between a page's load and its save: a unit both changed
// is told and nothing of it written, a unit only one side changed goes as that side has it, and after a
// conflict the page shows the device's values where the user changed nothing, so the next Save writes
// what the page shows through a new read. Checked on what the device holds.

#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/network_page.h"
#include "plugin/dravent/video_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace unit_merge_test {

using Net = dravent::CSetupDeviceNetworkBasic;
using Img = dravent::OnvifImageSetup;
using Vid = dravent::OnvifVideoSetup;

class UnitMerge : public draventtest::DraventDialogTest {
public:
    void SetAddress(int id, const char* text) { ASSERT_TRUE(Control<ui::IpAddressCtrl>(id)->SetText(text)); }
    void TypeText(int id, const char* text) { Type(id, QString::fromLatin1(text)); }
    // The box a Save showed: its content, empty when none or only the result.
    QString Told() {
        for (const auto& p : prompts)
            if (p.mainInstruction.startsWith(u"Not saved: another client")) return p.content;
        return QString();
    }
};

using Held = std::vector<std::pair<std::string, std::string>>;

struct Case {
    const char* name;
    const char* item;  // the tree item that shows the page
    std::function<void(UnitMerge&)> edit;
    const char* theirs;  // what another client sets after the load
    const char* told;    // the first line of the conflict box; "" when the save writes
    Held held;           // on the device after the first Save
    const char* third;   // what another client sets after the conflict ("": nothing)
    Held after;          // on the device after the second Save
};

const Case kCases[] = {
    {"a router under another client's mask",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdRouter, "192.168.0.254"); },
     R"({"interfaces.0.IPv4.Manual": [["192.168.0.20", 25]]})",
     "Subnet mask: now 255.255.255.128",
     {{"gateway.IPv4Address", R"(["192.168.0.1"])"},
      {"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 25]])"}},
     "",
     {{"gateway.IPv4Address", R"(["192.168.0.254"])"},
      {"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 25]])"}}},
    {"a mask under another client's router",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdMask, "255.255.255.128"); },
     R"({"gateway.IPv4Address": ["192.168.0.200"]})",
     "Default router: now 192.168.0.200",
     {{"gateway.IPv4Address", R"(["192.168.0.200"])"},
      {"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 24]])"}},
     "",
     {{"gateway.IPv4Address", R"(["192.168.0.200"])"},
      {"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 25]])"}}},
    {"one key both changed",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdMask, "255.255.255.128"); },
     R"({"interfaces.0.IPv4.Manual": [["192.168.0.20", 16]]})",
     "Subnet mask: now 255.255.0.0",
     {{"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 16]])"}},
     "",
     {{"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 25]])"}}},
    {"one key both changed the same",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdMask, "255.255.0.0"); },
     R"({"interfaces.0.IPv4.Manual": [["192.168.0.20", 16]]})",
     "",
     {{"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 16]])"}},
     "",
     {}},
    {"a third change after a conflict",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdAddress, "192.168.0.23"); },
     R"({"interfaces.0.IPv4.Manual": [["192.168.0.20", 16]]})",
     "Subnet mask: now 255.255.0.0",
     {{"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 16]])"}},
     R"({"interfaces.0.IPv4.DHCP": true})",
     {{"interfaces.0.IPv4.Manual", R"([["192.168.0.20", 16]])"}, {"interfaces.0.IPv4.DHCP", "true"}}},
    {"a manual DNS server under another client's DHCP",
     "Network",
     [](UnitMerge& t) { t.SetAddress(Net::kIdDns1, "10.9.9.8"); },
     R"({"dns.FromDHCP": true})",
     "DNS server: now obtained via DHCP",
     {{"dns.FromDHCP", "true"}, {"dns.DNSManual.0.IPv4Address", R"("192.168.0.2")"}},
     "",
     {{"dns.FromDHCP", "true"}, {"dns.DNSManual.0.IPv4Address", R"("10.9.9.8")"}}},
    {"a port beside another client's router",
     "Network",
     [](UnitMerge& t) { t.TypeText(Net::kIdPort[0], "8081"); },
     R"({"gateway.IPv4Address": ["192.168.0.200"]})",
     "",
     {{"protocols.0.Port", "[8081]"}, {"gateway.IPv4Address", R"(["192.168.0.200"])"}},
     "",
     {}},
    {"a Cr gain under another client's automatic white balance",
     "Image",
     [](UnitMerge& t) { t.TypeText(Img::kCrGain.edit, "30"); },
     R"({"imaging.vs0.settings.WhiteBalance.Mode": "AUTO"})",
     "White Balance Mode: now Auto",
     {{"imaging.vs0.settings.WhiteBalance.Mode", R"("AUTO")"},
      {"imaging.vs0.settings.WhiteBalance.CrGain", R"("20")"}},
     "",
     {{"imaging.vs0.settings.WhiteBalance.Mode", R"("AUTO")"},
      {"imaging.vs0.settings.WhiteBalance.CrGain", "30"}}},
    {"a brightness beside another client's contrast",
     "Image",
     [](UnitMerge& t) { t.TypeText(Img::kBrightness.edit, "60"); },
     R"({"imaging.vs0.settings.Contrast": "70"})",
     "",
     {{"imaging.vs0.settings.Brightness", "60"}, {"imaging.vs0.settings.Contrast", R"("70")"}},
     "",
     {}},
    {"a quality beside another client's frame rate",
     "Video",
     [](UnitMerge& t) { t.TypeText(Vid::kIdQuality, "6"); },
     R"({"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit": "20"})",
     "",
     {{"configurations.VideoEncoder.vec0.Quality", "6"},
      {"configurations.VideoEncoder.vec0.RateControl.FrameRateLimit", "20"}},
     "",
     {}},
    {"a GOV beside another client's bit rate, which the page only shows",
     "Video",
     [](UnitMerge& t) { t.TypeText(Vid::kIdGov, "30"); },
     R"({"configurations.VideoEncoder.vec0.RateControl.BitrateLimit": "2048"})",
     "",
     {{"configurations.VideoEncoder.vec0.H264.GovLength", "30"},
      {"configurations.VideoEncoder.vec0.RateControl.BitrateLimit", "2048"}},
     "",
     {}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Numbers as the device holds them after a write come back as text or number: one value either way.
std::string Plain(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
        text.find_first_not_of("0123456789.-", 1) == text.size() - 1)
        text = text.substr(1, text.size() - 2);
    return text;
}

class UnitMergeCases : public UnitMerge, public ::testing::WithParamInterface<Case> {
protected:
    void ExpectHeld(const Held& held) {
        for (const auto& [path, value] : held)
            EXPECT_EQ(Plain(Device().Dump(path)), Plain(value)) << path;
    }
};

TEST_P(UnitMergeCases, EndsOnTheDevice) {
    const Case& c = GetParam();
    ASSERT_NE(Open(), nullptr);
    Click(QString::fromLatin1(c.item));
    ASSERT_NE(Shown(), nullptr);
    ASSERT_TRUE(prompts.empty());
    c.edit(*this);
    ASSERT_TRUE(Device().Replace(c.theirs));
    prompts.clear();
    Save();
    const QString told = Told();
    if (*c.told) {
        EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.told))) << told.toStdString();
    }
    EXPECT_EQ(told.isEmpty(), *c.told == 0) << told.toStdString();
    ExpectHeld(c.held);
    if (*c.told == 0) return;
    // The edit stays marked; another client may change the device again before the next Save.
    EXPECT_FALSE(Shown()->MarkedControls().empty());
    if (*c.third) {
        ASSERT_TRUE(Device().Replace(c.third));
    }
    prompts.clear();
    Save();
    EXPECT_EQ(Told().isEmpty(), *c.third == 0) << Told().toStdString();
    ExpectHeld(c.after);
}

INSTANTIATE_TEST_SUITE_P(Pages, UnitMergeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace unit_merge_test
