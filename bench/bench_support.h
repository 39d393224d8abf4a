#pragma once
// What every benchmark shares: where its fixtures are, CPU and memory of a
// process, and the closing verdict line.

#include <sys/resource.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A file of tests/fakes or resources, copied beside the benchmarks at build
// time ("<folder of the executable>/bench-fixtures/<relative>"), so a bench
// runs from any working folder. Ends the program when the file is missing.
std::string Fixture(const std::string& relative);

// The Python 3 interpreter the simulated devices run under.
std::string Python();

double CpuSeconds(const rusage& usage);
double SelfCpuSeconds();
// Peak resident memory in MiB.
double PeakMiB(const rusage& usage);

// Wall-clock seconds of run; ends the program when run fails (what names it).
double TimedRun(const std::function<bool()>& run, const char* what);

// Runs first then second in even rounds and the other way round in odd ones,
// so neither side always meets the warmer cache or the quieter machine.
void InTurn(int round, const std::function<void()>& first, const std::function<void()>& second);

// Runs work in a forked process of its own (so that its peak resident size
// is its own) and copies the size bytes it leaves at out back: false when
// that process failed. For plain figures only (no pointers).
bool InOwnProcess(const std::function<void(void* out)>& work, void* out, size_t size);
template <class Figures>
bool InOwnProcess(const std::function<void(Figures&)>& work, Figures& out) {
    return InOwnProcess([&work](void* figures) { work(*static_cast<Figures*>(figures)); }, &out, sizeof out);
}

// Writes a file of megabytes MiB of a byte pattern (the upload benchmarks' file).
void WritePatternFile(const std::string& path, size_t megabytes);

// A folder of this run's own under the system's temporary folder
// ("<name>.XXXXXX"), for its logs and files, so runs at the same time never
// share a name; removed with everything in it when the run ends.
class RunFolder {
public:
    explicit RunFolder(const std::string& name);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Prints "<name>: <figures>: met|MISSED" as the last line and gives the exit
// code: 0 met, 1 missed (unequal work counts as missed).
int Verdict(const char* name, const std::string& figures, bool met);

}  // namespace bench
