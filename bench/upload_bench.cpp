// Uploads one 64 MB file as multipart/form-data with the plug-ins' request
// client (PostMultipart) and with libcurl's multipart API (curl_mime), both in
// this process, side by side against the same sinks in the same run: the
// simulated CGI device (Python, parses and checks the multipart body) and a
// plain C++ sink that only reads the bytes.
//   upload_bench [megabytes] [rounds]
// Prints the best time of each client per sink and the ratio client / libcurl;
// the goal is at most 1.1x libcurl against the C++ sink.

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

#include <curl/curl.h>

#include "bench/bench_process.h"
#include "bench/bench_support.h"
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

size_t DiscardReply(char*, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(size * count, ' ');
    return size * count;
}

// libcurl's multipart API in this process, one handle per upload like the client.
bool PostWithCurl(const std::string& file, uint16_t port) {
    CURL* curl = curl_easy_init();
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "upfile");
    curl_mime_filedata(part, file.c_str());
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/system/upgrade.php";
    // "Expect:" off: neither sink answers 100-continue, and libcurl would wait a second for it.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERPWD, "admin:1234");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    long status = 0;
    const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200 &&
                    reply.size() == 7;
    curl_slist_free_all(headers);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return ok;
}

struct Result {
    double client;
    double curl;
};

// delivered() tells whether the sink took the whole file (the device checks that itself).
Result Measure(const std::string& file, uint16_t port, int rounds, const std::function<bool()>& delivered) {
    Result best{1e9, 1e9};
    for (int i = 0; i < rounds; ++i) {
        // Alternating, so neither client profits from a warmer page cache or sink.
        best.client =
            std::min(best.client,
                     bench::TimedRun([&] { return PostWithClient(file, port) && delivered(); }, "an upload"));
        best.curl = std::min(
            best.curl, bench::TimedRun([&] { return PostWithCurl(file, port) && delivered(); }, "an upload"));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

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
        const Result r = Measure(file, sink.Port(), rounds, [&] { return sink.LastBody() > bytes; });
        ratio = r.client / r.curl;
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "C++ sink (reads the bytes)", r.client, r.curl,
                    r.client / r.curl);
    }
    {
        const bench::ListeningPeer device({bench::Python(), bench::Fixture("tests/fakes/cgi_device.py"),
                                           "--record", (dir / "record").string(), "--no-digest"},
                                          (dir / "device.log").string());
        if (device.Port() == 0) return 1;
        const Result r = Measure(file, static_cast<uint16_t>(device.Port()), rounds, [] { return true; });
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "simulated device (Python)", r.client, r.curl,
                    r.client / r.curl);
    }
    std::filesystem::remove_all(dir);
    char figures[96];
    std::snprintf(figures, sizeof figures, "ratio to libcurl against the C++ sink %.2f (goal <= 1.1)", ratio);
    return bench::Verdict("upload_bench", figures, ratio <= 1.1);
}
