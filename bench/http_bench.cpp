// Sequential small GETs, each on a new connection, with CHTTPRequest and with
// libcurl (one reused handle, so its TLS session cache works as for any
// libcurl user) side by side against the same local server, plain and HTTPS.
// Wall and CPU time of the client thread; goals on the wall time.
//   http_bench [plain-requests] [https-requests]

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_peers.h"
#include "bench/bench_support.h"
#include "common/http_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// One write: head and a 1 KB body.
std::string MakeReply() {
    std::string body(1024, 'x');
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1024\r\n\r\n" + body;
}

// Workers that each accept, read one request, answer with one write and wait
// for the client to close.
class Server {
public:
    explicit Server(SSL_CTX* tls) : tls_(tls), reply_(MakeReply()) {
        fd_ = bench::ListenOnLoopback(port_, SOCK_NONBLOCK, 128);
        for (int i = 0; i < 4; ++i)
            workers_.emplace_back([this] { Run(); });
    }
    ~Server() {
        stop_ = true;
        for (auto& w : workers_)
            w.join();
        close(fd_);
    }
    uint16_t Port() const { return port_; }

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            // The listener is non-blocking, so a worker that lost the race goes back to poll.
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            int on = 1;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            timeval tv{2, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            if (tls_) {
                ServeTls(c);
            } else {
                ServePlain(c);
            }
            close(c);
        }
    }
    void ServePlain(int c) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        if (send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL) < 0) return;
        while (recv(c, buf, sizeof buf, 0) > 0) {
        }
    }
    void ServeTls(int c) {
        SSL* ssl = SSL_new(tls_);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            char buf[4096];
            bool ok = true;
            while (request.find("\r\n\r\n") == std::string::npos) {
                int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) {
                    ok = false;
                    break;
                }
                request.append(buf, static_cast<size_t>(n));
            }
            if (ok && SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size())) > 0) {
                while (SSL_read(ssl, buf, sizeof buf) > 0) {
                }
            }
        }
        SSL_free(ssl);
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    SSL_CTX* tls_;
    std::string reply_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

size_t CollectCurl(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Wall and CPU seconds of the calling thread (the server threads are not counted).
struct Cost {
    double wall = 0;
    double cpu = 0;
};

double ThreadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return bench::CpuSeconds(usage);
}

template <typename Run>
Cost Measure(Run run) {
    const auto start = Clock::now();
    const double cpu = ThreadCpu();
    run();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ThreadCpu() - cpu};
}

// n requests with CHTTPRequest; every reply must be a 200 with 1 KB.
void RunOurs(uint16_t port, int https, int n) {
    for (int i = 0; i < n; ++i) {
        common::CHTTPRequest r;
        if (r.ExecuteRequest("/status", nullptr, "127.0.0.1", port, 0, common::CHTTPRequest::kGet, nullptr,
                             nullptr, https, 5000) != 1 ||
            r.StatusCode() != 200 || r.Body().Length() != 1024) {
            std::fprintf(stderr, "CHTTPRequest failed at request %d\n", i);
            std::exit(1);
        }
    }
}

// libcurl as its users hold it: one handle for every request, which keeps its
// TLS session cache; still a new connection per request, like ours.
class Curl {
public:
    Curl(uint16_t port, bool https) : handle_(curl_easy_init()) {
        url_ = std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + "/status";
        curl_easy_setopt(handle_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(handle_, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, CollectCurl);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, 5000L);
    }
    ~Curl() { curl_easy_cleanup(handle_); }
    void Run(int n) {
        for (int i = 0; i < n; ++i) {
            body_.clear();
            long status = 0;
            if (curl_easy_perform(handle_) != CURLE_OK ||
                curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
                body_.size() != 1024) {
                std::fprintf(stderr, "libcurl failed at request %d\n", i);
                std::exit(1);
            }
        }
    }

private:
    CURL* handle_;
    std::string url_;
    std::string body_;
};

// The two clients take turns in rounds, each going first in every other one,
// so neither profits from a warmer cache or server.
struct Pair {
    Cost ours, curl;
};

Pair Compare(uint16_t port, bool https, int n) {
    constexpr int kRounds = 4;
    Curl curl(port, https);
    RunOurs(port, https ? 1 : 0, 10);  // warm-up
    curl.Run(10);
    Pair total;
    for (int round = 0; round < kRounds; ++round) {
        const int count = n / kRounds + (round < n % kRounds ? 1 : 0);
        auto ours = [&] { return Measure([&] { RunOurs(port, https ? 1 : 0, count); }); };
        auto theirs = [&] { return Measure([&] { curl.Run(count); }); };
        Cost a, b;
        if (round % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        total.ours.wall += a.wall;
        total.ours.cpu += a.cpu;
        total.curl.wall += b.wall;
        total.curl.cpu += b.cpu;
    }
    return total;
}

void Report(const char* what, int n, const Pair& p) {
    std::printf(
        "%-6s %5d GETs  CHTTPRequest %8.1f ms wall %8.1f ms CPU  libcurl %8.1f ms wall %8.1f ms CPU  "
        "ratio wall %.2f CPU %.2f\n",
        what, n, p.ours.wall * 1e3, p.ours.cpu * 1e3, p.curl.wall * 1e3, p.curl.cpu * 1e3,
        p.ours.wall / p.curl.wall, p.ours.cpu / p.curl.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const int plainCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int httpsCount = argc > 2 ? std::atoi(argv[2]) : 200;

    // Certificate pins of this run stay in a folder of its own.
    char dataTemplate[] = "/tmp/corvexa-bench-XXXXXX";
    if (mkdtemp(dataTemplate) == nullptr) return 1;
    setenv("XDG_DATA_HOME", dataTemplate, 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr || !bench::UseSelfSignedCertificate(ctx, "bench-device")) {
        std::fprintf(stderr, "cannot make the server certificate\n");
        return 1;
    }
    Pair plain, secure;
    {
        Server server(nullptr);
        plain = Compare(server.Port(), false, plainCount);
        Report("http", plainCount, plain);
    }
    {
        Server server(ctx);
        secure = Compare(server.Port(), true, httpsCount);
        Report("https", httpsCount, secure);
    }
    SSL_CTX_free(ctx);
    curl_global_cleanup();
    std::error_code ec;
    std::filesystem::remove_all(dataTemplate, ec);
    const double plainRatio = plain.ours.wall / plain.curl.wall;
    const double secureRatio = secure.ours.wall / secure.curl.wall;
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "wall time ratio to libcurl: http %.2f (goal <= 1.2), https %.2f (goal <= 1.1)", plainRatio,
                  secureRatio);
    return bench::Verdict("http_bench", figures, plainRatio <= 1.2 && secureRatio <= 1.1);
}
