// "Privacy Zone" of the dome group: "/ptz/privacy_zone.php", the eight zone
// rows sent at once, the delete, and the remote that aims a zone.

#include "plugin/framework/cell_list.h"
#include "plugin/framework/popup_message.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "tests/doubles/live_calls_double.h"
#include "tests/plugin_pages/dome_remote_check.h"
#include "tests/plugin_pages/list_page_fixture.h"
#include "tests/plugin_pages/window_focus.h"

#include <QHeaderView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dome_privacy_zone_test {

using Page = setup::CSetupDomePrivacyZone;
using setuptest::Values;

// Opens the zone page against a simulated device, works its controls, and compares the request
// bodies the device recorded with exact strings. A change to a row travels as one full-row
// request, so ZoneQuery builds the expected text and LastZoneSent fetches the newest one. Control
// ids are a base plus a zero-based row, while the device counts zones from 1. The device spec must
// hold its scripted replies before the page is opened, since refusals are played back from it. The
// last test follows the "Set" button through "Done", including a tab change in between.
constexpr const char* kPath = "/ptz/privacy_zone.php";
const QString kSaveFailed = QStringLiteral("Saving failed. Try again please.");

// Zones 1 to 3 set; zone 2 on with an unknown zone value; zone 3 not set (method 2).
const Values kZones = {
    {"privacy_1_title", "Door"},   {"privacy_1_zone", "1"}, {"privacy_1_method", "1"},
    {"privacy_2_title", "Window"}, {"privacy_2_zone", "7"}, {"privacy_2_method", "0"},
    {"privacy_3_title", "Gate"},   {"privacy_3_zone", "0"}, {"privacy_3_method", "2"},
};

// n is the device's number, one more than the row: row 0 is privacy_number=1. The title is put in
// unescaped, so pass the text as it should stand in the request.
std::string ZoneQuery(int n, const std::string& title, const std::string& zone, const std::string& method) {
    return "app=set&method=set_data&privacy_number=" + std::to_string(n) + "&title=" + title +
           "&zone=" + zone + "&method_value=" + method;
}

class DomePrivacyZonePage : public setuptest::ListPageTest {
protected:
    Page* OpenZones(const setuptest::DeviceSpec& spec) {
        return OpenTab<Page>(spec, "Dome Configuration", "Privacy Zone");
    }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    QString Caption(int id) const { return Control<QPushButton>(id)->text(); }
    // Hands the edit a FocusOut directly, so a row can be sent without an active window or real
    // focus. sendEvent delivers before it returns, which lets the event live on the stack and the
    // caller read the request at once.
    void LeaveTitle(int row) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(Page::kIdTitle + row), &out);
    }
    // The filter leaves the deletes out. With nothing sent the result is an empty string, so a
    // comparison fails cleanly instead of calling back() on an empty vector.
    std::string LastZoneSent() {
        const auto bodies = Device().Bodies(kPath, "app=set&method=set_data");
        return bodies.empty() ? std::string() : bodies.back();
    }
    // Which rows' "Set" and "X" buttons are enabled.
    std::vector<bool> ButtonsEnabled() const {
        // One flag stands for both buttons of a row, which holds because the two are first
        // expected to agree.
        std::vector<bool> enabled;
        for (int row = 0; row < Page::kZones; ++row) {
            EXPECT_EQ(Enabled(Page::kIdSet + row), Enabled(Page::kIdDelete + row)) << row;
            enabled.push_back(Enabled(Page::kIdSet + row));
        }
        return enabled;
    }

    doubles::LiveCallsRecorder live_;
};

TEST_F(DomePrivacyZonePage, LoadsTheRowsAndSendsEachChangeAtOnce) {
    Page* page = OpenZones(DomeSpec(kPath, kZones));
    ASSERT_NE(page, nullptr);
    auto* strip = Control<setup::CGridList>(Page::kIdHeaderStrip);
    ASSERT_EQ(strip->GetColumnCount(), 6);
    const char* const headers[] = {"   No.", "Title", "Zone", "Method", "Set", "X"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(strip->headerItem()->text(c), headers[c]);
    EXPECT_EQ(strip->columnWidth(1), 120);
    EXPECT_FALSE(strip->header()->isEnabled());
    EXPECT_TRUE(strip->HasGridLines());
    EXPECT_EQ(Rows(Page::kIdZone), (QStringList{"Off", "On"}));
    EXPECT_EQ(Rows(Page::kIdMethod + 7), (QStringList{"Block", "V.Off"}));
    ASSERT_FALSE(live_.connects.empty());
    EXPECT_EQ(live_.connects.back().function, "Live_ConnectEx2");
    EXPECT_EQ(page->Preview().Manager()->MenuMode(), 1);

    EXPECT_EQ(Text(Page::kIdTitle), "Door");
    EXPECT_EQ(Selected(Page::kIdZone), 1);
    EXPECT_EQ(Selected(Page::kIdMethod), 1);
    EXPECT_EQ(Selected(Page::kIdZone + 1), -1);  // no zone 7
    // Row 2 can be edited although its zone value 7 matches no entry: its method is 0, and it is
    // method 2 that disables row 3 below.
    EXPECT_TRUE(Enabled(Page::kIdTitle + 1));
    // A zone that is not set and the zones the device did not name are disabled.
    EXPECT_FALSE(Enabled(Page::kIdTitle + 2));
    EXPECT_FALSE(Enabled(Page::kIdMethod + 2));
    // "Set" has to stay enabled on a zone that is not set, because it is the way to aim that zone
    // and make the row editable.
    EXPECT_TRUE(Enabled(Page::kIdSet + 2));
    EXPECT_TRUE(Enabled(Page::kIdTitle + 3));  // a missing method reads 0

    Pick(Page::kIdMethod, 0);
    // One changed field still sends the whole row: the title and zone come from the loaded values,
    // the method from the pick.
    EXPECT_EQ(LastZoneSent(), ZoneQuery(1, "Door", "1", "0"));
    // The unknown zone value goes back as the device had it; leaving an unchanged title sends too.
    LeaveTitle(1);
    EXPECT_EQ(LastZoneSent(), ZoneQuery(2, "Window", "7", "0"));
    Pick(Page::kIdZone + 1, 1);
    // The pick replaces the kept 7 with the row's own index, 1.
    EXPECT_EQ(LastZoneSent(), ZoneQuery(2, "Window", "1", "0"));
    // Twelve characters are the most that can be typed; query characters are refused.
    Type(Page::kIdTitle + 1, QStringLiteral("Back&=door%+<|>12345678"));
    // Dropping the seven refused characters & = % + < | > leaves "Backdoor12345678", 16 long,
    // which is cut to the first 12.
    EXPECT_EQ(Text(Page::kIdTitle + 1), "Backdoor1234");
    LeaveTitle(1);
    EXPECT_EQ(LastZoneSent(), ZoneQuery(2, "Backdoor1234", "1", "0"));
    // Two picks and two title exits make four; typing by itself sent nothing.
    EXPECT_EQ(Device().Bodies(kPath, "app=set").size(), 4u);
    // The page has nothing of its own to save.
    Save();
    EXPECT_EQ(Device().Bodies(kPath, "app=set").size(), 4u);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomePrivacyZonePage, EnterInATitleMovesTheFocusAwayWhichSendsTheRow) {
    Page* page = OpenZones(DomeSpec(kPath, kZones));
    ASSERT_NE(page, nullptr);
    auto* edit = Control<QLineEdit>(Page::kIdTitle);
    // The edit needs real focus here, because the send under test comes from losing it when Return
    // is pressed.
    ASSERT_TRUE(setuptest::FocusInActiveWindow(Dialog(), edit));
    Type(Page::kIdTitle, QStringLiteral("Porch"));
    QTest::keyClick(edit, Qt::Key_Return);
    QWidget* park = Control(Page::kIdFocusPark);
    EXPECT_EQ(page->focusWidget(), park);
    // The widget that takes the focus lies outside the page's area, so it does not show up among
    // the rows.
    EXPECT_FALSE(page->rect().intersects(park->geometry()));
    EXPECT_EQ(LastZoneSent(), ZoneQuery(1, "Porch", "1", "1"));
}

TEST_F(DomePrivacyZonePage, ARefusedRowIsToldAndARefusedDeleteKeepsTheRow) {
    setuptest::DeviceSpec spec = DomeSpec(kPath, kZones);
    // Replies for the same request are used in order, one each. Zone 1's first send is refused and
    // its later one accepted; its delete gets 403, then 200.
    spec.pages.back()
        .Reply("app=set&method=set_data&privacy_number=1", "res=500")
        .Reply("app=set&method=delete&privacy_number=1", "res=403")
        .Reply("app=set&method=delete&privacy_number=1", "res=200");
    spec.pages.back().replies.push_back({"app=set&method=set_data&privacy_number=2", 200, "", {}, true});
    spec.pages.back().replies.push_back({"app=set&method=delete&privacy_number=2", 200, "", {}, true});
    ASSERT_NE(OpenZones(spec), nullptr);
    setup::CMainDialog& dialog = Dialog();

    const struct {
        int row;
        bool accepted;
    } sends[] = {{0, false}, {1, false}, {0, true}};
    for (const auto& s : sends) {
        // Clears the message of the round before, otherwise the accepted third send would be
        // judged by an old failure text.
        dialog.HidePopupMessage();
        LeaveTitle(s.row);
        EXPECT_EQ(LastZoneSent(),
                  s.row == 0 ? ZoneQuery(1, "Door", "1", "1") : ZoneQuery(2, "Window", "7", "0"));
        EXPECT_EQ(dialog.Popup()->IsShown() && dialog.Popup()->Text() == kSaveFailed, !s.accepted) << s.row;
    }
    // The rows stay as they were.
    EXPECT_EQ(Text(Page::kIdTitle), "Door");
    EXPECT_EQ(Selected(Page::kIdMethod), 1);

    const struct {
        int row;
        bool deleted;
    } deletes[] = {{0, false}, {1, false}, {0, true}, {3, true}};
    for (const auto& d : deletes) {
        ClickControl(Page::kIdDelete + d.row);
        EXPECT_EQ(Device().Bodies(kPath, "app=set&method=delete").back(),
                  "app=set&method=delete&privacy_number=" + std::to_string(d.row + 1));
        // A deleted row ends up disabled like a zone that is not set, while a refused delete
        // leaves its three fields editable.
        EXPECT_EQ(Enabled(Page::kIdTitle + d.row), !d.deleted) << d.row;
        EXPECT_EQ(Enabled(Page::kIdZone + d.row), !d.deleted) << d.row;
        EXPECT_EQ(Enabled(Page::kIdMethod + d.row), !d.deleted) << d.row;
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DomePrivacyZonePage, SetShowsTheRemoteBesideThePageAndDoneHidesIt) {
    Page* page = OpenZones(DomeSpec(kPath, kZones));
    ASSERT_NE(page, nullptr);
    // The remote does not exist until "Set" is first clicked.
    EXPECT_EQ(page->Remote(), nullptr);
    // Taken after the opening load, so the count at the end shows just what the clicks and the tab
    // change added.
    const size_t requests = Count(kPath);

    ClickControl(Page::kIdSet + 2);
    setup::CSetupPTZRemocon* remote = page->Remote();
    ASSERT_TRUE(setuptest::RemoteShownBeside(remote, *page));
    EXPECT_EQ(Caption(Page::kIdSet + 2), "Done");
    // While one zone is being aimed the other rows' buttons are locked, so two zones cannot be in
    // "Done" together.
    std::vector<bool> only(Page::kZones, false);
    only[2] = true;
    EXPECT_EQ(ButtonsEnabled(), only);
    EXPECT_FALSE(Enabled(Page::kIdTitle + 2));  // not set until "Done"

    // Hiding the page closes the remote; the row stays in "Done" and its next click opens a new one.
    SelectTab("OSD");
    EXPECT_EQ(page->Remote(), nullptr);
    SelectTab("Privacy Zone");
    EXPECT_EQ(Caption(Page::kIdSet + 2), "Done");
    EXPECT_EQ(ButtonsEnabled(), only);
    ClickControl(Page::kIdSet + 2);
    ASSERT_NE(page->Remote(), nullptr);
    EXPECT_TRUE(page->Remote()->isVisible());
    EXPECT_EQ(Caption(Page::kIdSet + 2), "Done");

    ClickControl(Page::kIdSet + 2);
    // "Done" hides the remote but keeps the object, unlike the tab change above, after which
    // Remote() is null.
    EXPECT_FALSE(page->Remote()->isVisible());
    EXPECT_EQ(Caption(Page::kIdSet + 2), "Set");
    // The device reported method 2 for this row; finishing with "Done" is what unlocks its fields.
    EXPECT_TRUE(Enabled(Page::kIdTitle + 2));
    EXPECT_TRUE(Enabled(Page::kIdMethod + 2));
    EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(Page::kZones, true));
    // The two buttons send nothing but the loads of the page's showings.
    EXPECT_EQ(Device().Bodies(kPath, "app=set").size(), 0u);
    // The one extra request is the reload when the tab was shown again.
    EXPECT_EQ(Count(kPath), requests + 1);
}

}  // namespace dome_privacy_zone_test
