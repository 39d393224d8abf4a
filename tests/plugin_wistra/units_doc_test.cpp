// The Wistra build's units, as its pages declare them, are the committed
// docs/modules/units-wistra.md.

#include "tests/plugin_framework/units_doc.h"
#include "plugin/wistra/wistra_page.h"
#include "plugin/wistra/wistra_pages.h"
#include "tests/plugin_wistra/wistra_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace units_doc_test {

class UnitsDoc : public setuptest::WistraPageTest {};

TEST_F(UnitsDoc, TheCommittedListIsThePagesDeclarations) {
    // The pages take the dialog as their owner, so a window has to be open before the first one is
    // made.
    ASSERT_TRUE(Open(setuptest::WistraSpec{}));
    std::vector<std::string> sections;
    // Classes are told apart by their maker function: a tab whose maker is already listed is
    // skipped, and a shared class is documented once, under the caption and page id of its first
    // tab.
    std::vector<wistra::WistraPageMaker> made;
    for (const wistra::WistraPageRow& row : wistra::WistraPages())
        for (const wistra::WistraTab& tab : row.tabs) {
            // The channel tabs of one class are one class.
            if (std::find(made.begin(), made.end(), tab.make) != made.end()) continue;
            made.push_back(tab.make);
            // Each page is owned here and destroyed at the end of its turn, before the dialog that
            // owns the window goes.
            const std::unique_ptr<setup::CSetupInterface> page(tab.make(tab.pageId, &Dialog()));
            sections.push_back(setuptest::units::PageSection(std::string(tab.caption ? tab.caption : "") +
                                                                 " (" +
                                                                 setuptest::units::PageClassName(*page) + ")",
                                                             *page));
        }
    // Sections follow the order of the factory table, so reordering its rows changes the document
    // as well.
    setuptest::units::ExpectDocument(
        "docs/modules/units-wistra.md",
        setuptest::units::Document(
            "Wistra", "CORVEXA_WRITE_UNITS=1 build-asan/bin/plugin_wistra_tests --gtest_filter='UnitsDoc.*'",
            sections));
}

}  // namespace units_doc_test
