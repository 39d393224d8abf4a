// The NVR transport moving a 64 MB file each way against one C++ sink on
// loopback, beside libcurl in this process doing the same transfer with the
// same headers in the same run: a download through CHttp::RequestToBuffer
// against a GET kept whole in memory, and an upload through CHttp::Upload
// against a POST of the same multipart body from memory. The order turns
// round by round.
//   nvr_transfer_bench [megabytes] [rounds]
// Prints the best time of each per direction and the ratio ours / libcurl; the
// goal is at most 1.2x libcurl in both directions.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/curl_peer.h"
#include "bench/http_sink.h"
#include "nvr/core/http.h"
#include "nvr/core/url_codec.h"

namespace {

const char kField[] = "fimage";

std::string Payload(size_t bytes) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    return data;
}

std::string Headers() {
    return nvr::FormatRequestHeaders(nvr::Base64EncodeText("admin:1234"));
}

// The block's lines as libcurl header lines.
std::vector<std::string> CurlHeaderLines(bool multipart) {
    std::vector<std::string> lines;
    const std::string block = Headers();
    size_t start = 0;
    for (size_t end; (end = block.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = block.substr(start, end - start);
        if (multipart && line.rfind("Content-Type:", 0) == 0) continue;
        lines.push_back(line);
    }
    if (multipart) {
        lines.push_back("Content-Transfer-Encoding: binary");
        lines.push_back("Content-Type: multipart/form-data; boundary=MULTI-PARTS-FORM-DATA-BOUNDARY");
    }
    return lines;
}

// A request as the NVR transport makes it: its header lines, HTTP/1.0, its user agent.
bench::CurlExchange NvrExchange(const std::string& url, bool multipart) {
    bench::CurlExchange exchange;
    exchange.url = url;
    exchange.headers = CurlHeaderLines(multipart);
    exchange.http10 = true;
    exchange.userAgent = "NVR-Client";
    return exchange;
}

struct Best {
    double ours = 1e9;
    double curl = 1e9;
    double Ratio() const { return ours / curl; }
};

// The order turns round by round, so neither profits from a warmer cache.
Best Measure(int rounds, const std::function<bool()>& ours, const std::function<bool()>& curl) {
    Best best;
    for (int i = 0; i < rounds; ++i) {
        const double first = bench::TimedRun(i % 2 ? curl : ours, "a transfer");
        const double second = bench::TimedRun(i % 2 ? ours : curl, "a transfer");
        best.ours = std::min(best.ours, i % 2 ? second : first);
        best.curl = std::min(best.curl, i % 2 ? first : second);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    signal(SIGPIPE, SIG_IGN);
    const size_t bytes = megabytes << 20;
    const std::string payload = Payload(bytes);

    const std::string prefix = std::string("--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n") +
                               "Content-Disposition: form-data; name=\"" + kField + "\"; filename=\"" +
                               kField + "\"\r\nContent-Type: text/plain\r\n\r\n";
    const std::string suffix = "\r\n--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n";
    const std::string body = prefix + payload + suffix;
    nvr::CBuffer file;
    file.Append(payload.data(), static_cast<int>(payload.size()));
    const uint64_t uploadBytes = prefix.size() + bytes + suffix.size();

    bench::HttpSink sink(payload);
    const std::string base = "http://127.0.0.1:" + std::to_string(sink.Port());
    const std::string headers = Headers();
    bool equal = true;

    const Best download = Measure(
        rounds,
        [&] {
            sink.Forget();
            nvr::CHttp http;
            nvr::CBuffer buffer;
            std::string raw;
            const bool ok =
                http.Connect("127.0.0.1", sink.Port()) &&
                http.RequestToBuffer(0, "/backup.php", headers.c_str(), nullptr, &raw, &buffer, 1) == 1;
            equal = equal && ok && static_cast<size_t>(buffer.Length()) == bytes;
            return ok;
        },
        [&] {
            sink.Forget();
            // Kept whole, as ours keeps it.
            bench::CurlExchange get = NvrExchange(base + "/backup.php", false);
            std::string kept;
            kept.reserve(bytes);  // ours sizes its buffer from Content-Length
            get.reply = &kept;
            const bool ok = bench::CurlRun(get);
            equal = equal && sink.LastDownload() == bytes && kept.size() == bytes;
            return ok;
        });
    const Best upload = Measure(
        rounds,
        [&] {
            sink.Forget();
            nvr::CHttp http;
            std::string raw, reply;
            const bool ok =
                http.Connect("127.0.0.1", sink.Port()) &&
                http.Upload("/update.php", headers.c_str(), kField, file, &raw, &reply, 1, 0) == 1;
            equal = equal && ok && reply == "res=200" && sink.LastBody() == uploadBytes;
            return ok;
        },
        [&] {
            sink.Forget();
            bench::CurlExchange post = NvrExchange(base + "/update.php", true);
            post.postBody = &body;
            const bool ok = bench::CurlRun(post);
            equal = equal && sink.LastBody() == uploadBytes;
            return ok;
        });

    std::printf("NVR transfers of %zu MB against a C++ sink on loopback, best of %d rounds\n", megabytes,
                rounds);
    std::printf("%-10s %12s %12s %8s\n", "direction", "ours [s]", "libcurl [s]", "ratio");
    std::printf("%-10s %12.3f %12.3f %8.2f\n", "download", download.ours, download.curl, download.Ratio());
    std::printf("%-10s %12.3f %12.3f %8.2f\n", "upload", upload.ours, upload.curl, upload.Ratio());
    if (!equal) std::printf("the transfers did not move the same bytes\n");
    char figures[128];
    std::snprintf(figures, sizeof figures, "ratio to libcurl: download %.2f, upload %.2f (goal <= 1.2)",
                  download.Ratio(), upload.Ratio());
    return bench::Verdict("nvr_transfer_bench", figures,
                          equal && download.Ratio() <= 1.2 && upload.Ratio() <= 1.2);
}
