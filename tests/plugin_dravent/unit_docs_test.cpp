// The module's docs list every page's units as the pages declare them. To write the list again:
//   CORVEXA_WRITE_UNIT_DOCS=1 build-asan/bin/plugin_dravent_tests --gtest_filter='UnitDocs.*'

#include "plugin/dravent/page_units.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace unit_docs_test {

const std::string kDoc = "docs/modules/plugin-dravent.md";
// The newline belongs to the marker, so the text after it starts directly with the table's header
// row, as UnitTable() does.
const std::string kBegin = "<!-- units: generated from the pages' declarations -->\n";
const std::string kEnd = "<!-- end of the generated units -->\n";

// Gives one row for each unit, with its settings joined by commas. The rows keep the order of the
// declarations, so reordering pages or units also changes the expected text.
std::string UnitTable() {
    std::string table = "| page | unit | settings |\n|---|---|---|\n";
    for (const dravent::PageUnits& page : dravent::DraventPageUnits())
        for (const dravent::DeclaredUnit& unit : page.units)
            table += "| " + page.page.toStdString() + " | " + unit.name.toStdString() + " | " +
                     unit.settings.join(QStringLiteral(", ")).toStdString() + " |\n";
    return table;
}

TEST(UnitDocs, TheModuleDocListsEveryPagesUnitsAsDeclared) {
    const std::string path = testsupport::SourcePath(kDoc);
    std::string doc = testsupport::ReadFile(path);
    const size_t begin = doc.find(kBegin);
    const size_t end = doc.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << kDoc << " lacks the line " << kBegin;
    ASSERT_NE(end, std::string::npos) << kDoc << " lacks the line " << kEnd;
    const size_t from = begin + kBegin.size();
    const std::string listed = doc.substr(from, end - from);
    // The file is written only when the table differs and the variable is set, whatever its value.
    // The test then returns early, because listed still holds the old text and the comparison
    // below would fail.
    if (listed != UnitTable() && std::getenv("CORVEXA_WRITE_UNIT_DOCS")) {
        // Replaces only the text between the two markers, so the markers and the rest of the
        // document stay as they are.
        doc.replace(from, end - from, UnitTable());
        testsupport::WriteFile(path, doc);
        return;
    }
    EXPECT_EQ(listed, UnitTable())
        << kDoc << " differs from the pages' declarations; write it again with\n"
        << "  CORVEXA_WRITE_UNIT_DOCS=1 build-asan/bin/plugin_dravent_tests --gtest_filter='UnitDocs.*'";
}

}  // namespace unit_docs_test
