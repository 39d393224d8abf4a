// The page tests' own support: the simulated device's scripted replies and the
// request target it records, and the fixture's prompt and file-dialog queues.

#include "platform/ui/prompts.h"
#include "tests/plugin_framework/setup_fixture.h"

#include <gtest/gtest.h>

namespace simulated_device_test {

using setuptest::DeviceReply;
using setuptest::DeviceSpec;

// Each device test fills in a DeviceSpec, opens the dialog on it and sends requests through Ask,
// then compares the reply text and, in some tests, what the device recorded. The spec is complete
// before Open, and opening already sends one request, so a test's own requests start at index 1 of
// Requests(). The last test opens no device: it loads the fixture's queues of answers and paths,
// calls the ui functions and reads back the recorded prompts and file dialogs.
class SimulatedDeviceTest : public setuptest::SetupDialogTest {
protected:
    // Sends query to path (a GET without one) and returns the reply's text; "" when none came.
    std::string Ask(const QString& path, const std::optional<QString>& query) {
        // Only a zero from SendRequest gives "". The HTTP status isn't looked at, so a reply with
        // status 500 still returns its body.
        if (!Dialog().SendRequest(path, query, setup::CMainDialog::kRequestTimeoutMs)) return "";
        return QString::fromWCharArray(Dialog().ReplyText()).toStdString();
    }
};

TEST_F(SimulatedDeviceTest, ScriptedRepliesAnswerMatchingRequestsInOrderOnceEach) {
    DeviceSpec spec;
    // Two replies share the match app=get, so their order shows, and the remove reply between them
    // must not hold up the second.
    spec.Page("/event/map.php", {{"event_list", "state"}})
        .Reply("app=get", "res=200&event_list=first")
        .Reply("app=set&method=remove", "res=500")
        .Reply("app=get", "res=200&event_list=second");
    ASSERT_TRUE(Open(spec));

    // The rows run as one sequence, since each scripted reply is used up by the request it
    // answers. The fourth query is longer than its match, app=set&method=remove, and still takes
    // that reply; the last two find nothing left and get the page's state and the plain res=200.
    const struct {
        std::optional<QString> query;
        std::string reply;
    } steps[] = {
        {"app=get", "res=200&event_list=first"},
        {"app=set&method=add", "res=200"},         // no reply fits: an action's answer (it stores nothing)
        {"app=get", "res=200&event_list=second"},  // the remove reply waits for its own request
        {"app=set&method=remove&event_in_id=3", "res=500"},
        {"app=get", "res=200&event_list=state"},  // all used up
        {"app=set&method=remove", "res=200"},
    };
    // The failure message dereferences the query, so every row needs one; a GET row (nullopt)
    // would not do here.
    for (const auto& s : steps)
        EXPECT_EQ(Ask("/event/map.php", s.query), s.reply) << s.query->toStdString();
    EXPECT_EQ(Device().Requests().size(), 1u + std::size(steps)) << "the configuration read, then these";
}

TEST_F(SimulatedDeviceTest, ActionsAnswerByTheirMethodEveryTimeAndLeaveTheStateAlone) {
    DeviceSpec spec;
    spec.Page("/ptz/preset.php", {{"preset_list", "1,2"}})
        .Method("get_num", "res=200&preset_number=2")
        .MethodRes("delete", 500)
        .MethodCloses("broken");
    ASSERT_TRUE(Open(spec));
    // Answers set by method are not used up: get_num gives 2 twice, even when asked about 7. The
    // row that sends preset_list=9 must come before the last two reads, which show that 1,2 is
    // still held.
    const struct {
        QString query;
        std::string reply;
    } steps[] = {
        {"app=get&method=get_num&preset_number=2", "res=200&preset_number=2"},
        {"app=get&method=get_num&preset_number=7", "res=200&preset_number=2"},
        {"app=set&method=delete&preset_number=1", "res=500"},
        {"app=set&method=broken&preset_list=", ""},
        {"app=set&method=other&preset_list=9", "res=200"},
        {"app=get&method=other", "res=200&preset_list=1,2"},
        {"app=get", "res=200&preset_list=1,2"},
    };
    for (const auto& s : steps)
        EXPECT_EQ(Ask("/ptz/preset.php", s.query), s.reply) << s.query.toStdString();
}

TEST_F(SimulatedDeviceTest, RepliesCarryTheirStatusAndHeadersOrCloseTheConnection) {
    DeviceSpec spec;
    setuptest::PageState& page = spec.Page("/event/event_pop.php");
    // The fields are the match, the status, the body, extra headers and whether to close without
    // replying.
    page.replies.push_back({"app=get", 500, "res=500", {"X-Trace: 7"}, false});
    page.replies.push_back({"app=set", 200, "", {}, true});
    // An empty match fits whatever is asked, so this reply stands last; placed first, it would
    // take the app=get request meant for the 500.
    page.replies.push_back({"", 200, "res=200&hit=get", {}, false});  // a GET matches against its URL query
    ASSERT_TRUE(Open(spec));

    EXPECT_EQ(Ask("/event/event_pop.php", QStringLiteral("app=get&method=add")), "res=500");
    // Status and headers belong to the latest request, so they are checked before the next Ask.
    EXPECT_EQ(Dialog().Client().GetStatusCode(), 500);
    EXPECT_TRUE(QString::fromWCharArray(Dialog().Client().GetReplyHeadersW()).contains("X-Trace: 7"));

    EXPECT_EQ(Ask("/event/event_pop.php", QStringLiteral("app=set&x=1")), "") << "closed without a reply";
    EXPECT_NE(Dialog().Client().GetStatusCode(), 200);
    EXPECT_EQ(Ask("/event/event_pop.php?app=get", std::nullopt), "res=200&hit=get");
    EXPECT_EQ(Device().Requests().back().method, "GET");
}

TEST_F(SimulatedDeviceTest, RequestsRecordTheTargetAsReceived) {
    DeviceSpec spec;
    spec.Page("event/pir.php", {{"pir_en", "1"}});
    ASSERT_TRUE(Open(spec));
    EXPECT_EQ(Ask("event/pir.php", QStringLiteral("app=get")), "res=200&pir_en=1");
    // The spec declares no such page, hence the 400.
    EXPECT_EQ(Ask("/event/map.php?x=1", std::nullopt), "res=400");
    const std::vector<setuptest::Request> requests = Device().Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].target, "event/pir.php") << "no slash added";
    EXPECT_EQ(requests[1].path, "event/pir.php");
    EXPECT_EQ(requests[2].target, "/event/map.php?x=1");
    EXPECT_EQ(requests[2].path, "/event/map.php");
}

TEST_F(SimulatedDeviceTest, PromptsAndFileDialogsAreAnsweredFromTheirQueues) {
    // Task dialogs and message boxes draw on the same queue, front first: Yes, then No. The third
    // prompt finds it empty and gets the fallback, Cancel.
    answers = {ui::kIdYes, ui::kIdNo};
    answer = ui::kIdCancel;
    ui::TaskDialogRequest ask;
    ask.title = "Message";
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdYes);
    EXPECT_EQ(ui::MessageBox(nullptr, "text", "caption"), ui::kIdNo);
    EXPECT_EQ(ui::TaskDialog(ask), ui::kIdCancel);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[1].content, "text");

    // One path serves one dialog. The second finds the queue empty, so it is cancelled and must
    // leave path as it was.
    filePaths = {"/tmp/one.bin"};
    ui::FileDialogRequest open;
    open.title = "Open";
    open.filter = "Binary (*.bin)|*.bin||";
    QString path = "untouched";
    EXPECT_EQ(ui::FileDialog(open, &path), ui::kIdOk);
    EXPECT_EQ(path, "/tmp/one.bin");
    open.save = true;
    path = "untouched";
    EXPECT_EQ(ui::FileDialog(open, &path), ui::kIdCancel);
    EXPECT_EQ(path, "untouched");
    ASSERT_EQ(fileDialogs.size(), 2u);
    EXPECT_EQ(fileDialogs[0].title, "Open");
    EXPECT_EQ(fileDialogs[0].filter, "Binary (*.bin)|*.bin||");
    // The request's save flag was set after the first call, so false here shows that the record
    // holds the request as it was then.
    EXPECT_FALSE(fileDialogs[0].save);
    EXPECT_TRUE(fileDialogs[1].save);
}

}  // namespace simulated_device_test
