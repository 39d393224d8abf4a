// The dome's rows are written through a read made just before: another client changes the simulated
// device between the page's load and the user's change; the fields the user left go as the device holds
// them then, a field both changed, a row the other client deleted or a failed read writes nothing and is
// told, and the page keeps the user's entries. Judged on what the device received and holds.

#include "plugin/pages/setup_dome_pattern.h"
#include "plugin/pages/setup_dome_privacy_zone.h"
#include "tests/plugin_pages/list_page_fixture.h"

#include <QLineEdit>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace dome_write_test {

using Zones = setup::CSetupDomePrivacyZone;
using Pattern = setup::CSetupDomePattern;
using setuptest::Values;

constexpr const char* kZonePath = "/ptz/privacy_zone.php";
constexpr const char* kPatternPath = "/ptz/pattern.php";

// Pattern 1 "Sweep", recorded; pattern 2 "Loop", not recorded.
Values TwoPatterns(const Values& changes = {}) {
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
    return setuptest::With({{"privacy_1_title", "Door"},
                            {"privacy_1_zone", "1"},
                            {"privacy_1_method", "1"},
                            {"privacy_2_title", "Window"},
                            {"privacy_2_zone", "0"},
                            {"privacy_2_method", "0"}},
                           changes);
}

std::string ZoneSet(const std::string& fields) {
    return "app=set&method=set_data&privacy_number=1&" + fields;
}

class DomeWrites : public setuptest::ListPageTest {
protected:
    void TypeTitle(const QString& text) {
        TypeInto(Control<QLineEdit>(Zones::kIdTitle), text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Control(Zones::kIdTitle), &out);
    }
    std::vector<std::string> ZoneSets() { return Device().Bodies(kZonePath, "app=set"); }
};

struct ZoneCase {
    const char* name;
    std::function<void()> edit;
    std::optional<Values> theirs;                // the device after another client's change
    std::optional<setuptest::DeviceReply> read;  // the read before the write answered so
    std::optional<std::string> sent;             // none: nothing is written
    const char* told;                            // the message's instruction; empty: none
};

TEST_F(DomeWrites, AZoneRowMergesOntoTheZoneAsTheDeviceHoldsItNow) {
    const auto pickOff = [this] { Pick(Zones::kIdZone, 0); };
    const auto typeGate = [this] { TypeTitle(QStringLiteral("Gate")); };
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
        if (c.theirs) Device().HoldPage(kZonePath, *c.theirs);
        if (c.read) Device().SetReplies(kZonePath, {*c.read});
        const Values before = c.theirs.value_or(TwoZones());
        c.edit();
        EXPECT_EQ(ZoneSets(), c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        if (!c.sent && !Device().Held(kZonePath).empty()) {
            EXPECT_EQ(Device().Held(kZonePath), before);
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

TEST_F(DomeWrites, AfterAZoneConflictThePageKeepsTheUsersTitleAndTheNextEnterWritesIt) {
    ASSERT_NE(OpenTab<Zones>(DomeSpec(kZonePath, TwoZones()), "Dome Configuration", "Privacy Zone"), nullptr);
    Device().HoldPage(kZonePath, TwoZones({{"privacy_1_title", "Porch"}, {"privacy_1_zone", "0"}}));
    TypeTitle(QStringLiteral("Gate"));
    EXPECT_TRUE(ZoneSets().empty());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].content.section(u'\n', 0, 1), "Title: now Porch\nZone: now Off");
    // The user's title stays; the zone the user left shows the device's.
    EXPECT_EQ(Control<QLineEdit>(Zones::kIdTitle)->text(), "Gate");
    EXPECT_EQ(Combo(Zones::kIdZone)->currentText(), "Off");
    TypeTitle(QStringLiteral("Gate"));
    EXPECT_EQ(ZoneSets(), std::vector<std::string>{ZoneSet("title=Gate&zone=0&method_value=1")});
    EXPECT_EQ(setuptest::ValueOf(Device().Held(kZonePath), "privacy_1_title"), "Gate");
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
        if (c.theirs) Device().HoldPage(kPatternPath, *c.theirs);
        if (c.read) Device().SetReplies(kPatternPath, {*c.read});
        page->OnClickPatternList(0, Pattern::kColumnTitle);
        if (c.typed) TypeInto(Control<QLineEdit>(Pattern::kIdTitleBox), QString::fromLatin1(c.typed));
        page->CommitTitleEdit();
        const auto sent = Device().Bodies(kPatternPath, "app=set");
        EXPECT_EQ(sent, c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        if (c.sent) {
            EXPECT_EQ(setuptest::ValueOf(Device().Held(kPatternPath), "pattern_1_title"),
                      c.sent->substr(c.sent->rfind('=') + 1));
            EXPECT_EQ(setuptest::ValueOf(Device().Held(kPatternPath), "pattern_1_sec"),
                      setuptest::ValueOf(c.theirs.value_or(TwoPatterns()), "pattern_1_sec"));
        } else {
            // The box stays open with the user's title, for Enter to write it.
            EXPECT_FALSE(Control(Pattern::kIdTitleBox)->isHidden());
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
        const bool zone = std::string(c.path) == kZonePath;
        Pattern* pattern = nullptr;
        if (zone)
            ASSERT_NE(OpenTab<Zones>(DomeSpec(c.path, c.held), "Dome Configuration", "Privacy Zone"),
                      nullptr);
        else
            ASSERT_NE(pattern = OpenTab<Pattern>(DomeSpec(c.path, c.held), "Dome Configuration", "Pattern"),
                      nullptr);
        if (c.theirs) Device().HoldPage(c.path, *c.theirs);
        if (zone)
            ClickControl(Zones::kIdDelete);
        else
            pattern->OnClickPatternList(0, Pattern::kColumnDelete);
        EXPECT_EQ(Device().Bodies(c.path, "app=set"),
                  c.sent ? std::vector<std::string>{*c.sent} : std::vector<std::string>());
        const Values held = Device().Held(c.path);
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
        if (zone && !*c.told) {
            EXPECT_FALSE(Control(Zones::kIdTitle)->isEnabled());
        }
        if (pattern && c.theirs) {
            EXPECT_EQ(pattern->List()->GetItemText(0, Pattern::kColumnSeconds).toStdString(),
                      setuptest::ValueOf(*c.theirs, "pattern_1_sec"));
        }
        prompts.clear();
    }
}

}  // namespace dome_write_test
