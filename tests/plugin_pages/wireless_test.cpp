// The "Wireless" tab: the interface's addresses, the list of networks the
// device sees with their rows, signal marks and commands, and the scroll range
// the list grows to.

#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_system_net_wireless.h"
#include "plugin/pages/wireless_list.h"
#include "tests/plugin_pages/net_pages_fixture.h"
#include "tests/ui/gui_test.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace wireless_test {

using Page = setup::CSetupSystemNetWireless;
using Row = setup::CWirelessProperty;
using setuptest::DeviceSpec;
using setuptest::Values;

constexpr const char* kAddressPath = "/system/wireless.php";
constexpr const char* kListPath = "/system/wireless_setup.php";
// The fields are name, secured, percent, connected, removable, extra and BSSID, so this network is
// locked, at 85 percent, connected and may be deleted.
constexpr const char* kHome = "Home|1|85|1|1|x|00:11:22:33:44:55";
// The opposite of kHome in each flag: open, not connected and not removable. Together the two
// cover both states of a row's controls.
constexpr const char* kCafe = "Cafe|0|40|0|0|y|66:77:88:99:AA:BB";

Values Addresses() {
    return {{"wireless_dhcp", "0"},
            {"wireless_ip", "192.168.10.20"},
            {"wireless_mask", "255.255.255.0"},
            {"wireless_gateway", "192.168.10.1"},
            {"wireless_dns", "192.168.10.2"}};
}

// Builds a comma separated list of count entries that differ in name and in the BSSID's last byte.
// Networks(2) ends in "Net1|1|50|0|1|z|02:00:00:00:00:01"; the added zero keeps that byte at two
// digits below 10.
std::string Networks(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string("Net") + std::to_string(i) +
                "|1|50|0|1|z|02:00:00:00:00:" + (i < 10 ? "0" : "") + std::to_string(i);
    return list;
}

class WirelessPage : public setuptest::NetPageTest {
protected:
    // The device's address page and list page; edit adds scripted replies.
    DeviceSpec Spec(const std::string& list, const Values& addresses = Addresses()) {
        DeviceSpec spec;
        spec.Set("options", "WIRELESS");
        spec.Page(kAddressPath, addresses);
        // The list page must be added last, because ListPage finds it as the last page of the
        // spec.
        spec.Page(kListPath, {{"wireless_ssid", "Home"}, {"wireless_ap_list", list}});
        return spec;
    }
    // Returns a reference into spec.pages, so adding another page to the spec may leave it
    // dangling. Replies must be scripted before the spec is opened.
    setuptest::PageState& ListPage(DeviceSpec& spec) { return spec.pages.back(); }
    Page* OpenWireless(const DeviceSpec& spec) {
        if (!Open(spec)) return nullptr;
        Click("Network");
        SelectTab("Wireless");
        return Shown<Page>();
    }
    setup::CWirelessPanel* Panel() { return Shown<Page>()->Panel(); }
    // The pointer is for the rows as they are now. After a command or scan has reloaded the list,
    // ask again instead of keeping the old one.
    Row* RowAt(size_t i) {
        const auto& rows = Panel()->Rows();
        return i < rows.size() ? rows[i] : nullptr;
    }
    static void ClickIn(Row* row, int id) {
        auto* button = row->Item<QAbstractButton>(id);
        // ASSERT_NE needs a function that returns void, and a failure here leaves this helper
        // alone: the calling test goes on.
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // Rows still on the panel as windows, after the removed ones are gone.
    int RowWindows() {
        // Widgets removed with deleteLater stay children until their deferred delete event runs.
        // Delivering those events first keeps rows already on their way out from being counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Direct children only, so a dialog nested inside a row would not count as a row.
        return static_cast<int>(Panel()->findChildren<ui::Dialog*>(Qt::FindDirectChildrenOnly).size());
    }
};

TEST(WirelessList, EntriesSplitIntoTheirSevenFields) {
    struct Case {
        const char* entry;
        const char* name;
        int secured, percent, connected, removable;
        const char* extra;
        const char* bssid;
    } cases[] = {
        {"Home|1|85|1|1|x|00:11:22:33:44:55", "Home", 1, 85, 1, 1, "x", "00:11:22:33:44:55"},
        // An empty name moves the fields up: the flag is the name, the BSSID is lost.
        {"|1|85|1|1|x|00:11:22:33:44:55", "1", 85, 1, 1, 0, "00:11:22:33:44:55", ""},
        {"Home||1|85||1|1|x|AA", "Home", 1, 85, 1, 1, "x", "AA"},
        {"  Home  | 1 |85 |1| 0 | x |  BB  ", "Home", 1, 85, 1, 0, "x", "BB"},
        {"Home|1|85|1|1|x|CC|extra|more", "Home", 1, 85, 1, 1, "x", "CC"},
        {"Cafe|0", "Cafe", 0, 0, 0, 0, "", ""},
        {"", "", 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Empty fields are skipped, blanks around a field are trimmed, fields after the seventh
        // are ignored, and missing ones become 0 or empty text. Thus "Home||1|85||1|1|x|AA" reads
        // the same as it would without the doubled bars.
        const setup::WirelessNetwork n = setup::ParseWirelessNetwork(QString::fromLatin1(c.entry));
        EXPECT_EQ(n.name, c.name);
        EXPECT_EQ(n.secured, c.secured);
        EXPECT_EQ(n.percent, c.percent);
        EXPECT_EQ(n.connected, c.connected);
        EXPECT_EQ(n.removable, c.removable);
        EXPECT_EQ(n.extra, c.extra);
        EXPECT_EQ(n.bssid, c.bssid);
    }
    // Commas part the entries, and empty ones are dropped, so a doubled or trailing comma makes no
    // blank row. The "|" inside an entry is left for ParseWirelessNetwork.
    EXPECT_EQ(setup::SplitWirelessList("a|1,,b|2, c|3 ,"), QStringList({"a|1", "b|2", "c|3"}));
    EXPECT_TRUE(setup::SplitWirelessList(",,").isEmpty());
}

// The values fit percent / 10 + 1, held at 10: 85 gives level 9 and 95 gives 10. Anything outside
// 0 ... 100 gives level 0. Bars lit are level / 2 rounded down, so level 9 lights four and level 1
// none.
TEST(WirelessList, TheSignalMarkLightsOneBarPerTwoLevels) {
    // This test has no page fixture to start the application, and a QWidget cannot be made without
    // one.
    guitest::App();
    struct Case {
        int percent, level, lit;
    } cases[] = {{-1, 0, 0}, {5, 1, 0}, {15, 2, 1}, {85, 9, 4}, {95, 10, 5}, {100, 10, 5}, {101, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        const int level = setup::SignalLevelFromPercent(c.percent);
        EXPECT_EQ(level, c.level);
        setup::CSignalMark mark;
        // The same size the mark has in a row, so the pixel positions below match what the page
        // shows.
        mark.resize(104, 24);
        mark.SetLevel(level);
        QImage image(mark.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        mark.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());  // the bars alone, on black
        // The 20 is four gaps of 5 pixels between five bars: 84 / 5 is 16 in whole pixels. Bars
        // then start every 21 pixels, at 0, 21, 42, 63 and 84.
        const int barWidth = (104 - 20) / 5;
        for (int i = 0; i < 5; ++i) {
            // Lit bars run from (150, 255, 255) for the first to (30, 195, 255) for the fifth;
            // unlit ones share one grey.
            const QColor expected =
                i < c.lit ? QColor(150 - 30 * i, 255 - 15 * i, 255) : QColor(128, 128, 128);
            const int x = i * (barWidth + 5) + barWidth / 2;
            // The bottom of every bar, the top of the bar's own height, and above it nothing.
            EXPECT_EQ(image.pixelColor(x, 23), expected) << "bar " << i;
            // Bar i is (i + 1) * 4 pixels high, standing on the bottom row 23. The first bar's top
            // row is thus 20 and the fifth's is 4.
            EXPECT_EQ(image.pixelColor(x, 24 - (i + 1) * 4), expected) << "bar " << i;
            if (i < 4) {
                EXPECT_EQ(image.pixelColor(x, 24 - (i + 1) * 4 - 1), QColor(Qt::black)) << "bar " << i;
            }
            // From the bar's middle, 8 + 2 pixels lead two pixels into the gap. For the fifth bar
            // that is x = 102, still inside the 104 pixel image.
            EXPECT_EQ(image.pixelColor(x + barWidth / 2 + 2, 23), QColor(Qt::black)) << "gap after bar " << i;
        }
    }
}

TEST_F(WirelessPage, RowsShowEachNetworkAtItsPlace) {
    Page* page = OpenWireless(Spec(std::string(kHome) + "," + kCafe));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), 66);
    ASSERT_EQ(Panel()->Rows().size(), 2u);
    const QRect group = page->GetDlgItem(Page::kIdGroup)->geometry();
    // QRect::bottom() is the last row inside the group, so 11 leaves ten free rows between the
    // group and the panel.
    EXPECT_EQ(Panel()->pos(), QPoint(group.left(), group.bottom() + 11));

    struct Expect {
        const char* name;
        const char* lock;
        bool connected;
        const char* button;
        bool removable, secured;
        int level;
    } expects[] = {
        {"Home", "[ Lock ]", true, "Disconnect", true, true, 9},
        {"Cafe", "[UnLock]", false, "Connect", false, false, 5},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Row* row = RowAt(i);
        const Expect& e = expects[i];
        // Rows stack without space between them, below a margin of 10: row 1 starts at one row
        // height plus 10.
        EXPECT_EQ(row->pos(), QPoint(10, static_cast<int>(i) * row->height() + 10));
        EXPECT_EQ(row->GetDlgItemText(Row::kIdName), e.name);
        EXPECT_EQ(row->GetDlgItemText(Row::kIdLock), e.lock);
        // isVisibleTo asks whether the box would show if the row did, so the answer doesn't depend
        // on the windows around it.
        EXPECT_EQ(row->GetDlgItem(Row::kIdConnected)->isVisibleTo(row), e.connected);
        EXPECT_EQ(row->IsDlgButtonChecked(Row::kIdConnected), e.connected ? 1 : 0);
        // The box only reports the state; connecting and disconnecting go through the button.
        EXPECT_FALSE(row->GetDlgItem(Row::kIdConnected)->isEnabled());
        EXPECT_EQ(row->GetDlgItemText(Row::kIdConnect), e.button);
        EXPECT_EQ(row->GetDlgItem(Row::kIdDelete)->isEnabled(), e.removable);
        EXPECT_EQ(row->GetDlgItem(Row::kIdPassword)->isEnabled(), e.secured);
        EXPECT_EQ(row->Item<QLineEdit>(Row::kIdPassword)->echoMode(), QLineEdit::Password);
        auto* mark = dynamic_cast<setup::CSignalMark*>(row->GetDlgItem(setup::CSignalMark::kId));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->Level(), e.level);
        const QRect lock = row->GetDlgItem(Row::kIdLock)->geometry();
        // right() is the label's last column, so 1 steps past it and 5 is the gap. The mark sits
        // beside the lock text whatever that label's width.
        EXPECT_EQ(mark->geometry(), QRect(lock.right() + 1 + 5, 5, 104, 24));
    }
}

// The connect button's meaning follows the row's state: it disconnects Home, which is connected,
// and connects Cafe. Either way the row is named to the device by its BSSID.
TEST_F(WirelessPage, CommandsSendTheirBodiesAndReloadTheList) {
    struct Case {
        const char* what;
        size_t row;
        const char* password;  // typed into the row first
        int button;
        std::string body;
    } cases[] = {
        {"disconnect", 0, nullptr, Row::kIdConnect,
         "app=set&method=disconnect&wireless_bssid=00:11:22:33:44:55"},
        {"connect with a password", 1, "a&b=c d", Row::kIdConnect,
         "app=set&method=connect&wireless_bssid=66:77:88:99:AA:BB&wireless_password=a%26b%3Dc%20d"},
        {"connect without one", 1, "", Row::kIdConnect,
         "app=set&method=connect&wireless_bssid=66:77:88:99:AA:BB"},
        {"delete", 0, nullptr, Row::kIdDelete, "app=set&method=delete&wireless_bssid=00:11:22:33:44:55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device lists Cafe and Attic once the command has run.
        DeviceSpec spec = Spec(std::string(kCafe) + ",Attic|0|10|0|0|q|EE");
        // This scripted reply answers the first read, so the page opens with Home and Cafe. The
        // read after the command gets the spec's own list, Cafe and Attic, which is how the test
        // sees that a reload took place.
        ListPage(spec).Reply("app=get", "res=200&wireless_ap_list=" + std::string(kHome) + "," + kCafe);
        ASSERT_NE(OpenWireless(spec), nullptr);
        Row* row = RowAt(c.row);
        // A null password leaves the edit alone, while "" sets it empty. With an empty edit the
        // body has no wireless_password field at all.
        if (c.password) row->Item<QLineEdit>(Row::kIdPassword)->setText(QString::fromLatin1(c.password));
        ClickIn(row, c.button);
        // The password is percent encoded, since a raw "&" or "=" would split the body into other
        // fields. The colons of the BSSID are sent as they are.
        EXPECT_EQ(LastSet(kListPath), c.body);
        // Running a command must not save the address fields as a side effect.
        EXPECT_EQ(Count(kAddressPath, "app=set"), 0u);
        EXPECT_EQ(Dialog().Popup()->Text(), "Waiting...");
        EXPECT_TRUE(prompts.empty());
        ASSERT_EQ(Panel()->Rows().size(), 2u);
        EXPECT_EQ(RowAt(1)->GetDlgItemText(Row::kIdName), "Attic");
        // Were the replaced rows still on the panel, this would count four windows.
        EXPECT_EQ(RowWindows(), 2);
    }
}

TEST_F(WirelessPage, AFailedCommandSaysSoAndKeepsTheList) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "connection closed" : "res 500");
        // Both passes share one fixture, so the first pass's prompt would otherwise be counted in
        // the second.
        prompts.clear();
        DeviceSpec spec = Spec(std::string(kHome) + "," + kCafe);
        if (closed)
            ListPage(spec).replies.push_back({"app=set", 200, "", {}, true});
        else
            ListPage(spec).Reply("app=set", "res=500");
        ASSERT_NE(OpenWireless(spec), nullptr);
        Row* home = RowAt(0);
        ClickIn(home, Row::kIdConnect);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].title, QGuiApplication::applicationDisplayName());
        EXPECT_EQ(prompts[0].content, "Failed to run (disconnect, connect, etc. ) the command.");
        EXPECT_EQ(prompts[0].type, 0u);
        // The one read is the page's opening load: a failed command doesn't reload the list.
        EXPECT_EQ(Count(kListPath, "app=get"), 1u);
        ASSERT_EQ(Panel()->Rows().size(), 2u);
        // The same pointer shows that the row was left in place, not rebuilt with equal contents.
        EXPECT_EQ(RowAt(0), home);
        EXPECT_EQ(RowWindows(), 2);
    }
}

TEST_F(WirelessPage, ScanReadsTheListAgainAndShowingTheTabTwiceShowsItOnce) {
    DeviceSpec spec = Spec(std::string(kHome) + "," + kCafe);
    ASSERT_NE(OpenWireless(spec), nullptr);
    ClickControl(Page::kIdScan);
    EXPECT_EQ(Dialog().Popup()->Text(), "ReLoading...");
    // One read for opening the tab and one for the scan.
    EXPECT_EQ(Count(kListPath, "app=get"), 2u);
    EXPECT_EQ(Panel()->Rows().size(), 2u);
    EXPECT_EQ(RowWindows(), 2);

    SelectTab("NAT");
    SelectTab("Wireless");
    // Coming back to the tab reads the list once more. The new rows replace the old ones, so there
    // are two and not four.
    EXPECT_EQ(Count(kListPath, "app=get"), 3u);
    EXPECT_EQ(Panel()->Rows().size(), 2u);
    EXPECT_EQ(RowWindows(), 2);
}

TEST_F(WirelessPage, TheScrollRangeGrowsWithTheListAndNeverShrinks) {
    DeviceSpec spec = Spec(Networks(3));
    // Must be a reference: replies added to a copy would never reach the spec that is opened.
    auto& list = ListPage(spec);
    // Replies are used in order, one per read: this one for opening the tab, the next three for
    // the scans in the loop below.
    list.Reply("app=get", "res=200&wireless_ap_list=" + Networks(3));
    list.Reply("app=get", "res=200&wireless_ap_list=" + Networks(8));
    list.Reply("app=get", "res=200&wireless_ap_list=" + Networks(20));
    list.Reply("app=get", "res=200&wireless_ap_list=" + Networks(3));
    ASSERT_NE(OpenWireless(spec), nullptr);
    setup::CWirelessPanel* panel = Panel();
    const int rowHeight = RowAt(0)->height();
    const int rowWidth = RowAt(0)->width();
    const QSize initial(panel->width() - 20, panel->height());
    ASSERT_GT(3 * rowHeight, 0);
    // Three rows must fit in the panel, or the opening load would already have grown the range and
    // initial would be wrong.
    ASSERT_LE(3 * rowHeight, panel->height());
    EXPECT_EQ(panel->Scroller().ContentSize(), initial);

    QSize expected = initial;
    for (int count : {8, 20, 3}) {
        SCOPED_TRACE(count);
        ClickControl(Page::kIdScan);
        ASSERT_EQ(panel->Rows().size(), static_cast<size_t>(count));
        // The range grows when the rows are taller than the panel, and it then has space for one
        // row more than the list. When they fit, expected keeps its last value, as in the final
        // pass with 3 rows.
        if (count * rowHeight > panel->height()) expected = QSize(rowWidth - 20, (count + 1) * rowHeight);
        EXPECT_EQ(panel->Scroller().ContentSize(), expected);
    }
    // The range still belongs to the 20 networks, 20 + 1 rows, although the last scan left three.
    EXPECT_EQ(expected.height(), 21 * rowHeight);
    EXPECT_TRUE(panel->Scroller().Bar(Qt::Vertical)->isVisibleTo(panel));
}

// The addresses are read from kAddressPath but saved to kListPath, so a save has to be looked for
// under the list's path.
TEST_F(WirelessPage, AddressesLoadAndSaveToTheListsPath) {
    Page* page = OpenWireless(Spec(kHome));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixed, Page::kIdDhcp), Page::kIdFixed);
    EXPECT_EQ(AddressText(Page::kIdIp), "192.168.10.20");
    EXPECT_TRUE(Enabled(Page::kIdDns));
    Save();
    EXPECT_EQ(LastSet(kListPath), setuptest::QueryOf(Addresses()));
    EXPECT_EQ(Count(kAddressPath, "app=set"), 0u);

    ClickControl(Page::kIdDhcp);
    // DHCP greys the address edits, yet the save below still sends their values: the body differs
    // from the loaded one in wireless_dhcp alone.
    for (int id : {Page::kIdIp, Page::kIdMask, Page::kIdGateway, Page::kIdDns})
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    Values sent = Addresses();
    setuptest::SetValue(sent, "wireless_dhcp", "1");
    EXPECT_EQ(LastSet(kListPath), setuptest::QueryOf(sent));
}

TEST_F(WirelessPage, AnUnknownDhcpValueGoesBackUntilPicked) {
    Values values = Addresses();
    setuptest::SetValue(values, "wireless_dhcp", "2");
    Page* page = OpenWireless(Spec(kHome, values));
    ASSERT_NE(page, nullptr);
    // With "2" neither button is checked, and 0 stands for no id in the range.
    EXPECT_EQ(page->GetCheckedRadioButton(Page::kIdFixed, Page::kIdDhcp), 0);
    Save();
    // The unknown value is sent back unchanged, so saving other settings doesn't switch the
    // device's mode without the user's choice.
    EXPECT_EQ(LastSet(kListPath), setuptest::QueryOf(values));
    ClickControl(Page::kIdFixed);
    Save();
    setuptest::SetValue(values, "wireless_dhcp", "0");
    EXPECT_EQ(LastSet(kListPath), setuptest::QueryOf(values));
}

// The list depends on both loads: when the address page fails, the rows stay away even though the
// list page would have answered.
TEST_F(WirelessPage, EitherFailedLoadLeavesTheListEmpty) {
    for (const char* failing : {kAddressPath, kListPath}) {
        SCOPED_TRACE(failing);
        // A fresh spec for each pass, so that one page fails at a time.
        DeviceSpec spec = Spec(kHome);
        for (auto& state : spec.pages)
            if (state.path == failing) state.getRes = 500;
        ASSERT_NE(OpenWireless(spec), nullptr);
        EXPECT_TRUE(Panel()->Rows().empty());
        EXPECT_EQ(RowWindows(), 0);
    }
}

}  // namespace wireless_test
