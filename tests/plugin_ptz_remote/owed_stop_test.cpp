// The stop owed to a dome named by a host name: it reaches the dome the name
// stands for, and presses given up one after another while the name server
// never answers leave no growing look-up threads or sockets behind.

#include "plugin/ptz_remote/owed_stop.h"

#include "platform/net/cancel.h"
#include "tests/ptz/http_peers.h"
#include "tests/support/hosts_file.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace owed_stop_test {

using namespace std::chrono_literals;

constexpr char kStop[] = "ch=1&move=stop";
constexpr char kMove[] = "ch=1&pspd=4&tspd=4&move=up";

setup::RemoconConnectInfo NamedDome(uint16_t port) {
    setup::RemoconConnectInfo info;
    info.host = QStringLiteral("dome.lab.test");
    info.user = QStringLiteral("admin");
    info.password = QStringLiteral("1234");
    info.port = port;
    return info;
}

// The calling process's threads and its sockets.
size_t OwnThreads() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

size_t OwnSockets() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        count += target.rfind("socket:", 0) == 0;
    }
    return count;
}

TEST(OwedStop, ANamedDomeGetsItsStopAtTheAddressItsNameStandsFor) {
    testsupport::TempDir dir;
    ptz_test::PtzDevice dome(dir);
    const int rc = testsupport::RunWithHostsFile("127.0.0.1 dome.lab.test\n", [&] {
        setup::OwedStops stops;
        stops.Owe(NamedDome(dome.Port()), "/ptz/control.php", 0, kStop);
        const bool heard = testsupport::WaitUntil([&] { return !stops.Owed(NamedDome(dome.Port())); });
        return heard ? 0 : 1;
    });
    if (rc == -1) GTEST_SKIP() << "no mount namespace for a private hosts file";
    ASSERT_EQ(rc, 0) << "the stop was still owed";
    const std::vector<std::string> requests = dome.Requests();
    ASSERT_EQ(requests.size(), 1u) << dome.Log();
    EXPECT_NE(requests[0].find(std::string("GET /ptz/control.php?") + kStop + " HTTP/1.1"), std::string::npos)
        << requests[0];
}

// Child results.
enum Outcome { kFine = 0, kThreadsGrew = 1, kSocketsGrew = 2, kNotOwed = 3 };

TEST(OwedStop, GivenUpPressesToANameNobodyAnswersForLeaveNoGrowingThreads) {
    const int rc = testsupport::RunWithSilentNameServer("127.0.0.1 localhost\n", [] {
        setup::OwedStops stops;
        const setup::RemoconConnectInfo dome = NamedDome(80);
        const size_t threadsBefore = OwnThreads();
        const size_t socketsBefore = OwnSockets();
        // As the remote does for each press: the press drops the stop owed, waits on its own
        // connect (looking the name up) until the user gives it up, and then owes a stop.
        for (int press = 0; press < 24; ++press) {
            stops.Drop(dome);
            auto cancel = std::make_shared<platform::net::Cancellation>();
            std::thread waiting([&] {
                platform::net::CancelScope scope(cancel);
                CSwivantIV client;
                setup::SendOnKeptConnection(client, &dome, "/ptz/control.php", 0, kMove, true, false);
            });
            std::this_thread::sleep_for(100ms);
            cancel->Cancel();
            waiting.join();
            stops.Owe(dome, "/ptz/control.php", 0, kStop);
            if (!stops.Owed(dome)) return int{kNotOwed};
            std::this_thread::sleep_for(50ms);
        }
        // One look-up of the name at a time, the stop's one worker and the clients' keep-alive thread.
        if (OwnThreads() > threadsBefore + 4) return int{kThreadsGrew};
        if (OwnSockets() > socketsBefore + 4) return int{kSocketsGrew};
        return int{kFine};
    });
    if (rc == -1) GTEST_SKIP() << "no namespaces for a private name server";
    EXPECT_EQ(rc, kFine);
}

}  // namespace owed_stop_test
