// docs/modules/nvr-units.md lists every NVR page's merge units as the pages
// declare them: the file is written from the declarations, and this test
// fails when the file and the code differ. CORVEXA_WRITE_UNITS_DOC=1 writes
// the file instead (the command is in the file).

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nvr/core/recorder_facts.h"
#include "nvr/dialog/setup_pages.h"
#include "tests/nvr/page_sweep_fixture.h"
#include "tests/support/process.h"

namespace units_doc_test {

constexpr char kDocPath[] = "docs/modules/nvr-units.md";

std::string JoinKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "`" : ", `") + key + "`";
    return text;
}

// The file as the declarations make it.
std::string UnitsDoc() {
    std::ostringstream doc;
    doc << "# NVR pages: what merges apart\n\n"
           "Written from the pages' declarations (`CSubSetup::Units`); do not edit by hand. After a change "
           "of\n"
           "a declaration, write it again with\n"
           "`CORVEXA_WRITE_UNITS_DOC=1 CORVEXA_SOURCE_DIR=$PWD build-asan/bin/nvr_tests "
           "--gtest_filter='UnitsDoc.*'`\n"
           "(the test fails while the file and the code differ).\n\n"
           "A unit is what can change apart from the rest of its page (nvr-core.md, the merge). In a key, "
           "`#`\n"
           "stands for a number (the unit is one per number) and `*` for any rest. Every key a page shows\n"
           "that no unit below holds belongs to one unit, **the rest of the page**; a key the page neither\n"
           "shows nor edits goes as the recorder holds it. Pages that keep their rows themselves (User,\n"
           "Camera Registration, Storage) merge them as the rows below say.\n";
    for (size_t i = 0; i < nvr::kPageCreationOrder.size(); ++i) {
        const int kind = nvr::kPageCreationOrder[i];
        const std::unique_ptr<nvr::CSubSetup> page = nvr::MakeSetupPage(kind, nvr::RecorderFacts{});
        const nvrsweep::SweepPage shown = nvrsweep::PageOf(i);
        std::string className = page->metaObject()->className();
        if (className.rfind("nvr::", 0) == 0) className.erase(0, 5);
        doc << "\n## `" << className << "`";
        if (shown.hostKind == 0 && !shown.label.isEmpty()) doc << " (" << shown.label.toStdString() << ")";
        doc << "\n\n";
        if (page->WriteCode() == 0 && kind != nvr::kPageStorage) {
            doc << "Writes no settings.\n";
            continue;
        }
        const std::vector<nvr::UnitDecl> units = page->Units();
        if (!units.empty()) {
            doc << "| unit | keys |\n|---|---|\n";
            for (const nvr::UnitDecl& unit : units)
                doc << "| " << (unit.each ? std::string("each key alone") : "`" + unit.name + "`") << " | "
                    << JoinKeys(unit.keys) << " |\n";
            doc << "\n";
        }
        doc << "Every other key it shows: the rest of the page.\n";
    }
    return doc.str();
}

TEST(UnitsDoc, TheFileListsWhatThePagesDeclare) {
    guitest::App();
    const std::string made = UnitsDoc();
    const std::string path = testsupport::SourcePath(kDocPath);
    if (std::getenv("CORVEXA_WRITE_UNITS_DOC") != nullptr) {
        std::ofstream(path, std::ios::binary) << made;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, made) << path
                          << " differs from the pages' declarations; write it again (its head says how)";
}

}  // namespace units_doc_test
