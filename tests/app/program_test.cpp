// The real corvexa program: under an X server (Xvfb) with a second start that
// hands over to the first, its window's place and size kept over restarts
// under a window manager, and a crash that leaves a report.

#include "app/shell/core/window_rect.h"
#include "tests/app/app_test_support.h"
#include "tests/support/process.h"
#include "tests/ui/xvfb_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A start of the program, a whole run of a second start or a crash included: under the sanitizers it loads
// Qt, WebEngine and the plug-ins, which a busy machine stretched past a minute.
constexpr auto kProgramStarts = testsupport::kWindowShows;

std::string ProgramBinary() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "corvexa";
}

// A child process with its own environment additions; output goes to a log file.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& log, int fd3 = -1)
        : log_(log) {
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
        }
        for (const auto& [k, v] : env)
            all[k] = v;
        std::vector<std::string> envText;
        for (const auto& [k, v] : all)
            envText.push_back(k + "=" + v);
        std::vector<char*> envp, args;
        for (auto& s : envText)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argCopy = argv;
        for (auto& s : argCopy)
            args.push_back(s.data());
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Stop(); }

    bool Started() const { return pid_ > 0; }
    // The wait status once the child has ended within the time.
    std::optional<int> Wait(std::chrono::milliseconds within) {
        if (status_) return status_;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }
    bool Running() { return !Wait(0ms).has_value() && pid_ > 0; }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!Wait(3s)) {
            kill(pid_, SIGKILL);
            Wait(3s);
        }
    }
    std::string Log() const { return testsupport::ReadFile(log_); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string log_;
};

bool WaitForPath(const std::string& path, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(ProgramBinary())) << ProgramBinary();
        for (const char* sub : {"cfg", "state", "run"})
            mkdir(dir_.File(sub).c_str(), 0700);
        env_ = {{"XDG_CONFIG_HOME", dir_.File("cfg")},
                {"XDG_STATE_HOME", dir_.File("state")},
                {"XDG_RUNTIME_DIR", dir_.File("run")},
                {"QT_QPA_PLATFORM", "offscreen"},
                // Mesa's software renderer flushes its shader disk cache when the program closes its X
                // display at exit; beside busy loops on every core that wait outlasted the test's, start
                // after start (a second start included).
                {"MESA_SHADER_CACHE_DISABLE", "true"},
                // The program draws nothing through OpenGL, but Qt's X11 platform loads GLX, and Mesa's
                // software driver leaves a block of 128 bytes at exit and is unloaded before the leak check,
                // so no suppression can name it: every File > Exit then ended in a leak report.
                {"QT_XCB_GL_INTEGRATION", "none"}};
        apptest::SwitchDiscoveryOff(dir_.File("cfg"));
    }
    std::unique_ptr<Child> Start(const std::string& log, std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> env = env_;
        for (const auto& [k, v] : extra)
            env[k] = v;
        return std::make_unique<Child>(std::vector<std::string>{ProgramBinary()}, env, dir_.File(log));
    }
    std::string Socket() const { return dir_.File("run/corvexa/corvexa.sock"); }

    testsupport::TempDir dir_;
    std::map<std::string, std::string> env_;
};

// Starts Xvfb on a free display it picks itself; returns the display name.
std::string StartXvfb(std::unique_ptr<Child>& server, const std::string& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    server = std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp",
                                                              "-screen", "0", "1280x1024x24"},
                                     std::map<std::string, std::string>{}, log, fds[1]);
    close(fds[1]);
    return guitest::ReadXvfbDisplay(fds[0]);
}

TEST_F(ProgramTest, RunsUnderAnXServerAndASecondStartHandsOverToTheFirst) {
    std::unique_ptr<Child> xvfb;
    const std::string display = StartXvfb(xvfb, dir_.File("xvfb.log"));
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << testsupport::ReadFile(dir_.File("xvfb.log"));
    env_["QT_QPA_PLATFORM"] = "xcb";
    env_["DISPLAY"] = display;

    auto first = Start("first.log");
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(WaitForPath(Socket(), kProgramStarts)) << first->Log();

    // The socket listens before the first start has its window; a second start
    // until then only hears that Corvexa runs, so it is tried again for a while.
    std::string secondLog;
    const auto deadline = std::chrono::steady_clock::now() + kProgramStarts;
    for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
        auto second = Start("second" + std::to_string(attempt) + ".log");
        const std::optional<int> status = second->Wait(kProgramStarts);
        ASSERT_TRUE(status.has_value()) << "the second start did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        secondLog = second->Log();
        if (secondLog.find("its window was brought to the front") != std::string::npos) break;
        EXPECT_NE(secondLog.find("Corvexa is already running."), std::string::npos) << secondLog;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_NE(secondLog.find("its window was brought to the front"), std::string::npos) << secondLog;
    EXPECT_TRUE(first->Running()) << first->Log();
}

// The output of a command run to its end, empty when it fails.
std::string CommandOutput(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                          const std::string& log) {
    std::remove(log.c_str());
    Child command(argv, env, log);
    const std::optional<int> status = command.Wait(testsupport::kWorkEnds);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return {};
    return command.Log();
}

// Under a window manager that frames it, the main window left through File > Exit comes back with the same
// frame, start after start: the saved rectangle is the whole window, and it is applied as such.
TEST_F(ProgramTest, TheMainWindowComesBackAsItWasLeftOverThreeRestarts) {
    std::unique_ptr<Child> xvfb;
    const std::string display = StartXvfb(xvfb, dir_.File("xvfb.log"));
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << testsupport::ReadFile(dir_.File("xvfb.log"));
    const std::map<std::string, std::string> x{{"DISPLAY", display}};
    Child wm({"openbox"}, x, dir_.File("openbox.log"));
    ASSERT_TRUE(wm.Started());
    env_["QT_QPA_PLATFORM"] = "xcb";
    env_["DISPLAY"] = display;
    const std::string config = dir_.File("cfg/corvexa/config");
    const corvexa::WindowRect left{780, 90, 60, 1060};
    ASSERT_TRUE(corvexa::WriteWindowRect(config, left));

    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        auto program = Start("run" + std::to_string(run) + ".log");
        ASSERT_TRUE(program->Started());
        // Its window, once mapped (framed by the window manager).
        std::string window;
        const auto deadline = std::chrono::steady_clock::now() + kProgramStarts;
        while (window.empty() && std::chrono::steady_clock::now() < deadline) {
            window = CommandOutput({"xdotool", "search", "--onlyvisible", "--name", "^Corvexa$"}, x,
                                   dir_.File("search.log"));
            if (window.empty()) std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window.empty()) << program->Log();
        window = window.substr(0, window.find('\n'));
        // File > Exit by its keys, once the window has the focus; tried again while the program runs on.
        // Both keys go in one command: the program takes them in order, and the open menu gets the second
        // however long it took to show (a pause between them let a slow menu toggle shut at the next try).
        const auto exitBy = std::chrono::steady_clock::now() + kProgramStarts;
        while (program->Running() && std::chrono::steady_clock::now() < exitBy) {
            CommandOutput(
                {"xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+f", "x"}, x,
                dir_.File("keys.log"));
            program->Wait(5s);
        }
        const std::optional<int> status = program->Wait(testsupport::kWorkEnds);
        ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program\n" << program->Log();
        // A clean end: a leak report or a fault at exit ends it by a signal, which takes a crash report
        // first.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << program->Log();
        EXPECT_EQ(corvexa::ReadWindowRect(config), left);
    }
}

TEST_F(ProgramTest, CrashLeavesAPrivateReportAndANonZeroEnd) {
    auto crashing = Start("crash.log", {{"CORVEXA_TEST_CRASH", "1"}});
    const std::optional<int> status = crashing->Wait(kProgramStarts);
    ASSERT_TRUE(status.has_value()) << crashing->Log();
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status << "\n" << crashing->Log();
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);

    const std::string dumps = dir_.File("state/corvexa/dump");
    struct stat info {};
    ASSERT_EQ(stat(dumps.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "reports may hold device passwords";
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(dumps))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(), std::regex(R"(corvexa-\d{8}-\d{6}\.dmp)")));
    const std::string report = testsupport::ReadFile(reports[0]);
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("fault address: 0x0000000000000000"), std::string::npos);
    EXPECT_NE(report.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(crashing->Log().find("report written to " + reports[0].string()), std::string::npos);

    // The crashed instance's lock is stale: the next start runs as the first.
    ASSERT_TRUE(fs::exists(dir_.File("run/corvexa/corvexa.lock")));
    fs::remove(Socket());
    auto next = Start("next.log");
    ASSERT_TRUE(WaitForPath(Socket(), kProgramStarts)) << next->Log();
    auto later = Start("later.log");
    const std::optional<int> laterStatus = later->Wait(kProgramStarts);
    ASSERT_TRUE(laterStatus.has_value());
    EXPECT_TRUE(WIFEXITED(*laterStatus) && WEXITSTATUS(*laterStatus) == 0);
    EXPECT_NE(later->Log().find("already running"), std::string::npos) << later->Log();
    EXPECT_TRUE(next->Running()) << next->Log();
}

}  // namespace program_test
