// The safe default of the merge by unit: a setting a page writes without declaring its unit belongs to one
// unit, the rest of the page, so two writers' changes there are a conflict, never a mix. No page leaves a
// setting undeclared today (the sweeps check the settings their edits write), so the rule is taken here
// on a page of three settings, one declared.

#include "plugin/dravent/fresh_merge.h"

#include <gtest/gtest.h>

namespace rest_of_page_test {

struct Settings {
    int declared = 0, first = 0, second = 0;
};

QString Shown(int value) {
    return QString::number(value);
}

const std::vector<dravent::UnitMember<Settings>>& Members() {
    using dravent::ShownMember;
    static const std::vector<dravent::UnitMember<Settings>> members = {
        ShownMember<Settings>(QStringLiteral("Declared"), QStringLiteral("Declared"),
                              [](const Settings& s) { return Shown(s.declared); }, {}),
        ShownMember<Settings>(QString(), QStringLiteral("First"),
                              [](const Settings& s) { return Shown(s.first); }, {}),
        ShownMember<Settings>(QString(), QStringLiteral("Second"),
                              [](const Settings& s) { return Shown(s.second); }, {}),
    };
    return members;
}

TEST(RestOfPage, UndeclaredSettingsChangedByBothSidesAreOneConflict) {
    const Settings loaded{1, 1, 1};
    const struct {
        const char* name;
        Settings mine, theirs;
        QStringList inConflict;
        QStringList told;
    } cases[] = {
        {"each side one undeclared setting",
         {1, 2, 1},
         {1, 1, 3},
         {"the rest of the page"},
         {"Second: now 3"}},
        {"one undeclared setting both changed",
         {1, 2, 1},
         {1, 3, 1},
         {"the rest of the page"},
         {"First: now 3"}},
        {"both the same", {1, 2, 1}, {1, 2, 1}, {}, {}},
        {"the declared unit beside the rest", {2, 1, 1}, {1, 3, 1}, {}, {}},
        {"only the device", {1, 1, 1}, {1, 3, 3}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList told;
        EXPECT_EQ(dravent::MergeUnits(c.mine, loaded, c.theirs, Members(), told), c.inConflict);
        EXPECT_EQ(told, c.told);
    }
}

// A page written control by control: every control it shows that no declared unit holds is the rest.
TEST(RestOfPage, ControlsNoUnitHoldsAreTheRestOfThePage) {
    const std::vector<dravent::ShownUnit> units = dravent::WithRestOfPage(
        {{QStringLiteral("Declared"), {{1, QStringLiteral("Declared")}}}},
        {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
    const dravent::ShownValues loaded{{1, "a"}, {2, "b"}, {3, "c"}};
    QStringList told;
    const std::vector<dravent::ShownUnit> inConflict = dravent::MergeShown(
        units, loaded, {{1, "a"}, {2, "B"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "C"}}, told);
    ASSERT_EQ(inConflict.size(), 1u);
    EXPECT_EQ(inConflict[0].name, "the rest of the page");
    EXPECT_EQ(told, QStringList{"the rest of the page: now C"});
}

}  // namespace rest_of_page_test
