// The largest model lists the two readers take (kMaxModelListBytes) in the
// shapes that cost the most per byte: one model type whose Name fills the file,
// named by every camera (once a copy per camera); as many small cameras as fit;
// as many small streams under one type as fit. Each list is read in a process
// of its own (this program again: "--read WHO FILE") by the program's reader
// (ModelListDB), the discovery library's (DiscoveryModelList) and, as the peer,
// pugixml's plain parse of the same file; each process reports the growth of
// its own peak resident size and the CPU time of the reading. Prints them, with
// each reader's ratio to the file's size and to pugixml's growth.
// Goals: at most kMostTimesPeer times pugixml's growth (the document both
// readers walk costs that much already) and kMostCpuSeconds of CPU, for every
// reader and shape.

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/devices/model_list_db.h"
#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "discovery/model_list.h"
#include "tests/support/model_list_shape.h"

namespace {

constexpr double kMostTimesPeer = 4.0;
constexpr double kMostCpuSeconds = 2.0;
constexpr int kChildSeconds = 120;

static_assert(devices::kMaxModelListBytes == scoutline::kMaxModelListBytes,
              "the readers take the same lists");
constexpr size_t kBytes = devices::kMaxModelListBytes;

// Cameras of one-character-wider names until the file is full.
std::string SmallCameras() {
    std::string text = "<VardexModel><Cameras>";
    const std::string tail = "</Cameras></VardexModel>\n";
    for (int i = 0;; ++i) {
        const std::string camera = "<Camera><Model name=\"" + std::to_string(i) + "\"/></Camera>";
        if (text.size() + camera.size() + tail.size() > kBytes) break;
        text += camera;
    }
    return text + tail;
}

// One model type whose stream table is as many empty streams as fit, named by one camera.
std::string SmallStreams() {
    std::string text =
        "<VardexModel><Class><ModelTypeList><T id=\"T\"><Name>Pardeen</Name><Stream><C ch=\"1\">";
    const std::string tail =
        "</C></Stream></T></ModelTypeList></Class><Cameras><Camera><ModelType>T</ModelType>"
        "<Model name=\"M\"/></Camera></Cameras></VardexModel>\n";
    while (text.size() + 4 + tail.size() <= kBytes)
        text += "<S/>";
    return text + tail;
}

// The process's own peak resident size in KiB since its start (VmHWM: unlike ru_maxrss, not the size of
// the parent it was forked from).
long HighWaterKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

bool ReadAs(const char* who, const char* file) {
    const std::wstring path(file, file + std::strlen(file));
    if (std::strcmp(who, "pugixml") == 0) {
        pugi::xml_document document;
        return static_cast<bool>(document.load_file(file));
    }
    if (std::strcmp(who, "ModelListDB") == 0) {
        devices::ModelListDB db;
        db.SetPath(path);
        return db.Load() == 1 && db.CameraCount() > 0;
    }
    if (std::strcmp(who, "DiscoveryModelList") == 0) {
        scoutline::DiscoveryModelList list;
        return list.Load(path);
    }
    return false;
}

// The child's side: reads the file as told and prints the growth of its peak resident size (KiB) and
// the CPU seconds the reading took.
int Read(const char* who, const char* file) {
    const long before = HighWaterKiB();
    const double cpu = bench::SelfCpuSeconds();
    if (!ReadAs(who, file)) return 1;
    std::printf("%ld %.6f\n", HighWaterKiB() - before, bench::SelfCpuSeconds() - cpu);
    return 0;
}

struct Measured {
    double growthMiB = 0;
    double cpuSeconds = 0;
};

Measured Measure(const std::string& self, const char* who, const std::string& file, const std::string& log) {
    const bench::Run run = bench::RunChild({self, "--read", who, file}, log, kChildSeconds);
    long kib = 0;
    double cpu = 0;
    if (!run.finished || std::sscanf(run.output.c_str(), "%ld %lf", &kib, &cpu) != 2) {
        std::fprintf(stderr, "%s did not read %s: %s\n", who, file.c_str(), bench::ReadText(log).c_str());
        std::exit(1);
    }
    return {static_cast<double>(kib) / 1024.0, cpu};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0) return Read(argv[2], argv[3]);
    const std::string self = "/proc/self/exe";
    bench::RunFolder folder("model_list_bench");
    const struct {
        const char* name;
        std::string text;
    } shapes[] = {
        {"one type named by 20,000 cameras", testsupport::OneTypeManyCameras(20000, kBytes)},
        {"small cameras", SmallCameras()},
        {"small streams", SmallStreams()},
    };
    bool met = true;
    std::string figures;
    for (const auto& shape : shapes) {
        const std::string file = folder.Path() + "/ModelList.xml";
        std::ofstream(file, std::ios::binary) << shape.text;
        const double mib = static_cast<double>(shape.text.size()) / (1 << 20);
        const std::string log = folder.Path() + "/child.log";
        const Measured peer = Measure(self, "pugixml", file, log);
        std::printf("%s, %.2f MiB: pugixml %.1f MiB (%.1f x size), %.3f s CPU\n", shape.name, mib,
                    peer.growthMiB, peer.growthMiB / mib, peer.cpuSeconds);
        for (const char* who : {"ModelListDB", "DiscoveryModelList"}) {
            const Measured reader = Measure(self, who, file, log);
            const double times = reader.growthMiB / peer.growthMiB;
            const bool ok = times <= kMostTimesPeer && reader.cpuSeconds <= kMostCpuSeconds;
            std::printf("  %-18s %7.1f MiB (%5.1f x size, %4.2f x pugixml), %.3f s CPU%s\n", who,
                        reader.growthMiB, reader.growthMiB / mib, times, reader.cpuSeconds,
                        ok ? "" : "  MISSED");
            char line[200];
            std::snprintf(line, sizeof line, "%s%s/%s %.1f x size %.2f x pugixml %.2f s",
                          figures.empty() ? "" : "; ", shape.name, who, reader.growthMiB / mib, times,
                          reader.cpuSeconds);
            figures += line;
            met = met && ok;
        }
    }
    return bench::Verdict("model_list_bench", figures, met);
}
