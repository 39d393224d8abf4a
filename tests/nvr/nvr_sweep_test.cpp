// Every page of the NVR window and every step of its setup wizard in each of
// its nine languages, at their size, against the simulated recorder: no text
// wider than its control or too small to read (the pages' grids, painted
// labels, the page tree's rows, the wizard's step list and the title strip
// included; the Log page's labels in their neighbours' font, clear of its
// controls and on their centre lines; the Date / Time labels in their font; the
// user and storage lists' words, whole or whole on hover), no field lower
// than its font, no control outside its parent or out of a click's reach; and the pickers and lists the
// pages' table cells open, opened from those cells (tests/nvr/cell_openings.h).
// A picture of each page, step and picker in each language is kept for review.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTreeWidgetItemIterator>

#include <set>

#include "nvr/core/files.h"
#include "nvr/core/multi_lang.h"
#include "platform/ui/prompts.h"
#include "tests/nvr/cell_openings.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/ui/click_reach.h"
#include "tests/ui/fit_checks.h"

namespace nvr_sweep_test {

constexpr int kWizardSteps = 4;
constexpr int kWizardNext = 2;

// One test per language, each with the time a test has of its own.
class NvrSweep : public nvrtest::NvrPageTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        NvrPageTest::SetUp();
        useLanguage_ = reinterpret_cast<void (*)(int)>(ProbeSymbol("NvrTest_UseLanguage"));
        ASSERT_NE(useLanguage_, nullptr);
    }
    void TearDown() override {
        if (useLanguage_ != nullptr) useLanguage_(0);
        NvrPageTest::TearDown();
    }

    void (*useLanguage_)(int) = nullptr;
    // The English rows' labels name every language's pictures, the rows being
    // alike in each; filled by the English test, which runs first.
    static inline QStringList englishRows;
};

// The longest texts the event tables' cells hold: every action the recorder's
// four alarm outputs offer (not "All", which stands for three of them) on
// every input; every other read is answered, without values, so that each
// page loads and the walk reaches every page.
void FillLongestCells(nvrtest::NvrRecorder& recorder) {
    const std::string actions = "1|2|3|4|5|6|11|";
    nvrtest::Pairs nvrAlarms;
    for (int input = 1; input <= 4; ++input)
        nvrAlarms.emplace_back("nvr_alarm" + std::to_string(input) + "_act", actions);
    recorder.SetTable(1030100, nvrAlarms);
    // A storage of each settled status and each use, whose words fill the storage list's cells.
    constexpr int kStorages = 7;
    nvrtest::Pairs storages = {{"storage_count", std::to_string(kStorages)}};
    for (int n = 1; n <= kStorages; ++n) {
        const std::string key = "storage" + std::to_string(n) + "_";
        const int status = n == 2 ? 7 : n;  // 2, formatting, would follow the recorder's progress
        for (const auto& [field, value] : nvrtest::Pairs{{"name", "D" + std::to_string(n)},
                                                         {"model", "WDC WD10EZEX-08WN4A0"},
                                                         {"capacity", "976762584"},
                                                         {"type", n == 6 ? "3" : "1"},
                                                         {"use", std::to_string(n - 1)},
                                                         {"status", std::to_string(status)},
                                                         {"current_mount", "0"}})
            storages.emplace_back(key + field, value);
    }
    recorder.SetTable(1020100, storages);
    // The longest level and rights a user row shows.
    nvrtest::Pairs users;
    for (int d = 1; d <= 2; ++d)
        for (const auto& [field, value] : nvrtest::Pairs{{"id", d == 1 ? "admin" : "op1"},
                                                         {"pw", "pw"},
                                                         {"level", d == 1 ? "3" : "2"},
                                                         {"playback_enable", "1"},
                                                         {"ptz_enable", "1"},
                                                         {"backup_enable", "1"}})
            users.emplace_back("user" + std::to_string(d) + "_" + field, value);
    recorder.SetTable(1050200, users);
    recorder.state["any_read"] = true;
}

TEST_P(NvrSweep, EveryPageIsReadable) {
    // Both LAN ports, wireless, four alarm inputs and outputs: the most rows the tree shows; and the
    // storage page's unmount button.
    recorder.state["config"] =
        QStringLiteral("network_port=2\r\noptions=wireless UNMOUNTBUTTON\r\nalarm_in=4\r\nalarm_out=4\r\n");
    FillLongestCells(recorder);
    recorder.Start();
    const int language = GetParam();
    const std::string code = nvr::GetLanguageCode(language);
    useLanguage_(language);
    std::wstring folder;
    ASSERT_EQ(nvr::GetExeFolder(folder), 1);
    nvr::CMultiLang table;
    ASSERT_EQ(table.LoadLanguage(folder, language), 1);
    if (language == nvr::kEnglish) englishRows.clear();
    int rowCount = 0;
    int cellOpenings = 0;
    std::set<QWidget*> cellsChecked;
    RunSetup([&](QWidget* window) {
        // Its message boxes answer in its language.
        const std::vector<ui::PromptButton> yesNo =
            ui::InOwnersLanguage(window, ui::MessageBoxButtons(ui::kMbYesNo));
        EXPECT_EQ(yesNo.front().text == QStringLiteral("Yes"), language == nvr::kEnglish) << code;
        auto* tree = window->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        std::vector<QTreeWidgetItem*> rows;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows.push_back(*it);
        rowCount = static_cast<int>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            tree->setCurrentItem(rows[i]);
            QTest::qWait(20);
            if (language == nvr::kEnglish) englishRows << rows[i]->text(0);
            static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
            const QString row = i < static_cast<size_t>(englishRows.size()) ? englishRows[int(i)] : "row";
            const std::string name = "nvr-" + code + "-" + std::to_string(i) + "-" +
                                     QString(row).replace(unsafe, QStringLiteral("-")).toStdString();
            std::vector<std::string> faults = nvrtest::UnreadableNvrParts(window);
            for (const std::string& fault : guitest::ControlsOutOfReach(window))
                faults.push_back(fault);
            // The Log page's labels stand beside its check boxes and fields in one font.
            if (row == QLatin1String("Log")) {
                QWidget* page = ShownPage(window);
                ASSERT_NE(page, nullptr) << name;
                for (const std::string& fault : nvrtest::MisplacedPaintedTexts(page))
                    faults.push_back(fault);
            }
            // The Date / Time page's labels keep the font of their neighbours and a gap to their boxes.
            if (row == QLatin1String("Date / Time")) {
                QWidget* page = ShownPage(window);
                ASSERT_NE(page, nullptr) << name;
                for (const std::string& fault : nvrtest::CrampedPaintedTexts(page))
                    faults.push_back(fault);
            }
            // The user list's level and rights are whole, or whole on hover; an id is the device's own text.
            if (row == QLatin1String("User")) {
                QWidget* page = ShownPage(window);
                ASSERT_NE(page, nullptr) << name;
                auto* list = page->findChild<QTreeWidget*>();
                ASSERT_NE(list, nullptr) << name;
                for (const std::string& fault : nvrtest::CutListCells(list, {1}))
                    faults.push_back(fault);
                // The level is named in the window's language.
                ASSERT_GE(list->topLevelItemCount(), 2) << name;
                EXPECT_EQ(list->topLevelItem(0)->text(2).toStdWString(), table.GetString(532)) << name;
                EXPECT_EQ(list->topLevelItem(1)->text(2).toStdWString(), table.GetString(531)) << name;
            }
            // The storage list's cells in the window's words are whole; a model is the device's own text.
            if (row == QLatin1String("Storage")) {
                QWidget* page = ShownPage(window);
                ASSERT_NE(page, nullptr) << name;
                auto* list = page->findChild<QTreeWidget*>();
                ASSERT_NE(list, nullptr) << name;
                EXPECT_EQ(list->topLevelItemCount(), 7) << name;
                for (const std::string& fault : nvrtest::CutListCells(list, {1}))
                    faults.push_back(fault);
            }
            guitest::SaveWindowPicture(window, name);
            // A page that does not let go (a refused check, a question) would keep every later row from
            // being walked: each row shows its page (a section's its first).
            QTreeWidgetItem* shown = rows[i]->childCount() > 0 ? rows[i]->child(0) : rows[i];
            EXPECT_EQ(tree->currentItem(), shown) << name << ": the walk stayed on another page";
            // A section's row keeps the page shown before it: its cells are checked once.
            QWidget* page = ShownPage(window);
            if (page != nullptr && cellsChecked.insert(page).second)
                cellOpenings += nvrtest::CheckCellOpenings(page, name, faults);
            EXPECT_TRUE(faults.empty()) << name << guitest::FaultLines(faults);
        }
    });
    if (!englishRows.isEmpty()) {
        EXPECT_EQ(rowCount, englishRows.size()) << "the same rows as in English";
    }
    // The event pages' pickers and the switch lists at least.
    EXPECT_GT(cellOpenings, 10) << "cells that open something";

    // The wizard, each step as Next shows it.
    int steps = 0;
    RunWizard([&](QWidget* window) {
        for (int step = 0; step < kWizardSteps; ++step) {
            if (step > 0) PressDialogButton(window, kWizardNext);
            QTest::qWait(20);
            const std::string name = "nvr-wizard-" + code + "-" + std::to_string(step);
            std::vector<std::string> faults = nvrtest::UnreadableNvrParts(window);
            for (const std::string& fault : guitest::ControlsOutOfReach(window))
                faults.push_back(fault);
            guitest::SaveWindowPicture(window, name);
            QWidget* page = ShownPage(window);
            ASSERT_NE(page, nullptr) << name;
            nvrtest::CheckCellOpenings(page, name, faults);
            EXPECT_TRUE(faults.empty()) << name << guitest::FaultLines(faults);
            ++steps;
        }
    });
    EXPECT_EQ(steps, kWizardSteps);
}

INSTANTIATE_TEST_SUITE_P(Languages, NvrSweep, ::testing::Range(1, nvr::kLanguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return nvr::GetLanguageCode(info.param);
                         });

}  // namespace nvr_sweep_test
