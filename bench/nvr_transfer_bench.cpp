// The NVR transport moving a 64 MB file each way against one C++ sink on
// loopback, beside the curl program doing the same transfer with the same
// headers in the same run: a download through CHttp::RequestToBuffer against
// "curl -o", and an upload through CHttp::Upload against "curl --data-binary"
// of the same multipart body.
//   nvr_transfer_bench [megabytes] [rounds]
// Prints the best time of each per direction and the ratio ours / curl; the
// goal is at most 1.2x curl in both directions.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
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

// The block's lines as curl -H arguments.
std::vector<std::string> CurlHeaderArguments(bool multipart) {
    std::vector<std::string> args;
    const std::string block = Headers();
    size_t start = 0;
    for (size_t end; (end = block.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = block.substr(start, end - start);
        if (multipart && line.rfind("Content-Type:", 0) == 0) continue;
        args.push_back("-H");
        args.push_back(line);
    }
    if (multipart) {
        for (const char* line :
             {"Content-Transfer-Encoding: binary",
              "Content-Type: multipart/form-data; boundary=MULTI-PARTS-FORM-DATA-BOUNDARY"}) {
            args.push_back("-H");
            args.push_back(line);
        }
    }
    return args;
}

bool RunCurl(std::vector<std::string> args) {
    std::vector<std::string> argv = {"curl", "-s", "-0", "-A", "NVR-Client"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp("curl", raw.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Best {
    double ours = 1e9;
    double curl = 1e9;
    double Ratio() const { return ours / curl; }
};

// Alternating, so neither profits from a warmer cache.
Best Measure(int rounds, const std::function<bool()>& ours, const std::function<bool()>& curl) {
    Best best;
    for (int i = 0; i < rounds; ++i) {
        best.ours = std::min(best.ours, bench::TimedRun(ours, "a transfer"));
        best.curl = std::min(best.curl, bench::TimedRun(curl, "a transfer"));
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

    const auto dir =
        std::filesystem::temp_directory_path() / ("nvr_transfer_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string prefix = std::string("--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n") +
                               "Content-Disposition: form-data; name=\"" + kField + "\"; filename=\"" +
                               kField + "\"\r\nContent-Type: text/plain\r\n\r\n";
    const std::string suffix = "\r\n--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n";
    const std::string bodyFile = (dir / "body.bin").string();
    const std::string downloadFile = (dir / "download.bin").string();
    {
        std::ofstream out(bodyFile, std::ios::binary);
        out << prefix << payload << suffix;
    }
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
            // Kept whole, as ours keeps it.
            std::vector<std::string> args = CurlHeaderArguments(false);
            args.insert(args.end(), {"-o", downloadFile, base + "/backup.php"});
            const bool ok = RunCurl(args);
            equal =
                equal && sink.LastDownload() == bytes && std::filesystem::file_size(downloadFile) == bytes;
            return ok;
        });
    const Best upload = Measure(
        rounds,
        [&] {
            nvr::CHttp http;
            std::string raw, reply;
            const bool ok =
                http.Connect("127.0.0.1", sink.Port()) &&
                http.Upload("/update.php", headers.c_str(), kField, file, &raw, &reply, 1, 0) == 1;
            equal = equal && ok && reply == "res=200" && sink.LastBody() == uploadBytes;
            return ok;
        },
        [&] {
            std::vector<std::string> args = CurlHeaderArguments(true);
            args.insert(args.end(),
                        {"-o", "/dev/null", "--data-binary", "@" + bodyFile, base + "/update.php"});
            const bool ok = RunCurl(args);
            equal = equal && sink.LastBody() == uploadBytes;
            return ok;
        });
    std::filesystem::remove_all(dir);

    std::printf("NVR transfers of %zu MB against a C++ sink on loopback, best of %d rounds\n", megabytes,
                rounds);
    std::printf("%-10s %12s %12s %8s\n", "direction", "ours [s]", "curl [s]", "ratio");
    std::printf("%-10s %12.3f %12.3f %8.2f\n", "download", download.ours, download.curl, download.Ratio());
    std::printf("%-10s %12.3f %12.3f %8.2f\n", "upload", upload.ours, upload.curl, upload.Ratio());
    if (!equal) std::printf("the transfers did not move the same bytes\n");
    char figures[128];
    std::snprintf(figures, sizeof figures, "ratio to curl: download %.2f, upload %.2f (goal <= 1.2)",
                  download.Ratio(), upload.Ratio());
    return bench::Verdict("nvr_transfer_bench", figures,
                          equal && download.Ratio() <= 1.2 && upload.Ratio() <= 1.2);
}
