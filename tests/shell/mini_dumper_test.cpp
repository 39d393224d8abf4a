// Crash reports: names, folders, and real crashes of a child process.

#include "app/shell/core/mini_dumper.h"

#include "app/paths/state_paths.h"
#include "tests/support/process.h"
#include "tests/support/wall_clock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

namespace mini_dumper_test {

namespace fs = std::filesystem;
using corvexa::MiniDumper;

// The permission bits of a path, without the file type. A path that cannot be read gives 0, which
// fails a comparison with 0700 or 0600.
unsigned Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(CrashReportName, IsProgramDateAndTimeInTheDumpFolder) {
    // tm counts years from 1900 and months from 0, so tm_mon 3 must appear as "04" in the name.
    std::tm t{};
    t.tm_year = 2016 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 14;
    t.tm_hour = 7;
    t.tm_min = 52;
    t.tm_sec = 5;
    EXPECT_EQ(MiniDumper::DumpFileName("/home/u/.local/state/corvexa/dump", "corvexa", t),
              "/home/u/.local/state/corvexa/dump/corvexa-20160414-075205.dmp");
    t.tm_year = 999 - 1900;
    EXPECT_EQ(MiniDumper::DumpFileName("/d", "corvexa", t), "/d/corvexa- 9990414-075205.dmp")
        << "the year is padded with blanks to four places";
}

TEST(CreateFolderPath, MakesMissingLevelsPrivatelyAndReportsExistingOnes) {
    testsupport::TempDir dir;
    const std::string deep = dir.File("state/corvexa/dump");
    // The result has three meanings: 0 for failure, 1 for a folder that was already there, and
    // some other value or 1 is accepted here for a new one.
    EXPECT_NE(corvexa::CreateFolderPath(deep), 0);
    EXPECT_TRUE(fs::is_directory(deep));
    // The levels created on the way are as private as the last one.
    EXPECT_EQ(Mode(dir.File("state")), 0700u);
    EXPECT_EQ(Mode(deep), 0700u);
    EXPECT_EQ(corvexa::CreateFolderPath(deep), 1);
    EXPECT_EQ(corvexa::CreateFolderPath(""), 0);
    // A plain file in the middle of the path cannot hold a folder, so creation fails.
    testsupport::WriteFile(dir.File("file"), "x");
    EXPECT_EQ(corvexa::CreateFolderPath(dir.File("file/below")), 0);
}

// The first writer of a process installs the handler: keep it out of the test process.
void InChild(const std::function<void()>& body) {
    // Output still in the buffer would be copied by fork and printed a second time when the child
    // flushes.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        // The child's failures are recorded in its own memory, so the exit code carries them to
        // the parent. _exit skips the exit handlers and static destructors inherited from the test
        // process.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails here too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's failures above";
}

TEST(MiniDumperFolder, OnlyAPrivateFolderOfThisUserIsTaken) {
    InChild([] {
        // Declared inside the body, so its destructor runs before InChild calls _exit.
        testsupport::TempDir dir;
        MiniDumper dumper("/usr/bin/corvexa");
        EXPECT_TRUE(dumper.Registered());
        EXPECT_FALSE(MiniDumper("/usr/bin/other").Registered())
            << "only the first writer installs the handler";
        const std::string open = dir.File("open");
        ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
        EXPECT_TRUE(dumper.SetDumpFolder(open));
        EXPECT_EQ(Mode(open), 0700u) << "a report may hold device passwords";
        EXPECT_EQ(dumper.DumpFolder(), open);

        // The link points to a folder that was just accepted, so the link itself is the reason for
        // the refusal.
        fs::create_symlink(open, dir.File("link"));
        EXPECT_FALSE(dumper.SetDumpFolder(dir.File("link")));
        testsupport::WriteFile(dir.File("plain"), "");
        EXPECT_FALSE(dumper.SetDumpFolder(dir.File("plain")));
        EXPECT_FALSE(dumper.SetDumpFolder(dir.File("missing")));
        // None of the three refused calls replaces the folder set before.
        EXPECT_EQ(dumper.DumpFolder(), open);
        const std::string name = dumper.BuildDumpFileName();
        EXPECT_TRUE(std::regex_match(name, std::regex(open + "/corvexa-\\d{8}-\\d{6}\\.dmp"))) << name;
    });
}

// What the parent learns about a crashed child. The report's name holds a second the parent cannot
// know exactly, so before and after enclose it.
struct Crash {
    int status = 0;
    std::string stderrText;
    std::time_t before = 0, after = 0;
};

// Runs crash() in a child that holds a writer with the given folder ("" for none).
Crash CrashChild(const std::string& folder, const std::string& errFile, const std::function<void()>& crash) {
    Crash result;
    result.before = testsupport::SecondBefore();
    const pid_t pid = fork();
    if (pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Redirected before the writer exists, so that all it prints, even from its signal
        // handler, ends up in the file.
        dup2(err, STDERR_FILENO);
        MiniDumper dumper("/opt/corvexa/bin/corvexa-test");
        // Exit code 3 marks a refused folder. Like the 0 below, for a crash() that returned, it
        // makes WIFSIGNALED false in the caller.
        if (!folder.empty() && !dumper.SetDumpFolder(folder)) _exit(3);
        crash();
        _exit(0);
    }
    // Waits up to 1000 times 10 ms, about ten seconds, so a hanging handler cannot block the
    // tests. If the child has not ended by then, status is still 0 and reads as a normal exit,
    // which fails the caller's check.
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &result.status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.after = testsupport::SecondAfter();
    result.stderrText = testsupport::ReadFile(errFile);
    return result;
}

std::vector<std::string> Reports(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The report name expected for one second of local time. Its prefix is the last part of the
// program path given in CrashChild; the two must change together.
std::string NameAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "corvexa-test-%Y%m%d-%H%M%S.dmp", &local);
    return name;
}

// A real fault at address 0; the undefined-behaviour checker must not stop it first.
__attribute__((no_sanitize("undefined"))) void Fault() {
    // volatile keeps the compiler from seeing a constant null address and dropping or replacing
    // the write.
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

TEST(CrashReport, FatalSignalWritesAReportAndTheProcessStillDiesByIt) {
    const struct {
        const char* name;
        int sig;
        std::function<void()> crash;
    } cases[] = {
        {"SIGSEGV", SIGSEGV, Fault},
        {"SIGABRT", SIGABRT, [] { std::abort(); }},
        {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        const std::string folder = dir.File("dump");
        ASSERT_NE(corvexa::CreateFolderPath(folder), 0);
        const Crash crash = CrashChild(folder, dir.File("stderr"), c.crash);
        ASSERT_TRUE(WIFSIGNALED(crash.status))
            << c.name << " ended with status " << crash.status << ": " << crash.stderrText;
        // The writer must pass the signal on after its report, so that the parent sees the real
        // cause of death.
        EXPECT_EQ(WTERMSIG(crash.status), c.sig) << c.name;

        const std::vector<std::string> reports = Reports(folder);
        ASSERT_EQ(reports.size(), 1u) << c.name;
        const std::string& name = reports[0];
        std::set<std::string> allowed;
        // Every second between before and after is a valid name, as the clock may tick while the
        // child runs.
        for (std::time_t t = crash.before; t <= crash.after; ++t)
            allowed.insert(NameAt(t));
        EXPECT_TRUE(allowed.count(name)) << name;
        EXPECT_EQ(Mode(folder + "/" + name), 0600u);

        const std::string text = testsupport::ReadFile(folder + "/" + name);
        EXPECT_NE(text.find("Corvexa crash report\nprogram: corvexa-test\n"), std::string::npos) << text;
        EXPECT_NE(text.find("signal: " + std::to_string(c.sig) + " (" + c.name + ")"), std::string::npos)
            << text;
        EXPECT_NE(text.find("fault address: 0x"), std::string::npos);
        EXPECT_NE(text.find("registers:\n"), std::string::npos);
        EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        // The address is known just for the write to 0; for the other signals the presence of the
        // line is enough.
        if (c.sig == SIGSEGV) {
            EXPECT_NE(text.find("fault address: 0x0000000000000000"), std::string::npos);
        }
        EXPECT_NE(crash.stderrText.find("report written to " + folder + "/" + name), std::string::npos)
            << crash.stderrText;
    }
}

TEST(CrashReport, ReportOfTheSameSecondReplacesTheEarlierOne) {
    testsupport::TempDir dir;
    const std::string folder = dir.File("dump");
    ASSERT_NE(corvexa::CreateFolderPath(folder), 0);
    const std::time_t now = std::time(nullptr);
    // Prepares reports for five seconds, now to now + 4, so that the crash meets an existing name
    // even if the clock ticks on.
    for (std::time_t t = now; t < now + 5; ++t)
        testsupport::WriteFile(folder + "/" + NameAt(t), "earlier report");
    const Crash crash = CrashChild(folder, dir.File("stderr"), Fault);
    ASSERT_TRUE(WIFSIGNALED(crash.status));
    // A later end could put the crash outside the prepared seconds, and the counts below would
    // mean nothing.
    ASSERT_LT(crash.after, now + 5);
    // Still five files: the report took over an existing name and added none.
    EXPECT_EQ(Reports(folder).size(), 5u);
    int replaced = 0;
    // rfind from position 0 matches at the start only, so it tests for the heading as a prefix.
    for (const std::string& name : Reports(folder))
        if (testsupport::ReadFile(folder + "/" + name).rfind("Corvexa crash report", 0) == 0) ++replaced;
    EXPECT_EQ(replaced, 1);
}

TEST(CrashReport, WithoutAFolderTheReportGoesToStandardError) {
    testsupport::TempDir dir;
    // The empty name makes CrashChild skip SetDumpFolder, so the writer has no folder when the
    // fault comes.
    const Crash crash = CrashChild("", dir.File("stderr"), Fault);
    ASSERT_TRUE(WIFSIGNALED(crash.status));
    EXPECT_EQ(WTERMSIG(crash.status), SIGSEGV);
    EXPECT_NE(crash.stderrText.find("Corvexa crash report"), std::string::npos) << crash.stderrText;
    EXPECT_NE(crash.stderrText.find("signal: 11 (SIGSEGV)"), std::string::npos);
    EXPECT_EQ(crash.stderrText.find("report written"), std::string::npos);
}

}  // namespace mini_dumper_test
