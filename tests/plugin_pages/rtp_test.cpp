// The "RTP" tab of the network group: "/system/rtp.php", the end port that
// follows the start port, the multicast groups' enable rules and the cover
// over the third stream of a device with fewer streams.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_system_net_rtp.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <gtest/gtest.h>

namespace rtp_test {

using Page = setup::CSetupSystemNetRTP;
using setuptest::DeviceSpec;
using setuptest::QueryOf;
using setuptest::Values;

constexpr const char* kPath = "/system/rtp.php";

// Stream n: multicast on for streams 1 and 3, 239.0.0.n, port 5000 + 2n, TTL 16n, always on for stream 2.
Values Streams() {
    Values values = {{"rtp_start_port", "30000"}, {"rtp_end_port", "30080"}};
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "rtp_mcast" + std::to_string(n);
        values.emplace_back(key + "_enable", n != 2 ? "1" : "0");
        values.emplace_back(key + "_ip", "239.0.0." + std::to_string(n));
        values.emplace_back(key + "_port", std::to_string(5000 + 2 * n));
        values.emplace_back(key + "_ttl", std::to_string(16 * n));
        values.emplace_back(key + "_always_enable", n == 2 ? "1" : "0");
    }
    return values;
}

class RtpPage : public setuptest::NetPageTest {
protected:
    Page* OpenRtp(const Values& values, const std::string& streams = "3") {
        DeviceSpec spec;
        spec.Set("total_strm", streams);
        spec.Page(kPath, values);
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab("RTP");
        return Shown<Page>();
    }
};

TEST_F(RtpPage, LoadsThreeStreamsAndSavesTheQueryByteForByte) {
    Page* page = OpenRtp(Streams());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 57);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdStartPort), "30000");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdEndPort), "30080");  // the device's, not start + 40
    EXPECT_FALSE(Enabled(Page::kIdEndPort));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const Page::Multicast& s = Page::kStreams[i];
        EXPECT_EQ(page->IsDlgButtonChecked(s.enable), i != 1 ? 1 : 0);
        EXPECT_EQ(page->GetDlgItemText(s.address), QStringLiteral("239.0.0.%1").arg(i + 1));
        EXPECT_EQ(page->GetDlgItemText(s.port), QString::number(5002 + 2 * i));
        EXPECT_EQ(page->GetDlgItemText(s.ttl), QString::number(16 * (i + 1)));
        EXPECT_EQ(page->IsDlgButtonChecked(s.always), i == 1 ? 1 : 0);
        EXPECT_EQ(Control<setup::CNumEdit>(s.port)->Minimum(), 1024);
        EXPECT_EQ(Control<setup::CNumEdit>(s.port)->Maximum(), 65530);
        EXPECT_EQ(Control<setup::CNumEdit>(s.ttl)->Minimum(), 1);
        EXPECT_EQ(Control<setup::CNumEdit>(s.ttl)->Maximum(), 255);
    }
    EXPECT_FALSE(page->Cover()->isVisible());
    Save();
    EXPECT_EQ(LastSet(kPath), QueryOf(Streams()));

    // Addresses outside the multicast range are sent as typed; '&', '=', '%', '+' cannot be typed.
    Type(Page::kStreams[0].address, "10.1.2.3&x=y");
    Type(Page::kStreams[2].ttl, "6a4");
    ClickControl(Page::kStreams[2].always);
    Save();
    Values edited = Streams();
    setuptest::SetValue(edited, "rtp_mcast1_ip", "10.1.2.3xy");
    setuptest::SetValue(edited, "rtp_mcast3_ttl", "64");
    setuptest::SetValue(edited, "rtp_mcast3_always_enable", "1");
    EXPECT_EQ(LastSet(kPath), QueryOf(edited));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(RtpPage, TheEndPortFollowsTheStartPort) {
    Page* page = OpenRtp(Streams());
    ASSERT_NE(page, nullptr);
    Type(Page::kIdStartPort, "30100");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdEndPort), "30140");
    // Above the range: clamped when the edit loses the focus, and the end follows.
    Type(Page::kIdStartPort, "40000");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdEndPort), "40040");
    LeaveEdit(Page::kIdStartPort);
    EXPECT_EQ(page->GetDlgItemText(Page::kIdStartPort), "39920");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdEndPort), "39960");
    Save();
    Values sent = Streams();
    setuptest::SetValue(sent, "rtp_start_port", "39920");
    setuptest::SetValue(sent, "rtp_end_port", "39960");
    EXPECT_EQ(LastSet(kPath), QueryOf(sent));
    Type(Page::kIdStartPort, "");
    EXPECT_EQ(page->GetDlgItemText(Page::kIdEndPort), "40");
}

// A port the user typed outside 1..65535 stops the save with a message that
// names it, and nothing is sent; a valid port then goes through.
TEST_F(RtpPage, APortTypedOutsideItsRangeIsRefusedAndNothingIsSent) {
    const struct {
        int id;
        const char* typed;
        const char* content;
        const char* key;  // the key a valid port is then sent under
    } cases[] = {
        {Page::kIdStartPort, "", "The start port must be a number from 1 to 65535.", "rtp_start_port"},
        {Page::kIdStartPort, "65500", "The end port must be a number from 1 to 65535.", "rtp_start_port"},
        {Page::kStreams[0].port, "0", "The RTP port of stream 1 must be a number from 1 to 65535.",
         "rtp_mcast1_port"},
        {Page::kStreams[2].port, "65536", "The RTP port of stream 3 must be a number from 1 to 65535.",
         "rtp_mcast3_port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ASSERT_NE(OpenRtp(Streams()), nullptr);
        Type(c.id, QString::fromLatin1(c.typed));
        ASSERT_NO_FATAL_FAILURE(ExpectSaveRefused(c.content));

        Type(c.id, "30200");
        Save();
        EXPECT_TRUE(prompts.empty());
        Values sent = Streams();
        setuptest::SetValue(sent, c.key, "30200");
        if (c.id == Page::kIdStartPort) setuptest::SetValue(sent, "rtp_end_port", "30240");
        EXPECT_EQ(LastSet(kPath), QueryOf(sent));
    }
}

TEST_F(RtpPage, EachStreamsFieldsFollowItsCheck) {
    Page* page = OpenRtp(Streams());
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const Page::Multicast& s = Page::kStreams[i];
        const bool on = page->IsDlgButtonChecked(s.enable) == 1;
        for (int id : {s.address, s.port, s.ttl, s.always})
            EXPECT_EQ(Enabled(id), on) << id;
        ClickControl(s.enable);
        for (int id : {s.address, s.port, s.ttl, s.always})
            EXPECT_EQ(Enabled(id), !on) << id;
    }
    EXPECT_FALSE(Enabled(Page::kIdAudioPort));  // stream 1 is now off
    EXPECT_FALSE(Control(Page::kIdAudioPort)->isVisible());
    ClickControl(Page::kStreams[0].enable);
    EXPECT_TRUE(Enabled(Page::kIdAudioPort));
}

TEST_F(RtpPage, ADeviceOfTwoStreamsOrFewerHasTheThirdCovered) {
    struct Case {
        const char* streams;
        bool covered;
    } cases[] = {{"1", true}, {"2", true}, {"3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("total_strm=") + c.streams);
        Page* page = OpenRtp(Streams(), c.streams);
        ASSERT_NE(page, nullptr);
        const Page::Multicast& third = Page::kStreams[2];
        setup::CSetupHideCover* cover = page->Cover();
        EXPECT_EQ(cover->isVisible(), c.covered);
        EXPECT_EQ(Enabled(third.enable), !c.covered);
        Save();
        // A covered stream's values go back as the device held them.
        EXPECT_EQ(LastSet(kPath), QueryOf(Streams()));
        if (!c.covered) continue;
        EXPECT_FALSE(cover->isEnabled());
        const QRect frame = Control(third.group)->geometry();
        EXPECT_EQ(cover->geometry(),
                  QRect(frame.left() - 5, frame.top() - 3, frame.width() + 10, frame.height() + 10));
        // Above the group: beside it, later than it among its parent's children.
        ASSERT_EQ(cover->parentWidget(), Control(third.group)->parentWidget());
        const QObjectList& children = cover->parentWidget()->children();
        EXPECT_GT(children.indexOf(cover), children.indexOf(Control(third.group)));
        EXPECT_EQ(page->IsDlgButtonChecked(third.enable), 0);
        for (int id : {third.address, third.port, third.ttl})
            EXPECT_EQ(page->GetDlgItemText(id), "") << id;
    }
}

}  // namespace rtp_test
