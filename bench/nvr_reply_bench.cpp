// The NVR pages' reply reader (CSubSetup::ParseReply) on the largest replies
// the transport takes (16 MiB), beside Python 3's urllib.parse.parse_qsl of
// the same text: each reply is read in a process of its own, so that its peak
// resident size above the reply's own is the reader's.
//   nvr_reply_bench [rounds]
// Replies: 16 MiB of pieces at the piece limit (1 KiB each), 16 MiB of "a&"
// after "res=200" (refused at the limit), one 16 MiB piece of "=x".
// Goals: at most 4 x the reply's size in memory and 2 CPU-seconds per reply.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "nvr/core/http.h"
#include "nvr/core/sub_setup.h"
#include "nvr/core/tokens.h"

namespace {

class ReaderPage : public nvr::CSubSetup {
public:
    ReaderPage() : CSubSetup(ui::DialogTemplate{}) {}
    int LoadSetup() override { return 0; }
    int ApplyControls() override { return 1; }
};

struct Reply {
    const char* name;
    std::string text;
    bool loads;
};

std::vector<Reply> Replies() {
    const size_t size = nvr::kMaxReplyBody;
    std::vector<Reply> replies;
    // The limit's pieces, each "kNNNNN=" and a value filling its share of 16 MiB.
    std::string atLimit = "res=200";
    const size_t share = size / nvr::kMaxReplyPieces - 1;
    for (size_t i = 1; i < nvr::kMaxReplyPieces; ++i) {
        std::string piece = "&k" + std::to_string(i) + "=";
        piece.append(share - piece.size() + 1, 'v');
        atLimit += piece;
    }
    replies.push_back({"16 MiB in the limit's pieces", atLimit, true});
    std::string pieces = "res=200&";
    while (pieces.size() + 2 <= size)
        pieces += "a&";
    replies.push_back({"16 MiB of a& (refused)", pieces, false});
    std::string values = "res=200&model=QV";
    while (values.size() + 2 <= size)
        values += "=x";
    replies.push_back({"one 16 MiB piece of =x", values, true});
    return replies;
}

struct Figures {
    double cpu = 0;     // seconds
    double growth = 0;  // MiB of peak resident size above the reply's own
    bool loaded = false;
};

// Reads reply in a child process: ours (through a page) or Python's.
Figures Measure(const Reply& reply, bool ours, const std::string& folder) {
    const std::string file = folder + "/reply.txt";
    if (!ours) std::ofstream(file, std::ios::binary) << reply.text;
    Figures result;
    const bool measured = bench::InOwnProcess<Figures>(
        [&](Figures& f) {
            if (ours) {
                int argc = 1;
                char name[] = "nvr_reply_bench";
                char* argv[] = {name, nullptr};
                QApplication app(argc, argv);
                ReaderPage page;
                rusage before{};
                getrusage(RUSAGE_SELF, &before);
                f.loaded = page.ParseReply(reply.text) == 1;
                rusage after{};
                getrusage(RUSAGE_SELF, &after);
                f.cpu = bench::CpuSeconds(after) - bench::CpuSeconds(before);
                f.growth = bench::PeakMiB(after) - bench::PeakMiB(before);
            } else {
                const std::string script =
                    "import resource,sys,urllib.parse\n"
                    "text=open(sys.argv[1]).read()\n"
                    "r0=resource.getrusage(resource.RUSAGE_SELF)\n"
                    "pairs=urllib.parse.parse_qsl(text,keep_blank_values=True,max_num_fields=None)\n"
                    "r1=resource.getrusage(resource.RUSAGE_SELF)\n"
                    "print(r1.ru_utime+r1.ru_stime-r0.ru_utime-r0.ru_stime,(r1.ru_maxrss-r0.ru_maxrss)/1024,"
                    "int(bool(pairs) and pairs[0]==(\"res\",\"200\")))\n";
                const std::string command = bench::Python() + " -c '" + script + "' " + file;
                FILE* out = popen(command.c_str(), "r");
                int loaded = 0;
                if (out == nullptr || std::fscanf(out, "%lf %lf %d", &f.cpu, &f.growth, &loaded) != 3)
                    _exit(1);
                pclose(out);
                f.loaded = loaded != 0;
            }
        },
        result);
    if (!measured) {
        std::fprintf(stderr, "%s: the %s reader failed\n", reply.name, ours ? "page's" : "Python");
        std::exit(1);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench::RunFolder folder("nvr_reply_bench");
    constexpr double kMostSizes = 4.0;
    constexpr double kMostCpu = 2.0;
    bool met = true;
    double worstMemory = 0, worstCpu = 0;
    for (const Reply& reply : Replies()) {
        const double mib = static_cast<double>(reply.text.size()) / (1 << 20);
        Figures ours{1e9, 1e9, false}, python{1e9, 1e9, false};
        for (int round = 0; round < rounds; ++round)
            bench::InTurn(
                round,
                [&] {
                    const Figures f = Measure(reply, true, folder.Path());
                    ours = {std::min(ours.cpu, f.cpu), std::min(ours.growth, f.growth), f.loaded};
                },
                [&] {
                    const Figures f = Measure(reply, false, folder.Path());
                    python = {std::min(python.cpu, f.cpu), std::min(python.growth, f.growth), f.loaded};
                });
        std::printf(
            "%-30s %5.1f MiB  ours %6.3f s %7.1f MiB (%4.2f x size)  python %6.3f s %7.1f MiB  "
            "ratio cpu %4.2f memory %4.2f\n",
            reply.name, mib, ours.cpu, ours.growth, ours.growth / mib, python.cpu, python.growth,
            ours.cpu / std::max(python.cpu, 1e-3), ours.growth / std::max(python.growth, 1e-3));
        if (ours.loaded != reply.loads) {
            std::printf("%s: the page %s it\n", reply.name, ours.loaded ? "took" : "refused");
            met = false;
        }
        worstMemory = std::max(worstMemory, ours.growth / mib);
        worstCpu = std::max(worstCpu, ours.cpu);
    }
    met = met && worstMemory <= kMostSizes && worstCpu <= kMostCpu;
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "worst %.2f x the reply's size (goal %.0f), worst %.3f CPU-s (goal %.0f)", worstMemory,
                  kMostSizes, worstCpu, kMostCpu);
    return bench::Verdict("nvr_reply_bench", figures, met);
}
