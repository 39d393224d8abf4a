// 1,000 sequential PTZ commands on one kept-alive connection with the
// library's HTTP PTZ client, beside libcurl in this process fetching the same
// 1,000 URLs on one reused handle (one kept-alive connection), against one local server
// that answers each request at once; plain HTTP, then TLS. A held pan button
// sends a command per press, so the latency per command is what the user feels.
//   ptz_http_bench [commands]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
#include "bench/curl_peer.h"
#include "ptz/http/swivant2.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kReply[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";

// Accepts connections one after the other and answers every request on each
// at once, counting the requests it answered.
class Server {
public:
    explicit Server(SSL_CTX* tls) : tls_(tls) {
        fd_ = bench::ListenOnLoopback(port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~Server() {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    uint16_t Port() const { return port_; }
    long Answered() const { return answered_; }

private:
    void Run() {
        for (;;) {
            const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            int on = 1;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            SSL* ssl = nullptr;
            if (tls_) {
                ssl = SSL_new(tls_);
                SSL_set_fd(ssl, c);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    close(c);
                    continue;
                }
            }
            Serve(c, ssl);
            if (ssl) SSL_free(ssl);
            close(c);
        }
    }
    void Serve(int c, SSL* ssl) {
        std::string pending;
        char buffer[16384];
        for (;;) {
            const int n = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                              : static_cast<int>(recv(c, buffer, sizeof buffer, 0));
            if (n <= 0) return;
            pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find("\r\n\r\n")) != std::string::npos) {
                pending.erase(0, end + 4);
                const int sent = ssl ? SSL_write(ssl, kReply, sizeof kReply - 1)
                                     : static_cast<int>(send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL));
                if (sent <= 0) return;
                ++answered_;
            }
        }
    }

    SSL_CTX* tls_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<long> answered_{0};
};

std::string Query(int i) {
    return "ch=1&pspd=4&tspd=4&move=up&n=" + std::to_string(i);
}

double RunOurs(uint16_t port, bool tls, int n) {
    const auto start = Clock::now();
    CSwivant2 client;
    if (client.Connect("127.0.0.1", port, tls ? 1 : 0, nullptr, 0, nullptr, nullptr) != 1) {
        std::fprintf(stderr, "CSwivant2 could not connect\n");
        std::exit(1);
    }
    client.SetBaseUrl("/ptz/control.php", "admin", "1234");
    for (int i = 0; i < n; ++i) {
        if (client.DoPtzControl(Query(i).c_str(), HTTP_GET) != 0) {
            std::fprintf(stderr, "CSwivant2 failed at command %d\n", i);
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// libcurl in this process, one handle for all the URLs, so it fetches them on one connection.
double RunCurl(uint16_t port, bool tls, int n) {
    std::vector<std::string> urls;
    for (int i = 0; i < n; ++i)
        urls.push_back(std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) +
                       "/ptz/control.php?" + Query(i));
    const auto start = Clock::now();
    if (!bench::CurlGetAll(urls, "admin:1234")) {
        std::fprintf(stderr, "libcurl failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ours and libcurl in alternating order over a few rounds; the best round of each.
struct Pair {
    double ours = 1e9, curl = 1e9;
};

Pair Compare(SSL_CTX* tls, int n) {
    Server server(tls);
    RunOurs(server.Port(), tls != nullptr, 20);  // warm-up
    Pair best;
    for (int round = 0; round < 4; ++round) {
        const long before = server.Answered();
        double ours, curl;
        if (round % 2 == 0) {
            ours = RunOurs(server.Port(), tls != nullptr, n);
            curl = RunCurl(server.Port(), tls != nullptr, n);
        } else {
            curl = RunCurl(server.Port(), tls != nullptr, n);
            ours = RunOurs(server.Port(), tls != nullptr, n);
        }
        if (server.Answered() - before != 2L * n) {
            std::fprintf(stderr, "unequal work: %ld answers for 2 x %d requests\n",
                         server.Answered() - before, n);
            std::exit(1);
        }
        best.ours = std::min(best.ours, ours);
        best.curl = std::min(best.curl, curl);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    char folder[] = "/tmp/corvexa-ptz-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    setenv("XDG_DATA_HOME", folder, 1);  // this run's certificate pins
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr || !bench::UseSelfSignedCertificate(ctx, "bench-dome")) return 1;

    const Pair plain = Compare(nullptr, n);
    std::printf("http   %d commands  CSwivant2 %7.1f ms  libcurl %7.1f ms  ratio %.2f\n", n, plain.ours * 1e3,
                plain.curl * 1e3, plain.ours / plain.curl);
    const Pair secure = Compare(ctx, n);
    std::printf("https  %d commands  CSwivant2 %7.1f ms  libcurl %7.1f ms  ratio %.2f\n", n,
                secure.ours * 1e3, secure.curl * 1e3, secure.ours / secure.curl);
    SSL_CTX_free(ctx);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    const double plainRatio = plain.ours / plain.curl, secureRatio = secure.ours / secure.curl;
    char figures[160];
    std::snprintf(figures, sizeof figures, "time ratio to libcurl: http %.2f, https %.2f (goal <= 1.2 each)",
                  plainRatio, secureRatio);
    return bench::Verdict("ptz_http_bench", figures, plainRatio <= 1.2 && secureRatio <= 1.2);
}
