// Every page of the NVR window in each of its nine languages, at its size,
// against the simulated recorder: no text wider than its control or too small
// to read (the pages' grids, painted labels and the title strip included), no
// field lower than its font, no control outside its parent. A picture of each page in each language
// is kept for review.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTreeWidgetItemIterator>

#include "nvr/core/multi_lang.h"
#include "platform/ui/prompts.h"
#include "tests/nvr/nvr_page_fixture.h"
#include "tests/ui/fit_checks.h"

namespace nvr_sweep_test {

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

TEST_P(NvrSweep, EveryPageIsReadable) {
    // Both LAN ports, wireless and four alarm inputs: the most rows the tree shows.
    recorder.state["config"] = QStringLiteral("network_port=2\r\noptions=wireless\r\nalarm_in=4\r\n");
    recorder.Start();
    const int language = GetParam();
    const std::string code = nvr::GetLanguageCode(language);
    useLanguage_(language);
    if (language == nvr::kEnglish) englishRows.clear();
    int rowCount = 0;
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
            const std::vector<std::string> faults = nvrtest::UnreadableNvrParts(window);
            EXPECT_TRUE(faults.empty()) << name << guitest::FaultLines(faults);
            guitest::SaveWindowPicture(window, name);
        }
    });
    if (!englishRows.isEmpty()) {
        EXPECT_EQ(rowCount, englishRows.size()) << "the same rows as in English";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NvrSweep, ::testing::Range(1, nvr::kLanguageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return nvr::GetLanguageCode(info.param);
                         });

}  // namespace nvr_sweep_test
