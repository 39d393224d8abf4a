// The event-input tabs: what each loads, greys and shows, and the exact body
// it saves, as the simulated device received them.

#include "plugin/framework/edit_controls.h"
#include "plugin/pages/setup_ein_alarm_in.h"
#include "plugin/pages/setup_ein_manual_trigger.h"
#include "plugin/pages/setup_ein_switch.h"
#include "tests/plugin_pages/pages_fixture.h"
#include "tests/support/case_name.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace event_in_test {

using setuptest::DeviceSpec;
using setuptest::Values;
using AlarmIn = setup::CSetupEINAlarmIN;
using Trigger = setup::CSetupEINManualTrigger;
using Switch = setup::CSetupEINSwitch;

// Every option word that adds an event-input tab.
constexpr const char* kAllInputs = "ALARM_IN NETWORK_LOSS PIR AUD_DETECTION TAMPERING";
// A model of model id 1, which has the video-loss tab.
constexpr const char* kAnalogModel = "QE-1100";

// Shared by all the tests below: OpenTab starts a device with one page's reply and brings up its
// tab, and the tests then edit, save and compare what the device received.
class EventInPages : public setuptest::PardeenPageTest {
protected:
    // Opens the event-input group on tab with page holding values.
    setup::CSetupInterface* OpenTab(const QString& tab, const std::string& path, const Values& values,
                                    int getRes = 200) {
        // The options and the model together make every event-input tab used here exist, so one
        // spec serves whichever tab a test asks for.
        DeviceSpec spec;
        spec.Set("options", kAllInputs).Set("model", kAnalogModel);
        // getRes is the status of the answer to the page's load; a test passes 500 to make the
        // load fail.
        spec.Page(path, values).getRes = getRes;
        // Callers get null when the plugin could not be opened, and must assert on it before using
        // any control.
        if (!Open(spec)) return nullptr;
        Click("Event In");
        SelectTab(tab);
        // Read after the tab is selected, since the page shown changes with the tab.
        return Shown();
    }
    // The control loses the focus, as when the user moves on (a CNumEdit corrects its text then).
    void LeaveControl(int id) {
        QWidget* control = Control(id);
        ASSERT_NE(control, nullptr);
        QFocusEvent out(QEvent::FocusOut);
        // sendEvent delivers at once, so any correction has been made when this returns and a save
        // may follow directly.
        QApplication::sendEvent(control, &out);
    }
    // Gives -1 when no row is chosen, which the tests use for values that are not in the list. The
    // id must be that of a combo box.
    int Selected(int id) { return Control<QComboBox>(id)->currentIndex(); }
    // The target of the last request, as the device received it.
    std::string LastTarget() { return Device().Requests().back().target; }
};

// The state of one control after a load. For anything but a check box, checked is not compared,
// and the tables put false there.
struct Expected {
    int id;
    bool checked, enabled, visible;
};

// One tab's round trip: the reply to load, the states it must lead to, then one typed time and one
// click with the body they must produce.
struct TabCase {
    QString tab;
    std::string path;
    // The order matters: the body expected from an untouched page is built from these pairs as
    // they stand, so they must follow the order in which the page sends its keys.
    Values reply;
    std::vector<Expected> states;  // after the load
    int edited;                    // a dwell time typed into
    int clicked;                   // then an "Enable" box clicked
    std::string saved;             // the body of the save
};

// Each case types 45 and flips one box, and the saved body must differ from the reply in just
// those two values. In the alarm case port 1's time goes from 0 to 45 and port 2's enable from 0
// to 1, while port 2's time stays 180. Where the click switches a tab off, as on On Boot, the
// typed time is still sent.
const TabCase kTabCases[] = {
    {"On Boot",
     "/event/onboot.php",
     {{"onboot_enable", "1"}, {"onboot_time", "30"}},
     {{2018, true, true, true}, {2017, false, true, true}},
     2017,
     2018,
     "app=set&onboot_enable=0&onboot_time=45"},
    {"Alarm In",
     "/event/alarm_in.php",
     {{"alarm_in_count", "2"},
      {"alarm_in_1_enable", "1"},
      {"alarm_in_1_type", "NO"},
      {"alarm_in_1_time", "0"},
      {"alarm_in_2_enable", "0"},
      {"alarm_in_2_type", "NC"},
      {"alarm_in_2_time", "180"}},
     {{2016, true, true, true},
      {2019, false, true, true},
      {2021, false, true, true},
      {2017, false, true, true},
      {2020, false, false, true},
      {2022, false, false, true}},
     2021,
     2017,
     "app=set&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=45&alarm_in_2_enable=1"
     "&alarm_in_2_type=NC&alarm_in_2_time=180"},
    {"Manual Trigger",
     "/event/trigger.php",
     {{"trigger1_enable", "1"},
      {"trigger1_time", "10"},
      {"trigger2_enable", "0"},
      {"trigger2_time", "20"},
      {"trigger3_enable", "1"},
      {"trigger3_time", "30"},
      {"trigger4_enable", "0"},
      {"trigger4_time", "40"}},
     {{2024, true, true, true},
      {2025, false, true, true},
      {2027, false, false, true},
      {2029, false, true, true},
      {2031, false, false, true}},
     2031,
     2030,
     "app=set&trigger1_enable=1&trigger1_time=10&trigger2_enable=0&trigger2_time=20&trigger3_enable=1"
     "&trigger3_time=30&trigger4_enable=1&trigger4_time=45"},
    {"Video Loss",
     "/event/loss.php",
     {{"vloss1_enable", "0"}, {"vloss1_time", "5"}},
     {{2018, false, true, true}, {2017, false, false, true}},
     2017,
     2018,
     "app=set&vloss1_enable=1&vloss1_time=45"},
    {"Network Loss",
     "/event/netloss.php",
     {{"netloss_enable", "1"}, {"netloss_time", "60"}},
     {{2018, true, true, true}, {2017, false, true, true}},
     2017,
     2018,
     "app=set&netloss_enable=0&netloss_time=45"},
    {"PIR",
     "event/pir.php",
     {{"pir_enable", "1"}, {"pir_level", "3"}, {"pir_time", "7"}},
     {{2018, true, true, true}, {3044, false, true, true}, {2017, false, true, true}},
     2017,
     2018,
     "app=set&pir_enable=0&pir_level=3&pir_time=45"},
    {"Audio Detection",
     "event/audio_detection.php",
     {{"audio_detection_enable", "0"}, {"audio_detection_level", "1"}, {"audio_detection_time", "9"}},
     {{2018, false, true, true}, {3045, false, false, true}, {2017, false, false, true}},
     2017,
     2018,
     "app=set&audio_detection_enable=1&audio_detection_level=1&audio_detection_time=45"},
    {"Tampering",
     "/event/tampering.php",
     {{"tampering_enable", "1"}, {"tampering_time", "120"}},
     {{2018, true, true, true}, {2017, false, true, true}},
     2017,
     2018,
     "app=set&tampering_enable=0&tampering_time=45"},
};

// One test per tab, so that each tab's limit is its own.
class EventInTabs : public EventInPages, public ::testing::WithParamInterface<size_t> {};

// Loads a tab, saves it untouched, then edits and saves again. The first save shows that loading
// alone changes nothing; the second shows that an edit reaches its own key and no other.
TEST_P(EventInTabs, TheTabLoadsGreysAndSavesItsQueryByteForByte) {
    const TabCase& c = kTabCases[GetParam()];
    setup::CSetupInterface* page = OpenTab(c.tab, c.path, c.reply);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CgiPath().toStdString(), c.path);
    // Opening the tab must ask the device for the page exactly once.
    EXPECT_EQ(Device().Bodies(c.path, "app=get").size(), 1u);
    for (const Expected& e : c.states) {
        QWidget* control = Control(e.id);
        ASSERT_NE(control, nullptr) << e.id;
        // Combo boxes, edits and the like have no checked state, so the cast picks out the check
        // boxes.
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            EXPECT_EQ(box->isChecked(), e.checked) << e.id;
        }
        EXPECT_EQ(control->isEnabled(), e.enabled) << e.id;
        // Qt reports a widget as visible just when its parents are shown too, so this needs the
        // tab to be the one on display.
        EXPECT_EQ(control->isVisible(), e.visible) << e.id;
    }
    // Untouched, the page sends back what it loaded.
    Save();
    Values sent;
    // The port count is something the device reports and the page reads; it is not a setting and
    // must not be sent back.
    for (const auto& [key, value] : c.reply)
        if (key != "alarm_in_count") sent.emplace_back(key, value);
    std::string untouched = "app=set";
    for (const auto& [key, value] : sent)
        untouched += "&" + key + "=" + value;
    EXPECT_EQ(LastSet(c.path), untouched);

    // A greyed edit takes no typing: its box comes first then.
    const bool greyed = !Control(c.edited)->isEnabled();
    // On Manual Trigger, for instance, trigger 4 is off and its time grey, so box 2030 must be
    // clicked before 2031 can be typed into.
    if (greyed) ClickControl(c.clicked);
    Type(c.edited, "45");
    // In the other order the click may switch the tab off, as on On Boot, and grey the edit before
    // it is typed into.
    if (!greyed) ClickControl(c.clicked);
    Save();
    EXPECT_EQ(LastSet(c.path), c.saved);
    // Some paths begin with a slash and some, such as event/pir.php, do not; the device must see
    // each one unaltered.
    EXPECT_EQ(LastTarget(), c.path) << "the path goes out as it stands";
    // Neither the load nor the two saves may have raised a message.
    EXPECT_TRUE(prompts.empty());
}

// The parameter is an index rather than the case itself, so both the test body and the name
// function look the case up in the table. The range follows the table's size, and a new row
// becomes a new test without further change.
INSTANTIATE_TEST_SUITE_P(Tabs, EventInTabs, ::testing::Range<size_t>(0, std::size(kTabCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest allows just letters, digits and underscores in these
                             // names, and tab titles such as "On Boot" contain spaces, so a title
                             // cannot be used as it is.
                             return testsupport::CaseName(info.param,
                                                          kTabCases[info.param].tab.toStdString());
                         });

// What a tab looks like whatever its values: texts, ranges and list rows. The boxes are a
// selection; Manual Trigger, for one, lists just its first and last group.
struct TabLook {
    QString tab;
    std::string path;
    std::vector<std::pair<int, QString>> boxes;  // group boxes and check boxes with their texts
    // Must name every dwell time edit of the tab, because its size is also the number of captions
    // and hints expected.
    std::vector<int> dwellTimes;
    int minimum;
    std::vector<std::pair<int, QStringList>> combos;
    QStringList labels;  // among the page's labels
};

// Alarm In is the one tab whose minimum is 0; the others start at 1. Tampering's group title
// stands among the labels, where it is found by its text and not by an id.
const TabLook kTabLooks[] = {
    {"On Boot",
     "/event/onboot.php",
     {{2060, "On Boot Setting"}, {2018, "Enable on boot"}},
     {2017},
     1,
     {},
     {}},
    {"Alarm In",
     "/event/alarm_in.php",
     {{2061, "Alarm In Port 1 Setting"},
      {2062, "Alarm In Port 2 Setting"},
      {2016, "Enable alarm in port 1"},
      {2017, "Enable alarm in port 2"}},
     {2021, 2022},
     0,
     {{2019, {"NO", "NC"}}, {2020, {"NO", "NC"}}},
     {"Type"}},
    {"Manual Trigger",
     "/event/trigger.php",
     {{2064, "Manual Trigger 1 Setting"},
      {2067, "Manual Trigger 4 Setting"},
      {2024, "Enable manual trigger"},
      {2030, "Enable manual trigger"}},
     {2025, 2027, 2029, 2031},
     1,
     {},
     {}},
    {"Video Loss",
     "/event/loss.php",
     {{2068, "Video Loss 1 Setting"}, {2018, "Enable video loss"}},
     {2017},
     1,
     {},
     {}},
    {"Network Loss",
     "/event/netloss.php",
     {{2311, "Network Loss Setting"}, {2018, "Enable network loss"}},
     {2017},
     1,
     {},
     {}},
    {"PIR",
     "event/pir.php",
     {{3043, "PIR Setting"}, {2018, "Enable PIR"}},
     {2017},
     1,
     {{3044, {"Low", "Middle", "High"}}},
     {"PIR Level"}},
    {"Audio Detection",
     "event/audio_detection.php",
     {{3043, "Audio Detection Setting"}, {2018, "Enable Audio Detection"}},
     {2017},
     1,
     {{3045, {"Low", "Middle", "High"}}},
     {"Audio Detection Level"}},
    {"Tampering", "/event/tampering.php", {{2018, "Enable tampering"}}, {2017}, 1, {}, {"Tampering Setting"}},
};

// One test per tab, so that each tab's limit is its own.
class EventInTabLooks : public EventInPages, public ::testing::WithParamInterface<size_t> {};

TEST_P(EventInTabLooks, TheTabCarriesItsBoxesRangesAndLabels) {
    const TabLook& c = kTabLooks[GetParam()];
    // The reply is empty, so what is checked here cannot depend on device values. Alarm In shows
    // both ports when no count is reported, so its port 2 texts can be checked too.
    setup::CSetupInterface* page = OpenTab(c.tab, c.path, {});
    ASSERT_NE(page, nullptr);
    for (const auto& [id, text] : c.boxes) {
        // The lookup gives null for a control of another type, which sends check boxes to the
        // branch that reads their text by id.
        if (auto* group = Control<QGroupBox>(id))
            EXPECT_EQ(group->title(), text) << id;
        else
            EXPECT_EQ(page->GetDlgItemText(id), text) << id;
    }
    for (int id : c.dwellTimes) {
        auto* edit = Control<setup::CNumEdit>(id);
        // Also proves that the edit is a range-checking one and not a plain line edit, before its
        // limits are read.
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->Minimum(), c.minimum) << id;
        EXPECT_EQ(edit->Maximum(), 180) << id;
    }
    for (const auto& [id, rows] : c.combos) {
        QStringList items;
        for (int i = 0; i < Control<QComboBox>(id)->count(); ++i)
            items << Control<QComboBox>(id)->itemText(i);
        // Compares the full list, so an extra row or a changed order fails too. The order matters
        // because rows stand for values: "Low" is level 1.
        EXPECT_EQ(items, rows) << id;
    }
    QStringList texts;
    // findChildren searches the whole tree below the page, so labels nested inside group boxes are
    // found as well.
    for (const QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    // Group titles join the same list, so a caption passes whether it is drawn as a label or as a
    // group title.
    for (const QGroupBox* group : page->findChildren<QGroupBox*>())
        texts << group->title();
    // One caption for each edit: two on Alarm In, four on Manual Trigger.
    EXPECT_EQ(texts.count("Dwell time"), static_cast<qsizetype>(c.dwellTimes.size()));
    EXPECT_EQ(texts.count("[1 ...180] sec"), static_cast<qsizetype>(c.dwellTimes.size()));
    for (const QString& label : c.labels)
        EXPECT_TRUE(texts.contains(label)) << label.toStdString();
}

// Works like the suite above, with indexes into the table of looks.
INSTANTIATE_TEST_SUITE_P(Tabs, EventInTabLooks, ::testing::Range<size_t>(0, std::size(kTabLooks)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             const TabLook& c = kTabLooks[info.param];
                             return testsupport::CaseName(info.param, c.tab.toStdString());
                         });

// Level n is row n - 1, so "2" selects row 1, while "0", "4" and a missing level select none. The
// page must keep the received text apart from the selected row, or a save would lose a level it
// cannot show.
TEST_F(EventInPages, LevelsOutsideTheListShowNoneAndGoBackUnchangedUntilPicked) {
    const struct {
        QString tab;
        std::string path, key;
        int combo;
        std::optional<std::string> level;  // none: the key is absent
        int shown;
        // Differs from an empty text: here the key itself must be missing from the body.
        std::optional<std::string> sent;  // none: not sent (the device reported none)
    } cases[] = {
        {"PIR", "event/pir.php", "pir_level", 3044, "0", -1, "0"},
        {"PIR", "event/pir.php", "pir_level", 3044, "4", -1, "4"},
        {"PIR", "event/pir.php", "pir_level", 3044, std::nullopt, -1, std::nullopt},
        {"PIR", "event/pir.php", "pir_level", 3044, "2", 1, "2"},
        {"Audio Detection", "event/audio_detection.php", "audio_detection_level", 3045, "0", -1, "0"},
        {"Audio Detection", "event/audio_detection.php", "audio_detection_level", 3045, "4", -1, "4"},
        {"Audio Detection", "event/audio_detection.php", "audio_detection_level", 3045, std::nullopt, -1,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab.toStdString() + " level " + c.level.value_or("(absent)"));
        // "_level" has six characters, so "pir_level" is cut from nine to three and leaves "pir".
        const std::string prefix = c.key.substr(0, c.key.size() - 6);  // "pir" or "audio_detection"
        Values values = {{prefix + "_enable", "1"}, {prefix + "_time", "5"}};
        // Added after the time although the body has the level before it: the page sends its keys
        // in its own order, not in that of the reply.
        if (c.level) values.emplace_back(c.key, *c.level);
        ASSERT_NE(OpenTab(c.tab, c.path, values), nullptr);
        EXPECT_EQ(Selected(c.combo), c.shown);
        // Builds the body for a given level and leaves the whole key out when there is none, so
        // one expression serves both saves.
        const auto body = [&](const std::optional<std::string>& level) {
            return "app=set&" + prefix + "_enable=1" + (level ? "&" + c.key + "=" + *level : std::string()) +
                   "&" + prefix + "_time=5";
        };
        Save();
        EXPECT_EQ(LastSet(c.path), body(c.sent));
        // A row picked by the user sends its level.
        auto* combo = Control<QComboBox>(c.combo);
        // Row 2 is never the row shown after the load in these cases, so this is always a real
        // change of selection. It must send "3" even where the device reported no level at all.
        combo->setCurrentIndex(2);
        Save();
        EXPECT_EQ(LastSet(c.path), body("3"));
    }
}

// "NO" is row 0 and "NC" row 1, and the match is case-sensitive: "nc" and "No" select nothing yet
// go back as they came. Just a count of "1" hides port 2; "0", "2" and a missing count all show
// it.
TEST_F(EventInPages, AlarmTypesOffTheListGoBackAsHeldAndOnePortHidesTheSecond) {
    const struct {
        std::optional<std::string> count;
        std::string type1, type2;
        int shown1, shown2;
        bool port2;
    } cases[] = {
        {"2", "NO", "nc", 0, -1, true},          {"1", "", "NO", 1, 0, false},
        {std::nullopt, "No", "NC", -1, 1, true}, {"0", "NC", "x", 1, -1, true},
        {"1", "NO", "NO", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + c.count.value_or("(absent)") + " types " + c.type1 + "/" + c.type2);
        Values values = {{"alarm_in_1_enable", "1"}, {"alarm_in_1_type", c.type1}, {"alarm_in_1_time", "3"},
                         {"alarm_in_2_enable", "1"}, {"alarm_in_2_type", c.type2}, {"alarm_in_2_time", "4"}};
        // Left out altogether for the case without a count, which is not the same as sending an
        // empty one.
        if (c.count) values.emplace_back("alarm_in_count", *c.count);
        ASSERT_NE(OpenTab("Alarm In", "/event/alarm_in.php", values), nullptr);
        EXPECT_EQ(Selected(AlarmIn::kIdType1), c.shown1);
        EXPECT_EQ(Selected(AlarmIn::kIdType2), c.shown2);
        // Covers each part of port 2, labels and hint included, so that no stray piece stays
        // behind when the port is hidden.
        for (int id : {AlarmIn::kIdGroup2, AlarmIn::kIdEnable2, AlarmIn::kIdTypeLabel2,
                       AlarmIn::kIdTimeLabel2, AlarmIn::kIdType2, AlarmIn::kIdTime2, AlarmIn::kIdTimeHint2})
            EXPECT_EQ(Control(id)->isVisible(), c.port2) << id;
        // Port 1 stays on display whatever the count, even at "0".
        EXPECT_TRUE(Control(AlarmIn::kIdGroup1)->isVisible());
        // Port 2 is sent also while hidden.
        Save();
        // An empty type shows as NC and goes back empty while the user leaves it.
        const auto sent = [](const std::string& type) { return type; };
        EXPECT_EQ(LastSet("/event/alarm_in.php"),
                  "app=set&alarm_in_1_enable=1&alarm_in_1_type=" + sent(c.type1) +
                      "&alarm_in_1_time=3&alarm_in_2_enable=1&alarm_in_2_type=" + sent(c.type2) +
                      "&alarm_in_2_time=4");
    }
    // A type the user picks is sent.
    Control<QComboBox>(AlarmIn::kIdType1)->setCurrentIndex(1);
    Save();
    // The page is still the last case's, with count "1" and both types "NO". Just port 1's type
    // changes, and the hidden port 2 is sent along as before.
    EXPECT_EQ(LastSet("/event/alarm_in.php"),
              "app=set&alarm_in_1_enable=1&alarm_in_1_type=NC&alarm_in_1_time=3&alarm_in_2_enable=1"
              "&alarm_in_2_type=NO&alarm_in_2_time=4");
}

// Out-of-range entries move to the nearest limit: 999 and 500 become 180, and 0 becomes 1 where
// the minimum is 1 but stays 0 on Alarm In.
TEST_F(EventInPages, DwellTimesAreCorrectedIntoTheirRangeWhenTheEditIsLeft) {
    const struct {
        QString tab;
        std::string path;
        Values reply;
        int edit;
        QString typed;
        std::string saved;
    } cases[] = {
        {"On Boot",
         "/event/onboot.php",
         {{"onboot_enable", "1"}, {"onboot_time", "5"}},
         Switch::kIdTime,
         "999",
         "app=set&onboot_enable=1&onboot_time=180"},
        {"On Boot",
         "/event/onboot.php",
         {{"onboot_enable", "1"}, {"onboot_time", "5"}},
         Switch::kIdTime,
         "0",
         "app=set&onboot_enable=1&onboot_time=1"},
        // Alarm In takes 0 although its hint reads "[1 ...180] sec".
        {"Alarm In",
         "/event/alarm_in.php",
         {{"alarm_in_1_enable", "1"}, {"alarm_in_1_type", "NO"}, {"alarm_in_1_time", "9"}},
         AlarmIn::kIdTime1,
         "0",
         "app=set&alarm_in_1_enable=1&alarm_in_1_type=NO&alarm_in_1_time=0"},
        {"Manual Trigger",
         "/event/trigger.php",
         {{"trigger1_enable", "1"}, {"trigger1_time", "9"}},
         Trigger::TimeId(1),
         "500",
         "app=set&trigger1_enable=1&trigger1_time=180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab.toStdString() + " typed " + c.typed.toStdString());
        ASSERT_NE(OpenTab(c.tab, c.path, c.reply), nullptr);
        Type(c.edit, c.typed);
        // Has to come between typing and saving, since the correction is made when the edit loses
        // the focus.
        LeaveControl(c.edit);
        Save();
        // The replies for Alarm In and Manual Trigger hold just the first port or trigger, and the
        // body must not add keys for the others.
        EXPECT_EQ(LastSet(c.path), c.saved);
    }
}

// The range is for what a user types, not for what the device reports: a save without edits must
// not rewrite a value the page finds odd.
TEST_F(EventInPages, TextsGoBackAsReceived) {
    // Device texts outside the range or empty are shown and sent as they came until edited.
    ASSERT_NE(OpenTab("Video Loss", "/event/loss.php", {{"vloss1_enable", "1"}, {"vloss1_time", ""}}),
              nullptr);
    // An empty time stays empty; it must not turn into 0 or the minimum.
    EXPECT_EQ(Control<QLineEdit>(Switch::kIdTime)->text(), "");
    Save();
    EXPECT_EQ(LastSet("/event/loss.php"), "app=set&vloss1_enable=1&vloss1_time=");

    // Each value is odd in its own way: an enable of 7, an empty time, trailing letters, a leading
    // space with a number above the range, and a negative number. The enables of triggers 2 to 4
    // are missing.
    ASSERT_NE(OpenTab("Manual Trigger", "/event/trigger.php",
                      {{"trigger1_enable", "7"},
                       {"trigger1_time", ""},
                       {"trigger2_time", "12abc"},
                       {"trigger3_time", " 300"},
                       {"trigger4_time", "-4"}}),
              nullptr);
    EXPECT_EQ(Control<QLineEdit>(Trigger::TimeId(2))->text(), "12abc");
    Save();
    // The enable goes back as 7, not reduced to 1, the space before 300 survives, and the missing
    // enables are not invented.
    EXPECT_EQ(
        LastSet("/event/trigger.php"),
        "app=set&trigger1_enable=7&trigger1_time=&trigger2_time=12abc&trigger3_time= 300&trigger4_time=-4");
}

// A failed load must report itself once per attempt and leave the controls as they were, in both
// ways it can fail: an error answer and a device that no longer answers.
TEST_F(EventInPages, AFailedLoadKeepsTheControlsAndSaysSo) {
    // Checks the messages gathered since the last call and then clears them, so each count covers
    // just the steps in between.
    const auto expectLoadBoxes = [this](size_t count) {
        EXPECT_EQ(prompts.size(), count);
        for (const setuptest::Prompt& p : prompts) {
            EXPECT_EQ(p.title, "Message");
            EXPECT_EQ(p.content, "Can not load setup information.\nTry again please.");
            EXPECT_EQ(p.type, 0x30u);
        }
        prompts.clear();
    };
    // Refused by the device.
    ASSERT_NE(OpenTab("PIR", "event/pir.php", {{"pir_enable", "1"}}, 500), nullptr);
    expectLoadBoxes(1);

    // Gone after a good load: the controls keep what they showed.
    ASSERT_NE(
        OpenTab("Tampering", "/event/tampering.php", {{"tampering_enable", "1"}, {"tampering_time", "8"}}),
        nullptr);
    // Shows that the good load raised nothing, so the messages counted below come from the stopped
    // device.
    EXPECT_TRUE(prompts.empty());
    // From here on every request goes unanswered, while the open page keeps its values.
    Device().Stop();
    Cancel();  // reads the page again, and says it could not
    expectLoadBoxes(1);
    SelectTab("On Boot");
    SelectTab("Tampering");  // each showing says so
    // One message from On Boot and one from Tampering, as both try to load when they are shown.
    expectLoadBoxes(2);
    // The values of the one good load must survive both failed ones: the time 8, the checked box
    // and, since the box is still checked, an edit that takes typing.
    EXPECT_EQ(Control<QLineEdit>(Switch::kIdTime)->text(), "8");
    EXPECT_EQ(Shown()->IsDlgButtonChecked(Switch::kIdEnable), 1);
    EXPECT_TRUE(Control(Switch::kIdTime)->isEnabled());
}

// On Boot, Manual Trigger and Motion are there in every case. The option words add further tabs,
// while Video Loss and Analytic come with the model: QN-2400A has Analytic with no option set. The
// tabs have a fixed order that does not follow the words: NETWORK_LOSS is second in kAllInputs,
// yet its tab is sixth.
TEST_F(EventInPages, TheGroupHasTheTabsOfTheDevicesOptionsInOrder) {
    const struct {
        std::string options, model;
        QStringList tabs;
    } cases[] = {
        {"", "QN-2200", {"On Boot", "Manual Trigger", "Motion"}},
        {kAllInputs,
         kAnalogModel,
         {"On Boot", "Alarm In", "Manual Trigger", "Motion", "Video Loss", "Network Loss", "PIR",
          "Audio Detection", "Tampering"}},
        {"PIR TAMPERING", "QN-2200", {"On Boot", "Manual Trigger", "Motion", "PIR", "Tampering"}},
        {"", "QN-2400A", {"On Boot", "Manual Trigger", "Motion", "Analytic"}},  // an analytics model
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        DeviceSpec spec;
        spec.Set("options", c.options).Set("model", c.model);
        ASSERT_TRUE(Open(spec));
        Click("Event In");
        // The group is null when the menu click showed none, so this must hold before its tabs are
        // read.
        ASSERT_NE(Group(), nullptr);
        QStringList tabs;
        for (int i = 0; i < Group()->TabCount(); ++i)
            tabs << Group()->TabTitle(i);
        // Compares the titles as a list, so a missing tab, an extra one and a wrong order all
        // fail.
        EXPECT_EQ(tabs, c.tabs);
        // The "Event" root shows the same group.
        Click("Event");
        ASSERT_NE(Group(), nullptr);
        // Just the number of tabs is compared here; their titles were checked above.
        EXPECT_EQ(Group()->TabCount(), c.tabs.size());
    }
}

}  // namespace event_in_test
