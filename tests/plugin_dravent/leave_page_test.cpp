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

}  // namespace leave_page_test
