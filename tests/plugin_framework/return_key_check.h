#pragma once
// Enter with the focus on a setup window's page tree ends the window: at once
// while the page shown is as the device gave it, and after an edit only once
// the user has said to drop the edit (answered No, the window and the edit
// stay, and Enter on "Save" saves it). Shared by every build's windows.

#include "tests/plugin_framework/setup_fixture.h"

#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace setuptest {

struct ReturnKeyWindow {
    std::function<void()> open;                   // opens the window on the page
    std::function<setup::CMainDialog&()> dialog;  // the window open
    std::function<void()> edit;                   // changes a value on the page shown
    std::function<size_t()> saves;                // how many saves the device has had
    std::function<void()> idle = [] {};           // what runs on the page while the user does nothing
};

inline void PressReturnOn(QWidget* target) {
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
}

inline void CheckReturnOnTheTree(const ReturnKeyWindow& w, std::vector<Prompt>& prompts,
                                 std::deque<int>& answers) {
    const auto opened = [&] {
        ASSERT_NO_FATAL_FAILURE(w.open());
        // The window notes the page's values once its load has filled them.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.dialog().isVisible());
        prompts.clear();
    };

    ASSERT_NO_FATAL_FAILURE(opened());
    w.idle();
    PressReturnOn(w.dialog().Tree());
    EXPECT_FALSE(w.dialog().isVisible());
    EXPECT_TRUE(prompts.empty());

    ASSERT_NO_FATAL_FAILURE(opened());
    const size_t saves = w.saves();
    w.edit();
    answers = {ui::kIdNo};
    PressReturnOn(w.dialog().Tree());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].title, "Message");
    EXPECT_EQ(prompts[0].content, "The settings have changed. Close the window without saving them?");
    EXPECT_EQ(prompts[0].type, ui::kMbYesNo | ui::kMbIconQuestion);
    EXPECT_TRUE(w.dialog().isVisible());
    EXPECT_EQ(w.saves(), saves);
    // Enter on "Save" saves the edit (what the save reports aside); then the
    // page is as the device holds it.
    PressReturnOn(w.dialog().Item<QPushButton>(setup::CMainDialog::kIdSave));
    EXPECT_GT(w.saves(), saves);
    QCoreApplication::processEvents();
    const size_t asked = prompts.size();
    PressReturnOn(w.dialog().Tree());
    EXPECT_EQ(prompts.size(), asked);
    EXPECT_FALSE(w.dialog().isVisible());

    // Answered Yes, the window ends and nothing is saved.
    ASSERT_NO_FATAL_FAILURE(opened());
    const size_t before = w.saves();
    w.edit();
    answers = {ui::kIdYes};
    PressReturnOn(w.dialog().Tree());
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(w.dialog().isVisible());
    EXPECT_EQ(w.saves(), before);
}

}  // namespace setuptest
