// One 64 MB file sent three ways in the same run to an in-process sink that
// reads the bytes (a slower sink, such as the simulated device in Python,
// would hide the window's own cost): through the upload window (offscreen,
// modal, the progress posted to the window), with
// libcurl's multipart API in this process, and with the bare PostMultipart
// without a window. The order turns round by round.
//   upload_dialog_bench [megabytes] [rounds]
// Prints the best time of each and the ratios; goals: the window at most 1.2x
// libcurl and at most 5 % over the bare client.

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "bench/curl_peer.h"
#include "bench/http_sink.h"
#include "plugin/framework/upload_dialog.h"
#include "plugin/protocol/http_request.h"

namespace {

const char* kTarget = "/system/update.php?app=set";

// The GUI thread's CPU time: what the window costs the transfer beside it.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double fewestGuiCpuMs = 1e9;

bool PostWithDialog(const std::string& file, uint16_t port) {
    const double cpuBefore = ThreadCpuMs();
    setup::CUploadDialog dialog;
    dialog.host = QStringLiteral("127.0.0.1");
    dialog.port = port;
    dialog.cgiPath = QString::fromLatin1(kTarget);
    dialog.AddFile(QStringLiteral("fimage"), QString::fromStdString(file));
    const bool ok = dialog.DoModal() == ui::kIdOk && dialog.status == 200 && dialog.replyText == "res=200";
    fewestGuiCpuMs = std::min(fewestGuiCpuMs, ThreadCpuMs() - cpuBefore);
    return ok;
}

bool PostBare(const std::string& file, uint16_t port) {
    protocol::CHTTPRequest request;
    request.ClearFormParts();
    const std::wstring path(file.begin(), file.end());
    if (request.AddFormPart(L"fimage", path.c_str(), 0) != 1) return false;
    const std::string target(kTarget);
    const std::wstring wideTarget(target.begin(), target.end());
    return request.PostMultipart(nullptr, L"127.0.0.1", wideTarget.c_str(), port, L"", L"", 0) == 1 &&
           request.GetStatusCode() == 200 && std::wstring(request.GetReplyText()) == L"res=200";
}

bool PostWithCurl(const std::string& file, uint16_t port) {
    std::string reply;
    return bench::CurlPostFile("http://127.0.0.1:" + std::to_string(port) + kTarget, "fimage", file, "",
                               &reply) &&
           reply == "res=200";
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    // An upload takes some 30 ms on loopback: best of few rounds on a busy machine is mostly noise.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const auto dir =
        std::filesystem::temp_directory_path() / ("upload_dialog_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "firmware.img").string();
    bench::WritePatternFile(file, megabytes);
    const uint64_t bytes = static_cast<uint64_t>(megabytes) << 20;

    double dialog = 1e9, curl = 1e9, bare = 1e9;
    {
        bench::HttpSink sink;
        const uint16_t port = sink.Port();
        // The sink took the whole file (and the multipart framing around it) in this run.
        auto whole = [&] {
            const bool took = sink.LastBody() > bytes;
            sink.Forget();
            return took;
        };
        struct Way {
            double* best;
            std::function<bool()> run;
        };
        const Way ways[] = {
            {&dialog, [&] { return PostWithDialog(file, port) && whole(); }},
            {&curl, [&] { return PostWithCurl(file, port) && whole(); }},
            {&bare, [&] { return PostBare(file, port) && whole(); }},
        };
        for (int i = 0; i < rounds; ++i) {
            for (int k = 0; k < 3; ++k) {
                const Way& way = ways[(i + k) % 3];
                *way.best = std::min(*way.best, bench::TimedRun(way.run, "an upload"));
            }
        }
    }
    std::filesystem::remove_all(dir);

    std::printf("upload of %zu MB to an in-process sink, best of %d rounds\n", megabytes, rounds);
    std::printf("%-34s %10.3f s\n", "upload window (CUploadDialog)", dialog);
    std::printf("%-34s %10.3f s\n", "libcurl (curl_mime) in-process", curl);
    std::printf("%-34s %10.3f s\n", "PostMultipart without a window", bare);
    std::printf("the window's own thread: %.2f ms of CPU per upload at least\n", fewestGuiCpuMs);
    const double toCurl = dialog / curl, toBare = dialog / bare;
    std::printf("window / libcurl %.2f (goal <= 1.2), window / bare client %.3f (goal <= 1.05)\n", toCurl,
                toBare);
    char figures[128];
    std::snprintf(figures, sizeof figures, "window / libcurl %.2f, window / bare %.3f", toCurl, toBare);
    return bench::Verdict("upload_dialog_bench", figures, toCurl <= 1.2 && toBare <= 1.05);
}
