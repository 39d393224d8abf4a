// A dome that takes the connection and never answers: the PTZ remote keeps
// painting while a command waits, and closing it gives the command up at once.

#include "tests/plugin_ptz_remote/remote_fixture.h"
#include "tests/support/paint_watch.h"
#include "tests/support/silent_host.h"

#include <chrono>

namespace silent_device_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

class RemoteSilentDome : public remote_test::RemoteFixture {};

TEST_F(RemoteSilentDome, ACommandPaintsOnAndClosingTheRemoteGivesItUpAtOnce) {
    testsupport::SilentListener dome;
    ASSERT_NE(dome.Port(), 0);
    remote_test::Owner owner;
    setup::CSetupPTZRemocon remote(&owner, nullptr);
    remote.Create();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&remote));
    setup::RemoconConnectInfo info;
    info.host = QStringLiteral("127.0.0.1");
    info.user = QStringLiteral("admin");
    info.password = QStringLiteral("1234");
    info.port = dome.Port();
    ASSERT_EQ(remote.Connect(info), 0) << "the dome takes the connection";

    testsupport::PaintWatch watch(&remote);
    watch.GiveUpAfter(milliseconds(1500), [&remote] { remote.close(); });
    const int result = remote.DoPtzControl(PTZ_UP, 0, 4, 4);
    const auto returned = Clock::now();

    EXPECT_EQ(result, -1);
    ASSERT_NE(watch.gaveUp, Clock::time_point{}) << "the command ended before the remote was closed";
    EXPECT_GE(watch.paintsBefore, 0);
    EXPECT_GT(watch.paintsAtGiveUp, watch.paintsBefore) << "the remote stopped painting while it waited";
    // Without giving up, the command would wait out the client's 10 s receive time-out.
    EXPECT_LT(returned - watch.gaveUp, seconds(5)) << "closing waited for the command's own time-out";
    ASSERT_TRUE(guitest::PumpUntil([&] { return !remote.isVisible(); }))
        << "the close never reached the remote";
    EXPECT_TRUE(owner.messages.empty());
}

}  // namespace silent_device_test
