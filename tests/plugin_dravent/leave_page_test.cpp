// Leaving a Dravent setup page that holds edits asks first: the tree, Escape,
// Enter and the close (each page stands in a tab host of its own).

#include "plugin/dravent/imaging_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/leave_page_check.h"

#include <gtest/gtest.h>

namespace leave_page_test {

using dravent::OnvifImageSetup;

class DraventLeavePage : public draventtest::DraventDialogTest {};

TEST_F(DraventLeavePage, AsksBeforeDroppingAnEdit) {
    ASSERT_NE(Open(), nullptr);
    QString editedTo;
    setuptest::LeaveWindow window;
    window.dialog = [this]() -> setup::CMainDialog& { return Dialog(); };
    window.back = [this] { Click("Image"); };
    window.edit = [&] {
        const int id = OnvifImageSetup::kBrightness.edit;
        editedTo = Control<QLineEdit>(id)->text() == "62.5" ? "63.5" : "62.5";
        Type(id, editedTo);
    };
    window.onPage = [this] { return Shown<OnvifImageSetup>() != nullptr; };
    window.edited = [&] {
        return Shown<OnvifImageSetup>() &&
               Control<QLineEdit>(OnvifImageSetup::kBrightness.edit)->text() == editedTo;
    };
    window.saves = [this] { return CountSince(0, "SetImagingSettings"); };
    window.moveInTree = [this] { Click("Video"); };
    setuptest::CheckLeavingThePage(window, prompts, answers);
}

// Closing the window while a save waits on a silent device: the save may still reach it, so the user hears
// that it was not confirmed, then the question about the edit the page still holds (No ends the window).
TEST_F(DraventLeavePage, ClosingWhileASaveWaitsTellsThatItWasNotConfirmed) {
    ASSERT_NE(Open("", {"--delay", "SetImagingSettings=600"}), nullptr);
    Click("Image");
    QCoreApplication::processEvents();
    const int id = OnvifImageSetup::kBrightness.edit;
    Type(id, Control<QLineEdit>(id)->text() == "62.5" ? "63.5" : "62.5");
    prompts.clear();
    answers = {ui::kIdOk, ui::kIdNo};
    // The save's exchange may not have reached the device yet: either way nothing confirmed it.
    QTimer::singleShot(std::chrono::milliseconds(1500), &Dialog(), [this] { Dialog().close(); });
    Save();
    EXPECT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); })) << "the window stayed open";
    std::vector<std::string> told;
    for (const setuptest::Prompt& p : prompts)
        told.push_back(p.content.toStdString());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The device did not confirm the save. The settings may not have been stored.",
                        setuptest::kLeaveQuestion}));
}

// A list opened and closed with Escape, as a mouse user looks at its entries, is no edit: the window
// closes unasked.
TEST_F(DraventLeavePage, ALookIntoAListIsNoEdit) {
    ASSERT_NE(Open(), nullptr);
    Click("Image");
    QCoreApplication::processEvents();
    auto* list = Control<QComboBox>(OnvifImageSetup::kIdProfile);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
    ASSERT_TRUE(guitest::PumpUntil([&] { return list->view()->isVisible(); })) << "the list did not open";
    QTest::keyClick(list->view(), Qt::Key_Escape);
    ASSERT_TRUE(guitest::PumpUntil([&] { return !list->view()->isVisible(); })) << "the list stayed open";
    prompts.clear();
    Dialog().close();
    EXPECT_TRUE(guitest::PumpUntil([&] { return !Dialog().isVisible(); })) << "the window stayed open";
    EXPECT_TRUE(prompts.empty()) << prompts.front().content.toStdString();
}

}  // namespace leave_page_test
