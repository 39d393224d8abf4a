// Enter on the page tree of a Dravent setup window asks before it drops an edit.

#include "plugin/dravent/imaging_page.h"
#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/return_key_check.h"

#include <gtest/gtest.h>

namespace return_key_test {

using dravent::OnvifImageSetup;

class DraventReturnKey : public draventtest::DraventDialogTest {};

TEST_F(DraventReturnKey, AsksBeforeDroppingAnEdit) {
    setuptest::ReturnKeyWindow window{
        [this] {
            ASSERT_NE(Open(), nullptr);
            Click("Image");
            ASSERT_NE(Shown<OnvifImageSetup>(), nullptr);
        },
        [this]() -> setup::CMainDialog& { return Dialog(); },
        [this] { Type(OnvifImageSetup::kBrightness.edit, "62.5"); },
        [this] { return CountSince(0, "SetImagingSettings"); },
    };
    setuptest::CheckReturnOnTheTree(window, prompts, answers);
}

}  // namespace return_key_test
