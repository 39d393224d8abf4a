// The alarm tabs after the motion tab: the contact inputs (types by text, sent
// as positions, the dwell box, the enable rule), the e-mail action (the
// receiver list read and written, the enable and authentication rules, the
// refused characters) and the FTP action (anonymous log-in, the JPEG boxes
// that keep the one-picture 0, the suffix); values no row holds go back as sent.

#include "plugin/framework/edit_controls.h"
#include "plugin/wistra/setup_alarm_in.h"
#include "plugin/wistra/setup_alarm_out_ftp.h"
#include "plugin/wistra/setup_alarm_out_smtp.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace alarm_pages_test {

using setuptest::Values;
using setuptest::WistraSpec;
using wistra::CSetupAlarmIN;
using wistra::CSetupAlarmOutFtp;
using wistra::CSetupAlarmOutSmtp;
using Smtp = wistra::CSetupAlarmOutSmtp;
using Ftp = wistra::CSetupAlarmOutFtp;

// The tests share one course: open a page from a set of key values, act on its controls, save, and
// compare the query that reached the device double. The helpers address controls by their dialog
// id.
class WistraAlarmTabs : public setuptest::WistraPageTest {
protected:
    // Opens a device whose page path holds values and shows tab of "Alarm".
    void OpenTab(const char* tab, const std::string& path, const Values& values,
                 const char* options = "ALRM") {
        WistraSpec spec;
        spec.Set("options", options);
        spec.Page(path, values);
        ASSERT_TRUE(Open(spec));
        Click("Alarm");
        ASSERT_NE(Group(), nullptr);
        SelectTab(tab);
    }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    bool IsChecked(int id) { return Shown()->IsDlgButtonChecked(id) == 1; }
    QString Text(int id) { return Shown()->GetDlgItemText(id); }
    // Sends the focus-out event straight to the box. The pages correct a value when its box is
    // left, and this triggers it without moving the real keyboard focus.
    void LeaveBox(int id) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(id), &out);
    }
    // Goes through the clipboard, so the text arrives in one piece and not key by key. The box is
    // cleared first, and what the clipboard held before is lost.
    void Paste(int id, const QString& text) {
        auto* edit = Control<QLineEdit>(id);
        edit->clear();
        QApplication::clipboard()->setText(text);
        edit->paste();
    }
};

// ---- "Alarm IN" ----

const Values kAlarmIn = {{"alarm_in_1_enable", "1"}, {"alarm_in_1_type", "NO"}, {"alarm_in_1_time", "200"},
                         {"alarm_in_2_enable", "0"}, {"alarm_in_2_type", "NC"}, {"alarm_in_2_time", "5"}};

TEST_F(WistraAlarmTabs, TheAlarmInputsAndTheirEnableRule) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm IN", "/admin/alarm.html", kAlarmIn));
    ASSERT_NE(Shown<CSetupAlarmIN>(), nullptr);
    // Opening the tab must have asked for the page with the standard query.
    EXPECT_EQ(Device().Bodies("/admin/alarm.html", "app=get").back(), GetBody());
    EXPECT_EQ(Rows(CSetupAlarmIN::kIdType1), QStringList({"NC", "NO"}));
    EXPECT_TRUE(IsChecked(CSetupAlarmIN::kIdEnable1));
    EXPECT_EQ(Selected(CSetupAlarmIN::kIdType1), "NO");
    EXPECT_EQ(Text(CSetupAlarmIN::kIdDwell1), "200");
    EXPECT_TRUE(Enabled(CSetupAlarmIN::kIdType1));
    EXPECT_TRUE(Enabled(CSetupAlarmIN::kIdDwell1));
    EXPECT_EQ(Selected(CSetupAlarmIN::kIdType2), "NC");
    // Input 2 is switched off, so its type and dwell boxes are greyed. They still show the
    // device's values, and the save below still sends them.
    EXPECT_FALSE(Enabled(CSetupAlarmIN::kIdType2));
    EXPECT_FALSE(Enabled(CSetupAlarmIN::kIdDwell2));
    Save();
    // Untouched types go back in the device's words; a picked one as its row's position.
    EXPECT_EQ(LastSet("/admin/alarm.html"),
              SetBody("&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=200"
                      "&alarm_in_2_enable=0&alarm_in_2_type=NC&alarm_in_2_time=5"));

    // Passing through the box, or typing its 200 again, keeps the device's 200; leaving it after typing
    // another value brings that into its 0-180.
    LeaveBox(CSetupAlarmIN::kIdDwell1);
    EXPECT_EQ(Text(CSetupAlarmIN::kIdDwell1), "200");
    Type(CSetupAlarmIN::kIdDwell1, "200");
    LeaveBox(CSetupAlarmIN::kIdDwell1);
    EXPECT_EQ(Text(CSetupAlarmIN::kIdDwell1), "200");
    // 250 is above the upper limit and was typed by the user, so leaving the box brings it to 180.
    // The device's own 200 was left alone for being unchanged.
    Type(CSetupAlarmIN::kIdDwell1, "250");
    LeaveBox(CSetupAlarmIN::kIdDwell1);
    EXPECT_EQ(Text(CSetupAlarmIN::kIdDwell1), "180");
    ClickControl(CSetupAlarmIN::kIdEnable2);
    EXPECT_TRUE(Enabled(CSetupAlarmIN::kIdType2));
    Pick(CSetupAlarmIN::kIdType2, "NO");
    // Switching input 1 off greys its boxes but does not undo the edit: the 180 is still sent
    // below.
    ClickControl(CSetupAlarmIN::kIdEnable1);
    EXPECT_FALSE(Enabled(CSetupAlarmIN::kIdDwell1));
    Save();
    // Type 1 was not touched and goes back as the text NO. Type 2 was picked and goes as 1, the
    // position of NO in the rows NC, NO.
    EXPECT_EQ(LastSet("/admin/alarm.html"),
              SetBody("&alarm_in_1_enable=0&alarm_in_1_type=NO&alarm_in_1_time=180"
                      "&alarm_in_2_enable=1&alarm_in_2_type=1&alarm_in_2_time=5"));
}

TEST_F(WistraAlarmTabs, AnAlarmTypeNoRowHoldsGoesBackAsItsText) {
    Values values = kAlarmIn;
    // The comparison with the rows is exact in case, so the lower-case text matches neither NC nor
    // NO and nothing is selected.
    setuptest::SetValue(values, "alarm_in_1_type", "no");
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm IN", "/admin/alarm.html", values));
    EXPECT_EQ(Selected(CSetupAlarmIN::kIdType1), "");
    Save();
    EXPECT_NE(LastSet("/admin/alarm.html").find("&alarm_in_1_type=no&"), std::string::npos);
    Pick(CSetupAlarmIN::kIdType1, "NC");
    Save();
    // Once a row is picked, its position replaces the device's text: NC is the first row and goes
    // as 0.
    EXPECT_NE(LastSet("/admin/alarm.html").find("&alarm_in_1_type=0&"), std::string::npos);
}

TEST_F(WistraAlarmTabs, AnAlarmTypeTheDeviceDidNotSendIsNotSentUntilOneIsPicked) {
    Values values = kAlarmIn;
    // Removes by position: the fifth entry of kAlarmIn. Changing the order of that table would
    // take out another key here.
    values.erase(values.begin() + 4);  // no alarm_in_2_type
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm IN", "/admin/alarm.html", values));
    EXPECT_EQ(Selected(CSetupAlarmIN::kIdType2), "");
    // It does not hold up the user's edit elsewhere on the page.
    Type(CSetupAlarmIN::kIdDwell1, "30");
    Save();
    EXPECT_TRUE(prompts.empty()) << (prompts.empty() ? "" : prompts[0].content.toStdString());
    // The key is left out altogether. An empty value in its place could overwrite a type the
    // device has but did not report.
    EXPECT_EQ(LastSet("/admin/alarm.html"),
              SetBody("&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=30"
                      "&alarm_in_2_enable=0&alarm_in_2_time=5"));
    Pick(CSetupAlarmIN::kIdType2, "NO");
    Save();
    EXPECT_EQ(LastSet("/admin/alarm.html"),
              SetBody("&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=30"
                      "&alarm_in_2_enable=0&alarm_in_2_type=1&alarm_in_2_time=5"));
}

TEST_F(WistraAlarmTabs, WithoutAlarmContactsThereIsNoAlarmInTab) {
    // These options lack the ALRM that OpenTab passes by default, so the tab list below has no
    // "Alarm IN". The mail tab is opened only to get to the group.
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", {}, "AUD"));
    EXPECT_EQ(TabText(Group()), "Motion,Alarm OUT - SMTP,Alarm OUT - FTP,Event");
}

// ---- "Alarm OUT - SMTP" ----

const Values kSmtp = {
    {"smtp_enable", "1"},       {"smtp_auth_enable", "1"},        {"smtp_server", "mail.example.org"},
    {"smtp_server_port", "25"}, {"smtp_auth_type", "1"},          {"smtp_id", "cam"},
    {"smtp_pw", "secret"},      {"fromEmail", "cam@example.org"}, {"smtp_list", "1:first\r0:second\r"}};

// Copies the standard mail values and puts the given ones over them, so that a test names just
// what it is about.
Values SmtpWith(const Values& changes) {
    Values values = kSmtp;
    for (const auto& [key, value] : changes)
        setuptest::SetValue(values, key, value);
    return values;
}

TEST_F(WistraAlarmTabs, TheMailPageLoadsAndSavesItsKeysWithoutTheSender) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", kSmtp));
    ASSERT_NE(Shown<CSetupAlarmOutSmtp>(), nullptr);
    EXPECT_EQ(Device().Bodies("/admin/alarm_out.html", "app=get").back(), GetBody());
    EXPECT_EQ(Rows(Smtp::kIdLoginMethod), QStringList({"AUTHLOGIN", "AUTHPLAIN"}));
    // The value counts the rows from 0, so 1 selects the second one, AUTHPLAIN.
    EXPECT_EQ(Selected(Smtp::kIdLoginMethod), "AUTHPLAIN");
    EXPECT_EQ(Text(Smtp::kIdSender), "cam@example.org");
    EXPECT_EQ(Control<QLineEdit>(Smtp::kIdPassword)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(IsChecked(Smtp::ReceiverCheck(1)));
    // A receiver's line is a flag, a separator and the address: "1:first" ticks row 1 and
    // "0:second" leaves row 2 unticked.
    EXPECT_EQ(Text(Smtp::ReceiverAddress(1)), "first");
    EXPECT_FALSE(IsChecked(Smtp::ReceiverCheck(2)));
    EXPECT_EQ(Text(Smtp::ReceiverAddress(2)), "second");
    Save();
    // The sender, shown from fromEmail, is missing from the saved keys, and the list goes back
    // with its carriage returns as the device sent it.
    EXPECT_EQ(LastSet("/admin/alarm_out.html"),
              SetBody("&smtp_enable=1&smtp_list=1:first\r0:second\r"
                      "&smtp_auth_enable=1&smtp_server=mail.example.org&smtp_server_port=25&smtp_id=cam"
                      "&smtp_pw=secret&smtp_auth_type=1"));
}

TEST_F(WistraAlarmTabs, TheReceiverListReadsBackWhatThePageWrote) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", kSmtp));
    ClickControl(Smtp::ReceiverCheck(3));
    Type(Smtp::ReceiverAddress(3), "third@example.org");
    // Row 10 is filled without ticking its box, so it goes out with the flag 0.
    Type(Smtp::ReceiverAddress(10), "last@example.org");
    Save();
    // The new rows follow the list's own line ends (here CR alone), the empty ones between included.
    std::string list = "1:first\r0:second\r1:third@example.org\r";
    // Rows 4 to 9 are empty, but they lie between filled ones. Without these six lines the last
    // address would read back into row 4.
    for (int i = 0; i < 6; ++i)
        list += "0:\r";
    list += "0:last@example.org\r";
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_list=" + list + "&"), std::string::npos);
    // The device now sends the list in the page's own form: it reads back unchanged.
    Cancel();
    EXPECT_TRUE(IsChecked(Smtp::ReceiverCheck(3)));
    EXPECT_EQ(Text(Smtp::ReceiverAddress(2)), "second");
    EXPECT_EQ(Text(Smtp::ReceiverAddress(3)), "third@example.org");
    EXPECT_EQ(Text(Smtp::ReceiverAddress(10)), "last@example.org");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_list=" + list + "&"), std::string::npos);
}

TEST_F(WistraAlarmTabs, ReceiversAnotherClientChangedMeanwhileSurviveTheSave) {
    // Twelve receivers loaded; then another client renamed receiver 3, added a 13th and moved the
    // server. An untouched save sends what the device holds then; an edit of receiver 5 changes it alone.
    std::string loaded, held;
    for (int i = 1; i <= 12; ++i) {
        loaded += "1:r" + std::to_string(i) + "@example.net\r\n";
        held +=
            i == 3 ? std::string("1:three@example.net\r\n") : "1:r" + std::to_string(i) + "@example.net\r\n";
    }
    held += "1:r13@example.net\r\n";
    const Values now = SmtpWith({{"smtp_list", held}, {"smtp_server", "mail2.example.org"}});
    const std::string rest =
        "&smtp_auth_enable=1&smtp_server=mail2.example.org&smtp_server_port=25&smtp_id=cam&smtp_pw=secret"
        "&smtp_auth_type=1";
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "receiver 5 edited" : "untouched");
        ASSERT_NO_FATAL_FAILURE(
            OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", loaded}})));
        // The device's values change after the page was loaded, so the page's picture is out of
        // date when Save runs.
        Device().HoldPage("/admin/alarm_out.html", now);
        std::string list = held;
        if (edit) {
            Type(Smtp::ReceiverAddress(5), "five@example.org");
            list.replace(list.find("r5@example.net"), std::string("r5@example.net").size(),
                         "five@example.org");
        }
        Save();
        EXPECT_EQ(LastSet("/admin/alarm_out.html"), SetBody("&smtp_enable=1&smtp_list=" + list + rest));
    }
}

// Receivers are matched by their address and its occurrence, never by their place: a row another
// client deleted or inserted before the user's moves no one's flag, and the 11th and 12th, which
// the page cannot show, stay as the device holds them.
TEST_F(WistraAlarmTabs, ReceiversMatchByAddressNotByPlace) {
    const auto lines = [](const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\r\n";
        return text;
    };
    std::vector<std::string> loaded;
    // Receiver 6 is the one that starts unticked, as it is the row the user ticks in each case.
    for (int i = 1; i <= 12; ++i)
        loaded.push_back((i == 6 ? "0:r" : "1:r") + std::to_string(i));
    std::vector<std::string> deleted = loaded, inserted = loaded, edited = loaded;
    // Taking out the third line moves r6 up to place 5 and puts r7 at place 6. A match by place
    // would give the user's change to r7.
    deleted.erase(deleted.begin() + 2);
    // Here all lines move down by one, and place 6 belongs to r5.
    inserted.insert(inserted.begin(), "1:new");
    // Index 10 is the 11th receiver, which has no row on the page. Its new flag must survive
    // although the page loaded the old one.
    edited[10] = "0:r11";
    const struct {
        const char* name;
        std::vector<std::string> theirs, held;
    } cases[] = {
        {"receiver 3 deleted meanwhile",
         deleted,
         {"1:r1", "1:r2", "1:r4", "1:r5", "1:r6", "1:r7", "1:r8", "1:r9", "1:r10", "1:r11", "1:r12"}},
        {"a receiver inserted first meanwhile",
         inserted,
         {"1:new", "1:r1", "1:r2", "1:r3", "1:r4", "1:r5", "1:r6", "1:r7", "1:r8", "1:r9", "1:r10", "1:r11",
          "1:r12"}},
        {"the 11th changed meanwhile",
         edited,
         {"1:r1", "1:r2", "1:r3", "1:r4", "1:r5", "1:r6", "1:r7", "1:r8", "1:r9", "1:r10", "0:r11", "1:r12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", lines(loaded)}})));
        Device().HoldPage("/admin/alarm_out.html", SmtpWith({{"smtp_list", lines(c.theirs)}}));
        // The user ticks receiver 6.
        ClickControl(Smtp::ReceiverCheck(6));
        Save();
        // Compares all the values the device holds after the save, so a change to another key
        // would be noticed as well.
        EXPECT_EQ(Device().Held("/admin/alarm_out.html"), SmtpWith({{"smtp_list", lines(c.held)}}));
    }
    // A receiver the user added under an address another client added meanwhile, switched otherwise:
    // told, nothing written; the next Save writes the user's row over it.
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", "1:a@x\r\n"}})));
    // The other client has added b@x switched off, and the user is about to add the same address
    // switched on. The two cannot be merged, as they disagree on the flag.
    Device().HoldPage("/admin/alarm_out.html", SmtpWith({{"smtp_list", "1:a@x\r\n0:b@x\r\n"}}));
    ClickControl(Smtp::ReceiverCheck(2));
    Type(Smtp::ReceiverAddress(2), "b@x");
    prompts.clear();
    Save();
    // The conflict stops the whole save: no set request goes out, not even for the keys that
    // agree.
    EXPECT_EQ(Count("/admin/alarm_out.html", "app=set"), 0u);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].content.toStdString().find("Receiver b@x: 0:b@x"), std::string::npos)
        << prompts[0].content.toStdString();
    const std::vector<QWidget*> marked = Shown()->MarkedControls();
    // The address box of the row concerned is marked, so the user can find it on the page.
    EXPECT_NE(std::find(marked.begin(), marked.end(), Control(Smtp::ReceiverAddress(2))), marked.end());
    // The user has now been told, so a second Save counts as the decision and the flag goes from 0
    // to 1.
    Save();
    EXPECT_EQ(Device().Held("/admin/alarm_out.html"), SmtpWith({{"smtp_list", "1:a@x\r\n1:b@x\r\n"}}));
}

TEST_F(WistraAlarmTabs, TheReceiverPiecesFillRowsInOrder) {
    struct Case {
        const char* list;
        // Listed from row 1 without gaps. The loop below expects the rows after them to be
        // unticked and empty.
        std::vector<std::pair<bool, QString>> rows;  // the first rows; the others are cleared
    };
    const Case cases[] = {
        // A line shorter than two characters fills no row; the last line needs no line end.
        {"1:a\rx\r\r0:b\r1:tail", {{true, "a"}, {false, "b"}, {true, "tail"}}},
        // Rows end at any line end: LF, CR LF, CR, mixed.
        {"1:a@example.net\n0:b@example.net\n1:c@example.net\n",
         {{true, "a@example.net"}, {false, "b@example.net"}, {true, "c@example.net"}}},
        {"1:a\r\n0:b\n1:c\r0:d", {{true, "a"}, {false, "b"}, {true, "c"}, {false, "d"}}},
        {"\n\n1:a\n\r\n0:b\n\n", {{true, "a"}, {false, "b"}}},
        // The flag is the number the first character reads as; the second is skipped unread.
        {"2-a\rz:b\r1:\r", {{true, "a"}, {false, "b"}, {true, ""}}},
        {"", {}},
        // An eleventh piece has no row.
        {"1:1\r1:2\r1:3\r1:4\r1:5\r1:6\r1:7\r1:8\r1:9\r1:10\r1:11\r",
         {{true, "1"},
          {true, "2"},
          {true, "3"},
          {true, "4"},
          {true, "5"},
          {true, "6"},
          {true, "7"},
          {true, "8"},
          {true, "9"},
          {true, "10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_NO_FATAL_FAILURE(
            OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", c.list}})));
        // Goes through all the rows of the page and not just the listed ones, so a value left in a
        // later row would fail too.
        for (int row = 1; row <= Smtp::kReceivers; ++row) {
            // Rows count from 1 and the vector from 0, so the last listed row is the one equal to
            // the size.
            const bool listed = size_t(row) <= c.rows.size();
            EXPECT_EQ(IsChecked(Smtp::ReceiverCheck(row)), listed && c.rows[row - 1].first) << row;
            EXPECT_EQ(Text(Smtp::ReceiverAddress(row)), listed ? c.rows[row - 1].second : QString()) << row;
        }
    }
}

// Untouched rows send the device's list as it came; an edit changes its own
// row, in the row's own line end, and a row filled past the list's is added
// after its last row in the list's line end, the empty rows between as "0:".
TEST_F(WistraAlarmTabs, AnEditChangesItsOwnRowOnly) {
    const std::string twelve = "1:1\r1:2\r1:3\r1:4\r1:5\r1:6\r1:7\r1:8\r1:9\r1:10\r\n0:11\r\n1:12\r";
    const struct {
        std::string list;
        int row;  // the row typed into, its box ticked
        std::string edited;
    } cases[] = {
        {"1:a\n0:b\n", 1, "1:new\n0:b\n"},
        {"1:a@example.net\n0:b@example.net\n1:c@example.net", 4,
         "1:a@example.net\n0:b@example.net\n1:c@example.net\n1:new\n"},
        {"1:a\r\n0:b\n0:c\r\n", 2, "1:a\r\n1:new\n0:c\r\n"},
        {"1:a\r\n0:b\n0:c\r\n", 5, "1:a\r\n0:b\n0:c\r\n0:\r\n1:new\r\n"},
        {"1:a\r\n0:b\r\n1:tail", 3, "1:a\r\n0:b\r\n1:new"},
        {"1:a\rx\r0:b\r", 2, "1:a\rx\r1:new\r"},
        {"", 2, "0:\r\n1:new\r\n"},
        {"x\n", 1, "1:new\nx\n"},
        {twelve, 1, "1:new\r1:2\r1:3\r1:4\r1:5\r1:6\r1:7\r1:8\r1:9\r1:10\r\n0:11\r\n1:12\r"},
        {twelve, 10, "1:1\r1:2\r1:3\r1:4\r1:5\r1:6\r1:7\r1:8\r1:9\r1:new\r\n0:11\r\n1:12\r"},
    };
    // Every case is saved twice: untouched, when the list has to come back byte for byte, and then
    // after the edit. In the case "1:a\rx\r0:b\r" row 2 is the third line, because the lone x
    // fills no row yet stays in the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list + " row " + std::to_string(c.row));
        ASSERT_NO_FATAL_FAILURE(
            OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", c.list}})));
        Save();
        EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_list=" + c.list + "&"), std::string::npos);
        // The box is ticked only if it is not ticked yet, as a click on a ticked one would clear
        // it. The edited line therefore starts with 1 in each case.
        if (!IsChecked(Smtp::ReceiverCheck(c.row))) ClickControl(Smtp::ReceiverCheck(c.row));
        Type(Smtp::ReceiverAddress(c.row), "new");
        Save();
        EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_list=" + c.edited + "&"), std::string::npos)
            << LastSet("/admin/alarm_out.html");
    }
    // A row set back as it was loaded is untouched again.
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_list", "2-a\n0:b"}})));
    // Row 1 came as "2-a". Were it still taken as edited after the second typing, it would be
    // written anew as "1:a" and the device's own form would be lost.
    Type(Smtp::ReceiverAddress(1), "other");
    Type(Smtp::ReceiverAddress(1), "a");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_list=2-a\n0:b&"), std::string::npos);
}

TEST_F(WistraAlarmTabs, RowsTheDevicesListLacksAreClearedOnAReload) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", kSmtp));
    ClickControl(Smtp::ReceiverCheck(5));
    Type(Smtp::ReceiverAddress(5), "stale@example.org");
    // The reload reads a list of two receivers, and row 5, which it does not mention, must not
    // keep the discarded text.
    Cancel();
    EXPECT_FALSE(IsChecked(Smtp::ReceiverCheck(5)));
    EXPECT_EQ(Text(Smtp::ReceiverAddress(5)), "");
    EXPECT_EQ(Text(Smtp::ReceiverAddress(2)), "second");

    // A reply without a list leaves the rows as they stand.
    Values values = kSmtp;
    // The list is the last entry of kSmtp, so this takes smtp_list out and leaves the other keys.
    values.pop_back();
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", values));
    Type(Smtp::ReceiverAddress(5), "kept@example.org");
    Cancel();
    // No list is different from an empty one: the reload has nothing to fill the rows from and
    // leaves the typed text.
    EXPECT_EQ(Text(Smtp::ReceiverAddress(5)), "kept@example.org");
}

TEST_F(WistraAlarmTabs, TheMailSwitchesGreyTheirControlsAndEveryKeyIsStillSent) {
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_enable", "0"}})));
    EXPECT_TRUE(Enabled(Smtp::kIdEnable));
    // Walks the ids by number, from the authentication box to the last receiver's address. It
    // relies on these ids being consecutive, so a new id in that range must belong to a control
    // that follows the same switch.
    for (int id = Smtp::kIdAuthentication; id <= Smtp::ReceiverAddress(Smtp::kReceivers); ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    Save();
    // Greyed controls are sent like the others. Leaving them out could make the device lose its
    // settings while mail is switched off.
    EXPECT_EQ(LastSet("/admin/alarm_out.html"),
              SetBody("&smtp_enable=0&smtp_list=1:first\r0:second\r"
                      "&smtp_auth_enable=1&smtp_server=mail.example.org&smtp_server_port=25&smtp_id=cam"
                      "&smtp_pw=secret&smtp_auth_type=1"));
    ClickControl(Smtp::kIdEnable);
    for (int id = Smtp::kIdAuthentication; id <= Smtp::ReceiverAddress(Smtp::kReceivers); ++id)
        EXPECT_TRUE(Enabled(id)) << id;
    // Without authentication the server and account are greyed; sender and receivers stay.
    ClickControl(Smtp::kIdAuthentication);
    // A smaller range of consecutive ids, from the server to the password.
    for (int id = Smtp::kIdServer; id <= Smtp::kIdPassword; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Smtp::kIdSender));
    EXPECT_TRUE(Enabled(Smtp::ReceiverAddress(1)));
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_auth_enable=0&smtp_server=mail.example.org&"),
              std::string::npos);
}

TEST_F(WistraAlarmTabs, MailTextsRefuseWhatWouldSplitTheQueryOrTheList) {
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_server", "a=b%c+d"}})));
    // A value from the device is shown and sent back with these characters in place. The refusal
    // applies to what the user enters, so opening and saving a page does not alter it.
    EXPECT_EQ(Text(Smtp::kIdServer), "a=b%c+d");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_server=a=b%c+d&"), std::string::npos);
    // The ampersand, equals, percent and plus signs are dropped one by one and the rest stays:
    // "smtp&x=1%2+3" becomes "smtpx123".
    Type(Smtp::kIdServer, "smtp&x=1%2+3");
    EXPECT_EQ(Text(Smtp::kIdServer), "smtpx123");
    Paste(Smtp::kIdPassword, "p&w=%+d");
    EXPECT_EQ(Text(Smtp::kIdPassword), "pwd");
    // The line break has to go as well. Kept, it would end this receiver's line in the list and
    // "1:c" would be read as another receiver.
    Paste(Smtp::ReceiverAddress(4), "a@b\r\n1:c&d");
    EXPECT_EQ(Text(Smtp::ReceiverAddress(4)), "a@b1:cd");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_server=smtpx123&"), std::string::npos);
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_pw=pwd&"), std::string::npos);
}

TEST_F(WistraAlarmTabs, ALoginMethodNoRowHoldsGoesBackAsSent) {
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - SMTP", "/admin/alarm_out.html", SmtpWith({{"smtp_auth_type", "2"}})));
    // The two rows stand for 0 and 1, so a 2 selects nothing. The save must still return the 2 and
    // not fall back to a row.
    EXPECT_EQ(Selected(Smtp::kIdLoginMethod), "");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&smtp_auth_type=2"), std::string::npos);
}

// ---- "Alarm OUT - FTP" ----

const Values kFtp = {{"ftp_enable", "1"},     {"ftp_server", "ftp.example.org"},
                     {"ftp_port", "21"},      {"ftp_path", "/cam"},
                     {"ftp_user", "bob"},     {"ftp_pass", "secret"},
                     {"ftp_mode", "1"},       {"jpg_pre_timeout", "2"},
                     {"jpg_pre_fps", "1"},    {"jpg_pst_timeout", "3"},
                     {"jpg_pst_fps", "2"},    {"jpg_size", "2"},
                     {"jpg_color", "1"},      {"jpg_base_name", "gate"},
                     {"jpg_suffix_name", "2"}};

// The counterpart of SmtpWith for the FTP values.
Values FtpWith(const Values& changes) {
    Values values = kFtp;
    for (const auto& [key, value] : changes)
        setuptest::SetValue(values, key, value);
    return values;
}

// The query for an untouched page, with the keys in the order of kFtp. It is compared as one
// string, so a change of order shows as a failure.
const std::string kFtpBody =
    "&ftp_enable=1&ftp_server=ftp.example.org&ftp_port=21&ftp_path=/"
    "cam&ftp_user=bob&ftp_pass=secret&ftp_mode=1"
    "&jpg_pre_timeout=2&jpg_pre_fps=1&jpg_pst_timeout=3&jpg_pst_fps=2&jpg_size=2&jpg_color=1&jpg_base_name="
    "gate"
    "&jpg_suffix_name=2";

TEST_F(WistraAlarmTabs, TheFtpPageLoadsAndSavesItsKeys) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - FTP", "/admin/alarm_out.html", kFtp));
    ASSERT_NE(Shown<CSetupAlarmOutFtp>(), nullptr);
    EXPECT_EQ(Rows(Ftp::kIdImageSize), QStringList({"160x120", "320x240"}));
    EXPECT_EQ(Rows(Ftp::kIdColor), QStringList({"Color", "B/W"}));
    // The size counts its rows from 1, so 2 is the second row, 320x240. The colour counts from 0,
    // where 1 is the second row, B/W.
    EXPECT_EQ(Selected(Ftp::kIdImageSize), "320x240");
    EXPECT_EQ(Selected(Ftp::kIdColor), "B/W");
    EXPECT_TRUE(IsChecked(Ftp::kIdSuffixSequence));
    EXPECT_FALSE(IsChecked(Ftp::kIdAnonymous));
    EXPECT_EQ(Control<QLineEdit>(Ftp::kIdPassword)->echoMode(), QLineEdit::Password);
    Save();
    EXPECT_EQ(LastSet("/admin/alarm_out.html"), SetBody(kFtpBody));

    // The suffix buttons stand for 0, 1 and 2: none, date and time, sequence. This one turns the
    // loaded 2 into 0.
    ClickControl(Ftp::kIdSuffixNone);
    Pick(Ftp::kIdImageSize, "160x120");
    Pick(Ftp::kIdColor, "Color");
    ClickControl(Ftp::kIdEnable);
    Save();
    // Switching FTP off changes ftp_enable alone. The server, the account and the picture keys are
    // still sent with their values.
    EXPECT_EQ(
        LastSet("/admin/alarm_out.html"),
        SetBody("&ftp_enable=0&ftp_server=ftp.example.org&ftp_port=21&ftp_path=/cam&ftp_user=bob"
                "&ftp_pass=secret&ftp_mode=1&jpg_pre_timeout=2&jpg_pre_fps=1&jpg_pst_timeout=3&jpg_pst_fps=2"
                "&jpg_size=1&jpg_color=0&jpg_base_name=gate&jpg_suffix_name=0"));
}

TEST_F(WistraAlarmTabs, AnonymousLoginWritesTheUserAndEmptiesThePassword) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - FTP", "/admin/alarm_out.html",
                                    FtpWith({{"ftp_user", "anonymous"}, {"ftp_pass", ""}})));
    // The tick is not a key of its own: it comes from the user name the device sent.
    EXPECT_TRUE(IsChecked(Ftp::kIdAnonymous));
    // The first click unticks the box, so that a user and password can be typed. The second click
    // below ticks it and overwrites both.
    ClickControl(Ftp::kIdAnonymous);
    Type(Ftp::kIdUser, "alice");
    Type(Ftp::kIdPassword, "pw");
    ClickControl(Ftp::kIdAnonymous);
    EXPECT_EQ(Text(Ftp::kIdUser), "anonymous");
    EXPECT_EQ(Text(Ftp::kIdPassword), "");
    // Unchecking changes nothing else.
    Type(Ftp::kIdUser, "carol");
    ClickControl(Ftp::kIdAnonymous);
    EXPECT_EQ(Text(Ftp::kIdUser), "carol");
    Save();
    // The password emptied by the tick is sent as an empty value, and the old "pw" does not come
    // back.
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&ftp_user=carol&ftp_pass=&"), std::string::npos);
}

TEST_F(WistraAlarmTabs, TheJpegBoxesKeepTheOnePictureZeroAndClampOtherValues) {
    // The post values 9 and 3 are above the limits of 5 and 2 that apply to typed values, so the
    // test can tell a value left alone from one that was clamped.
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - FTP", "/admin/alarm_out.html",
                                    FtpWith({{"jpg_pre_timeout", "0"},
                                             {"jpg_pre_fps", "0"},
                                             {"jpg_pst_timeout", "9"},
                                             {"jpg_pst_fps", "3"}})));
    // Passing through the boxes keeps the device's texts; what the user types is clamped as the box is left.
    const int boxes[] = {Ftp::kIdPreTime, Ftp::kIdPreFps, Ftp::kIdPostTime, Ftp::kIdPostFps};
    for (int id : boxes)
        LeaveBox(id);
    EXPECT_EQ(Text(Ftp::kIdPostTime), "9");
    EXPECT_EQ(Text(Ftp::kIdPostFps), "3");
    // Typed again as the device holds them they stay; other values are clamped.
    const std::pair<int, QString> typed[] = {
        {Ftp::kIdPreTime, "0"}, {Ftp::kIdPreFps, "0"}, {Ftp::kIdPostTime, "8"}, {Ftp::kIdPostFps, "4"}};
    // The zeros repeat what the device holds and stay. 8 and 4 differ from the loaded 9 and 3, so
    // they are clamped to 5 and 2.
    for (const auto& [id, text] : typed) {
        Type(id, text);
        LeaveBox(id);
    }
    EXPECT_EQ(Text(Ftp::kIdPreTime), "0");
    EXPECT_EQ(Text(Ftp::kIdPreFps), "0");
    EXPECT_EQ(Text(Ftp::kIdPostTime), "5");
    EXPECT_EQ(Text(Ftp::kIdPostFps), "2");
    // An emptied box gets 1 when it is left. It does not fall back to the 0 the device sent, which
    // stands for the single picture.
    Type(Ftp::kIdPreTime, "");
    LeaveBox(Ftp::kIdPreTime);
    EXPECT_EQ(Text(Ftp::kIdPreTime), "1");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html")
                  .find("&jpg_pre_timeout=1&jpg_pre_fps=0&jpg_pst_timeout=5&jpg_pst_fps=2&"),
              std::string::npos);
}

TEST_F(WistraAlarmTabs, FtpValuesNoRowOrButtonHoldsGoBackAsSent) {
    ASSERT_NO_FATAL_FAILURE(OpenTab("Alarm OUT - FTP", "/admin/alarm_out.html",
                                    FtpWith({{"jpg_suffix_name", "3"}, {"jpg_size", "4"}})));
    // No button stands for 3, and the query for the checked one answers 0 when none is.
    EXPECT_EQ(Shown()->GetCheckedRadioButton(Ftp::kIdSuffixNone, Ftp::kIdSuffixSequence), 0);
    EXPECT_EQ(Selected(Ftp::kIdImageSize), "");
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&jpg_size=4&"), std::string::npos);
    // The search has no closing ampersand, because this key is the last of the query.
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&jpg_suffix_name=3"), std::string::npos);
    // A click gives the page a value of its own, so the 3 it kept for the device is replaced by 1.
    ClickControl(Ftp::kIdSuffixDatetime);
    Save();
    EXPECT_NE(LastSet("/admin/alarm_out.html").find("&jpg_suffix_name=1"), std::string::npos);
}

TEST_F(WistraAlarmTabs, FtpTextsRefuseWhatWouldSplitTheQuery) {
    ASSERT_NO_FATAL_FAILURE(
        OpenTab("Alarm OUT - FTP", "/admin/alarm_out.html", FtpWith({{"ftp_path", "/a=b%c+d"}})));
    EXPECT_EQ(Text(Ftp::kIdPath), "/a=b%c+d");
    // The text boxes are tried one after the other with the same mix of letters, digits and
    // refused signs, so a box without the filter is named in the failure by its id.
    for (int id : {Ftp::kIdServer, Ftp::kIdPath, Ftp::kIdUser, Ftp::kIdPassword, Ftp::kIdBaseName}) {
        Type(id, "x&y=1%2+3");
        EXPECT_EQ(Text(id), "xy123") << id;
    }
}

}  // namespace alarm_pages_test
