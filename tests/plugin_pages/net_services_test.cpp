// The small service tabs of the network group: uPnP, Zeroconf, Bonjour, Live
// Push and Hole Punching, their enable rules and the bodies the device receives.

#include "plugin/pages/setup_system_net_push.h"
#include "plugin/pages/setup_system_net_services.h"
#include "tests/plugin_pages/net_pages_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace net_services_test {

using Named = setup::CSetupSystemNetNamedService;
using Hole = setup::CSetupSystemNetHolePunching;
using setuptest::DeviceSpec;
using setuptest::Values;

// Runs the small service tabs against a simulated device and checks which controls are enabled,
// which characters the edits let through and what body reaches the device. Tests open a tab
// through one of the two OpenTab forms, the shorter one building the device description and
// handing it to the other, then type, paste and click as a user would. Switching a service off
// greys its edits but does not keep their values out of the save. Live Push and Hole Punching
// appear only when the device's options name them, so their tests pass those options.
class NetServicePage : public setuptest::NetPageTest {
protected:
    setup::CSetupInterface* OpenTab(const QString& tab, const std::string& path, const Values& values,
                                    const std::string& options = "") {
        DeviceSpec spec;
        spec.Set("options", options);
        spec.Page(path, values);
        return OpenTab(tab, spec);
    }
    // Returns nullptr when the dialog does not open. The spec is taken whole, so that a test can
    // script single replies before the page loads, as the Zeroconf test does.
    setup::CSetupInterface* OpenTab(const QString& tab, const DeviceSpec& spec) {
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab(tab);
        return Shown();
    }
    QLineEdit* Edit(int id) const { return Control<QLineEdit>(id); }
    // Selecting everything first makes the pasted text replace the old one. A paste arrives as one
    // piece, so it tries the character filter in another way than typing does.
    void Paste(int id, const QString& text) {
        QApplication::clipboard()->setText(text);
        Edit(id)->selectAll();
        Edit(id)->paste();
    }
};

struct NamedCase {
    const char* tab;
    int pageId;
    const char* path;
    const char* enableKey;
    const char* nameKey;
};
// Both tabs use the control ids of Named, so one test body serves them and this table holds what
// differs.
const NamedCase kNamed[] = {
    {"uPnP", 58, "/system/upnp.php", "net_upnp", "friendly_name"},
    {"Bonjour", 63, "/system/bonjour.php", "bonjour_enable", "bonjour_friendly_name"},
};

TEST_F(NetServicePage, FriendlyNamesAreGreyedWhenOffSentAnywayAndHeldTo31Characters) {
    for (const NamedCase& c : kNamed) {
        SCOPED_TRACE(c.tab);
        const std::string path = c.path;
        auto* page = OpenTab(c.tab, path, {{c.enableKey, "0"}, {c.nameKey, "Lobby cam"}});
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PageId(), c.pageId);
        EXPECT_EQ(page->IsDlgButtonChecked(Named::kIdEnable), 0);
        EXPECT_EQ(page->GetDlgItemText(Named::kIdName), "Lobby cam");
        EXPECT_FALSE(Enabled(Named::kIdName));
        Save();
        EXPECT_EQ(LastSet(path), std::string("app=set&") + c.enableKey + "=0&" + c.nameKey + "=Lobby cam");

        ClickControl(Named::kIdEnable);
        EXPECT_TRUE(Enabled(Named::kIdName));
        // Thirty letters leave room for one more: '<' is refused, 'b' becomes character 31, and
        // the rest finds the edit full.
        const QString typed = QString(30, u'a') + "<b&c>|d=e%f+gh";
        Type(Named::kIdName, typed);
        EXPECT_EQ(page->GetDlgItemText(Named::kIdName), QString(30, u'a') + "b");
        Paste(Named::kIdName, "x&y");
        EXPECT_EQ(page->GetDlgItemText(Named::kIdName), "xy");
        Type(Named::kIdName, QString(31, u'n'));
        Save();
        EXPECT_EQ(LastSet(path),
                  std::string("app=set&") + c.enableKey + "=1&" + c.nameKey + "=" + std::string(31, 'n'));
        ClickControl(Named::kIdEnable);
        EXPECT_FALSE(Enabled(Named::kIdName));
    }
}

TEST_F(NetServicePage, ZeroconfShowsTheAddressTheDeviceTookAfterASave) {
    DeviceSpec spec;
    // The scripted reply answers the first app=get only, with an empty address; later reads get
    // the values the device holds, so an address in the edit proves that the tab read again after
    // loading.
    spec.Page("/system/zeroconf.php", {{"zeroconf_enable", "0"}, {"zeroconf_ip", "169.254.3.7"}})
        .Reply("app=get", "res=200&zeroconf_enable=0&zeroconf_ip=");
    auto* page = OpenTab("Zeroconf", spec);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 62);
    EXPECT_EQ(page->GetDlgItemText(setup::CSetupSystemNetZeroConf::kIdAddress), "");
    ClickControl(setup::CSetupSystemNetZeroConf::kIdEnable);
    Save();
    EXPECT_EQ(LastSet("/system/zeroconf.php"), "app=set&zeroconf_enable=1");
    // The load, the read just before the save, the read after it.
    EXPECT_EQ(Count("/system/zeroconf.php", "app=get"), 3u);
    EXPECT_EQ(page->GetDlgItemText(setup::CSetupSystemNetZeroConf::kIdAddress), "169.254.3.7");
    EXPECT_EQ(page->IsDlgButtonChecked(setup::CSetupSystemNetZeroConf::kIdEnable), 1);
}

// Entry 2 alone is switched on, and the ports run 1935, 1936, 1937 (1934 + n). The fifteen pairs
// stand in the order the page sends them, because QueryOf joins them as they come.
Values LivePushValues() {
    Values values;
    for (int n = 1; n <= 3; ++n) {
        const std::string p = "live_push" + std::to_string(n);
        values.insert(values.end(), {{p + "_enable", n == 2 ? "1" : "0"},
                                     {p + "_server", "rtmp://push" + std::to_string(n) + ".example/live"},
                                     {p + "_port", std::to_string(1934 + n)},
                                     {p + "_user", "user" + std::to_string(n)},
                                     {p + "_pass", "pw" + std::to_string(n)}});
    }
    return values;
}

TEST_F(NetServicePage, LivePushSendsAllThreeEntriesWithOnlyTheTickedOneEditable) {
    const Values values = LivePushValues();
    auto* page = OpenTab("Live Push", "/system/live_push.php", values, "LIVE_PUSH");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 64);
    const auto& entries = setup::CSetupSystemNetLivePush::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& entry = entries[i];
        EXPECT_EQ(page->IsDlgButtonChecked(entry.enable), i == 1 ? 1 : 0);
        for (int id : {entry.server, entry.port, entry.user, entry.password})
            EXPECT_EQ(Enabled(id), i == 1) << id;
        EXPECT_EQ(Edit(entry.password)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Edit(entry.user)->echoMode(), QLineEdit::Normal);
    }
    Save();
    // The entries switched off go out whole too, user and password included, although their edits
    // are greyed.
    EXPECT_EQ(LastSet("/system/live_push.php"), setuptest::QueryOf(values));

    // Each entry's box governs its own edits only.
    ClickControl(entries[0].enable);
    EXPECT_TRUE(Enabled(entries[0].server));
    EXPECT_TRUE(Enabled(entries[1].server));
    EXPECT_FALSE(Enabled(entries[2].server));
    ClickControl(entries[1].enable);
    EXPECT_FALSE(Enabled(entries[1].password));
    EXPECT_TRUE(Enabled(entries[0].password));
}

TEST_F(NetServicePage, PushTextsRefuseWhatWouldSplitTheQueryAndPortsTakeDigits) {
    // Entries()[2] is the third entry, hence the prefix live_push3. The ids of Hole Punching are
    // put into the same structure, so that both tabs go through one loop.
    struct Case {
        const char* tab;
        const char* options;
        std::string path;
        setup::PushDestination entry;
        std::string prefix;
    } cases[] = {
        {"Live Push", "LIVE_PUSH", "/system/live_push.php", setup::CSetupSystemNetLivePush::Entries()[2],
         "live_push3"},
        {"Hole Punching",
         "HOLE_PUNCHING",
         "/system/hole_punching.php",
         {QStringLiteral("hole_punching"), Hole::kIdEnable, Hole::kIdServer, Hole::kIdPort, Hole::kIdUser,
          Hole::kIdPassword},
         "hole_punching"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        auto* page = OpenTab(c.tab, c.path, {}, c.options);
        ASSERT_NE(page, nullptr);
        // The reply holds no keys, so the box starts clear and has to be ticked before the edits
        // are enabled.
        ClickControl(c.entry.enable);
        // The edits drop & = % and +, but keep a space, <, > and |. In the server text k=1&b=2%3+4
        // becomes k1b234, the password ends as passw<o>r|d, and the port edit turns 19x35 into
        // 1935.
        Type(c.entry.server, "rtmp://a.example/x?k=1&b=2%3+4 <>|");
        Type(c.entry.port, "19x35");
        Type(c.entry.user, "ad&min");
        Type(c.entry.password, "p&a=s%s+w<o>r|d");
        // Replaces admin, left over from ad&min, with mary: pasted text is filtered as well.
        Paste(c.entry.user, "ma=ry");
        EXPECT_EQ(Edit(c.entry.password)->echoMode(), QLineEdit::Password);
        Save();
        const std::string tail = "&" + c.prefix + "_enable=1&" + c.prefix +
                                 "_server=rtmp://a.example/x?k1b234 <>|&" + c.prefix + "_port=1935&" +
                                 c.prefix + "_user=mary&" + c.prefix + "_pass=passw<o>r|d";
        const std::string body = LastSet(c.path);
        // Only the end of the body is compared, because Live Push sends this entry after the
        // others. The length check keeps body.size() - tail.size() from wrapping round, as both
        // are unsigned.
        ASSERT_GE(body.size(), tail.size());
        EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    }
}

TEST_F(NetServicePage, HolePunchingLoadsAndSavesItsFivePairs) {
    const Values values = {{"hole_punching_enable", "1"},
                           {"hole_punching_server", "rv.example.net"},
                           {"hole_punching_port", "3478"},
                           {"hole_punching_user", "cam7"},
                           {"hole_punching_pass", "s3cret"}};
    auto* page = OpenTab("Hole Punching", "/system/hole_punching.php", values, "HOLE_PUNCHING");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 65);
    EXPECT_EQ(page->GetDlgItemText(Hole::kIdServer), "rv.example.net");
    EXPECT_TRUE(Enabled(Hole::kIdPassword));
    ClickControl(Hole::kIdEnable);
    for (int id : {Hole::kIdServer, Hole::kIdPort, Hole::kIdUser, Hole::kIdPassword})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    Values sent = values;
    // Switching off changes the first pair alone; the greyed server, port, user and password are
    // sent as loaded.
    setuptest::SetValue(sent, "hole_punching_enable", "0");
    EXPECT_EQ(LastSet("/system/hole_punching.php"), setuptest::QueryOf(sent));
}

TEST_F(NetServicePage, PushTabsNeedTheirOptions) {
    DeviceSpec spec;
    for (const char* options : {"", "LIVE_PUSH HOLE_PUNCHING"}) {
        SCOPED_TRACE(options);
        spec.Set("options", options);
        ASSERT_TRUE(Open(spec));
        Click("Network");
        ASSERT_NE(Group(), nullptr);
        QStringList titles;
        for (int i = 0; i < Group()->TabCount(); ++i)
            titles << Group()->TabTitle(i);
        for (const char* tab : {"uPnP", "Zeroconf", "Bonjour"})
            EXPECT_TRUE(titles.contains(tab)) << tab;
        // *options is the first character, which is zero for an empty text, so the two push tabs
        // are expected in the second round only.
        for (const char* tab : {"Live Push", "Hole Punching"})
            EXPECT_EQ(titles.contains(tab), *options != 0) << tab;
    }
}

}  // namespace net_services_test
