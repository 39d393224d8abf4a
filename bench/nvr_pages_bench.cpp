// Every NVR page fed the longest values the recorder's replies may carry
// (16 MiB and 16,384 pieces): each page first loads against a recorder that
// answers every read with "res=200" alone, which tells the keys it looks up;
// then against one that answers them with the limit's reply shared among
// them, every value "1|1|1|..." (a list of ever the same code and channel,
// and a long plain text at once). The peer is the same page loaded and painted
// with those keys set to "1", in the same process: what a recorder sends.
// Each page runs in a process of its own, so that its peak resident size
// above what the peer's run left is the long values' own.
//   nvr_pages_bench [rounds=2] [page kind: that page only]
// Goals, per page: the first paint and every later one at most kMostPaintMs,
// and at most kMostGrowthMiB of peak resident memory above the peer's.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/files.h"
#include "nvr/core/http.h"
#include "nvr/core/recorder_facts.h"
#include "nvr/core/tokens.h"
#include "nvr/dialog/dialog_frame.h"
#include "nvr/dialog/setup_pages.h"
#include "platform/ui/prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMostPaintMs = 250;
constexpr double kMostGrowthMiB = 128;  // 8 x the reply's 16 MiB
constexpr int kLaterPaints = 3;

// Every prompt answered at once: a page that tells something must not wait.
class AnsweringPrompts : public ui::PromptHook {
public:
    int MessageBox(const ui::MessageBoxRequest&) override { return ui::kIdOk; }
    int TaskDialog(const ui::TaskDialogRequest&) override { return ui::kIdOk; }
    int FileDialog(const ui::FileDialogRequest&, QString*) override { return ui::kIdCancel; }
};

std::set<std::string>* g_keys = nullptr;

void NoteKey(const char* key) {
    if (g_keys != nullptr) g_keys->insert(key);
}

// The recorder in this process: every read is answered with reply.
class FedRecorder : public nvr::CBaseMainDlg {
public:
    FedRecorder() : CBaseMainDlg(ui::DialogTemplate{1000, "NVR", 1000, 640, {}, 0}) {}
    std::string reply = "res=200";
    int HttpRequest(const char* path, const char*, std::string* rawHeaders, std::string* out, int,
                    int) override {
        if (rawHeaders != nullptr) *rawHeaders = "HTTP/1.0 200 OK\r\n\r\n";
        if (out != nullptr) *out = std::string(path).rfind("/setup.php?", 0) == 0 ? reply : "res=200";
        return 1;
    }
};

// "res=200" and each key with value, or with "1|1|..." filling the reply's limit among them.
std::string ReplyOf(const std::set<std::string>& keys, bool longest) {
    std::string reply = "res=200";
    size_t overhead = reply.size();
    for (const std::string& key : keys)
        overhead += key.size() + 2;
    const size_t room = nvr::kMaxReplyBody > overhead ? nvr::kMaxReplyBody - overhead : 0;
    const size_t each = keys.empty() ? 0 : (room / keys.size()) & ~size_t{1};
    std::string value = longest ? std::string() : "1";
    for (size_t i = 0; longest && i < each; i += 2)
        value += "1|";
    size_t count = 0;
    for (const std::string& key : keys) {
        if (++count >= nvr::kMaxReplyPieces) break;
        reply += "&" + key + "=" + value;
    }
    return reply;
}

struct Figures {
    double peerFirstMs = 0, peerLaterMs = 0;
    double firstMs = 0, laterMs = 0;  // the worst later paint
    double growthMiB = 0;
    double replyMiB = 0;
    int keys = 0;
};

double PaintMs(QWidget& page) {
    const auto start = Clock::now();
    const QImage picture = page.grab().toImage();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (picture.isNull()) std::exit(1);
    return ms;
}

// Loads the page of kind from recorder and paints it: the first paint and the worst later one.
void LoadAndPaint(FedRecorder& recorder, int kind, const nvr::RecorderFacts& facts, double& first,
                  double& later) {
    std::unique_ptr<nvr::CSubSetup> page = nvr::MakeSetupPage(kind, facts);
    page->Create(&recorder);
    page->setGeometry(nvr::kFramePageArea);
    page->Load();
    page->show();
    first = PaintMs(*page);
    later = 0;
    for (int i = 0; i < kLaterPaints; ++i)
        later = std::max(later, PaintMs(*page));
    page->hide();
}

Figures MeasurePage(int kind) {
    Figures figures;
    const bool measured = bench::InOwnProcess<Figures>(
        [kind](Figures& f) {
            int argc = 1;
            char name[] = "nvr_pages_bench";
            char* argv[] = {name, nullptr};
            QApplication app(argc, argv);
            AnsweringPrompts prompts;
            ui::SetPromptHook(&prompts);
            FedRecorder recorder;
            std::wstring folder;
            nvr::GetExeFolder(folder);
            recorder.Lang().LoadLanguage(folder, nvr::kEnglish);
            // A closed port: what a page asks of its cameras directly fails at once.
            recorder.SetRecorder("127.0.0.1", 1, "admin", "1234");
            recorder.channelCount = nvr::kMostRecorderChannels;
            nvr::RecorderFacts facts;
            facts.channelCount = nvr::kMostRecorderChannels;
            facts.alarmInCount = facts.alarmOutCount = 16;
            std::set<std::string> keys;
            g_keys = &keys;
            nvr::SetTokenKeyWatch(&NoteKey);
            double ignored = 0;
            LoadAndPaint(recorder, kind, facts, ignored, ignored);
            nvr::SetTokenKeyWatch(nullptr);
            f.keys = static_cast<int>(keys.size());
            recorder.reply = ReplyOf(keys, false);
            LoadAndPaint(recorder, kind, facts, f.peerFirstMs, f.peerLaterMs);
            recorder.reply = ReplyOf(keys, true);
            f.replyMiB = static_cast<double>(recorder.reply.size()) / (1 << 20);
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            LoadAndPaint(recorder, kind, facts, f.firstMs, f.laterMs);
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            f.growthMiB = bench::PeakMiB(after) - bench::PeakMiB(before);
        },
        figures);
    if (!measured) {
        std::fprintf(stderr, "page kind %d: its process failed\n", kind);
        std::exit(1);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int only = argc > 2 ? std::atoi(argv[2]) : 0;
    double worstPaint = 0, worstGrowth = 0, worstRatio = 0;
    for (int kind : nvr::kPageCreationOrder) {
        if (only != 0 && kind != only) continue;
        Figures best{1e9, 1e9, 1e9, 1e9, 1e9, 0, 0};
        for (int round = 0; round < rounds; ++round) {
            const Figures f = MeasurePage(kind);
            best = {std::min(best.peerFirstMs, f.peerFirstMs),
                    std::min(best.peerLaterMs, f.peerLaterMs),
                    std::min(best.firstMs, f.firstMs),
                    std::min(best.laterMs, f.laterMs),
                    std::min(best.growthMiB, f.growthMiB),
                    f.replyMiB,
                    f.keys};
        }
        const double paint = std::max(best.firstMs, best.laterMs);
        const double ratio = paint / std::max({best.peerFirstMs, best.peerLaterMs, 1.0});
        std::printf(
            "page kind %2d  %4d keys  reply %5.1f MiB  long values: first paint %7.1f ms, later %7.1f ms, "
            "peak +%6.1f MiB  peer (values \"1\"): %6.1f ms, %6.1f ms  ratio %5.2f\n",
            kind, best.keys, best.replyMiB, best.firstMs, best.laterMs, best.growthMiB, best.peerFirstMs,
            best.peerLaterMs, ratio);
        worstPaint = std::max(worstPaint, paint);
        worstGrowth = std::max(worstGrowth, best.growthMiB);
        worstRatio = std::max(worstRatio, ratio);
    }
    const bool met = worstPaint <= kMostPaintMs && worstGrowth <= kMostGrowthMiB;
    char figures[200];
    std::snprintf(figures, sizeof figures,
                  "worst paint %.1f ms (goal %.0f, %.2f x the peer's), worst peak +%.1f MiB (goal %.0f)",
                  worstPaint, kMostPaintMs, worstRatio, worstGrowth, kMostGrowthMiB);
    return bench::Verdict("nvr_pages_bench", figures, met);
}
