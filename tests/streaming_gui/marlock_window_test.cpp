// Marlock's status messages reaching a window of the window layer, through the
// shared library as the plug-ins and the viewer load it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "live_window/live_window_target.h"
#include "platform/ui/window.h"
#include "streaming/marlock/marlock.h"
#include "tests/streaming/marlock_support.h"
#include "tests/ui/gui_test.h"

namespace marlock_window_test {

using namespace marlocktest;

// Keeps every message it is handed, in order of arrival, so a test can check the first and second
// by index. The vector has no lock, unlike the one in Texts: the tests read it from the pump's
// predicate and after the pump has returned.
class StatusWindow : public ui::Wnd {
public:
    struct Message {
        unsigned msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Message> messages;

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        messages.push_back({msg, wParam, lParam});
        return 0;
    }
};

// Collects stream payloads as strings. Frames may come in while the test thread asks for the
// count, so both sides take the mutex.
class Texts : public _IStreamReceiver {
public:
    void OnStreamFrame(const LiveFrameInfo* info) override {
        std::lock_guard<std::mutex> guard(lock_);
        // Copies exactly length bytes, so the payload needs no terminating zero and the stored
        // text does not depend on the frame's buffer afterwards.
        texts_.emplace_back(reinterpret_cast<const char*>(info->data), static_cast<size_t>(info->length));
    }
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return texts_.size();
    }

private:
    std::mutex lock_;
    std::vector<std::string> texts_;
};

class MarlockWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        handle_ = Live_Initialize(8, 2);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override { Live_Destroy(handle_); }

    // Only borrows its arguments: info.url points into the caller's string, so url must outlive
    // the use of the returned record. That is why the tests keep server.Url() in a named variable
    // instead of passing the temporary.
    LiveConnectInfo Info(int channel, const std::string& url, ILiveWindow* window) {
        LiveConnectInfo info{};
        info.channel = channel;
        info.url = url.c_str();
        info.streamType = 5;
        info.receiver = &texts_;
        info.user = "admin";
        info.password = "pw";
        info.overlappedConnect = 1;
        info.window = window;
        return info;
    }

    void* handle_ = nullptr;
    // Destroyed with the fixture, which is after TearDown has called Live_Destroy, so the receiver
    // outlives the handle that was given its address.
    Texts texts_;
};

TEST_F(MarlockWindowTest, ConnectionAndCloseReachTheWindow) {
    // The script sends one text part, waits 300 ms and closes, which gives the three things
    // checked below: a connection message, one text and a close message.
    MultipartServer server({TextStep(kMultipartHead + Part("myboundary", "text/plain", "event")),
                            "{\"sleep_ms\": 300}", "{\"close\": true}"});
    StatusWindow window;
    std::string url = server.Url();
    {
        // The record is read during the call only: the library keeps its own copy of the target.
        livewindow::LiveWindowTarget target(window.Handle());
        LiveConnectInfo info = Info(3, url, &target);
        ASSERT_EQ(Live_ConnectEx2(handle_, &info), 1);
    }
    // Waits for both messages before indexing, since messages[1] would be out of range if only the
    // first had come. The 10 s is an upper bound; the pump ends as soon as the predicate holds.
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return window.messages.size() >= 2; }, 10s));
    EXPECT_EQ(window.messages[0].msg, 1094u);
    // wParam carries the channel number given to Info, here 3.
    EXPECT_EQ(window.messages[0].wParam, 3u);
    EXPECT_EQ(window.messages[0].lParam, 0);
    EXPECT_EQ(window.messages[1].msg, 1095u);
    EXPECT_EQ(window.messages[1].wParam, 3u);
    EXPECT_EQ(window.messages[1].lParam, 2);  // the device closed the connection
    EXPECT_EQ(texts_.Count(), 1u);
}

TEST_F(MarlockWindowTest, AWindowThatIsGoneDoesNotHoldTheNotifications) {
    MultipartServer server({TextStep(kMultipartHead)});
    std::string url = server.Url();
    auto window = std::make_unique<StatusWindow>();
    livewindow::LiveWindowTarget target(window->Handle());
    LiveConnectInfo info = Info(0, url, &target);
    ASSERT_EQ(Live_ConnectEx(handle_, &info), 1);
    // Waiting for a first message proves that channel 0 was really notifying this window before it
    // is destroyed; otherwise the test could pass without ever having had a live target.
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return !window->messages.empty(); }, 10s));
    // From here target holds the handle of a destroyed window while channel 0 is still open.
    window.reset();
    // Its close notice has nowhere to go; the next channel's messages still flow.
    Live_Disconnect(handle_, 0);
    StatusWindow other;
    livewindow::LiveWindowTarget otherTarget(other.Handle());
    LiveConnectInfo second = Info(1, url, &otherTarget);
    ASSERT_EQ(Live_ConnectEx(handle_, &second), 1);
    ASSERT_TRUE(ui::PumpWindowMessagesUntil([&] { return !other.messages.empty(); }, 10s));
    EXPECT_EQ(other.messages[0].msg, 1094u);
    // Channel 1 is used so that wParam tells the two apart: a stray message of channel 0 would
    // carry 0 here.
    EXPECT_EQ(other.messages[0].wParam, 1u);
}

// Compares the library's dynamic symbols as a whole set, so a new export fails the test just as a
// missing one does. Needs nm on the path.
TEST(MarlockLibrary, ExportsOnlyTheChannelInterface) {
    // /proc/self/exe leads to the running test program, and the library is looked for in the same
    // folder.
    std::string library = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libMarlock.so";
    FILE* pipe = popen(("nm -D --defined-only '" + library + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type[8], name[400];
        // A line such as "0000000000001139 T Live_Connect" gives type "T" and name "Live_Connect";
        // the skipped address does not count towards the 2. The widths 7 and 399 leave room for
        // the terminating zero. Because of 2>&1, an error text of three words or more also lands
        // in the set and fails the comparison.
        if (std::sscanf(line, "%*s %7s %399s", type, name) == 2) names.insert(name);
    }
    pclose(pipe);
    // The last three are C++ functions under their mangled names, which encode the parameter
    // types: "jjml" is unsigned, unsigned, unsigned long, long. Changing a parameter's type
    // therefore changes the export and fails here.
    const std::set<std::string> expected = {
        "Live_Initialize",
        "Live_Destroy",
        "Live_Connect",
        "Live_ConnectEx",
        "Live_ConnectEx2",
        "Live_Disconnect",
        "Live_IsConnected",
        "Live_InitializeSendAudio",
        "Live_SendAudio",
        "Live_SendRTSPGetParameter",
        "Live_SendRTSPSetParameter",
        "Live_GetVideoInfo",
        "Live_GetMediaInfo",
        "Live_RecvGRMsg",
        "Live_SendGRMsg",
        "Live_SendGRStream",
        "Live_GRGetCameraInfo",
        "Live_GetItemData",
        "Live_SetItemData",
        "Live_SetNoCheckKeepAlive",
        "_ZN7Marlock15OpenThreadQueueEv",
        "_ZN7Marlock16GetThreadMessageERNS_13ThreadMessageEi",
        "_ZN7Marlock17PostThreadMessageEjjml",
    };
    EXPECT_EQ(names, expected);
}

}  // namespace marlock_window_test
