// One 64 MB file sent to the simulated device's multipart sink three ways in
// the same run: through the upload window (offscreen, modal, the progress
// reaching the window by synchronous sends), with the curl program
// ("curl -F fimage=@file"), and with the bare PostMultipart without a window.
//   upload_dialog_bench [megabytes] [rounds]
// Prints the best time of each and the ratios; goals: the window at most 1.2x
// curl and at most 5 % over the bare client.

#include <signal.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "plugin/framework/upload_dialog.h"
#include "plugin/protocol/http_request.h"

namespace {

const char* kTarget = "/system/update.php?app=set";

bool PostWithDialog(const std::string& file, uint16_t port) {
    setup::CUploadDialog dialog;
    dialog.host = QStringLiteral("127.0.0.1");
    dialog.port = port;
    dialog.cgiPath = QString::fromLatin1(kTarget);
    dialog.AddFile(QStringLiteral("fimage"), QString::fromStdString(file));
    return dialog.DoModal() == ui::kIdOk && dialog.status == 200 && dialog.replyText == "res=200";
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

bool PostWithCurl(const std::string& file, uint16_t port, const std::string& log) {
    // "Expect:" off: the device does not answer 100-continue, and curl would wait a second for it.
    const bench::Run run = bench::RunChild({"curl", "-s", "-f", "-H", "Expect:", "-F", "fimage=@" + file,
                                            "http://127.0.0.1:" + std::to_string(port) + kTarget},
                                           log, 600);
    return run.finished && run.output == "res=200";
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const auto dir =
        std::filesystem::temp_directory_path() / ("upload_dialog_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "firmware.img").string();
    const std::string log = (dir / "curl.log").string();
    bench::WritePatternFile(file, megabytes);

    double dialog = 1e9, curl = 1e9, bare = 1e9;
    {
        const bench::ListeningPeer device({bench::Python(), bench::Fixture("tests/fakes/cgi_device.py"),
                                           "--record", (dir / "record").string(), "--no-digest"},
                                          (dir / "device.log").string());
        if (device.Port() == 0) return 1;
        const auto port = static_cast<uint16_t>(device.Port());
        // Alternating, so none profits from a warmer page cache or sink.
        for (int i = 0; i < rounds; ++i) {
            dialog = std::min(dialog,
                              bench::TimedRun([&] { return PostWithDialog(file, port); }, "a window upload"));
            curl = std::min(curl,
                            bench::TimedRun([&] { return PostWithCurl(file, port, log); }, "a curl upload"));
            bare = std::min(bare, bench::TimedRun([&] { return PostBare(file, port); }, "a bare upload"));
        }
    }
    std::filesystem::remove_all(dir);

    std::printf("upload of %zu MB to the simulated device, best of %d rounds\n", megabytes, rounds);
    std::printf("%-34s %10.3f s\n", "upload window (CUploadDialog)", dialog);
    std::printf("%-34s %10.3f s\n", "curl -F fimage=@file", curl);
    std::printf("%-34s %10.3f s\n", "PostMultipart without a window", bare);
    const double toCurl = dialog / curl, toBare = dialog / bare;
    std::printf("window / curl %.2f (goal <= 1.2), window / bare client %.3f (goal <= 1.05)\n", toCurl,
                toBare);
    char figures[128];
    std::snprintf(figures, sizeof figures, "window / curl %.2f, window / bare %.3f", toCurl, toBare);
    return bench::Verdict("upload_dialog_bench", figures, toCurl <= 1.2 && toBare <= 1.05);
}
