// The dome's rows are written through a read made just before: another client changes the simulated
// device between the page's load and the user's change; the fields the user left go as the device holds
// them then, a field both changed, a row the other client deleted or a failed read writes nothing and is
// told, and the page keeps the user's entries. Judged on what the device received and holds.

#include "platform/ui/controls.h"
#include "plugin/pages/setup_dome_auto_scan.h"
#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_preset.h"
#include "plugin/pages/setup_dome_preset_info.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "plugin/pages/setup_dome_tour.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <QLineEdit>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace dome_write_test {

using Zones = setup::CSetupDomePrivacyZone;
using Pattern = setup::CSetupDomePattern;
using setuptest::Values;

// These are C strings, so comparing two of them with == would compare addresses. The tests turn
// one side into a std::string first.
constexpr const char* kZonePath = "/ptz/privacy_zone.php";
constexpr const char* kPatternPath = "/ptz/pattern.php";
constexpr const char* kPresetPath = "/ptz/preset.php";
constexpr const char* kScanPath = "/ptz/auto_scan.php";
constexpr const char* kTourPath = "/ptz/tour.php";

// Presets 1 and 3, preset 3 "Dock" shown (the device answers every preset's read with it).
Values Presets(const Values& changes = {}) {
    // Each helper takes just the fields that differ from its defaults, so a case shows what the
    // other client changed and nothing else. A preset counts as present while preset_list names
    // it: "1" in place of "1,3" is how a case deletes preset 3, though its other fields stay.
    return setuptest::With({{"preset_list", "1,3"},
                            {"preset_number", "3"},
                            {"preset_title", "Dock"},
                            {"preset_dwell", "12"},
                            {"preset_focus", "2"},
                            {"ae_mode", "0"}},
                           changes);
}

// Auto scan 3 "Hall" with both ends.
Values Scan(const Values& changes = {}) {
    // The X and Y of both ends tell whether the scan exists. A case that blanks these four stands
    // for a deleted scan, even with the title "Hall" still there.
    return setuptest::With({{"auto_scan_sel_num", "3"},
                            {"auto_scan_title", "Hall"},
                            {"auto_scan_mode", "1"},
                            {"auto_scan_direction", "1"},
                            {"auto_scan_swap", "0"},
                            {"auto_scan_speed", "5"},
                            {"auto_scan_dwell", "20"},
                            {"auto_scan_start_X", "010.0"},
                            {"auto_scan_start_Y", "020.0"},
                            {"auto_scan_start_Z", "0"},
                            {"auto_scan_end_X", "110.0"},
                            {"auto_scan_end_Y", "120.0"},
                            {"auto_scan_end_Z", "7"}},
                           changes);
}

// Tour 3 "T" with two steps.
Values Tour(const Values& changes = {}) {
    // Each step is a kind and a number, ended by a comma. The page shows "1|5," as 005 and "2|2,"
    // as P02. A list of "0|255," steps stands for a deleted tour, whatever the title says.
    return setuptest::With({{"tour_number", "3"},
                            {"tour_title", "T"},
                            {"tour_type", "1"},
                            {"tour_speed", "4"},
                            {"tour_event_enable", "1"},
                            {"tour_tourlist", "1|1,2|2,"}},
                           changes);
}

// Pattern 1 "Sweep", recorded; pattern 2 "Loop", not recorded.
Values TwoPatterns(const Values& changes = {}) {
    // A pattern with 0 seconds and 0.0 percent counts as not recorded, and so as deleted, even
    // when it keeps its title.
    return setuptest::With({{"pattern_1_title", "Sweep"},
                            {"pattern_1_sec", "12"},
                            {"pattern_1_percent", "40.0"},
                            {"pattern_2_title", "Loop"},
                            {"pattern_2_sec", "0"},
                            {"pattern_2_percent", "0.0"}},
                           changes);
}

// Zone 1 "Door", on, V.Off; zone 2 "Window", off, Block.
Values TwoZones(const Values& changes = {}) {
    // Method 2 marks a deleted zone; its title and on/off value may remain. Zone 2 is there to
    // show that a write to zone 1 leaves it alone.
    return setuptest::With({{"privacy_1_title", "Door"},
                            {"privacy_1_zone", "1"},
                            {"privacy_1_method", "1"},
                            {"privacy_2_title", "Window"},
                            {"privacy_2_zone", "0"},
                            {"privacy_2_method", "0"}},
                           changes);
}

// Compared as exact text, so the fields must come as title, zone, method_value. A write carries
// all three, including those the user did not touch, which is why the page has to read the zone
// first.
std::string ZoneSet(const std::string& fields) {
    return "app=set&method=set_data&privacy_number=1&" + fields;
}

class DomeWrites : public setuptest::ListPageTest {
protected:
    // Leaving the box is what commits the title. sendEvent delivers at once, so the read, the
    // write and a message, if there is one, are done when this returns.
    void TypeTitle(const QString& text) {
        TypeInto(Control<QLineEdit>(Zones::kIdTitle), text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(Zones::kIdTitle), &out);
    }
    // Holds every write since the device was set up, not just the latest, so comparing it with a
    // list of one also rules out a second write.
    std::vector<std::string> ZoneSets() { return Device().Bodies(kZonePath, "app=set"); }
};

// A case sets either theirs or read: the other client's change, or a read that fails. With
// neither, the device would still hold what the page loaded.
struct ZoneCase {
    const char* name;
    std::function<void()> edit;
    std::optional<Values> theirs;                // the device after another client's change
    std::optional<setuptest::DeviceReply> read;  // the read before the write answered so
    std::optional<std::string> sent;             // none: nothing is written
    const char* told;                            // the message's instruction; empty: none
};

// Three states meet here: the zone as loaded, as the device holds it now and as the user edited
// it. Loaded Door, on, 1; the device now has Porch; the user picks Off. The title comes from the
// device and the zone from the user: title=Porch&zone=0&method_value=1.
TEST_F(DomeWrites, AZoneRowMergesOntoTheZoneAsTheDeviceHoldsItNow) {
    // Each edit changes one field, so the other two in the request show where the page took them
    // from. No save step follows, since the edit itself makes the page write.
    const auto pickOff = [this] { Pick(Zones::kIdZone, 0); };
    const auto typeGate = [this] { TypeTitle(QStringLiteral("Gate")); };
    // A title that both sides changed to the same text is no conflict and is still written.
    // Different titles are one, and so is any edit to a zone whose method became 2. A read that is
    // refused or cannot be parsed counts as failed, even if the garbled one starts with res=200.
    const ZoneCase cases[] = {
        {"their title kept",
         pickOff,
         TwoZones({{"privacy_1_title", "Porch"}}),
         {},
         ZoneSet("title=Porch&zone=0&method_value=1"),
         ""},
        {"their method kept",
         typeGate,
         TwoZones({{"privacy_1_method", "0"}}),
         {},
         ZoneSet("title=Gate&zone=1&method_value=0"),
         ""},
        {"both the same",
         typeGate,
         TwoZones({{"privacy_1_title", "Gate"}}),
         {},
         ZoneSet("title=Gate&zone=1&method_value=1"),
         ""},
        {"both changed the title",
         typeGate,
         TwoZones({{"privacy_1_title", "Porch"}}),
         {},
         std::nullopt,
         "Another client changed privacy zone 1 on the device meanwhile. Nothing was saved."},
        {"deleted meanwhile",
         pickOff,
         TwoZones({{"privacy_1_method", "2"}}),
         {},
         std::nullopt,
         "Another client deleted privacy zone 1 on the device meanwhile. Nothing was saved."},
        {"read refused", pickOff, std::nullopt, setuptest::DeviceReply{"app=get", 200, "res=500"},
         std::nullopt, "Saving failed. Try again please."},
        {"read garbled", pickOff, std::nullopt,
         setuptest::DeviceReply{"app=get", 200, "res=200&privacy_1_ti tle=Door"}, std::nullopt,
         "Saving failed. Try again please."},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(OpenTab<Zones>(DomeSpec(kZonePath, TwoZones()), "Dome Configuration", "Privacy Zone"),
                  nullptr);
        // This must come after the page has loaded. Done earlier, the page would load the other
        // client's values and there would be no difference to find.
        if (c.theirs) Device().HoldPage(kZonePath, *c.theirs);
        // Set after the load for the same reason: otherwise the page's own first read would be
        // refused and not the one before the write.
        if (c.read) Device().SetReplies(kZonePath, {*c.read});
        // What the device must still hold if nothing is written: the other client's values, or the
        // loaded ones where no one else changed anything.
        const Values before = c.theirs.value_or(TwoZones());
        c.edit();
        EXPECT_EQ(ZoneSets(), c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        if (!c.sent && !Device().Held(kZonePath).empty()) {
            EXPECT_EQ(Device().Held(kZonePath), before);
        }
        // Tests the first character, so an empty string means that no message may appear.
        if (*c.told) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].mainInstruction.toStdString(), c.told);
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        // The prompts gather over the whole test, so without this the second case with a message
        // would count two.
        prompts.clear();
    }
}

TEST_F(DomeWrites, AfterAZoneConflictThePageKeepsTheUsersTitleAndTheNextEnterWritesIt) {
    ASSERT_NE(OpenTab<Zones>(DomeSpec(kZonePath, TwoZones()), "Dome Configuration", "Privacy Zone"), nullptr);
    // The other client changes the title, which the user is about to change too, and the zone,
    // which the user leaves alone. The first is the conflict; the second must simply be taken
    // over.
    Device().HoldPage(kZonePath, TwoZones({{"privacy_1_title", "Porch"}, {"privacy_1_zone", "0"}}));
    TypeTitle(QStringLiteral("Gate"));
    EXPECT_TRUE(ZoneSets().empty());
    ASSERT_EQ(prompts.size(), 1u);
    // Takes the first two lines of the text. Both changed fields are listed, though just the title
    // was in conflict.
    EXPECT_EQ(prompts[0].content.section(u'\n', 0, 1), "Title: now Porch\nZone: now Off");
    // The user's title stays; the zone the user left shows the device's.
    EXPECT_EQ(Control<QLineEdit>(Zones::kIdTitle)->text(), "Gate");
    EXPECT_EQ(Combo(Zones::kIdZone)->currentText(), "Off");
    // The same title is committed a second time. For it to go through, the page must now compare
    // with the state it has just told the user about, where the title is Porch. Against the first
    // load it would be a conflict again.
    TypeTitle(QStringLiteral("Gate"));
    // One write in the whole test, with the user's title and the zone value 0 of the other client.
    EXPECT_EQ(ZoneSets(), std::vector<std::string>{ZoneSet("title=Gate&zone=0&method_value=1")});
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kZonePath), "privacy_1_title"), "Gate");
    // The write names zone 1, so the other zone must come through unchanged.
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kZonePath), "privacy_2_title"), "Window");
}

struct TitleCase {
    const char* name;
    const char* typed;  // none: the box is committed as it opened
    std::optional<Values> theirs;
    std::optional<setuptest::DeviceReply> read;
    std::optional<std::string> sent;
    const char* told;
};

// A title write carries no seconds, so a recording made meanwhile is no conflict: "Gate" goes out
// while the device has 30 seconds in place of 12. An untouched box sends the device's present
// title, Porch, and so does not put the old Sweep back.
TEST_F(DomeWrites, APatternTitleGoesThroughARead) {
    const TitleCase cases[] = {
        {"untouched: theirs",
         nullptr,
         TwoPatterns({{"pattern_1_title", "Porch"}}),
         {},
         "app=set&method=set_title&pattern_number=1&title=Porch",
         ""},
        {"typed over their recording",
         "Gate",
         TwoPatterns({{"pattern_1_sec", "30"}}),
         {},
         "app=set&method=set_title&pattern_number=1&title=Gate",
         ""},
        {"both changed the title",
         "Gate",
         TwoPatterns({{"pattern_1_title", "Porch"}}),
         {},
         std::nullopt,
         "Another client changed pattern 1 on the device meanwhile. Nothing was saved."},
        {"read refused", "Gate", std::nullopt, setuptest::DeviceReply{"app=get", 200, "res=500"},
         std::nullopt, "Saving failed. Try again please."},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = OpenTab<Pattern>(DomeSpec(kPatternPath, TwoPatterns()), "Dome Configuration", "Pattern");
        ASSERT_NE(page, nullptr);
        // The change is in place before the title box is opened. Opening it must not take the
        // device's title as the new starting point, or the case where both changed the title would
        // pass as a plain edit.
        if (c.theirs) Device().HoldPage(kPatternPath, *c.theirs);
        if (c.read) Device().SetReplies(kPatternPath, {*c.read});
        // Row 0 is pattern 1. The click opens the title box over the list, and CommitTitleEdit
        // below ends the edit.
        page->OnClickPatternList(0, Pattern::kColumnTitle);
        if (c.typed) TypeInto(Control<QLineEdit>(Pattern::kIdTitleBox), QString::fromLatin1(c.typed));
        page->CommitTitleEdit();
        const auto sent = Device().Bodies(kPatternPath, "app=set");
        EXPECT_EQ(sent, c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        if (c.sent) {
            // The title is the last field of the query, so the text after the last '=' is the
            // title sent: "...&title=Gate" gives "Gate". A title with a '=' in it would break
            // this.
            EXPECT_EQ(setuptest::ValueOf(Device().Held(kPatternPath), "pattern_1_title"),
                      c.sent->substr(c.sent->rfind('=') + 1));
            // The seconds must be those of the device just before the write: 30 where the other
            // client recorded again, otherwise 12.
            EXPECT_EQ(setuptest::ValueOf(Device().Held(kPatternPath), "pattern_1_sec"),
                      setuptest::ValueOf(c.theirs.value_or(TwoPatterns()), "pattern_1_sec"));
        } else {
            // The box stays open with the user's title, for Enter to write it.
            EXPECT_FALSE(Control(Pattern::kIdTitleBox)->isHidden());
            // Every case that sends nothing has a typed title, so c.typed is not null here. A new
            // case must keep to that.
            EXPECT_EQ(Control<QLineEdit>(Pattern::kIdTitleBox)->text(), c.typed);
        }
        if (*c.told) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].mainInstruction.toStdString(), c.told);
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        prompts.clear();
    }
}

// held is what the page loads and theirs what the device has by the time of the delete. After the
// delete, key must have value on the device, which shows whether the row is really gone or still
// there.
struct DeleteCase {
    const char* name;
    const char* path;
    Values held;
    std::optional<Values> theirs;
    std::optional<std::string> sent;
    const char* told;
    const char* key;  // a key the device holds after, and its value
    const char* value;
};

// A delete takes no merge: one changed field is enough to refuse it, because the user chose to
// delete the row as shown. If the row is already gone, the wish is met, so nothing is sent and
// nothing is told.
TEST_F(DomeWrites, ARowIsDeletedOnlyAsThePageShowedIt) {
    const DeleteCase cases[] = {
        {"zone as shown", kZonePath, TwoZones(), std::nullopt, "app=set&method=delete&privacy_number=1", "",
         "privacy_1_method", "2"},
        {"zone changed meanwhile", kZonePath, TwoZones(), TwoZones({{"privacy_1_title", "Porch"}}),
         std::nullopt, "Another client changed privacy zone 1 on the device meanwhile. Nothing was deleted.",
         "privacy_1_method", "1"},
        {"zone deleted meanwhile", kZonePath, TwoZones(), TwoZones({{"privacy_1_method", "2"}}), std::nullopt,
         "", "privacy_1_title", "Door"},
        {"pattern as shown", kPatternPath, TwoPatterns(), std::nullopt,
         "app=set&method=delete&pattern_number=1", "", "pattern_1_sec", "0"},
        {"pattern recorded again meanwhile", kPatternPath, TwoPatterns(),
         TwoPatterns({{"pattern_1_sec", "30"}}), std::nullopt,
         "Another client changed pattern 1 on the device meanwhile. Nothing was deleted.", "pattern_1_sec",
         "30"},
        {"pattern deleted meanwhile", kPatternPath, TwoPatterns(),
         TwoPatterns({{"pattern_1_sec", "0"}, {"pattern_1_percent", "0.0"}}), std::nullopt, "",
         "pattern_1_title", "Sweep"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion makes this a comparison of text and not of addresses.
        const bool zone = std::string(c.path) == kZonePath;
        // Stays null for the zone cases. A pattern is deleted by a click on its list row, which
        // needs the page itself, while a zone has a delete button.
        Pattern* pattern = nullptr;
        if (zone)
            ASSERT_NE(OpenTab<Zones>(DomeSpec(c.path, c.held), "Dome Configuration", "Privacy Zone"),
                      nullptr);
        else
            ASSERT_NE(pattern = OpenTab<Pattern>(DomeSpec(c.path, c.held), "Dome Configuration", "Pattern"),
                      nullptr);
        // After the load and before the click, so the page still shows the old row when the user
        // deletes it.
        if (c.theirs) Device().HoldPage(c.path, *c.theirs);
        if (zone)
            ClickControl(Zones::kIdDelete);
        else
            pattern->OnClickPatternList(0, Pattern::kColumnDelete);
        EXPECT_EQ(Device().Bodies(c.path, "app=set"),
                  c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        const Values held = Device().Held(c.path);
        // If the device gives back no held values, the other client's are used instead, so such a
        // case must have theirs set.
        EXPECT_EQ(setuptest::ValueOf(held.empty() ? *c.theirs : held, c.key), c.value);
        if (*c.told) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].mainInstruction.toStdString(), c.told);
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        // The row shows what the device holds now.
        if (zone && c.theirs && *c.told) {
            EXPECT_EQ(Control<QLineEdit>(Zones::kIdTitle)->text(), "Porch");
        }
        // No message means that the zone is gone, whether by this delete or by the other client's.
        // Either way its title can no longer be edited.
        if (zone && !*c.told) {
            EXPECT_FALSE(Control(Zones::kIdTitle)->isEnabled());
        }
        // After a refused delete the list shows the new 30 seconds, and after a deletion elsewhere
        // 0. A second click is then judged by what the user can see.
        if (pattern && c.theirs) {
            EXPECT_EQ(pattern->List()->GetItemText(0, Pattern::kColumnSeconds).toStdString(),
                      setuptest::ValueOf(*c.theirs, "pattern_1_sec"));
        }
        prompts.clear();
    }
}

// Unlike DeleteCase it has no loaded state: that follows from the path, as Presets(), Scan() or
// Tour() without changes.
struct ListDeleteCase {
    const char* name;
    const char* path;
    std::optional<Values> theirs;                // the device after another client's change
    std::optional<setuptest::DeviceReply> read;  // the read before the delete answered so
    const char* sent;                            // the delete sent; empty: none
    const char* told;                            // the message's instruction; empty: none
    const char* content;                         // the start of its text
    const char* key;                             // a key the device holds after, and its value
    const char* value;
};

// The same rule for the three kinds of row, with the read before the delete made to fail as well.
// The message must name what changed, in the page's own words: focus 0 is shown as Auto, and the
// steps "1|1,2|2,1|5," as 001, P02, 005.
TEST_F(DomeWrites, APresetAScanOrATourIsDeletedOnlyAsThePageShowedIt) {
    // The refusal is in the body: the reply arrives, but its res is not 200.
    const setuptest::DeviceReply refused{"app=get", 200, "res=500"};
    const char* const presetChanged =
        "Another client changed preset 3 on the device meanwhile. Nothing was deleted.";
    // A failed read before a delete gives the same message as one before a save.
    const char* const failed = "Saving failed. Try again please.";
    // Each kind has its own sign of being deleted: the preset missing from preset_list, the scan's
    // X and Y blank, the tour's steps all "0|255". In these cases nothing is sent or told, and the
    // leftover titles "Hall" and "T" show that the device was not written to. An end point of a
    // scan counts as a change just like a setting does.
    const ListDeleteCase cases[] = {
        {"preset as shown",
         kPresetPath,
         {},
         {},
         "app=set&method=delete&preset_number=3",
         "",
         "",
         "preset_list",
         "1"},
        {"preset renamed meanwhile",
         kPresetPath,
         Presets({{"preset_title", "Pier"}}),
         {},
         "",
         presetChanged,
         "Title: now Pier\n\nDelete it again",
         "preset_list",
         "1,3"},
        {"preset focus changed meanwhile",
         kPresetPath,
         Presets({{"preset_focus", "0"}}),
         {},
         "",
         presetChanged,
         "Focus: now Auto\n",
         "preset_focus",
         "0"},
        {"preset deleted meanwhile",
         kPresetPath,
         Presets({{"preset_list", "1"}}),
         {},
         "",
         "",
         "",
         "preset_list",
         "1"},
        {"preset read refused", kPresetPath, {}, refused, "", failed, "", "preset_list", "1,3"},
        {"scan as shown",
         kScanPath,
         {},
         {},
         "app=set&method=delete&auto_scan_sel_num=3",
         "",
         "",
         "auto_scan_start_X",
         ""},
        {"scan dwell changed meanwhile",
         kScanPath,
         Scan({{"auto_scan_dwell", "30"}}),
         {},
         "",
         "Another client changed auto scan 3 on the device meanwhile. Nothing was deleted.",
         "Dwell Time: now 30\n",
         "auto_scan_start_X",
         "010.0"},
        {"scan end moved meanwhile",
         kScanPath,
         Scan({{"auto_scan_end_X", "115.0"}}),
         {},
         "",
         "Another client changed auto scan 3 on the device meanwhile. Nothing was deleted.",
         "End Angle X: now 115.0\n",
         "auto_scan_end_X",
         "115.0"},
        {"scan deleted meanwhile",
         kScanPath,
         Scan({{"auto_scan_start_X", ""},
               {"auto_scan_start_Y", ""},
               {"auto_scan_end_X", ""},
               {"auto_scan_end_Y", ""}}),
         {},
         "",
         "",
         "",
         "auto_scan_title",
         "Hall"},
        {"scan read refused", kScanPath, {}, refused, "", failed, "", "auto_scan_start_X", "010.0"},
        {"tour as shown",
         kTourPath,
         {},
         {},
         "app=set&method=delete&tour_number=3",
         "",
         "",
         "tour_tourlist",
         ""},
        {"tour steps changed meanwhile",
         kTourPath,
         Tour({{"tour_tourlist", "1|1,2|2,1|5,"}}),
         {},
         "",
         "Another client changed tour 3 on the device meanwhile. Nothing was deleted.",
         "Tour List: now 001, P02, 005\n",
         "tour_tourlist",
         "1|1,2|2,1|5,"},
        {"tour deleted meanwhile",
         kTourPath,
         Tour({{"tour_tourlist", "0|255,0|255,"}}),
         {},
         "",
         "",
         "",
         "tour_title",
         "T"},
        {"tour read refused", kTourPath, {}, refused, "", failed, "", "tour_tourlist", "1|1,2|2,"},
    };
    for (const ListDeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.path;
        setup::CSetupDomePreset* preset = nullptr;
        if (path == kPresetPath) {
            ASSERT_NE(preset = OpenTab<setup::CSetupDomePreset>(DomeSpec(c.path, Presets()),
                                                                "Dome Configuration", "Preset"),
                      nullptr);
            // Preset 3 picked: its read shows it.
            ui::SetCurSel(preset->Info()->PresetList(), 2);
            // The handler is called directly after the selection is set. Its read gives the page
            // preset 3 as Dock, the state the delete is later compared with.
            preset->Info()->OnSelchangePresetNumber();
        } else if (path == kScanPath) {
            ASSERT_NE(OpenTab<setup::CSetupDomeAutoScan>(DomeSpec(c.path, Scan()), "Dome Configuration",
                                                         "Auto Scan"),
                      nullptr);
        } else {
            ASSERT_NE(OpenTab<setup::CSetupDomeTour>(DomeSpec(c.path, Tour()), "Dome Configuration", "Tour"),
                      nullptr);
        }
        // Set only now, after the preset's own read above, so that this read still found the old
        // values.
        if (c.theirs) Device().HoldPage(c.path, *c.theirs);
        if (c.read) Device().SetReplies(c.path, {*c.read});
        if (preset)
            preset->Info()->OnPresetDelete();
        else
            ClickControl(path == kScanPath ? setup::CSetupDomeAutoScan::kIdDelete
                                           : setup::CSetupDomeTour::kIdDelete);
        // Only deletes are counted here; other writes to the path would not show in this list.
        const auto deletes = Device().Bodies(c.path, "app=set&method=delete");
        EXPECT_EQ(deletes, *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>());
        EXPECT_EQ(setuptest::ValueOf(Device().Held(c.path), c.key), c.value);
        if (*c.told) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].mainInstruction.toStdString(), c.told);
            // The start is enough, as advice to the user follows the changed fields. An empty
            // content matches any text, so for the failed reads only the instruction is checked.
            EXPECT_TRUE(prompts[0].content.startsWith(QString::fromUtf8(c.content)))
                << prompts[0].content.toStdString();
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        // The page shows the preset as the device holds it now; one the device no longer holds leaves the
        // list.
        if (preset && c.theirs && *c.told) {
            EXPECT_EQ(preset->Info()->GetDlgItemText(preset->Info()->TitleId()).toStdString(),
                      setuptest::ValueOf(*c.theirs, "preset_title"));
        }
        // Without a message the preset is gone, by this delete or by the other client's. The
        // refused read has a message and does not come here, as its preset is still on the device.
        if (preset && !*c.told) {
            EXPECT_EQ(setup::FindExactEntry(preset->Info()->PresetList(), QStringLiteral("3")), -1);
        }
        prompts.clear();
    }
}

}  // namespace dome_write_test
