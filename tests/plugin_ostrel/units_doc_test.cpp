// The Ostrel build's units, as its pages declare them, are the committed
// docs/modules/units-ostrel.md.

#include "tests/plugin_framework/units_doc.h"
#include "plugin/ostrel/ostrel_main_dialog.h"
#include "plugin/ostrel/ostrel_pages.h"
#include "tests/plugin_ostrel/ostrel_fixture.h"
#include "tests/plugin_ostrel/ostrel_spec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace units_doc_test {

// Builds the pages the dialog's factory can make, turns each into a section of text and compares
// the whole with the committed document. The dialog is opened first because it serves as the
// parent of every page built here.
class UnitsDoc : public setuptest::OstrelPageTest {};

TEST_F(UnitsDoc, TheCommittedListIsThePagesDeclarations) {
    ASSERT_NE(Open(setuptest::OstrelSpec()), nullptr);
    const std::vector<int> made = ostrel::COstrelMainDialog::FactoryTemplates();
    std::vector<std::string> sections;
    for (const ostrel::PageClass& pageClass : ostrel::OstrelPages()) {
        // A page class whose template the factory does not list gets no section.
        if (std::find(made.begin(), made.end(), pageClass.templateId) == made.end()) continue;
        const std::unique_ptr<setup::CSetupInterface> page(pageClass.construct(0, &Dialog()));
        // The setter is null for classes that take no channel and stream; the others get channel
        // 1, stream 1 before their section is written.
        if (pageClass.setChannelStream) pageClass.setChannelStream(page.get(), 1, 1);
        sections.push_back(setuptest::units::PageSection(setuptest::units::PageClassName(*page) +
                                                             " (template " +
                                                             std::to_string(pageClass.templateId) + ")",
                                                         *page));
    }
    setuptest::units::ExpectDocument(
        "docs/modules/units-ostrel.md",
        setuptest::units::Document(
            "Ostrel", "CORVEXA_WRITE_UNITS=1 build-asan/bin/plugin_ostrel_tests --gtest_filter='UnitsDoc.*'",
            sections));
}

}  // namespace units_doc_test
