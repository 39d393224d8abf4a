// The "Event Map" page and its rule dialog: the list read from event_list,
// Add, Modify and Remove against the device's scripted replies, the hidden
// outputs of absent options, the keys of the dialog and the failure popup.

#include "plugin/framework/popup_message.h"
#include "plugin/pages/setup_event_map.h"
#include "plugin/pages/setup_event_map_pop.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/support/wall_clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace event_map_test {

using Page = setup::CSetupEventMap;
using Pop = setup::CSetupEventMapPop;
using setup::EventMapRow;
using setuptest::DeviceSpec;
using setuptest::PageState;

// Both paths serve twice: to register the scripted page in the spec and to look up the recorded
// requests through Device().Bodies(). The two uses must spell a path the same way, or a test would
// count requests of a page it never scripted.
constexpr const char* kMap = "/event/map.php";
constexpr const char* kRule = "/event/event_pop.php";
// Words separated by blanks, each switching on its own controls of the rule dialog. With all eight
// set no output is hidden, which is why SetUp() starts from this string and only the option test
// sets another.
constexpr const char* kAllOutputs = "AUD_ALERT PTZ ALARM_OUT EVENT_PUSH LIGHT RECORD EVENT_NOTI BOOST";

// The reply to "app=get&method=add": two inputs and eight receivers.
std::string AddReply() {
    // The order of the two inputs matters to the tests: row 0 of the dialog's list is 0100 and row
    // 1 is 0500. A test that leaves the list alone expects event_in_id=0100 in the body, one that
    // picks row 1 expects 0500.
    std::string reply =
        "res=200&event_in_cnt=2&event_in_id_list1=0100&event_in_name_list1=Alarm In 1"
        "&event_in_id_list2=0500&event_in_name_list2=Motion";
    for (int n = 1; n <= 8; ++n)
        reply += "&event_out_smtp_list" + std::to_string(n) + "=r" + std::to_string(n) + "@example.org";
    return reply;
}

// The reply to "app=get&method=modify": every output on, audio file 2, preset 7.
std::string ModifyReply(const std::string& audioFile = "2", const std::string& preset = "7") {
    // Odd receivers are on and even ones off, so a dialog that mixed up two neighbours would show
    // it. The two parameters let a test place an audio file or a preset the dialog has no choice
    // for; the rest of the rule stays fixed.
    std::string reply = "res=200&event_in_id=0500&event_in_name=Motion&event_name=Hall&event_out_smtp=1";
    for (int n = 1; n <= 8; ++n)
        reply += "&event_out_smtp_en" + std::to_string(n) + "=" + (n % 2 ? "1" : "0") +
                 "&event_out_smtp_list" + std::to_string(n) + "=m" + std::to_string(n) + "@example.org";
    // The message x=y holds an equals sign of its own, so whoever reads this reply must cut each
    // pair at the first one and keep the rest as the value.
    return reply +
           "&event_out_smtp_title=Alert&event_out_smtp_msg=See camera&event_out_ftp=1&event_out_http=1"
           "&event_out_http_msg=x=y&event_out_alarm=1&event_out_audio=1&event_out_audio_file=" +
           audioFile + "&event_out_preset=1&event_out_preset_num=" + preset +
           "&event_out_preset_home=1&event_out_record=1&event_out_event_push=1&event_out_light=1"
           "&event_out_event_noti=1&event_out_boost=1";
}

// The body Modify sends for ModifyReply untouched: the privacy mask it does not report is not sent.
std::string ModifyBody(const std::string& audioFile = "2", const std::string& preset = "7") {
    // The order of the pairs is part of what is checked, and it differs from the reply: the name
    // comes before the input id here. The input's name and the receivers' addresses are read from
    // the device but not sent back; of each receiver only its on/off flag is. Keep this in step
    // with ModifyReply(), since both take the same two parameters.
    return "app=set&method=modify&event_name=Hall&event_in_id=0500&event_out_smtp=1&event_out_smtp_en1=1"
           "&event_out_smtp_en2=0&event_out_smtp_en3=1&event_out_smtp_en4=0&event_out_smtp_en5=1"
           "&event_out_smtp_en6=0&event_out_smtp_en7=1&event_out_smtp_en8=0&event_out_smtp_title=Alert"
           "&event_out_smtp_msg=See camera&event_out_ftp=1&event_out_http=1&event_out_http_msg=x=y"
           "&event_out_alarm=1&event_out_audio=1&event_out_audio_file=" +
           audioFile + "&event_out_preset=1&event_out_preset_num=" + preset +
           "&event_out_preset_home=1&event_out_record=1&event_out_event_push=1"
           "&event_out_light=1&event_out_event_noti=1&event_out_boost=1";
}

// Holds one device description that a test changes and then opens with Show(). Show() hands over
// the description as it stands at that moment, so replies and values must be in place first, and a
// test looping over cases changes the description and calls Show() again for each case.
class EventMapPage : public setuptest::PardeenPageTest {
protected:
    // The device's map and rule paths, for the test to script before Show().
    DeviceSpec spec;
    PageState& MapPage() { return Find(kMap); }
    PageState& RulePage() { return Find(kRule); }

    // The base has to be set up before the description is filled. The default list has one rule,
    // id 7 on Alarm In 1, and the tests of failures count on exactly that one row. The rule page
    // starts without values, so a test that opens the dialog scripts it itself.
    void SetUp() override {
        PardeenPageTest::SetUp();
        spec.Set("options", kAllOutputs);
        spec.Page(kMap, {{"event_list", "7|Door|Alarm In 1|E-mail"}});
        spec.Page(kRule);
    }
    // Opens the device anew on each call and then selects the page, which makes it load its list.
    // The result is nullptr when the device does not open or another page is shown, so callers
    // assert on it before touching any control.
    Page* Show() {
        if (!Open(spec)) return nullptr;
        Click("Event Map");
        return Shown<Page>();
    }
    ui::ReportList* List() { return Control<ui::ReportList>(Page::kIdList); }
    // Three columns only: the rule's id is not among them and has to be read from the item's data
    // under kRuleRole.
    std::vector<std::vector<QString>> Rows() { return ReportRows(Page::kIdList, 3); }
    void SelectRow(int row) { SelectReportRow(Page::kIdList, row); }
    // Clicks button on the page; act runs on the rule dialog when one shows
    // (inside its modal loop) and must end it. True when a dialog showed.
    bool WithRuleDialog(int button, const std::function<void(Pop&)>& act) {
        // Forwards to the overload below with the click wrapped as a function. The click does not
        // return while the dialog is open, so act runs nested inside this call and may refer to
        // the caller's locals.
        return WithRuleDialog([this, button] { ClickControl(button); }, act);
    }
    // The same for any way of opening it.
    bool WithRuleDialog(const std::function<void()>& press, const std::function<void(Pop&)>& act) {
        return WithModal<Pop>(press, act);
    }
    // Declaring Click here would hide the base's Click(text), so the using-declaration below
    // brings that one back; Click("Event Map") and Click(pop, id) then both resolve. It presses
    // through QAbstractButton, which covers boxes, radio buttons and push buttons alike, but Qt
    // ignores click() on a disabled one.
    static void Click(Pop& pop, int id) { pop.Item<QAbstractButton>(id)->click(); }
    static bool IsChecked(Pop& pop, int id) { return pop.IsDlgButtonChecked(id) == 1; }
    using PardeenPageTest::Click;

    // The bodies of add, modify and remove together, oldest first, as all three begin with
    // app=set. The record starts afresh with each Show(), which the tests that loop over cases
    // rely on when they expect the same count in every round.
    std::vector<std::string> RuleSets() { return Device().Bodies(kRule, "app=set"); }
    // The device keeps the rule of a modify reply (its pairs but res) under its input id.
    void KeepRule(const std::string& reply) {
        // Cuts the reply at each ampersand and each piece at its first equals sign, so
        // "event_out_http_msg=x=y" becomes that key with the value "x=y". Every piece must hold an
        // equals sign, as those of the replies in these tests do.
        setuptest::Values rule;
        for (const QString& piece : QString::fromStdString(reply).split(u'&')) {
            const std::string pair = piece.toStdString();
            const size_t at = pair.find('=');
            if (pair.substr(0, at) != "res") rule.emplace_back(pair.substr(0, at), pair.substr(at + 1));
        }
        // The page is found by a path that includes the input id, such as
        // "/event/event_pop.php?event_in_id=0500". Assigning the values replaces what an earlier
        // call left there, so a loop can give the same rule new values in each round.
        Find(std::string(kRule) + "?event_in_id=" + setuptest::ValueOf(rule, "event_in_id")).values = rule;
    }

private:
    // Returns the page already registered under the path and adds one only when there is none, so
    // scripting a path twice changes one page instead of describing it twice. The reference
    // reaches into spec itself; a copy would lose the change.
    PageState& Find(const std::string& path) {
        for (PageState& page : spec.pages)
            if (page.path == path) return page;
        return spec.Page(path);
    }
};

TEST_F(EventMapPage, ListsTheRulesInThreeColumnsWithTheButtons) {
    // The reply carries res=500 together with two good lines, so it tells a page that judges by
    // res from one that shows whatever list arrived.
    MapPage().Reply("app=get", "res=500&event_list=7|Door|Alarm In 1|E-mail\n8|Gate|Motion|FTP, Record");
    Page* page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageId(), setup::pageid::kEventMap);
    // The list is what the device sent, whatever its res.
    EXPECT_EQ(Rows(), (std::vector<std::vector<QString>>{{"Door", "Alarm In 1", "E-mail"},
                                                         {"Gate", "Motion", "FTP, Record"}}));
    auto* header = List()->headerItem();
    EXPECT_EQ(header->text(0), "Event Name");
    EXPECT_EQ(header->text(1), "Event In");
    EXPECT_EQ(header->text(2), "Event Out");
    EXPECT_EQ(List()->columnWidth(0), 100);
    EXPECT_EQ(List()->columnWidth(1), 200);
    EXPECT_EQ(List()->columnWidth(2), 200);
    EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Modify and Remove need the id, which no column shows. The item carries id and name as a
    // string list, here "8" and "Gate" for the second line.
    EXPECT_EQ(List()->topLevelItem(1)->data(0, Page::kRuleRole).toStringList(), (QStringList{"8", "Gate"}));
    const struct {
        int id;
        const char* text;
    } buttons[] = {{Page::kIdAdd, "Add"}, {Page::kIdModify, "Modify"}, {Page::kIdRemove, "Remove"}};
    for (const auto& b : buttons)
        EXPECT_EQ(Control<QAbstractButton>(b.id)->text(), b.text);
    EXPECT_EQ(Control<QGroupBox>(Page::kIdGroup)->title(), "Event Map List");
    // The page has no save: the window's Save and Cancel are hidden.
    EXPECT_FALSE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdSave)->isVisible());
    EXPECT_FALSE(Dialog().Item<QPushButton>(setup::CMainDialog::kIdCancel)->isVisible());

    // A reply without event_list empties the list; a failed request keeps it and says so.
    MapPage().values = {};
    // The scripted reply has to go as well: left in place, it would still describe the two rules
    // and the empty values would not be what the page reads.
    MapPage().replies.clear();
    ASSERT_NE(Show(), nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(prompts.empty());
    Device().Stop();
    // Leaves the page so that coming back makes it load again, now from a stopped device. The
    // other page fails to load too, so the prompts are cleared in between and the single one
    // counted below belongs to the event map.
    Click("Event In");
    prompts.clear();
    Click("Event Map");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
}

TEST_F(EventMapPage, EventListLinesAreSplitAtLineFeedsOnlyAndKeptWhole) {
    const QString longName(300, u'n');
    QString big;
    std::vector<EventMapRow> bigRows;
    // The ids run from 1000 to 1059. A line takes 115 characters for the first ten rules and 116
    // for the other fifty, line feed included: 1150 + 5800 = 6950 in all. The text ends in a line
    // feed, which must not add a 61st row.
    for (int i = 0; i < 60; ++i) {
        const EventMapRow row{QString::number(1000 + i),
                              QStringLiteral("rule %1 ").arg(i) + QString(40, u'r'), QString(30, u'i'),
                              QString(30, u'o')};
        bigRows.push_back(row);
        big += row.id + u'|' + row.name + u'|' + row.input + u'|' + row.output + u'\n';
    }
    // Guards the test's own data: if the rows were made shorter, the case of the long list would
    // pass without testing any length.
    ASSERT_GT(big.size(), 4095);
    const struct {
        const char* what;
        QString text;
        std::vector<EventMapRow> rows;
    } cases[] = {
        {"fewer fields", "1|Door\n2\n3|A|B", {{"1", "Door", "", ""}, {"2", "", "", ""}, {"3", "A", "B", ""}}},
        {"six fields", "4|Gate|In|Out|extra|more", {{"4", "Gate", "In", "Out"}}},
        {"empty lines", "\n\n5|a|b|c\n\n\n6|d|e|f\n", {{"5", "a", "b", "c"}, {"6", "d", "e", "f"}}},
        {"a 300-character line",
         "9|" + longName + "|in|out\n10|x|y|z",
         {{"9", longName, "in", "out"}, {"10", "x", "y", "z"}}},
        {"a list over 4,095 characters", big, bigRows},
        {"nothing", "", {}},
    };
    // The parser is called directly here. Missing fields come out empty, so "2" gives the id 2 and
    // three empty texts; fields after the fourth are dropped, so "extra" and "more" vanish; empty
    // lines give no row, wherever they stand.
    for (const auto& c : cases)
        EXPECT_EQ(setup::ParseEventList(c.text), c.rows) << c.what;

    // Through the device: the long list arrives whole and its last row names its own id.
    MapPage().values = {{"event_list", big.toStdString()}};
    ASSERT_NE(Show(), nullptr);
    ASSERT_EQ(List()->GetItemCount(), 60);
    EXPECT_EQ(List()->GetItemText(59, 0), bigRows[59].name);
    SelectRow(59);
    ClickControl(Page::kIdRemove);
    // Row 59 was built with 1000 + 59, so 1059 shows that the id of the last row survived the trip
    // through the device and the list.
    EXPECT_EQ(RuleSets(), std::vector<std::string>{"app=set&method=remove&event_in_id=1059"});
}

TEST_F(EventMapPage, AddShowsTheDevicesInputsAndPostsTheRuleThenReadsTheListAgain) {
    // Replies are picked by how the request's body begins, so the read and the write of the same
    // page are scripted side by side.
    RulePage().Reply("app=get&method=add", AddReply()).Reply("app=set&method=add", "res=200");
    // The load, the read before the add (the chosen input mapped by no rule), the load after it.
    MapPage()
        .Reply("app=get", "res=200&event_list=7|Door|Alarm In 1|E-mail")
        .Reply("app=get", "res=200&event_list=7|Door|Alarm In 1|E-mail")
        .Reply("app=get", "res=200&event_list=7|Door|Alarm In 1|E-mail\n9|Back door|Motion|E-mail, FTP");
    // The map's three replies are used up in order, one for each read. If the page read the list
    // once more or once less, the rows checked at the end would not be those of the third reply.
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(Rows().size(), 1u);

    EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [this](Pop& pop) {
        EXPECT_EQ(pop.windowTitle(), "Event Map");
        auto* inputs = pop.Item<QComboBox>(Pop::kIdEventIn);
        EXPECT_EQ(inputs->count(), 2);
        EXPECT_EQ(inputs->itemText(0), "Alarm In 1");
        EXPECT_EQ(inputs->itemText(1), "Motion");
        EXPECT_EQ(inputs->currentIndex(), 0);
        // The addresses are shown even though no receiver is ticked, and their fields are
        // disabled: they come from the device and the dialog sends only the flags.
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(pop.GetDlgItemText(Pop::kIdReceiverEdits[n]),
                      QStringLiteral("r%1@example.org").arg(n + 1));
            EXPECT_FALSE(pop.GetDlgItem(Pop::kIdReceiverEdits[n])->isEnabled());
            EXPECT_FALSE(IsChecked(pop, Pop::kIdReceiverChecks[n]));
        }
        auto* presets = pop.Item<QComboBox>(Pop::kIdPresetNumber);
        // Row n stands for preset n + 1, and the number is padded to two places, hence the two
        // blanks in "Preset  1".
        EXPECT_EQ(presets->count(), 16);
        EXPECT_EQ(presets->itemText(0), "Preset  1");
        EXPECT_EQ(presets->itemText(15), "Preset 16");
        EXPECT_EQ(presets->currentIndex(), 0);
        EXPECT_TRUE(IsChecked(pop, Pop::kIdAudioFile1));

        // The blanks around the name must go and the one inside must stay: the body below carries
        // "Back door".
        TypeInto(pop.Item<QLineEdit>(Pop::kIdName), "  Back door ");
        inputs->setCurrentIndex(1);
        Click(pop, Pop::kIdEmail);
        // Array indexes 1 and 7 are receivers 2 and 8, so the body must have event_out_smtp_en2
        // and event_out_smtp_en8 at 1 and the other six at 0.
        Click(pop, Pop::kIdReceiverChecks[1]);
        Click(pop, Pop::kIdReceiverChecks[7]);
        TypeInto(pop.Item<QLineEdit>(Pop::kIdSubject), "Intruder");
        TypeInto(pop.Item<QLineEdit>(Pop::kIdInformation), "Call the guard");
        Click(pop, Pop::kIdFtp);
        TypeInto(pop.Item<QLineEdit>(Pop::kIdMessage), "door open");
        // The audio output itself stays unticked, as do the preset and HTTP outputs. Their details
        // are still sent: file 3, preset 5 from row 4, and the message "door open", each next to a
        // flag of 0.
        Click(pop, Pop::kIdAudioFile3);
        presets->setCurrentIndex(4);
        Click(pop, Pop::kIdLight);
        Click(pop, Pop::kIdSave);
    }));
    // An add names every output, the privacy mask included, with 0 for those not ticked. That
    // differs from a modify, which leaves out what the device did not report.
    EXPECT_EQ(
        RuleSets(),
        std::vector<std::string>{
            "app=set&method=add&event_name=Back door&event_in_id=0500&event_out_smtp=1&event_out_smtp_en1=0"
            "&event_out_smtp_en2=1&event_out_smtp_en3=0&event_out_smtp_en4=0&event_out_smtp_en5=0"
            "&event_out_smtp_en6=0&event_out_smtp_en7=0&event_out_smtp_en8=1&event_out_smtp_title=Intruder"
            "&event_out_smtp_msg=Call the guard&event_out_ftp=1&event_out_http=0&event_out_http_msg=door open"
            "&event_out_alarm=0&event_out_audio=0&event_out_audio_file=3&event_out_preset=0"
            "&event_out_preset_num=5&event_out_preset_home=0&event_out_record=0&event_out_privacy_mask=0"
            "&event_out_event_push=0&event_out_light=1&event_out_event_noti=0&event_out_boost=0"});
    // Saving an added rule does not read the rule page a second time, unlike saving a modified
    // one.
    EXPECT_EQ(Device().Bodies(kRule, "app=get"), std::vector<std::string>{"app=get&method=add"});
    EXPECT_EQ(Rows(), (std::vector<std::vector<QString>>{{"Door", "Alarm In 1", "E-mail"},
                                                         {"Back door", "Motion", "E-mail, FTP"}}));
    EXPECT_TRUE(prompts.empty());
    EXPECT_NE(Dialog().Popup()->Text(), "Saving failed. Try again please.");
}

// A rule whose reply leaves outputs out: an untouched Modify sends none of them, a ticked one alone.
TEST_F(EventMapPage, AModifiedRuleSendsAnOutputTheDeviceLeftOutOnlyOnceTicked) {
    MapPage().values = {{"event_list", "0500|Hall|Motion|All"}};
    // The value 01 is deliberate: an untouched output must go back exactly as it came, and a save
    // that turned it into a number would send 1.
    const std::string reply =
        "res=200&event_in_id=0500&event_in_name=Motion&event_name=Hall&event_out_ftp=01";
    KeepRule(reply);
    ASSERT_NE(Show(), nullptr);
    // Both rounds run on the same opened page, with the untouched save first. The second must add
    // event_out_http=1 after event_out_ftp=01 and nothing else.
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        SelectRow(0);
        EXPECT_TRUE(WithRuleDialog(Page::kIdModify, [tick](Pop& pop) {
            EXPECT_FALSE(IsChecked(pop, Pop::kIdHttp));
            if (tick) Click(pop, Pop::kIdHttp);
            Click(pop, Pop::kIdSave);
        }));
        // Both rounds write into one record, so only the last body belongs to the current round.
        EXPECT_EQ(RuleSets().back(), std::string("app=set&method=modify&event_name=Hall&event_in_id=0500"
                                                 "&event_out_ftp=01") +
                                         (tick ? "&event_out_http=1" : ""));
    }
}

TEST_F(EventMapPage, ModifyByButtonOrDoubleClickSendsTheRulesOwnInputAndValues) {
    MapPage().values = {{"event_list", "0100|Door|Alarm In 1|E-mail\n0500|Hall|Motion|All"}};
    KeepRule(ModifyReply());
    ASSERT_NE(Show(), nullptr);

    // No selection: nothing happens.
    const size_t before = Device().Requests().size();
    // Neither button may send anything here, not even a read; the count of all requests covers
    // both clicks at once.
    ClickControl(Page::kIdModify);
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(Device().Requests().size(), before);

    SelectRow(1);
    EXPECT_TRUE(WithRuleDialog(Page::kIdModify, [](Pop& pop) {
        auto* inputs = pop.Item<QComboBox>(Pop::kIdEventIn);
        // A modify offers the rule's own input and no other, where an add lists all the device's
        // inputs.
        EXPECT_EQ(inputs->count(), 1);
        EXPECT_EQ(inputs->currentText(), "Motion");
        EXPECT_EQ(pop.GetDlgItemText(Pop::kIdName), "Hall");
        EXPECT_EQ(pop.GetDlgItemText(Pop::kIdMessage), "x=y");
        EXPECT_TRUE(IsChecked(pop, Pop::kIdReceiverChecks[0]));
        EXPECT_FALSE(IsChecked(pop, Pop::kIdReceiverChecks[1]));
        EXPECT_EQ(pop.GetDlgItemText(Pop::kIdReceiverEdits[7]), "m8@example.org");
        // The ids of the three audio files follow one another, so file 2 is kIdAudioFile1 + 1. In
        // the same way preset 7 is row 6 of its list.
        EXPECT_EQ(pop.GetCheckedRadioButton(Pop::kIdAudioFile1, Pop::kIdAudioFile3), Pop::kIdAudioFile1 + 1);
        EXPECT_EQ(pop.Item<QComboBox>(Pop::kIdPresetNumber)->currentIndex(), 6);
        Click(pop, Pop::kIdSave);
    }));
    EXPECT_EQ(RuleSets(), std::vector<std::string>{ModifyBody()});

    // A double-click on a row is Modify, here cancelled: nothing is sent.
    SelectRow(1);
    // The signal is raised directly, so the test depends on the page's connection to it and not on
    // where the row lies on the screen.
    EXPECT_TRUE(WithRuleDialog([this] { emit List()->itemDoubleClicked(List()->topLevelItem(1), 0); },
                               [](Pop& pop) { Click(pop, Pop::kIdCancel); }));
    // Each opening reads the rule, and so does the Save just before its write.
    EXPECT_EQ(Device().Bodies(kRule, "app=get").size(), 3u);
    // The three reads are the first opening, its Save and the cancelled opening. Only the first of
    // the two dialogs wrote, so the single body from before is still the only one.
    EXPECT_EQ(RuleSets().size(), 1u);
}

TEST_F(EventMapPage, AbsentOptionsHideTheirOutputsWhichAreStillSent) {
    // Each case lists what must be hidden; the rest of the optional controls must be visible. In
    // the last case the audio controls show while their line is hidden, because ALARM_OUT is
    // missing.
    const struct {
        std::string options;
        std::vector<int> hidden;
    } cases[] = {
        {kAllOutputs, {}},
        {"",
         {Pop::kIdAudioLine, Pop::kIdAudio, Pop::kIdAudioFile1, Pop::kIdAudioFile1 + 1, Pop::kIdAudioFile3,
          Pop::kIdPresetLine, Pop::kIdPreset, Pop::kIdPresetNumber, Pop::kIdPresetHome, Pop::kIdAlarmOut,
          Pop::kIdEventPush, Pop::kIdLight, Pop::kIdRecord, Pop::kIdEventNoti, Pop::kIdBoost}},
        // Line 2309 follows both the audio alert and the alarm out.
        {"PTZ ALARM_OUT",
         {Pop::kIdAudioLine, Pop::kIdAudio, Pop::kIdAudioFile1, Pop::kIdAudioFile1 + 1, Pop::kIdAudioFile3,
          Pop::kIdEventPush, Pop::kIdLight, Pop::kIdRecord, Pop::kIdEventNoti, Pop::kIdBoost}},
        {"AUD_ALERT RECORD BOOST",
         {Pop::kIdAudioLine, Pop::kIdAlarmOut, Pop::kIdPresetLine, Pop::kIdPreset, Pop::kIdPresetNumber,
          Pop::kIdPresetHome, Pop::kIdEventPush, Pop::kIdLight, Pop::kIdEventNoti}},
    };
    // Every control that some option can hide. An id named in a case but not listed here would
    // never be looked at, so a new optional control belongs in both places.
    const std::vector<int> optional = {
        Pop::kIdAudioLine,  Pop::kIdAudio,  Pop::kIdAudioFile1,   Pop::kIdAudioFile1 + 1, Pop::kIdAudioFile3,
        Pop::kIdPresetLine, Pop::kIdPreset, Pop::kIdPresetNumber, Pop::kIdPresetHome,     Pop::kIdAlarmOut,
        Pop::kIdEventPush,  Pop::kIdLight,  Pop::kIdRecord,       Pop::kIdEventNoti,      Pop::kIdBoost};
    for (const auto& c : cases) {
        SCOPED_TRACE("options \"" + c.options + "\"");
        spec.Set("options", c.options);
        // Drops what the previous round left over, so that the one reply scripted next answers the
        // one add of this round.
        RulePage().replies.clear();
        RulePage().Reply("app=get&method=add", AddReply());
        KeepRule(ModifyReply());
        // The only rule uses input 0500. The add below keeps the first input, 0100, which no rule
        // of the list has.
        MapPage().values = {{"event_list", "0500|Hall|Motion|All"}};
        ASSERT_NE(Show(), nullptr);
        // Must run inside the modal loop, because isVisible() is true only while the dialog itself
        // is on the screen. The second loop holds the controls no option can hide.
        const auto checkShown = [&](Pop& pop) {
            for (int id : optional) {
                const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
                EXPECT_EQ(pop.GetDlgItem(id)->isVisible(), !hidden) << id;
            }
            for (int id :
                 {Pop::kIdName, Pop::kIdEventIn, Pop::kIdEmail, Pop::kIdFtp, Pop::kIdHttp, Pop::kIdMessage})
                EXPECT_TRUE(pop.GetDlgItem(id)->isVisible()) << id;
        };
        EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [&](Pop& pop) {
            checkShown(pop);
            TypeInto(pop.Item<QLineEdit>(Pop::kIdName), "New");
            Click(pop, Pop::kIdSave);
        }));
        // Adding: hidden outputs are off, the first file and preset.
        EXPECT_EQ(
            LastSet(kRule),
            "app=set&method=add&event_name=New&event_in_id=0100&event_out_smtp=0&event_out_smtp_en1=0"
            "&event_out_smtp_en2=0&event_out_smtp_en3=0&event_out_smtp_en4=0&event_out_smtp_en5=0"
            "&event_out_smtp_en6=0&event_out_smtp_en7=0&event_out_smtp_en8=0&event_out_smtp_title="
            "&event_out_smtp_msg=&event_out_ftp=0&event_out_http=0&event_out_http_msg=&event_out_alarm=0"
            "&event_out_audio=0&event_out_audio_file=1&event_out_preset=0&event_out_preset_num=1"
            "&event_out_preset_home=0&event_out_record=0&event_out_privacy_mask=0&event_out_event_push=0"
            "&event_out_light=0&event_out_event_noti=0&event_out_boost=0");

        SelectRow(0);
        EXPECT_TRUE(WithRuleDialog(Page::kIdModify, [&](Pop& pop) {
            checkShown(pop);
            Click(pop, Pop::kIdSave);
        }));
        // Modifying: the device's values, shown or not.
        EXPECT_EQ(LastSet(kRule), ModifyBody());
        // One add and one modify. The modify's body was the same in every case: outputs with no
        // visible control went back as 1 because the device had reported them so.
        EXPECT_EQ(RuleSets().size(), 2u);
    }
}

TEST_F(EventMapPage, AudioFileAndPresetTheListsDoNotHaveGoBackUntilTheUserPicks) {
    // Values outside the dialog's choices: file 5 checks no radio button, presets 17 and 0 select
    // no row. What is shown and what is sent are listed apart because they differ, as with file 0,
    // which shows as file 1 and is sent as 0.
    const struct {
        std::string file, preset;
        int checkedRadio;  // 0: none
        int presetRow;
        std::string sentFile, sentPreset;
    } cases[] = {
        {"5", "7", 0, 6, "5", "7"},
        // 0 or less shows as file 1, and goes back as held while untouched.
        {"0", "7", Pop::kIdAudioFile1, 6, "0", "7"},
        {"-3", "7", Pop::kIdAudioFile1, 6, "-3", "7"},
        {"3", "17", Pop::kIdAudioFile3, -1, "3", "17"},
        {"2", "0", Pop::kIdAudioFile1 + 1, -1, "2", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("file " + c.file + " preset " + c.preset);
        MapPage().values = {{"event_list", "0500|Hall|Motion|All"}};
        KeepRule(ModifyReply(c.file, c.preset));
        ASSERT_NE(Show(), nullptr);
        SelectRow(0);
        EXPECT_TRUE(WithRuleDialog(Page::kIdModify, [&](Pop& pop) {
            EXPECT_EQ(pop.GetCheckedRadioButton(Pop::kIdAudioFile1, Pop::kIdAudioFile3), c.checkedRadio);
            EXPECT_EQ(pop.Item<QComboBox>(Pop::kIdPresetNumber)->currentIndex(), c.presetRow);
            Click(pop, Pop::kIdSave);
        }));
        EXPECT_EQ(LastSet(kRule), ModifyBody(c.sentFile, c.sentPreset));

        // Picked by the user: the picked values.
        SelectRow(0);
        // The dialog is opened a second time on the same rule. Row 15 is preset 16, so the body
        // must now carry file 2 and preset 16 whatever the device had held.
        EXPECT_TRUE(WithRuleDialog(Page::kIdModify, [&](Pop& pop) {
            Click(pop, Pop::kIdAudioFile1 + 1);
            pop.Item<QComboBox>(Pop::kIdPresetNumber)->setCurrentIndex(15);
            Click(pop, Pop::kIdSave);
        }));
        EXPECT_EQ(LastSet(kRule), ModifyBody("2", "16"));
    }
}

TEST_F(EventMapPage, EnterSavesOnlyAValidRuleAndEscapeCancels) {
    // One reply for each of the three openings: the one that saves, the one ended by Escape and
    // the one ended by Cancel.
    RulePage()
        .Reply("app=get&method=add", AddReply())
        .Reply("app=get&method=add", AddReply())
        .Reply("app=get&method=add", AddReply());
    ASSERT_NE(Show(), nullptr);

    // Enter with a blank name: the warning, the dialog stays; then a name and Enter saves.
    const Pop* shown = nullptr;
    // The state is noted while the dialog is open and checked after it has closed. The pointer to
    // the dialog is only compared with the prompts' owner afterwards and must not be followed.
    bool openAfterEnter = false, openAfterSave = false;
    size_t setsWhileOpen = 0;
    EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [&](Pop& pop) {
        shown = &pop;
        auto* name = pop.Item<QLineEdit>(Pop::kIdName);
        // A name of blanks counts as no name at all, the same trimming that turns "  Back door "
        // into "Back door".
        TypeInto(name, "   ");
        QTest::keyClick(name, Qt::Key_Return);
        openAfterEnter = pop.isVisible();
        Click(pop, Pop::kIdSave);  // the button refuses the same way
        openAfterSave = pop.isVisible();
        setsWhileOpen = RuleSets().size();
        TypeInto(name, "Lobby");
        QTest::keyClick(name, Qt::Key_Return);
    }));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(openAfterSave);
    EXPECT_EQ(setsWhileOpen, 0u);
    // One warning for the Enter key and one for the button; the third attempt, with a name, adds
    // none.
    ASSERT_EQ(prompts.size(), 2u);
    for (const setuptest::Prompt& p : prompts) {
        EXPECT_EQ(p.title, "Message");
        EXPECT_EQ(p.mainInstruction, "Please enter a valid name");
        EXPECT_EQ(p.content, "");
        EXPECT_EQ(p.type, 0x30u);
        EXPECT_EQ(p.owner, shown);
    }
    ASSERT_EQ(RuleSets().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the body begins with this text.
    EXPECT_EQ(RuleSets()[0].rfind("app=set&method=add&event_name=Lobby&event_in_id=0100&", 0), 0u)
        << RuleSets()[0];

    // Escape and Cancel send nothing.
    for (const bool escape : {true, false}) {
        EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [escape](Pop& pop) {
            TypeInto(pop.Item<QLineEdit>(Pop::kIdName), "Not sent");
            if (escape)
                QTest::keyClick(pop.Item<QLineEdit>(Pop::kIdName), Qt::Key_Escape);
            else
                Click(pop, Pop::kIdCancel);
        }));
    }
    EXPECT_EQ(RuleSets().size(), 1u);
    // One read for each opening. Neither the saved add nor the two cancelled ones read the rule
    // page again.
    EXPECT_EQ(Device().Bodies(kRule, "app=get").size(), 3u);
}

TEST_F(EventMapPage, TheDialogsTextFieldsRefuseWhatWouldBreakTheQuery) {
    RulePage().Reply("app=get&method=add", AddReply());
    ASSERT_NE(Show(), nullptr);
    EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [](Pop& pop) {
        // The name, subject and information lose all of < > & | = % + as they are typed:
        // "a<b>c&d|e=f%g+h" is left with its eight letters. The message loses only & = % +, the
        // characters that have a meaning in a query, and so keeps its angle brackets and its bar.
        const struct {
            int id;
            QString typed, kept;
        } cases[] = {
            {Pop::kIdName, "a<b>c&d|e=f%g+h", "abcdefgh"},
            {Pop::kIdSubject, "s<u>b&j|e=c%t+", "subject"},
            {Pop::kIdInformation, "i&n=f%o+", "info"},
            // The message is plain text: only the query's own characters are refused.
            {Pop::kIdMessage, "m<s>g&a=b%c+d|e", "m<s>gabcd|e"},
        };
        for (const auto& c : cases) {
            auto* edit = pop.Item<QLineEdit>(c.id);
            TypeInto(edit, c.typed);
            EXPECT_EQ(edit->text(), c.kept) << c.id;
        }
        Click(pop, Pop::kIdSave);
    }));
    // The fields are checked twice, on the screen and in the body, so that the text sent is known
    // to be the text the user saw.
    const std::string body = LastSet(kRule);
    EXPECT_NE(body.find("&event_name=abcdefgh&"), std::string::npos) << body;
    EXPECT_NE(body.find("&event_out_smtp_title=subject&event_out_smtp_msg=info&"), std::string::npos) << body;
    EXPECT_NE(body.find("&event_out_http_msg=m<s>gabcd|e&"), std::string::npos) << body;
}

TEST_F(EventMapPage, FailedChangesShowTheSaveFailurePopupAndKeepTheList) {
    // Each change fails in two ways: the device answers with res=500, or it closes the connection
    // without an answer. Both must look the same to the user.
    const struct {
        const char* what;
        bool remove;
        setuptest::DeviceReply answer;
    } cases[] = {
        {"add answered res=500", false, {"app=set", 200, "res=500", {}, false}},
        {"add, connection closed", false, {"app=set", 200, "", {}, true}},
        {"remove answered res=500", true, {"app=set", 200, "res=500", {}, false}},
        {"remove, connection closed", true, {"app=set", 200, "", {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces all replies of the round before. The first one serves the opening of the add
        // dialog and goes unused when the case is a remove.
        RulePage().replies = {{"app=get&method=add", 200, AddReply(), {}, false}, c.answer};
        ASSERT_NE(Show(), nullptr);
        const size_t reads = Device().Bodies(kMap, "app=get").size();
        // The two readings of the clock enclose the change. The popup's hide time is a whole
        // second, so the test can only say between which seconds it lies, not name it exactly.
        const std::time_t before = testsupport::SecondBefore();
        if (c.remove) {
            SelectRow(0);
            ClickControl(Page::kIdRemove);
        } else {
            EXPECT_TRUE(WithRuleDialog(Page::kIdAdd, [](Pop& pop) {
                TypeInto(pop.Item<QLineEdit>(Pop::kIdName), "x");
                Click(pop, Pop::kIdSave);
            }));
        }
        const std::time_t after = testsupport::SecondAfter();
        ASSERT_EQ(RuleSets().size(), 1u);
        setup::CPopupMessage* popup = Dialog().Popup();
        EXPECT_TRUE(popup->IsShown());
        EXPECT_EQ(popup->Text(), "Saving failed. Try again please.");
        // Shown for a second: it outlives a tick of its timer within that second.
        EXPECT_GE(popup->HideTime(), before + 1);
        // If the change began in second 100 and ended in second 101, the hide time may be 101 or
        // 102. Together with the check above this holds even when the clock moves on during the
        // test.
        EXPECT_LE(popup->HideTime(), after + 1);
        FireTimer(setup::CPopupMessage::kTimerId, popup);
        // The clock is read after the tick. If it has not passed the hide time by then, it had not
        // at the tick either, so the popup must still stand; on a slow run the check is skipped,
        // because the tick may rightly have hidden it.
        if (testsupport::SecondAfter() <= popup->HideTime()) {
            EXPECT_TRUE(popup->IsShown());
        }
        // An add or a remove reads the list just before it; the list is not read again after a failure.
        EXPECT_EQ(Device().Bodies(kMap, "app=get").size(), reads + 1);
        EXPECT_EQ(Rows().size(), 1u);
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(EventMapPage, TheGetStepsOfAddAndModifyEndSilentlyWhenRefused) {
    // The ways the first read can yield nothing to edit: an error result, a closed connection, and
    // for an add also a good result with no inputs or with no count of them.
    const struct {
        const char* what;
        bool modify;
        setuptest::DeviceReply answer;
    } cases[] = {
        {"add res=500", false, {"app=get", 200, "res=500", {}, false}},
        {"add closed", false, {"app=get", 200, "", {}, true}},
        {"add without inputs", false, {"app=get", 200, "res=200&event_in_cnt=0", {}, false}},
        {"add without a count", false, {"app=get", 200, "res=200", {}, false}},
        {"modify res=404", true, {"app=get", 200, "res=404", {}, false}},
        {"modify closed", true, {"app=get", 200, "", {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RulePage().replies = {c.answer};
        ASSERT_NE(Show(), nullptr);
        SelectRow(0);
        // The function still cancels, so that a dialog shown against expectation would end the
        // modal loop and fail the test instead of holding it up.
        EXPECT_FALSE(WithRuleDialog(c.modify ? Page::kIdModify : Page::kIdAdd, [](Pop& pop) {
            Click(pop, Pop::kIdCancel);
        })) << "no dialog";
        EXPECT_EQ(Device().Bodies(kRule, "app=get").size(), 1u);
        EXPECT_TRUE(RuleSets().empty());
        // Text and visibility are tested together: the popup may show something else, only not the
        // message about saving, since nothing was to be saved.
        EXPECT_FALSE(Dialog().Popup()->IsShown() &&
                     Dialog().Popup()->Text() == "Saving failed. Try again please.");
        EXPECT_TRUE(prompts.empty());
    }
}

TEST_F(EventMapPage, RemoveAsksNothingAndReadsTheListAgain) {
    // The load, the read just before the remove and the read after it. The first two agree, so the
    // selected row is still rule 0500; the third lacks it, and only a page that reads again can
    // end up with one row.
    MapPage()
        .Reply("app=get", "res=200&event_list=0100|Door|Alarm In 1|E-mail\n0500|Hall|Motion|All")
        .Reply("app=get", "res=200&event_list=0100|Door|Alarm In 1|E-mail\n0500|Hall|Motion|All")
        .Reply("app=get", "res=200&event_list=0100|Door|Alarm In 1|E-mail");
    ASSERT_NE(Show(), nullptr);
    SelectRow(1);
    ClickControl(Page::kIdRemove);
    EXPECT_EQ(RuleSets(), std::vector<std::string>{"app=set&method=remove&event_in_id=0500"});
    EXPECT_EQ(Rows(), (std::vector<std::vector<QString>>{{"Door", "Alarm In 1", "E-mail"}}));
    EXPECT_TRUE(prompts.empty());
}

}  // namespace event_map_test
