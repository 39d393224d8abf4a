// Save on a page whose load failed: nothing goes to the device, nothing is
// reported saved, and the user is told why (the load-failure box).

#include "tests/plugin_dravent/dravent_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unloaded_save_test {

class UnloadedSave : public draventtest::DraventDialogTest {};

TEST_F(UnloadedSave, SendsNothingAndSaysWhy) {
    struct Case {
        const char* item;
        const char* refused;  // the read the device refuses, so the page's load fails
    };
    const Case cases[] = {
        {"Video", "GetVideoEncoderConfigurationOptions"},
        {"Image", "GetImagingSettings"},
        {"Audio", "GetProfiles"},
        {"PTZ", "GetConfigurations"},
        {"Network", "GetNetworkInterfaces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " without " + c.refused);
        ASSERT_NE(Open("", {"--refuse", c.refused}), nullptr);
        Click(c.item);
        ASSERT_NE(Shown(), nullptr);
        prompts.clear();
        draventtest::reports.clear();
        const size_t mark = Mark();
        Save();
        for (const std::string& action : ActionsSince(mark))
            EXPECT_NE(action.rfind("Set", 0), 0u) << action << " was sent";
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].content, "Can not load setup information.\nTry again please.");
        EXPECT_TRUE(draventtest::reports.empty()) << "reported to the host as saved";
    }
}

}  // namespace unloaded_save_test
