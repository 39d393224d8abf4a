// A device that takes a request and never answers it: the Dravent window keeps
// painting while a page loads, and closing it gives the load up at once; the
// page then sends nothing more and shows nothing.

#include "tests/plugin_dravent/dravent_fixture.h"
#include "tests/plugin_framework/silent_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace silent_device_test {

class DraventSilentDevice : public draventtest::DraventDialogTest {};

TEST_F(DraventSilentDevice, APageLoadPaintsOnAndClosingTheWindowGivesItUpAtOnce) {
    // The profile page reads the profiles and then four lists of configurations: the first list never comes.
    ASSERT_NE(Open("", {"--delay", "GetVideoSourceConfigurations=600"}), nullptr);
    const size_t mark = Mark();
    prompts.clear();
    // Each call of the session may take 10 s. The device records a request once
    // it answers it, so the answered profiles mark the list that never comes as next.
    setuptest::ExpectLiveWhileSilent(
        Dialog(), [this] { Click("Profile"); }, std::chrono::seconds(5),
        [this, mark] { return CountSince(mark, "GetProfiles") > 0; });
    const std::vector<std::string> sent = ActionsSince(mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "GetProfiles") << "the page went on asking after the window was closed";
    EXPECT_TRUE(prompts.empty()) << "a request the user gave up is no error to show";
}

}  // namespace silent_device_test
