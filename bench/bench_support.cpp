/*
 * Helpers for setting up a benchmark, measuring it and reporting the result. Set-up or run
 * failures in Fixture, TimedRun and RunFolder end the program with code 1, the same code that
 * Verdict gives for a missed goal.
 */
#include "bench/bench_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {

std::string Fixture(const std::string& relative) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path path = self.parent_path() / "bench-fixtures" / relative;
    if (error || !std::filesystem::exists(path)) {
        std::fprintf(stderr, "fixture %s not found beside the executable (%s)\n", relative.c_str(),
                     path.c_str());
        std::exit(1);
    }
    return path.string();
}

std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

double CpuSeconds(const rusage& usage) {
    // Microseconds become a fraction: 2 s and 500000 us give 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double SelfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

double PeakMiB(const rusage& usage) {
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double TimedRun(const std::function<bool()>& run, const char* what) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WritePatternFile(const std::string& path, size_t megabytes) {
    std::vector<char> block(1 << 20);
    // The i / 4099 term shifts the pattern by one every 4099 bytes, so it does not just repeat
    // every 256. Byte 4099 is (536969 + 1) & 0xFF = 138, where the product alone would give 137.
    // The finished 1 MiB block is then written once per megabyte.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < megabytes; ++i)
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

int Verdict(const char* name, const std::string& figures, bool met) {
    std::printf("%s: %s: %s\n", name, figures.c_str(), met ? "met" : "MISSED");
    std::fflush(stdout);
    return met ? 0 : 1;
}

bool InOwnProcess(const std::function<void(void* out)>& work, void* out, size_t size) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        work(out);
        // One write and one read must each carry all size bytes; a shorter transfer counts as a
        // failure.
        const bool sent = write(pipeEnds[1], out, size) == static_cast<ssize_t>(size);
        // _exit skips exit handlers and the flushing of stdio, so output the parent had buffered
        // before the fork is not printed twice.
        _exit(sent ? 0 : 1);
    }
    // Without this close, the read below would wait forever if the child died before writing,
    // because the parent itself would still hold a write end.
    close(pipeEnds[1]);
    const bool got = child > 0 && read(pipeEnds[0], out, size) == static_cast<ssize_t>(size);
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

RunFolder::RunFolder(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + ".XXXXXX")).string();
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real folder
    // name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("a folder for the run");
        std::exit(1);
    }
    path_ = pattern;
}

RunFolder::~RunFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void InTurn(int round, const std::function<void()>& first, const std::function<void()>& second) {
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

}  // namespace bench
