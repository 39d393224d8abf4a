// Uploads one 64 MB file as multipart/form-data with the plug-ins' request
// client (PostMultipart) and with libcurl's multipart API (curl_mime), both in
// this process, side by side against the same sinks in the same run: the
// simulated CGI device (Python, parses and checks the multipart body) and a
// plain C++ sink that only reads the bytes. Then downloads the same number of
// bytes from the C++ sink with both (the client's Download, libcurl's GET).
//   upload_bench [megabytes] [rounds]
// Prints the best time of each client per row and the ratio client / libcurl;
// goals: the upload at most 1.1x and the download at most 1.2x libcurl against the C++ sink.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
#include "bench/curl_peer.h"
#include "bench/http_sink.h"
#include "plugin/protocol/http_request.h"

namespace {

class CountingWindow : public protocol::IMessageTarget {
public:
    intptr_t SendMessage(unsigned message, uintptr_t, intptr_t) override {
        messages += message == protocol::CHTTPRequest::kUploadProgressMessage;
        return 0;
    }
    int messages = 0;
};

bool PostWithClient(const std::string& file, uint16_t port) {
    protocol::CHTTPRequest request;
    request.ClearFormParts();
    const std::wstring path(file.begin(), file.end());
    if (request.AddFormPart(L"upfile", path.c_str(), 0) != 1) return false;
    CountingWindow window;
    const int sent =
        request.PostMultipart(&window, L"127.0.0.1", L"/system/upgrade.php", port, L"admin", L"1234", 0);
    return sent == 1 && request.GetStatusCode() == 200 && std::wstring(request.GetReplyText()) == L"res=200";
}

bool PostWithCurl(const std::string& file, uint16_t port) {
    std::string reply;
    return bench::CurlPostFile("http://127.0.0.1:" + std::to_string(port) + "/system/upgrade.php", "upfile",
                               file, "admin:1234", &reply) &&
           reply == "res=200";
}

int CountDownloadPiece(protocol::DownloadChunk* chunk) {
    *static_cast<uint64_t*>(chunk->user) += chunk->length;
    return 0;
}

// The plug-ins' client hands each piece of the body to a callback that counts it, as libcurl's write function
// does.
bool GetWithClient(uint16_t port, uint64_t size) {
    protocol::CHTTPRequest request;
    uint64_t bytes = 0;
    const int done = request.Download(nullptr, "127.0.0.1", "/firmware.bin", CountDownloadPiece, port, 0,
                                      &bytes, "admin", "1234", 0, 30000);
    return done == 1 && request.GetStatusCode() == 200 && bytes == size;
}

bool GetWithCurl(uint16_t port, uint64_t size) {
    uint64_t bytes = 0;
    return bench::CurlGet("http://127.0.0.1:" + std::to_string(port) + "/firmware.bin", "admin:1234",
                          &bytes) &&
           bytes == size;
}

struct Result {
    double client;
    double curl;
};

// The best of the rounds for each; the order alternates from round to round,
// so neither side profits from a warmer page cache or sink.
Result Measure(int rounds, const std::function<bool()>& client, const std::function<bool()>& curl) {
    Result best{1e9, 1e9};
    for (int i = 0; i < rounds; ++i) {
        const double first = bench::TimedRun(i % 2 ? curl : client, "a transfer");
        const double second = bench::TimedRun(i % 2 ? client : curl, "a transfer");
        best.client = std::min(best.client, i % 2 ? second : first);
        best.curl = std::min(best.curl, i % 2 ? first : second);
    }
    return best;
}

// delivered() tells whether the sink took the whole file (the device checks that itself).
Result MeasureUpload(const std::string& file, uint16_t port, int rounds,
                     const std::function<bool()>& delivered) {
    return Measure(
        rounds, [&] { return PostWithClient(file, port) && delivered(); },
        [&] { return PostWithCurl(file, port) && delivered(); });
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    signal(SIGPIPE, SIG_IGN);

    const auto dir = std::filesystem::temp_directory_path() / ("upload_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "firmware.bin").string();
    bench::WritePatternFile(file, megabytes);

    std::printf("upload of %zu MB, best of %d rounds\n", megabytes, rounds);
    std::printf("%-28s %12s %12s %8s\n", "sink", "client [s]", "libcurl [s]", "ratio");
    double ratio = 0;
    {
        bench::HttpSink sink;
        const uint64_t bytes = megabytes << 20;
        const Result r = MeasureUpload(file, sink.Port(), rounds, [&] {
            const bool whole = sink.LastBody() > bytes;
            sink.Forget();
            return whole;
        });
        ratio = r.client / r.curl;
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "C++ sink (reads the bytes)", r.client, r.curl,
                    r.client / r.curl);
    }
    {
        const bench::ListeningPeer device({bench::Python(), bench::Fixture("tests/fakes/cgi_device.py"),
                                           "--record", (dir / "record").string(), "--no-digest"},
                                          (dir / "device.log").string());
        if (device.Port() == 0) return 1;
        const Result r =
            MeasureUpload(file, static_cast<uint16_t>(device.Port()), rounds, [] { return true; });
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "simulated device (Python)", r.client, r.curl,
                    r.client / r.curl);
    }
    double downloadRatio = 0;
    {
        const uint64_t bytes = megabytes << 20;
        bench::HttpSink sink(std::string(bytes, 'd'));
        const Result r = Measure(
            rounds, [&] { return GetWithClient(sink.Port(), bytes); },
            [&] { return GetWithCurl(sink.Port(), bytes); });
        downloadRatio = r.client / r.curl;
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "download from the C++ sink", r.client, r.curl,
                    downloadRatio);
    }
    std::filesystem::remove_all(dir);
    char figures[160];
    std::snprintf(
        figures, sizeof figures,
        "ratio to libcurl against the C++ sink: upload %.2f (goal <= 1.1), download %.2f (goal <= 1.2)",
        ratio, downloadRatio);
    return bench::Verdict("upload_bench", figures, ratio <= 1.1 && downloadRatio <= 1.2);
}
