#pragma once
// Every way of leaving a setup page that holds edits asks the one question:
// a click in the page tree, another tab (a click, or an arrow key on the tab
// row the click gave the focus to), Escape and Enter on the tree, and the
// title bar's close. Yes saves and goes on (and stays when the device
// refuses the save), No drops the edits and goes on, Cancel stays with them;
// a page as the device gave it is left unasked. One window serves the whole
// table: a row that ends it shows it again. Shared by every build's windows.

#include "tests/plugin_framework/setup_fixture.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace setuptest {

inline constexpr const char* kLeaveQuestion = "The settings have changed. Do you want to save them?";

struct LeaveWindow {
    std::function<setup::CMainDialog&()> dialog;  // the window, open
    std::function<void()> back;                   // shows the page again, as the device holds it
    std::function<void()> edit;                   // changes a value on the page shown
    std::function<bool()> onPage;                 // the page is the one shown
    std::function<bool()> edited;                 // the page shows the edit
    std::function<size_t()> saves;                // how many saves the device has had
    std::function<void()> moveInTree;             // clicks another page's tree item
    std::function<void()> switchTab;              // selects another tab; empty: the page has none
    std::function<void(bool)> refuseSaves;        // the device refuses saves or takes them; empty: not tried
    std::function<QWidget*()> returnTarget;  // where Enter is pressed; empty: the tree (Escape always is)
    std::function<void()> idle = [] {};      // what runs on the page while the user does nothing
};

enum class LeaveBy { Tree, Tab, TabArrow, Escape, Close, Return };
enum class LeaveAnswer { Unedited, Yes, YesRefused, No, Cancel };

inline const char* LeaveByName(LeaveBy by) {
    switch (by) {
        case LeaveBy::Tree:
            return "tree";
        case LeaveBy::Tab:
            return "tab";
        case LeaveBy::TabArrow:
            return "arrow on the tab row";
        case LeaveBy::Escape:
            return "Escape";
        case LeaveBy::Close:
            return "close";
        case LeaveBy::Return:
            return "Return";
    }
    return "";
}

inline const char* LeaveAnswerName(LeaveAnswer answer) {
    switch (answer) {
        case LeaveAnswer::Unedited:
            return "unedited";
        case LeaveAnswer::Yes:
            return "Yes";
        case LeaveAnswer::YesRefused:
            return "Yes, refused";
        case LeaveAnswer::No:
            return "No";
        case LeaveAnswer::Cancel:
            return "Cancel";
    }
    return "";
}

// As a user does: a click on the tab shown (the focus goes to the row), then
// → through the window, or ← from the last tab.
inline void PressArrowOnTabRow(setup::CMainDialog& dialog) {
    auto* group = dynamic_cast<setup::CBaseTabDialog*>(dialog.CurrentPage());
    ASSERT_NE(group, nullptr) << "no tab group shown";
    ui::TabCtrl* tabs = group->Tabs();
    const int shown = tabs->currentIndex();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(shown).center());
    // The window's focus widget, whether or not the platform has activated the window yet (a busy
    // machine may not have): the keys go to it either way.
    ASSERT_EQ(tabs->window()->focusWidget(), tabs) << "a click on a tab left the focus elsewhere";
    QTest::keyClick(dialog.windowHandle(), shown + 1 < tabs->count() ? Qt::Key_Right : Qt::Key_Left);
}

inline void CheckLeavingThePage(const LeaveWindow& w, std::vector<Prompt>& prompts,
                                std::deque<int>& answers) {
    setup::CMainDialog& dialog = w.dialog();
    for (LeaveBy by :
         {LeaveBy::Tree, LeaveBy::Tab, LeaveBy::TabArrow, LeaveBy::Escape, LeaveBy::Close, LeaveBy::Return}) {
        if ((by == LeaveBy::Tab || by == LeaveBy::TabArrow) && !w.switchTab) continue;
        for (LeaveAnswer answer : {LeaveAnswer::Unedited, LeaveAnswer::Yes, LeaveAnswer::YesRefused,
                                   LeaveAnswer::No, LeaveAnswer::Cancel}) {
            if (answer == LeaveAnswer::YesRefused && !w.refuseSaves) continue;
            SCOPED_TRACE(std::string(LeaveByName(by)) + ", " + LeaveAnswerName(answer));
            // A row that ended the window left it as a user would find it on the next open.
            if (!dialog.isVisible()) dialog.show();
            // Edits a row kept are dropped on the way back.
            answers = {ui::kIdNo};
            ASSERT_NO_FATAL_FAILURE(w.back());
            // The window notes the page's values once its load has filled them.
            QCoreApplication::processEvents();
            ASSERT_TRUE(w.onPage());
            w.idle();
            if (answer != LeaveAnswer::Unedited) {
                ASSERT_NO_FATAL_FAILURE(w.edit());
            }
            if (answer == LeaveAnswer::YesRefused) w.refuseSaves(true);
            prompts.clear();
            answers = {answer == LeaveAnswer::No       ? ui::kIdNo
                       : answer == LeaveAnswer::Cancel ? ui::kIdCancel
                                                       : ui::kIdYes};
            const size_t saves = w.saves();

            QWidget* keys = dialog.Tree();
            switch (by) {
                case LeaveBy::Tree:
                    ASSERT_NO_FATAL_FAILURE(w.moveInTree());
                    break;
                case LeaveBy::Tab:
                    ASSERT_NO_FATAL_FAILURE(w.switchTab());
                    break;
                case LeaveBy::TabArrow:
                    ASSERT_NO_FATAL_FAILURE(PressArrowOnTabRow(dialog));
                    break;
                case LeaveBy::Escape:
                case LeaveBy::Return:
                    keys->setFocus();
                    QTest::keyClick(keys, by == LeaveBy::Escape ? Qt::Key_Escape : Qt::Key_Return);
                    break;
                case LeaveBy::Close:
                    dialog.close();
                    break;
            }
            QCoreApplication::processEvents();
            if (answer == LeaveAnswer::YesRefused) w.refuseSaves(false);

            const bool asked = answer != LeaveAnswer::Unedited;
            const bool saved = answer == LeaveAnswer::Yes || answer == LeaveAnswer::YesRefused;
            const bool goesOn = answer != LeaveAnswer::Cancel && answer != LeaveAnswer::YesRefused;
            const bool ends = by == LeaveBy::Escape || by == LeaveBy::Close || by == LeaveBy::Return;
            std::vector<std::string> asks;
            for (const Prompt& p : prompts)
                if (p.content == kLeaveQuestion) {
                    asks.push_back(p.content.toStdString());
                    EXPECT_EQ(p.title, "Message");
                    EXPECT_EQ(p.type, ui::kMbYesNoCancel | ui::kMbIconQuestion);
                } else if (!saved) {
                    // A save may report itself (Dravent's "Update Success"); nothing else asks.
                    ADD_FAILURE() << "asked " << p.mainInstruction.toStdString() << " "
                                  << p.content.toStdString();
                }
            EXPECT_EQ(asks.size(), asked ? 1u : 0u);
            EXPECT_EQ(w.saves(), saves + (saved ? 1 : 0));
            EXPECT_EQ(dialog.isVisible(), !(goesOn && ends));
            if (!goesOn) {
                // Stayed: on the page, its tree item selected again; Cancel keeps the edit.
                EXPECT_TRUE(w.onPage());
                const QTreeWidgetItem* item = dialog.Tree()->currentItem();
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(setup::CMainDialog::ItemData(item)->page, dialog.CurrentPage());
                if (answer == LeaveAnswer::Cancel) {
                    EXPECT_TRUE(w.edited());
                }
            } else if (!ends) {
                EXPECT_FALSE(w.onPage());
            }
        }
    }
}

}  // namespace setuptest
