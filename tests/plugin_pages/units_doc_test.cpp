// The Pardeen build's units, as its pages declare them, are the committed
// docs/modules/units-pardeen.md.

#include "tests/plugin_framework/units_doc.h"
#include "plugin/pages/pardeen_pages.h"
#include "tests/plugin_pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace units_doc_test {

// Adds nothing to its base but a suite name of its own, which the filter 'UnitsDoc.*' in the
// command below selects by.
class UnitsDoc : public setuptest::PardeenPageTest {};

TEST_F(UnitsDoc, TheCommittedListIsThePagesDeclarations) {
    ASSERT_NE(Open(setuptest::DeviceSpec{}), nullptr);
    const std::vector<int> made = setup::CMainDialog::FactoryTemplates();
    std::vector<std::string> sections;
    for (const setup::PageClass& pageClass : setup::PardeenPages()) {
        // A page is listed only if its template is among those the dialog's factory reports, so a
        // declared page outside that set adds no section.
        if (std::find(made.begin(), made.end(), pageClass.templateId) == made.end()) continue;
        // The page is built against the open dialog, so Open has to succeed first; it is destroyed
        // after each pass, and only its section text is kept.
        const std::unique_ptr<setup::CSetupInterface> page(pageClass.create(0, &Dialog()));
        sections.push_back(setuptest::units::PageSection(setuptest::units::PageClassName(*page) +
                                                             " (template " +
                                                             std::to_string(pageClass.templateId) + ")",
                                                         *page));
    }
    setuptest::units::ExpectDocument(
        "docs/modules/units-pardeen.md",
        setuptest::units::Document(
            "Pardeen", "CORVEXA_WRITE_UNITS=1 build-asan/bin/plugin_pages_tests --gtest_filter='UnitsDoc.*'",
            sections));
}

}  // namespace units_doc_test
